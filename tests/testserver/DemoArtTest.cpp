#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/AssetPaths.h"
#include "testserver/GameState.h"

// Every item the test server hands out shows its own icon in local play, not the placeholder.
TEST(DemoArt, EveryDemoItemHasAGeneratedIcon) {
    std::vector<std::string> missing;
    for (const auto& [type, def] : testserver::state::defTable()) {
        const std::string icon = "picicon/" + std::to_string(def.icon) + ".png";
        if (engine::resolveAsset(icon).empty()) missing.push_back(std::to_string(type) + " " + icon);
    }
    ASSERT_GT(testserver::state::defTable().size(), 20u);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}
