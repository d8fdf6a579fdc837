/*
 * Checks the default asset lookup against real files in a scratch folder. Shipped art wins over
 * generated art, and an answer, whether a path or a miss, is kept until the files are reported
 * changed or the resolver is set again. The fixture points the two folder variables at the scratch
 * tree, and the tests create files there before or after asking for them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/AssetPaths.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

// Points $CLIENT_RES_DIR and $CLIENT_GEN_RES_DIR at scratch folders; restores both afterwards.
class DefaultResolver : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        root_ = fs::temp_directory_path() / ("asset_paths_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        // The old values must be read before the setenv calls below overwrite them.
        save("CLIENT_RES_DIR", savedRes_);
        save("CLIENT_GEN_RES_DIR", savedGen_);
        setenv("CLIENT_RES_DIR", (root_ / "res").c_str(), 1);
        setenv("CLIENT_GEN_RES_DIR", (root_ / "gen").c_str(), 1);
        // Null selects the default resolver and also drops answers kept from an earlier test.
        engine::setAssetResolver(nullptr);
    }
    void TearDown() override {
        restore("CLIENT_RES_DIR", savedRes_);
        restore("CLIENT_GEN_RES_DIR", savedGen_);
        fs::remove_all(root_);
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path p = root_ / name;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so it is flushed and closed by the end of this statement and
        // the file is complete when the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static void save(const char* name, std::optional<std::string>& out) {
        // Copies the text, because a later setenv may change what getenv pointed to. A variable
        // that was not set leaves the optional empty, and restore then unsets it instead of
        // setting it to an empty string.
        if (const char* v = std::getenv(name)) out = v;
    }
    static void restore(const char* name, const std::optional<std::string>& v) {
        if (v) setenv(name, v->c_str(), 1);
        else unsetenv(name);
    }
    fs::path root_;
    std::optional<std::string> savedRes_, savedGen_;
};

TEST_F(DefaultResolver, GeneratedArtIsFoundBehindShippedArt) {
    fs::path generated = write("gen/probe/only_generated.png", "g");
    write("gen/probe/both.png", "g");
    fs::path shipped = write("res/probe/both.png", "s");
    EXPECT_EQ(engine::resolveAsset("probe/only_generated.png"), generated.string());
    EXPECT_EQ(engine::resolveAsset("probe/both.png"), shipped.string());
    EXPECT_EQ(engine::resolveAsset("probe/neither.png"), "");
}

TEST_F(DefaultResolver, EachNameIsLookedUpOnceUntilTheFilesOrTheResolverChange) {
    fs::path shipped = write("res/probe/a.png", "s");
    platform::FileLookupProbe probe;
    EXPECT_EQ(engine::resolveAsset("probe/a.png"), shipped.string());
    EXPECT_EQ(engine::resolveAsset("probe/late.png"), "");
    // Shows that the probe does see lookups; without this the empty list checked below would prove
    // nothing.
    EXPECT_FALSE(probe.paths().empty());

    probe.clear();
    fs::path late = write("res/probe/late.png", "l");
    EXPECT_EQ(engine::resolveAsset("probe/a.png"), shipped.string());
    EXPECT_EQ(engine::resolveAsset("probe/late.png"), "") << "the miss is kept";
    EXPECT_EQ(probe.paths(), std::vector<std::string>{});

    platform::filesChanged();
    EXPECT_EQ(engine::resolveAsset("probe/late.png"), late.string());

    // A new resolver answers afresh; so does the default again once it is back.
    engine::setAssetResolver([](std::string_view name) { return "other/" + std::string(name); });
    EXPECT_EQ(engine::resolveAsset("probe/a.png"), "other/probe/a.png");
    engine::setAssetResolver(nullptr);
    // The file goes away without a filesChanged call, so only the change of resolver can have
    // dropped the path kept for it.
    fs::remove(late);
    EXPECT_EQ(engine::resolveAsset("probe/late.png"), "");
}

}  // namespace
