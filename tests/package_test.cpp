// The installation and the Debian package, made from this build into temporary
// folders: their files, and the installed program opening its own engine library.
#include "support/Fakes.h"
#include "support/Peers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Every file and link below `root`, as paths relative to it.
std::set<std::string> filesUnder(const fs::path& root) {
    // A sorted set, so comparing it with expectedFiles() does not depend on the order in which the
    // folder is walked.
    std::set<std::string> files;
    // Regular files and links are kept. A link to a folder counts as one entry even though
    // is_directory() follows it, because is_symlink() keeps it. Real folders are skipped, since
    // only what they hold is listed.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory() || entry.is_symlink())
            files.insert(entry.path().lexically_relative(root).string());
    return files;
}

// What an installation holds, relative to its prefix.
std::set<std::string> expectedFiles() {
    // Seven fixed paths plus the twelve key tones below make nineteen entries.
    std::set<std::string> files{"bin/ringlark",
                                "lib/ringlark/ringlark",
                                "lib/ringlark/libRinglark.so",
                                "lib/ringlark/operator.conf",
                                "lib/ringlark/Ring.wav",
                                "share/applications/ringlark.desktop",
                                "share/icons/hicolor/scalable/apps/ringlark.svg"};
    // For example, "star" adds "lib/ringlark/Dtmf-star.wav".
    for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "star", "pound"})
        files.insert(std::string("lib/ringlark/Dtmf-") + key + ".wav");
    return files;
}

// Starts the command with its output sent to the given file and the extra environment entries. It
// waits up to 120 seconds and returns what Process::wait reports.
int run(std::vector<std::string> command, const fs::path& output, std::vector<std::string> environment = {}) {
    Process process(std::move(command), output, std::move(environment));
    return process.wait(120s);
}

// Each test gets its own temporary folder. root is the DESTDIR under which the installation is
// staged.
struct Installation : testing::Test {
    TempDir temp;
    fs::path root = temp.path() / "root";

    void install(const std::string& prefix) {
        // DESTDIR puts the prefix below root, so prefix /opt/ringlark lands in root/opt/ringlark.
        ASSERT_EQ(run({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix},
                      temp.path() / "install.out", {"DESTDIR=" + root.string()}),
                  0)
            << readText(temp.path() / "install.out");
    }
};

} // namespace

TEST_F(Installation, HoldsTheProgramFolderTheDesktopEntryAndTheIcon) {
    install("/opt/ringlark");
    const fs::path prefix = root / "opt" / "ringlark";
    // Whole sets are compared, so one extra or one missing file fails the test.
    EXPECT_EQ(filesUnder(prefix), expectedFiles());
    // The link's stored text is compared as written, not as resolved.
    EXPECT_EQ(fs::read_symlink(prefix / "bin" / "ringlark"), "../lib/ringlark/ringlark")
        << "relative, so the installation can move";
    const std::string entry = readText(prefix / "share" / "applications" / "ringlark.desktop");
    // The trailing newline keeps a longer value on the same line, such as "Exec=ringlark %u", from
    // matching.
    for (const char* line : {"Exec=ringlark\n", "Icon=ringlark\n", "Type=Application\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
}

// Started through bin/ringlark, the program finds its folder through the link
// and opens the engine library there, not the one of the build.
TEST_F(Installation, ProgramOpensTheEngineLibraryBesideIt) {
    install("/usr/local");
    const fs::path library = root / "usr" / "local" / "lib" / "ringlark" / "libRinglark.so";
    const fs::path home = temp.path() / "home";
    fs::create_directories(home);
    fs::permissions(home, fs::perms::owner_all); // else Qt takes a runtime folder of its own in /tmp
    Process program({(root / "usr" / "local" / "bin" / "ringlark").string()}, temp.path() / "program.out",
                    {"QT_QPA_PLATFORM=offscreen", "HOME=" + home.string(), "XDG_DATA_HOME=" + home.string(),
                     "XDG_CONFIG_HOME=" + home.string(), "XDG_RUNTIME_DIR=" + home.string(),
                     "RINGLARK_TEST_MESSAGES=" + (home / "messages").string()});
    // Once the program has loaded the installed library, its path appears in /proc/<pid>/maps.
    const fs::path maps = "/proc/" + std::to_string(program.pid()) + "/maps";
    bool mapped = false;
    // Polls at most 200 times, 50 ms apart (about ten seconds). It stops early once the library is
    // mapped or the program has ended.
    for (int i = 0; i < 200 && !mapped && program.running(); ++i) {
        mapped = readText(maps).find(library.string()) != std::string::npos;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(mapped) << readText(temp.path() / "program.out") << readText(home / "messages");
    // The build's own copy must not be mapped as well.
    EXPECT_EQ(readText(maps).find(BUILD_DIR "/bin/libRinglark.so"), std::string::npos);
    ::kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.wait(10s), 0);
}

TEST_F(Installation, DebianPackageHoldsTheInstallationAndNamesItsDependencies) {
    const fs::path out = temp.path() / "cpack.out";
    // -B makes CPack write the package into the temporary folder.
    ASSERT_EQ(run({CPACK_COMMAND, "--config", BUILD_DIR "/CPackConfig.cmake", "-B", temp.str()}, out), 0)
        << readText(out);
    fs::path package;
    // If several .deb files are there, the last one the iteration yields is kept.
    for (const auto& entry : fs::directory_iterator(temp.path()))
        if (entry.path().extension() == ".deb")
            package = entry.path();
    ASSERT_FALSE(package.empty()) << readText(out);
    // rfind at position 0 returns 0 only when the name starts with "ringlark_".
    EXPECT_EQ(package.filename().string().rfind("ringlark_", 0), 0u) << package;

    // The package holds the installation under usr, so it must match the same nineteen paths.
    ASSERT_EQ(run({"dpkg-deb", "-x", package.string(), root.string()}, temp.path() / "x.out"), 0);
    EXPECT_EQ(filesUnder(root / "usr"), expectedFiles());

    // dpkg-deb -f prints only the Depends field, into the file "depends".
    ASSERT_EQ(run({"dpkg-deb", "-f", package.string(), "Depends"}, temp.path() / "depends"), 0);
    const std::string depends = readText(temp.path() / "depends");
    // These are substring checks, so version constraints next to each name do not affect them.
    for (const char* needed : {"libc6", "liblinphone10", "libqt5widgets5", "libqt5svg5", "libqt5multimedia5",
                               "libasound2", "libcurl4"})
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " in " << depends;
}
