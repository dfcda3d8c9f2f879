// SPDX-License-Identifier: MIT
// The folders a run stores into are the ones it opened: a folder that is
// renamed away and replaced by a symbolic link to another while the page or a
// picture comes sends no file through the link.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// Everything below `root`, as paths relative to it; links are not followed.
std::set<std::string> Tree(const fs::path& root) {
    std::set<std::string> entries;
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it)
        entries.insert(fs::relative(it->path(), root).string());
    return entries;
}

// `folder` renamed to `folder`.away, and a link to `target` in its place. On
// the server's thread: nothing may throw there.
void SwapForLink(const fs::path& folder, const fs::path& target) {
    fs::path away = folder;
    away += ".away";
    std::error_code error;
    fs::rename(folder, away, error);
    if (!error) fs::create_symlink(target, folder, error);
    if (error) ADD_FAILURE() << "cannot replace " << folder << " by a link: " << error.message();
}

// The entry of `parent` whose name ends with `ending`; empty when none.
fs::path EntryEndingWith(const fs::path& parent, const std::string& ending) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            return entry.path();
    }
    return {};
}

class ArdelonGetFolders : public ArdelonGetTest {
protected:
    void SetUp() override {
        ArdelonGetTest::SetUp();
        elsewhere_ = temp_.path() / "elsewhere";
        fs::create_directory(elsewhere_);
    }

    // Serves an album page of `pictures` pictures at `path` that first runs
    // `before` (once), as the page is being asked for; picture 1 runs
    // `atFirstPicture` (once) the same way. Gives the page's link.
    std::string HookedAlbum(const std::string& path, const std::vector<std::string>& pictures,
                            std::function<void()> before, std::function<void()> atFirstPicture = {}) {
        std::string html = "<html><body>\n";
        for (size_t i = 0; i < pictures.size(); ++i) {
            const std::string picture = path + "/" + std::to_string(i + 1) + ".jpg";
            html += PictureElement(server_.Url(picture));
            const std::string bytes = pictures[i];
            std::function<void()> hook = i == 0 ? atFirstPicture : std::function<void()>();
            server_.Route(picture, Once(hook, [bytes] { return Reply::Page(bytes, "image/jpeg"); }));
        }
        html += "</body></html>\n";
        server_.Route(path, Once(before, [html] { return Reply::Page(html); }));
        return server_.Url(path);
    }

    fs::path elsewhere_;  // where the links point

private:
    // A handler that runs `hook` before its first answer.
    TestHttpServer::Handler Once(std::function<void()> hook, std::function<Reply()> answer) {
        auto done = std::make_shared<std::once_flag>();
        return [hook, answer, done](const ReceivedRequest&) {
            if (hook) std::call_once(*done, hook);
            return answer();
        };
    }
};

TEST_F(ArdelonGetFolders, AFolderSwappedForALinkMeanwhileTakesNothingThroughIt) {
    const std::vector<std::string> pictures = {kJpeg, "BB", "CCC"};
    const std::set<std::string> three = {"1.jpg", "2.jpg", "3.jpg"};
    const fs::path awayFolder = folder_.string() + ".away";
    const fs::path newFolder = folder_ / kName;
    const fs::path awayNew = newFolder.string() + ".away";
    struct Case {
        const char* what;
        std::vector<std::string> options;
        fs::path swapped;  // the folder replaced by a link
        bool atPage;       // while the page comes, else while picture 1 comes
        bool existing;     // the --new-folder folder is there before the run
        int status;
        fs::path holder;  // where the pictures are, renamed away; empty: nowhere
    };
    const Case cases[] = {
        {"FOLDER while the page comes", {}, folder_, true, false, 0, awayFolder},
        {"FOLDER while a picture comes", {}, folder_, false, false, 0, awayFolder},
        {"FOLDER of a new folder while the page comes",
         {"--new-folder=" + kName},
         folder_,
         true,
         false,
         0,
         awayFolder / kName},
        {"the new folder while a picture comes", {"--new-folder=" + kName}, newFolder, false, false, 0, awayNew},
        // The name then leads to a link, which is not taken as the new folder.
        {"the new folder there before, while the page comes", {"--new-folder=" + kName}, newFolder, true, true, 1, {}},
        {"the new folder there before, while a picture comes",
         {"--new-folder=" + kName},
         newFolder,
         false,
         true,
         0,
         awayNew},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& folder : {folder_, awayFolder, elsewhere_}) fs::remove_all(folder);
        fs::create_directory(folder_);
        fs::create_directory(elsewhere_);
        if (c.existing) fs::create_directory(newFolder);
        const auto swap = [this, swapped = c.swapped] { SwapForLink(swapped, elsewhere_); };
        const std::string path = "/album" + std::to_string(++n);
        const std::string link = c.atPage ? HookedAlbum(path, pictures, swap) : HookedAlbum(path, pictures, {}, swap);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {link, folder_.string()});

        const ProgramRun run = Get(args);

        EXPECT_EQ(run.exitStatus, c.status) << run.err;
        ASSERT_TRUE(fs::is_symlink(c.swapped));
        EXPECT_EQ(Tree(elsewhere_), std::set<std::string>{}) << "a file went through the link";
        if (!c.holder.empty()) {
            EXPECT_TRUE(fs::is_directory(c.holder)) << "the pictures' own folder is gone";
        }
        if (!c.holder.empty() && fs::is_directory(c.holder)) {
            EXPECT_EQ(Entries(c.holder), three);
            for (size_t i = 0; i < pictures.size(); ++i)
                EXPECT_EQ(ReadFileBytes(c.holder / (std::to_string(i + 1) + ".jpg")), pictures[i]);
        }
        if (c.holder.empty()) {
            EXPECT_NE(run.err.find("cannot make the folder"), std::string::npos) << run.err;
            EXPECT_EQ(Tree(awayNew), std::set<std::string>{});
        }
    }
}

// Several albums: each album's folder is replaced while its own page comes,
// or the folder that holds them all while the first page comes; every album
// still lands in the folder made for it.
TEST_F(ArdelonGetFolders, AnAlbumsFolderSwappedForALinkMeanwhileTakesNothingThroughIt) {
    struct Case {
        const char* what;
        bool newFolder;   // the albums' folders inside a --new-folder
        bool swapParent;  // the folder that holds the albums' folders, else each album's own
    };
    const Case cases[] = {
        {"each album's folder", false, false},
        {"each album's folder inside the new folder", true, false},
        {"the new folder that holds them", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& folder : {folder_, elsewhere_}) fs::remove_all(folder);
        fs::create_directory(folder_);
        fs::create_directory(elsewhere_);
        const fs::path parent = c.newFolder ? folder_ / kName : folder_;
        const fs::path awayParent = parent.string() + ".away";
        // The albums' links end in "first" and "second", and so do their folders' names.
        const std::string tag = std::to_string(++n);
        const auto swapOwn = [&](const std::string& ending) {
            return [this, parent, ending] { SwapForLink(EntryEndingWith(parent, ending), elsewhere_); };
        };
        const std::string first =
            HookedAlbum("/" + tag + "/first", {kJpeg, "BB"},
                        c.swapParent ? std::function<void()>([this, parent] { SwapForLink(parent, elsewhere_); })
                                     : swapOwn("first"));
        const std::string second =
            HookedAlbum("/" + tag + "/second", {"CC"}, c.swapParent ? std::function<void()>() : swapOwn("second"));
        std::vector<std::string> args = {first, second, folder_.string()};
        if (c.newFolder) args.insert(args.begin(), "--new-folder=" + kName);

        const ProgramRun run = Get(args);

        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(Tree(elsewhere_), std::set<std::string>{}) << "a file went through the link";
        const fs::path holder = c.swapParent ? awayParent : parent;
        const std::map<std::string, std::map<std::string, std::string>> expected = {
            {"first", {{"1.jpg", kJpeg}, {"2.jpg", "BB"}}}, {"second", {{"1.jpg", "CC"}}}};
        for (const auto& [ending, files] : expected) {
            SCOPED_TRACE(ending);
            fs::path folder = EntryEndingWith(holder, c.swapParent ? ending : ending + ".away");
            EXPECT_FALSE(folder.empty()) << "no folder for the album";
            if (folder.empty()) continue;
            std::set<std::string> names;
            for (const auto& [name, bytes] : files) {
                names.insert(name);
                EXPECT_EQ(ReadFileBytes(folder / name), bytes);
            }
            EXPECT_EQ(Entries(folder), names);
        }
    }
}

}  // namespace
}  // namespace ardelon::test
