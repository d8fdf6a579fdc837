/*
 * Checks file access: finding names through an ordered list of search paths, choosing the writable
 * and data folders, writing and removing files, and keeping names from outside within their
 * folder. Each test works in its own temporary folder. Two of them also change process-wide state,
 * the environment or the file size limit, and must put it back before later tests run. Lookup
 * answers are kept per name, so the last test counts disk look-ups to see when an answer is reused
 * and when it is dropped.
 */
#include "platform/Files.h"

#include "platform/Log.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

using platform::FileUtils;
using platform_test::TempDir;

TEST(Files, SearchPathsKeepTheirOrderOfPrecedence) {
    TempDir dir;
    for (const char* folder : {"res", "w/res", "w/DownLoad", "w/DownLoad/res"})
        ASSERT_TRUE(platform::createDirectory(dir / folder));
    // a.png lies in two of the folders, so the order of the paths decides which is read, while
    // b.png and c.png each lie in one later folder and are found only after earlier misses.
    ASSERT_TRUE(platform::writeFile(dir / "res/a.png", "from res"));
    ASSERT_TRUE(platform::writeFile(dir / "w/DownLoad/a.png", "from download"));
    ASSERT_TRUE(platform::writeFile(dir / "w/DownLoad/b.png", "only downloaded"));
    ASSERT_TRUE(platform::writeFile(dir / "w/DownLoad/res/c.png", "deep"));

    FileUtils files;
    files.addSearchPath(dir / "res/");
    files.addSearchPath(dir / "w/res");
    files.addSearchPath(dir / "w/DownLoad");
    files.addSearchPath(dir / "w/DownLoad/res");
    // The first call had a trailing slash and this one has none, yet both name one entry: paths
    // are compared and stored with the slash.
    files.addSearchPath(dir / "res");  // already listed: keeps its place
    ASSERT_EQ(files.searchPaths().size(), 4u);
    EXPECT_EQ(files.searchPaths()[0], dir / "res/");
    EXPECT_EQ(files.searchPaths()[2], dir / "w/DownLoad/");

    EXPECT_EQ(*files.getContents("a.png"), "from res") << "earlier entries win";
    EXPECT_EQ(files.fullPathForFilename("b.png"), dir / "w/DownLoad/b.png");
    EXPECT_EQ(*files.getContents("c.png"), "deep");
    EXPECT_EQ(files.fullPathForFilename("none.png"), "");
    EXPECT_FALSE(files.isFileExist("none.png"));
    // An empty name joined to a search path would give the folder itself, which exists, so the
    // lookup must ask for a file.
    EXPECT_FALSE(files.isFileExist("")) << "a folder is not a file";
    EXPECT_EQ(files.fullPathForFilename(dir / "res/a.png"), dir / "res/a.png") << "absolute names as they are";

    // An update folder put in front wins over everything.
    ASSERT_TRUE(platform::writeFile(dir / "update/a.png", "updated"));
    files.addSearchPath(dir / "update", true);
    EXPECT_EQ(*files.getContents("a.png"), "updated");
    // The count below stays at five, the first four plus "update", which shows that the entry was
    // moved and not added again.
    files.addSearchPath(dir / "w/DownLoad", true);
    EXPECT_EQ(*files.getContents("a.png"), "from download") << "front moves a listed folder to the front";
    EXPECT_EQ(files.searchPaths().size(), 5u);
}

TEST(Files, WritableFolderIsCreatedAndOverridable) {
    TempDir dir;
    FileUtils files;
    files.setWritablePath(dir / "data/writable");
    // Neither "data" nor "data/writable" existed before. The path comes back with a trailing
    // slash, so names can be appended directly.
    EXPECT_EQ(files.writablePath(), dir / "data/writable/");
    EXPECT_TRUE(platform::isDirectory(files.writablePath()));
}

TEST(Files, DefaultWritableFolderIsPerUser) {
    TempDir dir;
    // Copied into strings at once, because later setenv and unsetenv calls may invalidate the
    // pointers getenv returned.
    std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The test program's own scratch store, put back afterwards: later tests must not reach the
    // user's real one.
    const std::string savedData = std::getenv("CLIENT_DATA_DIR") ? std::getenv("CLIENT_DATA_DIR") : "";
    const std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    // Both client variables are cleared, so the next answers can come only from XDG_DATA_HOME or
    // HOME.
    unsetenv("CLIENT_DATA_DIR");
    unsetenv("CLIENT_WRITABLE_DIR");
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(platform::defaultWritablePath(), dir / "xdg/mmoclient/files/");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", (dir / "home").c_str(), 1);
    EXPECT_EQ(platform::defaultDataPath(), dir / "home/.local/share/mmoclient/");
    // HOME is still set here, so this shows that the client's own variable outranks it.
    // CLIENT_WRITABLE_DIR below in turn outranks this one, and is used as it is, with no "files/"
    // added.
    setenv("CLIENT_DATA_DIR", (dir / "data").c_str(), 1);
    EXPECT_EQ(platform::defaultWritablePath(), dir / "data/files/");
    setenv("CLIENT_WRITABLE_DIR", (dir / "w").c_str(), 1);
    EXPECT_EQ(platform::defaultWritablePath(), dir / "w/");
    unsetenv("CLIENT_WRITABLE_DIR");
    setenv("HOME", saved.c_str(), 1);
    if (savedData.empty()) unsetenv("CLIENT_DATA_DIR"); else setenv("CLIENT_DATA_DIR", savedData.c_str(), 1);
    if (savedXdg.empty()) unsetenv("XDG_DATA_HOME"); else setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

TEST(Files, GeneratedArtFolderIsTheBuildTreesUnlessSetFromOutside) {
    TempDir dir;
    // Cleared first, so that a value from the caller's environment can't take the place of the
    // built-in folder.
    unsetenv("CLIENT_GEN_RES_DIR");
    const std::string built = platform::generatedResPath();
    EXPECT_TRUE(built.ends_with("gen/res/")) << built;
    EXPECT_TRUE(platform::isDirectory(built)) << built;
    setenv("CLIENT_GEN_RES_DIR", (dir / "art").c_str(), 1);
    EXPECT_EQ(platform::generatedResPath(), dir / "art/");
    unsetenv("CLIENT_GEN_RES_DIR");
}

TEST(Files, WriteReadRemove) {
    TempDir dir;
    const std::string path = dir / "a/b/annc.json";
    EXPECT_FALSE(platform::readFile(path).has_value());
    ASSERT_TRUE(platform::writeFile(path, "{\"n\":1}")) << "missing folders are created";
    EXPECT_TRUE(platform::isFile(path));
    EXPECT_EQ(*platform::readFile(path), "{\"n\":1}");
    // An empty file reads as an empty string, which callers can tell from the missing value of an
    // absent file.
    ASSERT_TRUE(platform::writeFile(path, ""));
    EXPECT_EQ(*platform::readFile(path), "");
    EXPECT_FALSE(platform::readFile(dir / "a").has_value()) << "a folder reads as nothing";

    EXPECT_TRUE(platform::removeFile(path));
    EXPECT_FALSE(platform::isFile(path));
    EXPECT_TRUE(platform::removeFile(path)) << "already gone";
    ASSERT_TRUE(platform::writeFile(dir / "a/b/c/d.txt", "x"));
    EXPECT_FALSE(platform::removeFile(dir / "a")) << "a folder is not removed as a file";
    EXPECT_TRUE(platform::removeDirectory(dir / "a"));
    EXPECT_FALSE(platform::isDirectory(dir / "a"));
    EXPECT_TRUE(platform::removeDirectory(dir / "a"));
    // Everything made above was under "a", so any entry still here is a leftover, such as a
    // temporary file from a write.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        ADD_FAILURE() << "left behind: " << e.path();
}

TEST(Files, FailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string path = dir / "serverList.json";
    const std::string old = "[{\"id\":1}]";
    ASSERT_TRUE(platform::writeFile(path, old));

    // Let the kernel refuse the write half-way: the file size limit.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error that writeFile can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    platform::LogCapture logs;
    // 1 MiB against a limit of 4096 bytes: the write can start but can't finish.
    bool written = platform::writeFile(path, std::string(1 << 20, 'n'));
    // Limit and signal handler are restored before the checks, so whatever the test program writes
    // next isn't cut short too.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_TRUE(logs.contains("files: cannot write"));
    EXPECT_EQ(*platform::readFile(path), old);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(Files, OutsideNamesStayInsideTheirFolder) {
    TempDir dir;
    const std::string root = dir / "writable";
    ASSERT_TRUE(platform::createDirectory(root + "/DownLoad"));
    ASSERT_TRUE(platform::createDirectory(dir / "outside"));
    // The links cover the ways a plain-looking name can lead elsewhere: "escape" to a folder
    // outside, "linkfile" to an outside file that doesn't exist, "inner" to a folder inside, and
    // "loop" to itself, which can't be resolved.
    std::filesystem::create_directory_symlink(dir / "outside", root + "/escape");
    std::filesystem::create_symlink(dir / "outside/file", root + "/DownLoad/linkfile");
    std::filesystem::create_directory_symlink(root + "/DownLoad", root + "/inner");
    std::filesystem::create_symlink(root + "/loop", root + "/loop");

    struct Case {
        std::string name;
        std::string expected;  // empty: refused
    };
    // Accepted names needn't exist yet. Dots, doubled slashes and backslashes are tidied, and ".."
    // is fine while it stays below the root: "a/../b.txt" is "b.txt", but "a/../../x" climbs out.
    // A link that stays inside keeps its own name in the result. The last name is built with its
    // length, as the zero byte would otherwise end it at "a".
    const Case cases[] = {
        {"DownLoad/res/a.png", root + "/DownLoad/res/a.png"},
        {"./a/./b.txt", root + "/a/b.txt"},
        {"a//b.txt", root + "/a/b.txt"},
        {"a/../b.txt", root + "/b.txt"},
        {"a\\b.txt", root + "/a/b.txt"},
        {"inner/x.png", root + "/inner/x.png"},  // a link that stays inside
        {"中文/图.png", root + "/中文/图.png"},
        {"", ""},
        {".", ""},
        {"a/..", ""},
        {"../x", ""},
        {"a/../../x", ""},
        {"..\\x", ""},
        {"/etc/passwd", ""},
        {"C:/x", ""},
        {"c:\\x", ""},
        {"escape/x", ""},
        {"DownLoad/linkfile", ""},
        {"loop/x", ""},
        {std::string("a\0b", 3), ""},
    };
    platform::LogCapture logs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = platform::resolveInside(root, c.name);
        if (c.expected.empty()) {
            EXPECT_FALSE(got.has_value()) << *got;
        } else {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.expected);
        }
    }
    EXPECT_TRUE(logs.contains("files: refused the name '../x'"));
}

namespace {
// The name behind "./" steps, bytes long in all.
std::string padded(const std::string& name, size_t bytes) {
    std::string s;
    while (s.size() + name.size() + 2 <= bytes) s += "./";
    if (s.size() + name.size() < bytes) s += "/";  // odd lengths: "././/ui" is "ui"
    return s + name;
}
std::string repeated(const std::string& part, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += part;
    return s;
}
}  // namespace

// Names from outside (markup, layouts, server texts) are looked up inside the search paths only.
TEST(Files, SearchPathLookupsNeverLeaveTheSearchPaths) {
    TempDir dir;
    const std::string first = dir / "res", second = dir / "DownLoad";
    ASSERT_TRUE(platform::writeFile(first + "/ui/a.png", "a"));
    ASSERT_TRUE(platform::writeFile(second + "/b.png", "b"));
    ASSERT_TRUE(platform::writeFile(dir / "secret.txt", "s"));
    // "up" leads from a search path back to the parent folder, so up/secret.txt does exist on disk
    // and must be refused, not merely missed.
    std::filesystem::create_directory_symlink(dir.path(), second + "/up");
    platform::FileUtils files;
    files.setSearchPaths({first, second});
    struct Case {
        std::string name;
        std::string expected;  // empty: not found or refused
        bool refused;
    };
    // A missing file and a refused name both give an empty path; only the refusal is logged, and
    // the flag tells them apart. The length limit holds for absolute names as well.
    const Case cases[] = {
        {"ui/a.png", first + "/ui/a.png", false},
        {"b.png", second + "/b.png", false},
        {"ui/../ui/a.png", first + "/ui/a.png", false},
        {"missing.png", "", false},
        {"../secret.txt", "", true},
        {"ui/../../secret.txt", "", true},
        {"up/secret.txt", "", true},
        {dir / "secret.txt", dir / "secret.txt", false},  // the client's own absolute paths
        // Names as long as a lookup takes, and longer (a picture name from a server).
        {padded("ui/a.png", platform::kMaxNameBytes), first + "/ui/a.png", false},
        {padded("ui/a.png", platform::kMaxNameBytes + 1), "", true},
        {repeated("a/", 100000), "", true},
        {dir / repeated("a/", 100000), "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each name, so a refusal logged for one case isn't counted for the
        // next.
        platform::LogCapture logs;
        EXPECT_EQ(files.fullPathForFilename(c.name), c.expected);
        EXPECT_EQ(files.getContents(c.name).has_value(), !c.expected.empty());
        EXPECT_EQ(logs.contains("files: refused the name"), c.refused);
        for (const auto& line : logs.lines()) EXPECT_LT(line.size(), 400u);  // a long name shows by its head
    }
}

TEST(Files, LookupsAreKeptPerNameUntilThePathsOrTheFilesChange) {
    TempDir dir;
    const std::string shipped = dir / "res", update = dir / "update";
    ASSERT_TRUE(platform::writeFile(shipped + "/a.png", "a"));
    ASSERT_TRUE(platform::createDirectory(update));
    FileUtils files;
    files.setSearchPaths({shipped});
    platform::FileLookupProbe probe;
    EXPECT_EQ(files.fullPathForFilename("a.png"), shipped + "/a.png");
    EXPECT_EQ(files.fullPathForFilename("late.png"), "");
    // Shows that the probe does see disk look-ups, without which the empty lists expected below
    // would prove nothing.
    EXPECT_FALSE(probe.paths().empty());

    probe.clear();
    EXPECT_EQ(files.fullPathForFilename("a.png"), shipped + "/a.png");
    EXPECT_FALSE(files.isFileExist("late.png"));
    EXPECT_EQ(probe.paths(), std::vector<std::string>{}) << "found and missing answers are kept";

    // writeFile doesn't drop kept answers by itself. Code that adds files after a failed lookup
    // must call filesChanged() before the new file can be found.
    ASSERT_TRUE(platform::writeFile(shipped + "/late.png", "l"));
    EXPECT_EQ(files.fullPathForFilename("late.png"), "") << "kept until the files change";
    platform::filesChanged();
    EXPECT_EQ(files.fullPathForFilename("late.png"), shipped + "/late.png");

    // A folder put in front: the kept answers are dropped at once.
    ASSERT_TRUE(platform::writeFile(update + "/a.png", "new"));
    files.addSearchPath(update, true);
    EXPECT_EQ(*files.getContents("a.png"), "new");
    // Replacing the list drops the kept answers too, so a.png resolves to the shipped file again
    // without filesChanged().
    files.setSearchPaths({shipped});
    EXPECT_EQ(*files.getContents("a.png"), "a");

    // A copy that changes its paths leaves the original's answers alone.
    FileUtils copy = files;
    copy.addSearchPath(update, true);
    EXPECT_EQ(copy.fullPathForFilename("a.png"), update + "/a.png");
    EXPECT_EQ(files.fullPathForFilename("a.png"), shipped + "/a.png");

    probe.clear();
    // Removed behind the lookup's back: the kept path is still returned, so a path from here
    // doesn't prove that the file still exists.
    std::filesystem::remove(shipped + "/a.png");
    EXPECT_EQ(files.fullPathForFilename("a.png"), shipped + "/a.png") << "no disk look-up for a kept name";
    EXPECT_EQ(probe.paths(), std::vector<std::string>{});
}
