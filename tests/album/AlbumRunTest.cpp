// SPDX-License-Identifier: MIT
// The album run of the engine against the loopback server: how it ends for
// each way the page and the pictures can go, what it tells on the way, and
// which files it leaves, told to an events object that writes everything down.
#include "album/AlbumRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/AlbumPages.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

namespace ardelon {
namespace {

using test::Reply;
using test::TempDir;
using test::TestHttpServer;

// Runs RunAlbum on a table of cases and compares the outcome, the event lines, the names in the
// folder and the paths requested. A case's setUp registers routes and changes the order before the
// run starts. During the run the callbacks of RecordedEvents become text lines, worded by the two
// helpers here, and they are read back once RunAlbum has returned. Two further tests look at the
// bytes stored and counted, and at a run that only hands addresses on.
std::string KindName(PageProblem::Kind kind) {
    switch (kind) {
        case PageProblem::Kind::NotCame:
            return "not came";
        case PageProblem::Kind::CamePartly:
            return "came partly";
        case PageProblem::Kind::FindingCut:
            return "finding cut";
        case PageProblem::Kind::PageLimit:
            return "page limit";
    }
    // Reached only by a value outside the four kinds. Without a default label, a compiler that
    // warns of unhandled enumerators can point here when a kind is added.
    return "?";
}

// Every name brings its own leading space, so the result goes straight behind the picture's
// number: errorStatus on picture 2 gives "stored 2 error status". Two faults follow each other in
// the table's order, as in " no bytes broken off", and no fault gives " whole".
std::string FaultNames(const PictureFaults& faults) {
    std::string names;
    const std::pair<bool, const char*> all[] = {
        {faults.earlierKept, " earlier kept"}, {faults.noSpace, " no space"},     {faults.errorStatus, " error status"},
        {faults.noBytes, " no bytes"},         {faults.brokenOff, " broken off"}, {faults.notWritten, " not written"},
        {faults.notNoted, " not noted"},
    };
    for (const auto& [set, name] : all) {
        if (set) names += name;
    }
    return names.empty() ? " whole" : names;
}

// Every event of a run as a line: "problem not came 2", "found 3",
// "stored 1 whole", "stored 2 error status". Pictures are told from the
// run's threads, so the lines are kept under a lock.
class RecordedEvents : public AlbumEvents {
public:
    // The type needs its namespace here, since inside the class the plain name means this method.
    void PageProblem(const ardelon::PageProblem& problem) override {
        Note("problem " + KindName(problem.kind) + " " + std::to_string(problem.page));
    }
    // True is the answer under which the cases below go on to their pictures.
    bool PicturesFound(int count) override {
        Note("found " + std::to_string(count));
        return true;
    }
    // Makes "sub" inside the order's folder and returns a handle to it, so the pictures land one
    // level down. The quotes around the title keep an empty one visible in the line.
    std::optional<platform::FolderHandle> FolderDue(const platform::FolderHandle& parent,
                                                    const std::string& pageTitle) override {
        Note("folder due '" + pageTitle + "'");
        parent.MakeFolder(platform::SystemPath{"sub"});
        return parent.OpenFolder(platform::SystemPath{"sub"});
    }
    // The line is put together before Note takes the lock, so only the append is serialised
    // between threads.
    void PictureStored(const PictureOutcome& outcome, const PictureFaults& faults) override {
        Note("stored " + std::to_string(outcome.index) + FaultNames(faults));
    }

    // Returns a copy made under the lock, so the caller compares without holding it.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    void Note(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The path must stay the same as in ServePicture, or the page would name a picture that has no
// route.
std::string PictureAddress(const TestHttpServer& server, int n) {
    return server.Url("/p/" + std::to_string(n) + ".jpg");
}

void ServePicture(TestHttpServer& server, int n) {
    server.Route("/p/" + std::to_string(n) + ".jpg",
                 Reply::Make("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"}, test::PictureBytes(n)));
}

// One row of the table. The folder starts empty, so `files` is everything the run left at its top
// level.
struct Case {
    const char* name;
    // Serves the album at /album (its pictures among them) and shapes the order.
    std::function<void(TestHttpServer& server, AlbumOrder& order)> setUp;
    AlbumEnd end;
    // Tells of the first page only: the case whose second page answers 500 still expects Whole
    // here and has `incomplete` set instead.
    PageFetched page;
    bool incomplete;
    // A picture that the archive holds is in neither count: that case finds 3, stores 1 and fails
    // 1.
    int stored;
    int failed;
    std::vector<std::string> events;  // in order, but for the pictures' (whose order is the writer's)
    std::set<std::string> files;      // the names of the album's folder afterwards
    // A set, so neither the order of the requests nor a repeated one matters.
    std::set<std::string> requested;  // the paths asked for
    // Only the pictures' requests are known: the page's may or may not have
    // gone out before the stop was seen.
    bool pageRequestOpen = false;
};

TEST(AlbumRunTest, EndsAsThePageAndThePicturesWent) {
    const std::vector<Case> cases = {
        {"page did not come",
         [](TestHttpServer& server, AlbumOrder&) {
             server.Route("/album", Reply::Make("HTTP/1.1 404 Not Found", {}, "gone"));
         },
         AlbumEnd::PageMissing,
         PageFetched::No,
         false,
         0,
         0,
         {"found 0", "problem not came 1"},
         {},
         {"/album"}},
        {"page came partly: the pictures in what came are stored",
         [](TestHttpServer& server, AlbumOrder&) {
             // Both addresses stand in the markup, and the connection closes right after it. Only
             // the 500 spaces of padding are lost, so the page counts as partly come while both
             // pictures can still be found.
             const std::string page = test::AlbumPage({PictureAddress(server, 1), PictureAddress(server, 2)});
             Reply cut = Reply::Page(page + std::string(500, ' '));
             cut.closeAfter = page.size();
             server.Route("/album", cut);
             ServePicture(server, 1);
             ServePicture(server, 2);
         },
         AlbumEnd::Done,
         PageFetched::Partly,
         true,
         2,
         0,
         {"found 2", "problem came partly 1", "stored 1 whole", "stored 2 whole"},
         {"1.jpg", "2.jpg"},
         {"/album", "/p/1.jpg", "/p/2.jpg"}},
        {"every picture stored",
         [](TestHttpServer& server, AlbumOrder&) { test::ServeAlbum(server, "/album", 3); },
         AlbumEnd::Done,
         PageFetched::Whole,
         false,
         3,
         0,
         {"found 3", "stored 1 whole", "stored 2 whole", "stored 3 whole"},
         {"1.jpg", "2.jpg", "3.jpg"},
         {"/album", "/p/1.jpg", "/p/2.jpg", "/p/3.jpg"}},
        {"a picture answered 404 fails, its body stored as it came",
         [](TestHttpServer& server, AlbumOrder&) {
             server.Route("/album", Reply::Page(test::AlbumPage({PictureAddress(server, 1), PictureAddress(server, 2),
                                                                 PictureAddress(server, 3)})));
             ServePicture(server, 1);
             // The body is written as 2.jpg all the same, so three files are expected although
             // `stored` is 2 and `failed` is 1.
             server.Route("/p/2.jpg", Reply::Make("HTTP/1.1 404 Not Found", {}, "no such picture"));
             ServePicture(server, 3);
         },
         AlbumEnd::Done,
         PageFetched::Whole,
         false,
         2,
         1,
         {"found 3", "stored 1 whole", "stored 2 error status", "stored 3 whole"},
         {"1.jpg", "2.jpg", "3.jpg"},
         {"/album", "/p/1.jpg", "/p/2.jpg", "/p/3.jpg"}},
        {"stopped while the page came: nothing begun",
         [](TestHttpServer& server, AlbumOrder& order) {
             test::ServeAlbum(server, "/album", 2);
             // True from the first time it is asked. The case expects no event, not even "found",
             // and no picture request, although the pictures are served.
             order.stopped = [] { return true; };
         },
         AlbumEnd::Stopped,
         PageFetched::Whole,
         false,
         0,
         0,
         {},
         {},
         {},
         true},
        {"a later page that did not come ends the walk; the pages before it are stored",
         [](TestHttpServer& server, AlbumOrder& order) {
             // The link with rel "next" leads to the second page; nextAuto below makes the run
             // follow it.
             server.Route("/album", Reply::Page(test::AlbumPage({PictureAddress(server, 1)}) +
                                                "<a rel=\"next\" href=\"/album/2\">next</a>"));
             // The trouble with this later page is told before "found 1", because the count comes
             // once the walk over the pages has ended. Trouble with the first page is told after
             // the count, as in the first two cases.
             server.Route("/album/2", Reply::Make("HTTP/1.1 500 Internal Server Error", {}, "down"));
             ServePicture(server, 1);
             order.finding.nextAuto = true;
         },
         AlbumEnd::Done,
         PageFetched::Whole,
         true,
         1,
         0,
         {"problem not came 2", "found 1", "stored 1 whole"},
         {"1.jpg"},
         {"/album", "/album/2", "/p/1.jpg"}},
        {"the archive's pictures are not fetched, and one it refuses to note fails",
         [](TestHttpServer& server, AlbumOrder& order) {
             test::ServeAlbum(server, "/album", 3);
             // The rules below capture these strings by value, since they are called during the
             // run, when setUp has returned and its locals are gone.
             const std::string held = PictureAddress(server, 2);
             const std::string refused = PictureAddress(server, 3);
             // Picture 2 is held, so it is neither requested nor told, and picture 3 keeps its
             // number and its file name. Picture 3 is fetched and its file stays, but the refused
             // note makes it count as failed.
             order.archive =
                 ArchiveRule{.holds = [held](const WireAddress& address) { return address.bytes == held; },
                             .note = [refused](const WireAddress& address) { return address.bytes != refused; }};
         },
         AlbumEnd::Done,
         PageFetched::Whole,
         false,
         1,
         1,
         {"found 3", "stored 1 whole", "stored 3 not noted"},
         {"1.jpg", "3.jpg"},
         {"/album", "/p/1.jpg", "/p/3.jpg"}},
        {"a folder made once the page came takes the pictures",
         [](TestHttpServer& server, AlbumOrder& order) {
             // The title comes back in the "folder due" line, which follows "found 1": the folder
             // is asked for only when the page has been read.
             server.Route("/album", Reply::Page("<title>Trip</title>" + test::AlbumPage({PictureAddress(server, 1)})));
             ServePicture(server, 1);
             order.folderAfterPage = true;
             order.finding.title = true;
         },
         AlbumEnd::Done,
         PageFetched::Whole,
         false,
         1,
         0,
         {"found 1", "folder due 'Trip'", "stored 1 whole"},
         {"sub"},
         {"/album", "/p/1.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server and folder for each case, so that requests and files of one do not show
        // up in the next. Both are declared before the order and so outlive it, with its folder
        // handle and callbacks.
        TestHttpServer server;
        TempDir folder;
        AlbumOrder order;
        order.link.bytes = server.Url("/album");
        order.folder = platform::FolderHandle::Open(platform::SystemPath{folder.str()});
        // A failure here leaves the whole test, so the cases after it do not run.
        ASSERT_TRUE(order.folder.IsOpen());
        // With two transfers at once a later picture may arrive first, yet the expected lines stay
        // in page order. Set before setUp, so that a case could still change it.
        order.download.picturesInFlight = 2;
        c.setUp(server, order);
        RecordedEvents events;

        const AlbumOutcome outcome = RunAlbum(order, events);

        EXPECT_EQ(outcome.end, c.end);
        EXPECT_EQ(outcome.page, c.page);
        EXPECT_EQ(outcome.incomplete, c.incomplete);
        EXPECT_EQ(outcome.stored, c.stored);
        EXPECT_EQ(outcome.failed, c.failed);
        // The pictures are told in page order, after the page's events.
        EXPECT_EQ(events.Lines(), c.events);
        std::set<std::string> files;
        // Lists the top level only, directories included: in the folder case the one name is
        // "sub". A file left over under another name would make the sets differ.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            files.insert(entry.path().filename().string());
        }
        EXPECT_EQ(files, c.files);
        std::set<std::string> requested;
        for (const test::ReceivedRequest& request : server.Requests()) requested.insert(request.path);
        // Erasing a path that is not there does nothing, so the comparison holds whether or not
        // the page was asked for.
        if (c.pageRequestOpen) requested.erase("/album");
        EXPECT_EQ(requested, c.requested);
    }
}

// What a stored picture's file holds is what the server sent, and the
// outcome's bytes are those of every picture fetched, failed ones included.
TEST(AlbumRunTest, StoresTheBytesThatCameAndCountsThem) {
    TestHttpServer server;
    TempDir folder;
    server.Route("/album", Reply::Page(test::AlbumPage({PictureAddress(server, 1), PictureAddress(server, 2)})));
    ServePicture(server, 1);
    server.Route("/p/2.jpg", Reply::Make("HTTP/1.1 404 Not Found", {}, "no such picture"));
    AlbumOrder order;
    order.link.bytes = server.Url("/album");
    order.folder = platform::FolderHandle::Open(platform::SystemPath{folder.str()});
    RecordedEvents events;

    const AlbumOutcome outcome = RunAlbum(order, events);

    EXPECT_EQ(test::ReadFileBytes(folder.path() / "1.jpg"), test::PictureBytes(1));
    EXPECT_EQ(test::ReadFileBytes(folder.path() / "2.jpg"), "no such picture");
    // The sum takes in the 404's body, 15 bytes, but neither the page's own bytes nor any headers.
    EXPECT_EQ(outcome.bytes, test::PictureBytes(1).size() + std::string("no such picture").size());
}

// With addresses only, the addresses of every page are handed on in page
// order and no picture is asked for.
TEST(AlbumRunTest, AddressesOnlyHandsTheAddressesOnWithoutFetching) {
    // Overrides just the one event this run is about; the others keep what the base class does.
    class Addresses : public AlbumEvents {
    public:
        bool AddressesFound(const AlbumPictures& pictures) override {
            // Pictures are numbered from 1 up to and including Count(). An address that is missing
            // is entered as "?", so it shows up as a difference in the comparison below.
            for (int i = 1; i <= pictures.Count(); ++i)
                found.push_back(pictures.Address(i).value_or(WireAddress{"?"}).bytes);
            return true;
        }
        std::vector<Text> found;
    };
    TestHttpServer server;
    server.Route("/album", Reply::Page(test::AlbumPage({PictureAddress(server, 1)}) +
                                       "<a rel=\"next\" href=\"/album/2\">next</a>"));
    // The picture is number 7 though it comes second, so an address built from its position would
    // not match. No picture has a route here, as none is to be fetched.
    server.Route("/album/2", Reply::Page(test::AlbumPage({PictureAddress(server, 7)})));
    AlbumOrder order;
    order.link.bytes = server.Url("/album");
    // The order gets no folder in this test, since nothing is to be stored.
    order.addressesOnly = true;
    order.finding.nextAuto = true;
    Addresses events;

    const AlbumOutcome outcome = RunAlbum(order, events);

    EXPECT_EQ(outcome.end, AlbumEnd::Done);
    // Counts the pictures of both pages, one from each.
    EXPECT_EQ(outcome.pictures, 2);
    EXPECT_EQ(events.found, (std::vector<Text>{PictureAddress(server, 1), PictureAddress(server, 7)}));
    // The two requests are the two pages; a single picture request would make it three.
    EXPECT_EQ(server.RequestCount(), 2u);
}

}  // namespace
}  // namespace ardelon
