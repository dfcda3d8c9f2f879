// SPDX-License-Identifier: MIT
// `cmake --install` into an empty prefix, as a packager or `make install`
// does it: everything lands where desktops, man and bash-completion look for
// it, the desktop entry is valid, and the installed programs run.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/desktop/DesktopFixture.h"
#include "tests/support/TempDir.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

struct InstalledFile {
    const char* path;  // below the prefix
    int iconSize;      // > 0: a PNG icon of this width and height
};

const InstalledFile kInstalled[] = {
    {"bin/ardelon", 0},
#ifdef ARDELON_GET_BUILT
    {"bin/ardelon-get", 0},
#endif
    {"share/applications/ardelon.desktop", 0},
    {"share/icons/hicolor/16x16/apps/ardelon.png", 16},
    {"share/icons/hicolor/48x48/apps/ardelon.png", 48},
    {"share/icons/hicolor/128x128/apps/ardelon.png", 128},
    {"share/icons/hicolor/scalable/apps/ardelon.svg", 0},
    {"share/man/man1/ardelon.1.gz", 0},
    {"share/man/man1/ardelon-get.1.gz", 0},
    {"share/bash-completion/completions/ardelon-get", 0},
    {"share/doc/ardelon/copyright", 0},
    {"share/doc/ardelon/changelog.gz", 0},
};

// Width and height from a PNG's header chunk; {0, 0} when it is no PNG.
std::pair<int, int> PngSize(const fs::path& file) {
    const std::string bytes = ReadFileBytes(file);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto number = [&bytes](size_t at) {
        int value = 0;
        for (size_t i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {number(16), number(20)};
}

std::string EntryValue(const fs::path& entry, const std::string& key) {
    std::ifstream in(entry);
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    }
    return "";
}

using InstallTest = DesktopFixture;

TEST_F(InstallTest, AFreshInstallHoldsTheProgramsEntryAndIconsAndTheProgramRuns) {
    TempDir prefix;
    const fs::path entry = prefix.path() / "share/applications/ardelon.desktop";

    if (!Step("install", [&] {
            SpawnOptions options;
            options.environment = {{"DESTDIR", std::nullopt}};
            const CommandResult install =
                RunCommand({ARDELON_CMAKE, "--install", ARDELON_BUILD_DIR, "--prefix", prefix.str()}, options);
            ASSERT_EQ(install.status, 0) << install.out << install.err;

            for (const InstalledFile& file : kInstalled) {
                const fs::path path = prefix.path() / file.path;
                EXPECT_TRUE(fs::is_regular_file(path)) << file.path << " is missing";
                if (file.iconSize > 0) {
                    EXPECT_EQ(PngSize(path), std::make_pair(file.iconSize, file.iconSize)) << file.path;
                }
            }
            EXPECT_EQ(fs::status(prefix.path() / "bin/ardelon").permissions() & fs::perms::owner_exec,
                      fs::perms::owner_exec);

            // The entry starts the installed program and shows the installed icon.
            EXPECT_TRUE(fs::exists(prefix.path() / "bin" / EntryValue(entry, "Exec")));
            EXPECT_EQ(EntryValue(entry, "Icon"), "ardelon");

            const CommandResult valid = RunCommand({"desktop-file-validate", entry.string()});
            EXPECT_EQ(valid.status, 0) << "desktop-file-validate could not be run or found errors";
            EXPECT_EQ(valid.out + valid.err, "") << "desktop-file-validate has remarks";
#ifdef ARDELON_GET_BUILT
            const CommandResult version = RunCommand({(prefix.path() / "bin/ardelon-get").string(), "--version"});
            EXPECT_EQ(version.status, 0) << version.err;
#endif
        }))
        return;
    if (!Step("start-installed", [&] { StartProgram(prefix.path() / "bin/ardelon"); })) return;
    Step("esc", [&] { CloseWithEsc(); });
}

}  // namespace
}  // namespace ardelon::test
