// SPDX-License-Identifier: MIT
// The Debian package that `make package` builds, as dpkg, lintian and a user
// meet it: its control fields, the files it holds, lintian's verdict, and the
// programs unpacked from it.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/desktop/DesktopFixture.h"
#include "tests/support/TempDir.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// Checks a Debian package that was built beforehand by running dpkg-deb, lintian and file on it
// and comparing their output with values from the build. Its path, version and architecture come
// in as macros, and the tests first check that the file exists. Field and Contents turn dpkg-deb's
// output into strings and entries, and InstalledFiles makes a fresh install to compare the entries
// with. The last test unpacks the package into a temporary folder and runs the programs from
// there, in steps that build on each other.
const std::string kDeb = ARDELON_DEB;

// What the package must hold, below the root of the system.
const char* const kPackaged[] = {
    "usr/bin/ardelon",
    "usr/bin/ardelon-get",
    "usr/share/applications/ardelon.desktop",
    "usr/share/icons/hicolor/16x16/apps/ardelon.png",
    "usr/share/icons/hicolor/48x48/apps/ardelon.png",
    "usr/share/icons/hicolor/128x128/apps/ardelon.png",
    "usr/share/icons/hicolor/scalable/apps/ardelon.svg",
    "usr/share/man/man1/ardelon.1.gz",
    "usr/share/man/man1/ardelon-get.1.gz",
    "usr/share/bash-completion/completions/ardelon-get",
    "usr/share/doc/ardelon/copyright",
    "usr/share/doc/ardelon/changelog.gz",
};

// "一键保存" (save at one click) in UTF-8, from `printf 一键保存 | xxd`.
const std::string kChineseWords = "\xe4\xb8\x80\xe9\x94\xae\xe4\xbf\x9d\xe5\xad\x98";

// Command output ends in a line feed, which would make the exact comparisons of fields fail. Only
// spaces and line feeds at the end go; those inside a field of several lines stay.
std::string TrimEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// One control field of the package, as dpkg-deb reads it.
std::string Field(const std::string& name) {
    const CommandResult field = RunCommand({"dpkg-deb", "--field", kDeb, name});
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded here
    // and the caller goes on with whatever was printed.
    EXPECT_EQ(field.status, 0) << "dpkg-deb --field " << name << ": " << field.err;
    return TrimEnd(field.out);
}

struct Entry {
    std::string mode;   // "-rwxr-xr-x"
    std::string owner;  // "root/root"
    std::string path;   // "usr/bin/ardelon", "usr/share/" for a folder
};

// The package's file list (dpkg-deb --contents), paths without the leading "./".
std::vector<Entry> Contents() {
    const CommandResult list = RunCommand({"dpkg-deb", "--contents", kDeb});
    EXPECT_EQ(list.status, 0) << list.err;
    std::vector<Entry> entries;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        Entry entry;
        // Read only to move past these columns to the path.
        std::string size, date, time;
        in >> entry.mode >> entry.owner >> size >> date >> time;
        // Takes the rest of the line, so a path with spaces stays whole.
        std::getline(in >> std::ws, entry.path);
        if (entry.path.compare(0, 2, "./") == 0) entry.path.erase(0, 2);
        // The package's root is listed as "./", which is empty once the prefix is cut off, and is
        // left out.
        if (!entry.path.empty()) entries.push_back(entry);
    }
    return entries;
}

// The files `cmake --install` puts below an empty prefix, as paths below /usr.
std::set<std::string> InstalledFiles() {
    TempDir prefix;
    SpawnOptions options;
    // cmake puts an inherited DESTDIR before the prefix; the files would then land elsewhere and
    // the scan below would find none.
    options.environment = {{"DESTDIR", std::nullopt}};
    const CommandResult install =
        RunCommand({ARDELON_CMAKE, "--install", ARDELON_PACKAGE_BUILD, "--prefix", prefix.str()}, options);
    EXPECT_EQ(install.status, 0) << install.out << install.err;
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix.path())) {
        // The prefix stands for /usr: bin/ardelon below it becomes usr/bin/ardelon, the form
        // Contents gives, so the two sets compare directly. Folders are left out on both sides.
        if (!entry.is_directory()) files.insert("usr/" + fs::relative(entry.path(), prefix.path()).string());
    }
    return files;
}

TEST(PackageTest, ControlFieldsNameTheProgramItsVersionSectionMaintainerAndFoundDependencies) {
    ASSERT_TRUE(fs::is_regular_file(kDeb)) << kDeb << " was not built (the PackageBuild case makes it)";
    EXPECT_EQ(Field("Package"), "ardelon");
    EXPECT_EQ(Field("Version"), ARDELON_PROJECT_VERSION);
    EXPECT_EQ(Field("Architecture"), ARDELON_ARCHITECTURE);
    EXPECT_EQ(Field("Section"), "net");
    EXPECT_EQ(Field("Priority"), "optional");
    // The whole field has to be a name, one space and an address in angle brackets whose host part
    // has a dot.
    EXPECT_TRUE(std::regex_match(Field("Maintainer"), std::regex("[^<>]*[^ <>] <[^@<> ]+@[^@<> ]+\\.[^@<> ]+>")))
        << Field("Maintainer");
    // Found by dpkg-shlibdeps in the programs: the libraries they link.
    const std::string depends = Field("Depends");
    // The space at the end of each name closes it, so a longer package name with the same start
    // does not count. It also requires something after the name, as in "libc6 (>= ...)".
    for (const char* library : {"libc6 ", "libstdc++6 ", "libqt6widgets6 ", "libqt6core6 ", "libcurl4 ",
                                "libpcre2-16-0 ", "libpsl5 ", "libxml2 ", "libsqlite3-0 "}) {
        EXPECT_NE(depends.find(library), std::string::npos) << library << "is not in Depends: " << depends;
    }
    // What loads the completion of ardelon-get that the package holds.
    EXPECT_EQ(Field("Recommends"), "bash-completion");
    const std::string description = Field("Description");
    EXPECT_NE(description.find("album page"), std::string::npos) << description;
    EXPECT_NE(description.find(kChineseWords), std::string::npos) << description;
}

TEST(PackageTest, HoldsWhatCmakeInstallInstallsBelowUsrOwnedByRoot) {
    ASSERT_TRUE(fs::is_regular_file(kDeb)) << kDeb << " was not built (the PackageBuild case makes it)";
    std::set<std::string> files;
    for (const Entry& entry : Contents()) {
        EXPECT_EQ(entry.path.compare(0, 4, "usr/"), 0) << entry.path << " is outside /usr";
        EXPECT_EQ(entry.owner, "root/root") << entry.path;
        const bool folder = entry.mode[0] == 'd';
        // The folder usr/bin/ starts with the same eight characters, so it has to be ruled out for
        // its mode to be checked as a folder's.
        const bool program = entry.path.compare(0, 8, "usr/bin/") == 0 && !folder;
        EXPECT_EQ(entry.mode, folder ? "drwxr-xr-x" : program ? "-rwxr-xr-x" : "-rw-r--r--") << entry.path;
        if (!folder) files.insert(entry.path);
    }
    // Comparing with a fresh install cannot notice a lost install rule, since the file would be
    // missing on both sides. This fixed list does.
    for (const char* path : kPackaged) EXPECT_EQ(files.count(path), 1u) << path << " is not in the package";
    // Whatever the install rules add arrives in the package by itself.
    EXPECT_EQ(files, InstalledFiles());
}

TEST(PackageTest, LintianFindsNoErrors) {
    ASSERT_TRUE(fs::is_regular_file(kDeb)) << kDeb << " was not built (the PackageBuild case makes it)";
    // With --fail-on error, warnings leave the status at 0.
    const CommandResult lintian =
        RunCommand({"lintian", "--fail-on", "error", "--no-tag-display-limit", kDeb}, {}, std::chrono::minutes(5));
    EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
    // The warnings that remain go into the test's log.
    std::cout << "lintian:\n" << lintian.out;
}

using UnpackedPackageTest = DesktopFixture;

TEST_F(UnpackedPackageTest, TheUnpackedProgramsRunAndTheWindowShows) {
    // Declared outside the steps because the later ones run the programs unpacked here.
    TempDir root;
    // An ASSERT inside the lambda leaves only the lambda, so the test has to stop on the result of
    // Step.
    if (!Step("unpack", [&] {
            ASSERT_TRUE(fs::is_regular_file(kDeb)) << kDeb << " was not built (the PackageBuild case makes it)";
            const CommandResult unpack = RunCommand({"dpkg-deb", "--extract", kDeb, root.str()});
            ASSERT_EQ(unpack.status, 0) << unpack.err;
            for (const char* program : {"usr/bin/ardelon", "usr/bin/ardelon-get"}) {
                // --brief leaves out the file name, so the searches below see only the
                // description.
                const CommandResult file = RunCommand({"file", "--brief", (root.path() / program).string()});
                EXPECT_NE(file.out.find("ELF"), std::string::npos) << program << ": " << file.out;
                // The comma matters: an unstripped program is described as ", not stripped", which
                // also contains "stripped".
                EXPECT_NE(file.out.find(", stripped"), std::string::npos) << program << ": " << file.out;
            }
        }))
        return;
    if (!Step("ardelon-get", [&] {
            const std::string program = (root.path() / "usr/bin/ardelon-get").string();
            const CommandResult version = RunCommand({program, "--version"});
            EXPECT_EQ(version.status, 0) << version.err;
            // Compared with the package's own Version field, so the program and the package cannot
            // disagree.
            EXPECT_EQ(version.out, "ardelon-get " + Field("Version") + "\n");
            const CommandResult help = RunCommand({program, "--help"});
            EXPECT_EQ(help.status, 0) << help.err;
            EXPECT_NE(help.out.find("ardelon-get"), std::string::npos) << help.out;
            EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
        }))
        return;
    if (!Step("start", [&] { StartProgram(root.path() / "usr/bin/ardelon"); })) return;
    Step("esc", [&] { CloseWithEsc(); });
}

}  // namespace
}  // namespace ardelon::test
