// SPDX-License-Identifier: MIT
// ardelon-get --write-info and --xattr: where each picture came from, in a
// JSON file beside the pictures and in each file's extended attributes. The
// file is read back with Python's json module, the digests are Python's
// hashlib's, and the attributes' values are those wget --xattr writes
// (without user name, password and fragment).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// The info file as Python's json module reads it: the album's fields, then
// one line per picture, every value as json.dumps writes it (ASCII only).
std::string InfoAsPythonReadsIt(const fs::path& file) {
    const std::string script =
        "import json, sys\n"
        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "print(' '.join(json.dumps(d[k]) for k in ('link', 'page', 'title')))\n"
        "for p in d['pictures']:\n"
        "    print(' '.join(json.dumps(p.get(k)) for k in ('place', 'address', 'file', 'why_no_file', 'bytes',\n"
        "          'sha256', 'content_type', 'last_modified', 'status', 'complete')))\n";
    const ProgramRun run = RunProgram("/usr/bin/python3", {"-c", script, file.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return run.out;
}

// The SHA-256 of `bytes` by Python's hashlib, handed over in a file of `folder`.
std::string PythonSha256(const std::string& bytes, const fs::path& folder) {
    const fs::path file = folder / "digest-input";
    WriteFileBytes(file, bytes);
    const ProgramRun run =
        RunProgram("/usr/bin/python3",
                   {"-c", "import hashlib, sys; print(hashlib.sha256(open(sys.argv[1], 'rb').read()).hexdigest())",
                    file.string()});
    fs::remove(file);
    return run.out.substr(0, 64);
}

std::string Quoted(const std::string& ascii) { return "\"" + ascii + "\""; }

// The extended attribute `name` of `file`; "-" when it has none.
std::string Attribute(const fs::path& file, const char* name) {
    char value[4096];
    const ssize_t size = ::getxattr(file.c_str(), name, value, sizeof value);
    return size < 0 ? "-" : std::string(value, static_cast<std::size_t>(size));
}

// Whether the file system of `folder` keeps user attributes.
bool KeepsUserAttributes(const fs::path& folder) {
    const fs::path probe = folder / "probe";
    WriteFileBytes(probe, "x");
    const bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    return kept;
}

class ArdelonGetInfo : public ArdelonGetTest {};

// Every picture has its entry, in place order: the stored ones with their
// file, size and digest as the server's answer had them; an error answer
// with the file its body went into; one that got no answer with why it has
// no file. Without the option the folder holds only the pictures.
TEST_F(ArdelonGetInfo, TheInfoFileDescribesEveryPicture) {
    server_.Route("/p/a.jpg",
                  Reply::Make("HTTP/1.1 200 OK",
                              {"Content-Type: image/jpeg", "Last-Modified: Wed, 21 Oct 2015 07:28:00 GMT"}, kJpeg));
    server_.Route("/p/gone.jpg", Reply::Make("HTTP/1.1 404 Not Found", {"Content-Type: text/plain"}, "gone"));
    const std::string a = server_.Url("/p/a.jpg");
    const std::string gone = server_.Url("/p/gone.jpg");
    const std::string unreachable = "http://127.0.0.1:1/p/none.jpg";
    const std::string link = Album({a, gone, unreachable});

    const ProgramRun plain = Get({link, folder_.string()});
    EXPECT_EQ(Entries(folder_), (std::set<std::string>{"1.jpg", "2.jpg"})) << plain.err;

    const ProgramRun run = Get({"--write-info", "--retries", "0", link, folder_.string()});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const std::vector<std::string> lines = Lines(InfoAsPythonReadsIt(folder_ / "ardelon-info.json"));
    ASSERT_EQ(lines.size(), 4u) << run.err;
    EXPECT_EQ(lines[0], Quoted(link) + " " + Quoted(link) + " null");
    EXPECT_EQ(lines[1], "1 " + Quoted(a) + " \"1.jpg\" null 18 " + Quoted(PythonSha256(kJpeg, temp_.path())) +
                            " \"image/jpeg\" \"Wed, 21 Oct 2015 07:28:00 GMT\" 200 true");
    EXPECT_EQ(lines[2], "2 " + Quoted(gone) + " \"2.jpg\" null 4 " + Quoted(PythonSha256("gone", temp_.path())) +
                            " \"text/plain\" null 404 true");
    EXPECT_EQ(lines[3].substr(0, lines[3].find(" \"no answer")), "3 " + Quoted(unreachable) + " null");
    EXPECT_NE(lines[3].find(" 0 false"), std::string::npos) << lines[3];
}

// What a server controls cannot break the file: a title with quotes,
// backslashes and bytes that are no UTF-8 (its white space collapsed as a
// browser reads it), a header value with control characters likewise. Python reads each back, the ill-formed bytes as
// U+FFFD as its own decode('utf-8', 'replace') gives them.
TEST_F(ArdelonGetInfo, HostileTextsStayInsideTheirStrings) {
    struct Case {
        std::string title;          // as the page writes it (UTF-8 page)
        std::string contentType;    // the picture's header value
        std::string expectedTitle;  // json.dumps of what Python reads
        std::string expectedType;
    };
    const std::vector<Case> cases = {
        {"a \"quoted\" \\ title", "image/jpeg\"}, {\"x", R"("a \"quoted\" \\ title")", R"("image/jpeg\"}, {\"x")"},
        {"tab\there", "image/\x7fjpeg\x01", R"("tab here")", R"("image/\u007fjpeg\u0001")"},
        {"caf\xc3 \xff end", "image/\xe9jpeg", R"("caf\ufffd \ufffd end")", R"("image/\ufffdjpeg")"},
        {"\xe5\x9b\xbe</title>", "image/jpeg; name=\"\xe5\x9b\xbe\"", R"("\u56fe")",
         R"("image/jpeg; name=\"\u56fe\"")"},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const std::string picturePath = "/p/" + std::to_string(k) + ".jpg";
        server_.Route(picturePath, Reply::Make("HTTP/1.1 200 OK", {"Content-Type: " + c.contentType}, kJpeg));
        const std::string page = "/album" + std::to_string(k);
        server_.Route(page,
                      Reply::Page("<html><head><meta charset='utf-8'><title>" + c.title + "</title></head><body>" +
                                      PictureElement(server_.Url(picturePath)) + "</body></html>",
                                  "text/html; charset=utf-8"));
        const fs::path folder = folder_ / std::to_string(k);
        const ProgramRun run = Get({"--write-info", server_.Url(page), folder.string()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        const std::vector<std::string> lines = Lines(InfoAsPythonReadsIt(folder / "ardelon-info.json"));
        ASSERT_EQ(lines.size(), 2u) << k;
        EXPECT_NE(lines[0].find(" " + c.expectedTitle), std::string::npos) << k << ": " << lines[0];
        EXPECT_NE(lines[1].find(" " + c.expectedType + " "), std::string::npos) << k << ": " << lines[1];
    }
}

// With -nc (or -c) the entries of an earlier run stay for the pictures this
// run writes no file of; a broken earlier file is told and replaced whole.
TEST_F(ArdelonGetInfo, AKeepingRunUpdatesOnlyThePicturesItWrites) {
    const std::string a = Picture("a.jpg", kJpeg);
    const std::string b = Picture("b.jpg", "bbbb");
    const std::string link = Album({a, b});
    fs::create_directories(folder_);
    WriteFileBytes(folder_ / "1.jpg", "kept");
    const std::string earlier =
        "{\"link\": \"x\", \"pictures\": [{\"place\": 1, \"address\": \"earlier\", \"file\": \"1.jpg\", "
        "\"bytes\": 4, \"sha256\": \"feed\", \"status\": 200, \"complete\": true}]}";
    WriteFileBytes(folder_ / "ardelon-info.json", earlier);

    const ProgramRun run = Get({"--write-info", "-nc", link, folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> lines = Lines(InfoAsPythonReadsIt(folder_ / "ardelon-info.json"));
    ASSERT_EQ(lines.size(), 3u) << run.err;
    EXPECT_EQ(lines[1], "1 \"earlier\" \"1.jpg\" null 4 \"feed\" null null 200 true");
    EXPECT_EQ(lines[2], "2 " + Quoted(b) + " \"2.jpg\" null 4 " + Quoted(PythonSha256("bbbb", temp_.path())) +
                            " \"image/jpeg\" null 200 true");

    for (const std::string broken : {"{", "[1, 2]", "{\"link\": 1, \"pictures\": []}", "[[[[[[[[[[]]]]]]]]]]"}) {
        WriteFileBytes(folder_ / "ardelon-info.json", broken);
        const ProgramRun again = Get({"--write-info", "-nc", link, folder_.string()});
        EXPECT_EQ(again.exitStatus, 0) << broken << ": " << again.err;
        EXPECT_NE(again.err.find("ardelon-info.json' is not taken: "), std::string::npos) << broken << again.err;
        lines = Lines(InfoAsPythonReadsIt(folder_ / "ardelon-info.json"));
        ASSERT_EQ(lines.size(), 3u) << broken;
        // What this run knows of the kept file: its name and size, no digest.
        EXPECT_EQ(lines[1], "1 " + Quoted(a) + " \"1.jpg\" null 4 null null null 0 true") << broken;
    }
}

// Each stored picture carries its address and the album's link, without
// user name, password and fragment, as wget --xattr writes them.
TEST_F(ArdelonGetInfo, EachPictureCarriesItsOrigin) {
    fs::create_directories(folder_);
    if (!KeepsUserAttributes(folder_)) GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    const std::string a = Picture("a.jpg", kJpeg);
    const std::string host = a.substr(0, a.find("/p/"));
    const std::string withSecrets = "http://user:secret@" + host.substr(7) + "/p/a.jpg?size=big#top";
    server_.Route("/p/a.jpg", Reply::Page(kJpeg, "image/jpeg"));
    const std::string link = Album({withSecrets});
    const std::string givenLink = "http://me:pw@" + link.substr(7) + "?x=1#part";

    const ProgramRun run = Get({"--xattr", givenLink, folder_.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Attribute(folder_ / "1.jpg", "user.xdg.origin.url"), host + "/p/a.jpg?size=big");
    EXPECT_EQ(Attribute(folder_ / "1.jpg", "user.xdg.referrer.url"), link + "?x=1");

    const ProgramRun plain = Get({link, (folder_ / "plain").string()});
    EXPECT_EQ(Attribute(folder_ / "plain" / "1.jpg", "user.xdg.origin.url"), "-") << plain.err;
}

// A file system that keeps no extended attributes (here a FUSE folder that
// implements none) is told once for the run, and every picture is stored.
TEST_F(ArdelonGetInfo, AFileSystemWithoutAttributesIsToldOnce) {
    if (geteuid() != 0 || std::system("command -v bindfs >/dev/null") != 0 || ::access("/dev/fuse", F_OK) != 0)
        GTEST_SKIP() << "bindfs, /dev/fuse and root are needed for a folder without extended attributes";
    const fs::path source = temp_.path() / "source";
    const fs::path seen = temp_.path() / "seen";
    fs::create_directories(source);
    fs::create_directories(seen);
    const std::string mount = "bindfs --xattr-none '" + source.string() + "' '" + seen.string() + "'";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "bindfs could not mount";
    struct Unmount {
        fs::path folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{seen};
    const std::string link = Album({Picture("a.jpg", kJpeg), Picture("b.jpg", "bbbb"), Picture("c.jpg", "cc")});

    const ProgramRun run = Get({"--xattr", "--write-info", link, seen.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Entries(seen), (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg", "ardelon-info.json"}));
    const std::string told = "does not keep extended attributes";
    const std::size_t first = run.err.find(told);
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(told, first + 1), std::string::npos) << run.err;
}

}  // namespace
}  // namespace ardelon::test
