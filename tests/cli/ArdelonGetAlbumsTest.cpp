// SPDX-License-Identifier: MIT
// ardelon-get over several albums, with links from input files, cookies from
// a cookies file, addresses only (-g), and the input it refuses: the built
// program as a child process against the loopback server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// The folders that standard output names ("==> FOLDER <==") before each
// album's log, in order.
std::vector<fs::path> NamedFolders(const std::string& out) {
    std::vector<fs::path> folders;
    for (const std::string& line : Lines(out)) {
        if (line.rfind("==> ", 0) == 0 && line.size() > 8 && line.compare(line.size() - 4, 4, " <==") == 0) {
            folders.emplace_back(line.substr(4, line.size() - 8));
        }
    }
    return folders;
}

// The whole standard output of a run of several albums whose folders and
// logs are these.
std::string AlbumsOutput(const std::vector<fs::path>& folders, const std::vector<std::string>& logs) {
    std::string out;
    for (size_t k = 0; k < folders.size() && k < logs.size(); ++k) {
        out += (k == 0 ? "==> " : "\n==> ") + folders[k].string() + " <==\n" + logs[k];
    }
    return out;
}

// Three albums, two of them at paths that end alike, from the arguments and
// an input file, run twice into one FOLDER: every album gets a folder of its
// own each time, the second run's never one of the first's, and the files
// hold each album's own pictures.
TEST_F(ArdelonGetTest, SeveralAlbumsGoEachIntoANewFolderOfItsOwn) {
    const std::string one = Album({Picture("a.jpg", kJpeg), Picture("b.jpg", "BB")}, "/one/album");
    const std::string two = Album({Picture("c.jpg", "CC")}, "/two/album");
    const std::string three = Album({Picture("d.jpg", "DD"), Picture("e.jpg", "EE")}, "/three/list");
    const fs::path list = temp_.path() / "links.txt";
    WriteFileBytes(list, "# albums to fetch\n\n  " + three + "  \r\n");
    const std::vector<std::string> logs = {ExpectedOutput(2, 2), ExpectedOutput(1, 1), ExpectedOutput(2, 2)};
    const std::vector<std::vector<std::string>> contents = {{kJpeg, "BB"}, {"CC"}, {"DD", "EE"}};

    struct Case {
        const char* what;
        std::vector<std::string> args;
        RunOptions options;
    };
    RunOptions listOnStandardInput;
    listOnStandardInput.stdinFile = list.string();
    const Case cases[] = {
        {"input file", {one, two, "-i", list.string(), folder_.string()}, {}},
        {"standard input", {one, "--input-file", "-", two, folder_.string()}, listOnStandardInput},
    };
    std::set<fs::path> earlier;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = Get(c.args, c.options);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");

        const std::vector<fs::path> folders = NamedFolders(run.out);
        ASSERT_EQ(folders.size(), 3u) << run.out;
        EXPECT_EQ(run.out, AlbumsOutput(folders, logs));
        // Links from the list come after the LINK arguments.
        const std::vector<std::vector<std::string>>& expected = contents;
        for (size_t k = 0; k < folders.size(); ++k) {
            SCOPED_TRACE(folders[k].string());
            EXPECT_EQ(folders[k].parent_path(), folder_);
            EXPECT_TRUE(earlier.insert(folders[k]).second) << "folder used twice";
            std::set<std::string> names;
            for (size_t i = 0; i < expected[k].size(); ++i) {
                const std::string name = std::to_string(i + 1) + ".jpg";
                names.insert(name);
                EXPECT_EQ(ReadFileBytes(folders[k] / name), expected[k][i]);
            }
            EXPECT_EQ(Entries(folders[k]), names);
        }
    }
    EXPECT_EQ(Entries(folder_).size(), 6u);
}

TEST_F(ArdelonGetTest, SeveralAlbumsInsideTheNewFolder) {
    const std::string one = Album({Picture("a.jpg", kJpeg)}, "/one/album");
    const std::string two = Album({Picture("b.jpg", "BB")}, "/two/album");

    const ProgramRun run = Get({"--new-folder=" + kName, one, two, folder_.string()});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Entries(folder_), std::set<std::string>{kName});
    const std::vector<fs::path> folders = NamedFolders(run.out);
    ASSERT_EQ(folders.size(), 2u) << run.out;
    EXPECT_EQ(run.out, AlbumsOutput(folders, {ExpectedOutput(1, 1), ExpectedOutput(1, 1)}));
    EXPECT_EQ(folders[0].parent_path(), folder_ / kName);
    EXPECT_EQ(folders[1].parent_path(), folder_ / kName);
    EXPECT_NE(folders[0], folders[1]);
    EXPECT_EQ(ReadFileBytes(folders[0] / "1.jpg"), kJpeg);
    EXPECT_EQ(ReadFileBytes(folders[1] / "1.jpg"), "BB");

    // No page came: the new folder goes again, as with one album.
    fs::remove_all(folder_ / kName);
    const ProgramRun gone =
        Get({"--new-folder=" + kName, server_.Url("/gone/1"), server_.Url("/gone/2"), folder_.string()});
    EXPECT_EQ(gone.exitStatus, 3);
    EXPECT_TRUE(Entries(folder_).empty());
}

// The run's status is the worst of its albums', worst first 5, 3, 4, 1, 0;
// an album whose page did not come leaves no folder behind, and the albums
// after it are still fetched.
TEST_F(ArdelonGetTest, SeveralAlbumsEndWithTheWorstOfTheirStatuses) {
    const std::string good = Album({Picture("a.jpg", kJpeg)}, "/good");
    const std::string pictureGone = Album({server_.Url("/p/missing.jpg")}, "/picture-gone");
    server_.Route("/page-gone", Reply::Make("HTTP/1.1 404 Not Found", {"Content-Type: text/html"}, ""));
    const std::string pageGone = server_.Url("/page-gone");
    const std::string page = "<html>\n" + PictureElement(Picture("b.jpg", "BB"));
    Reply cut = Reply::Make("HTTP/1.1 200 OK", {"Content-Type: text/html"}, page + std::string(5000, ' '));
    cut.closeAfter = page.size();
    server_.Route("/page-cut", cut);
    const std::string pageCut = server_.Url("/page-cut");

    struct Case {
        std::vector<std::string> links;
        int status;
        size_t folders;  // left in FOLDER
    };
    const Case cases[] = {
        {{good, good}, 0, 2},           {{good, pictureGone}, 1, 2},    {{pictureGone, pageGone, good}, 3, 2},
        {{pageCut, pictureGone}, 4, 2}, {{pictureGone, pageCut}, 4, 2}, {{pageGone, pageCut}, 3, 1},
        {{pageCut, pageGone}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.links));
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        std::vector<std::string> args = c.links;
        args.push_back(folder_.string());

        const ProgramRun run = Get(args);

        EXPECT_EQ(run.exitStatus, c.status) << run.err;
        EXPECT_EQ(NamedFolders(run.out).size(), c.links.size()) << run.out;
        EXPECT_EQ(Entries(folder_).size(), c.folders);
    }
}

// Standard output that cannot take the first album's folder line: nothing
// is fetched, no folder stays behind, status 5.
TEST_F(ArdelonGetTest, SeveralAlbumsWithStandardOutputOnAFullDeviceFetchNothing) {
    const std::string one = Album({Picture("a.jpg", kJpeg)}, "/one/album");
    const std::string two = Album({Picture("b.jpg", "BB")}, "/two/album");
    RunOptions full;
    full.stdoutFile = "/dev/full";

    const ProgramRun run = Get({one, two, folder_.string()}, full);

    EXPECT_EQ(run.exitStatus, 5);
    EXPECT_NE(run.err.find("cannot write the log to standard output"), std::string::npos) << run.err;
    EXPECT_EQ(server_.RequestCount(), 0u);
    EXPECT_TRUE(Entries(folder_).empty());
}

// A cookies file's lines and whether each goes with the album page request
// at http://127.0.0.1:PORT/album/42: the host, path, scheme and expiry rules,
// longer paths first.
TEST_F(ArdelonGetTest, CookiesOfTheFileThatMatchGoWithThePageRequest) {
    const std::string link = Album({}, "/album/42");
    WriteFileBytes(temp_.path() / "cookies.txt",
                   "# Netscape HTTP Cookie File\n"
                   "127.0.0.1\tFALSE\t/\tFALSE\t0\troot\tr1\n"
                   "127.0.0.1\tFALSE\t/album\tFALSE\t4102444800\tdeep\td1\n"  // expires in 2100
                   "127.0.0.1\tFALSE\t/album/4\tFALSE\t0\tpartial\tno\n"      // not a whole path segment
                   "127.0.0.1\tFALSE\t/other\tFALSE\t0\tother\tno\n"
                   "127.0.0.1\tFALSE\t/\tTRUE\t0\tsecure\tno\n"  // https only
                   "127.0.0.1\tFALSE\t/\tFALSE\t1000\texpired\tno\n"
                   "example.com\tTRUE\t/\tFALSE\t0\telsewhere\tno\n"
                   "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\thidden\th1\n");
    WriteFileBytes(temp_.path() / "none.txt", "example.com\tTRUE\t/\tFALSE\t0\telsewhere\tno\n");
    struct Case {
        const char* file;
        std::string cookieHeader;
        size_t cookieHeaders;
    };
    const Case cases[] = {
        {"cookies.txt", "deep=d1; root=r1; hidden=h1", 1},
        {"none.txt", "", 0},  // nothing matches: no Cookie line at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const size_t before = server_.RequestCount();
        const ProgramRun run = Get({"--cookies", (temp_.path() / c.file).string(), link, folder_.string()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        const std::vector<ReceivedRequest> requests = server_.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().target, "/album/42");
        EXPECT_EQ(requests.back().Header("Cookie"), c.cookieHeader);
        EXPECT_EQ(requests.back().HeaderCount("Cookie"), c.cookieHeaders);
    }
}

// -g: the addresses as found, in order, repeats kept, one per line and
// nothing else on standard output; as they go on the wire, so control
// characters in them percent-encoded; no picture fetched, no FOLDER needed.
TEST_F(ArdelonGetTest, PrintUrlsGivesTheAddressesAndFetchesNoPicture) {
    const std::string a = server_.Url("/p/a.jpg");
    const std::string b = server_.Url("/p/b.jpg?size=large&x=1");
    const std::string one = Album({a, b, a}, "/one");
    const std::string two = Album({server_.Url("/p/\x1b]0;x\x07.jpg")}, "/two");
    const std::string none = Album({}, "/none");

    for (const char* option : {"-g", "--print-urls"}) {
        SCOPED_TRACE(option);
        const size_t before = server_.RequestCount();
        const ProgramRun run = Get({one, option, none, two});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, a + "\n" + b + "\n" + a + "\n" + server_.Url("/p/%1B]0;x%07.jpg") + "\n");
        const std::vector<ReceivedRequest> requests = server_.Requests();
        ASSERT_EQ(requests.size(), before + 3);  // the three pages only
        for (size_t k = before; k < requests.size(); ++k) EXPECT_NE(requests[k].path.rfind("/p/", 0), 0u);
    }
    EXPECT_TRUE(Entries(folder_).empty());

    server_.Route("/gone", Reply::Make("HTTP/1.1 404 Not Found", {"Content-Type: text/html"}, ""));
    const ProgramRun failed = Get({"-g", server_.Url("/gone"), one});
    EXPECT_EQ(failed.exitStatus, 3);
    EXPECT_EQ(failed.out, a + "\n" + b + "\n" + a + "\n");
    EXPECT_NE(failed.err.find("404 Not Found"), std::string::npos) << failed.err;

    // Addresses of several blocks of output, every one in its place.
    std::vector<std::string> many;
    std::string listed;
    for (int k = 1; k <= 5000; ++k) {
        many.push_back(server_.Url("/p/" + std::to_string(k) + ".jpg"));
        listed += many.back() + "\n";
    }
    const ProgramRun big = Get({"-g", Album(many, "/big"), server_.Url("/gone"), one});
    EXPECT_EQ(big.exitStatus, 3);
    EXPECT_GT(listed.size(), 2u * 64 * 1024);
    EXPECT_EQ(big.out, listed + a + "\n" + b + "\n" + a + "\n");
}

// Input that cannot be used ends the run with status 2 and a message that
// names what is wrong, before any request and without making any folder.
TEST_F(ArdelonGetTest, BadInputStopsBeforeAnythingIsFetched) {
    const std::string link = Album({Picture("a.jpg", kJpeg)});
    const std::string folder = folder_.string();
    const fs::path malformed = temp_.path() / "malformed.txt";
    WriteFileBytes(malformed, "127.0.0.1\tFALSE\t/\tFALSE\t0\tok\t1\n127.0.0.1\tFALSE\t/\n");
    // A cookie too large for any request header (15 MiB), on its second line.
    const fs::path large = temp_.path() / "large.txt";
    WriteFileBytes(large, "127.0.0.1\tFALSE\t/\tFALSE\t0\tok\t1\n127.0.0.1\tFALSE\t/\tFALSE\t0\tbig\t" +
                              std::string(15 << 20, 'v') + "\n");
    const fs::path comments = temp_.path() / "comments.txt";
    WriteFileBytes(comments, "# nothing here\n\n");
    const std::string missing = (temp_.path() / "missing.txt").string();
    fs::create_directory(temp_.path() / "dir");
    const std::string dir = (temp_.path() / "dir").string();

    struct Case {
        std::vector<std::string> args;
        std::string message;  // on standard error
    };
    const Case cases[] = {
        {{"-i", missing, folder}, "'" + missing + "'"},
        {{"-i", dir, folder}, "'" + dir + "'"},
        {{"-i", comments.string(), folder}, "no links"},
        {{"--cookies", missing, link, folder}, missing},
        {{"--cookies=" + malformed.string(), link, folder}, "line 2"},
        {{"--cookies", large.string(), link, folder},
         "', line 2: the cookie's name and value are longer than 4096 bytes"},
        {{"--retries", "11", link, folder}, "'--retries'"},
        {{"--retries=-1", link, folder}, "'--retries'"},
        {{"--retries", "2x", link, folder}, "'--retries'"},
        {{"--jobs", "0", link, folder}, "'--jobs'"},
        {{"--jobs=17", link, folder}, "'--jobs'"},
        {{"--jobs", "", link, folder}, "'--jobs'"},
        {{link, "--jobs"}, "'--jobs' needs a value"},
        // A second link where FOLDER was expected is not made a folder.
        {{link, link + "/2"}, "is a link, not a folder"},
        // A later link that is no address stops the run before the first is fetched.
        {{link, "mailto:someone@example.test", folder}, "is not an http or https address"},
        {{"-g"}, "expected LINK"},
        {{"-g", "-i", comments.string()}, "no links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramRun run = Get(c.args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(server_.RequestCount(), 0u);
    EXPECT_TRUE(Entries(folder_).empty());
}

}  // namespace
}  // namespace ardelon::test
