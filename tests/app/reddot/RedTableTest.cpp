// The shipped red-dot table and its load check.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unistd.h>

#include "app/manager/RedNodeManager.h"
#include "engine/display/AssetPaths.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace {

using J = platform::Json;

// Checks the red-dot table from two sides: the shipped config as RedTable::load() reads it, and
// small JSON documents given straight to RedTable::fromJson(). Paths are looked up by number with
// find() and glows by button name with glow(), and both give null for what the table lacks. A path
// is a run of single steps, some ending in a group of alternatives, and each step is marked by a
// glow or by a dot. The reload test swaps the process-wide asset resolver for its own and must put
// it back, since the other tests load through it.
TEST(RedTable, ShippedTableLoadsCleanWithEveryNumber) {
    RedTable t = RedTable::load();
    // Numbers 1 to 91 without 37, 54 and 66 make 88. Together with the loop below, the size proves
    // that no other number slipped in. Adding or removing a path means changing the count and the
    // gaps together.
    EXPECT_EQ(t.paths.size(), 88u);
    for (int id : {0, 37, 54, 66, 92}) EXPECT_EQ(t.find(id), nullptr) << id;
    for (int id = 1; id <= 91; ++id) {
        if (id == 37 || id == 54 || id == 66) continue;
        EXPECT_NE(t.find(id), nullptr) << id;
    }
    EXPECT_EQ(t.glows.size(), 16u);

    struct Glow {
        const char* name;
        int id;
        float sx, sy;
    } glows[] = {{"btn_normal1", 900020, 1.15f, 1.15f}, {"btn_mid1", 900020, 1.15f, 1.2f},
                 {"btn_mid8", 900020, 0.77f, 0.88f},    {"btn_big1", 900024, 0.75f, 1},
                 {"btn_big2", 900021, 0.85f, 1.2f},     {"btn_gz1", 900022, 1.1f, 1}};
    for (auto& g : glows) {
        const RedGlow* r = t.glow(g.name);
        ASSERT_NE(r, nullptr) << g.name;
        EXPECT_EQ(r->id, g.id) << g.name;
        // The scales are dereferenced unchecked, so a glow listed here must have both in the
        // table, even where one is 1.
        EXPECT_FLOAT_EQ(*r->scaleX, g.sx) << g.name;
        EXPECT_FLOAT_EQ(*r->scaleY, g.sy) << g.name;
    }
    EXPECT_EQ(t.glow("btn_nothing"), nullptr);
}

TEST(RedTable, ALoadDecodesTheFileAgainWhenItChanges) {
    // Read before the resolver is replaced, while the name still leads to the shipped file.
    const auto shipped = platform::readFile(engine::resolveAsset("config/reddot.json"));
    ASSERT_TRUE(shipped);
    // The process id keeps test processes running at the same time off each other's file.
    const std::string path = ::testing::TempDir() + "reddot_" + std::to_string(::getpid()) + ".json";
    engine::setAssetResolver([&](std::string_view name) { return name == "config/reddot.json" ? path : std::string(); });
    platform::LogCapture logs;
    // The order matters: an unchanged file must load the same twice, and the full table must come
    // back after an empty one and after a broken one. A result kept from an earlier step would
    // give the wrong count.
    struct Step {
        std::string text;
        size_t paths;
    } steps[] = {{*shipped, 88}, {*shipped, 88}, {"{}", 0}, {*shipped, 88}, {"{", 0}, {*shipped, 88}};
    for (const Step& s : steps) {
        ASSERT_TRUE(platform::writeFile(path, s.text));
        EXPECT_EQ(RedTable::load().paths.size(), s.paths) << s.text.substr(0, 10);
    }
    EXPECT_TRUE(logs.contains("not JSON"));
    // The resolver holds path by reference, so it is dropped before path goes out of scope.
    engine::setAssetResolver(nullptr);
    platform::removeFile(path);
}

TEST(RedTable, RowNumbersOfTheListPaths) {
    RedTable t = RedTable::load();
    struct Case {
        int first, last;
        const char* panel;
        const char* list;
        int row;  // of `first`; one more per number
    } cases[] = {
        {17, 23, "Panel_skill", "list_skill", 1},
        {43, 51, "Panel_xiangqian", "list_equip", 1},
        {26, 26, "Panel_xiangqian", "list_equip", 10},
        {68, 71, "Panel_xiangqian", "list_equip", 11},
    };
    // For 43 to 51 the rows run 1 to 9. Number 26 then takes row 10 and 68 to 71 take rows 11 to
    // 14, so one list is spread over three ranges of numbers.
    for (auto& c : cases) {
        for (int id = c.first; id <= c.last; ++id) {
            const RedPath* p = t.find(id);
            ASSERT_NE(p, nullptr) << id;
            bool found = false;
            // Only the first step on the panel is compared.
            for (const RedStep& s : p->steps)
                if (s.panel == c.panel) {
                    EXPECT_EQ(s.node, J::array({c.list, c.row + id - c.first})) << id;
                    found = true;
                    break;
                }
            EXPECT_TRUE(found) << id;
        }
    }
}

TEST(RedTable, MarkKindsAndPlacementOfSteps) {
    RedTable t = RedTable::load();
    struct Case {
        int id;
        size_t step;  // index into the single steps
        // Empty means the step is marked by a dot, and then the four floats below are compared.
        // With a glow id they are ignored.
        std::optional<int> glow;
        float px, py, ox, oy;
    } cases[] = {
        {34, 0, 900012, 0, 0, 0, 0},        // top bar without useRedNode: the bar's glow
        {42, 0, 900012, 0, 0, 0, 0},
        {34, 1, 900021, 0, 0, 0, 0},        // its own glow
        {59, 0, 900020, 0, 0, 0, 0},
        {10, 0, std::nullopt, 0.9f, 0.9f, -10, -10},   // top bar with a dot
        {31, 0, std::nullopt, 0.9f, 0.9f, -3, -25},
        {35, 0, std::nullopt, 0.9f, 0.9f, -10, -10},   // bottom bar
        {35, 1, std::nullopt, 0.98f, 0.93f, 0, 0},     // any other screen
        {81, 0, std::nullopt, 0.98f, 0.93f, -20, -25},
        {33, 2, std::nullopt, 0.98f, 0.93f, 0, -6},
    };
    for (auto& c : cases) {
        const RedPath* p = t.find(c.id);
        ASSERT_NE(p, nullptr);
        ASSERT_LT(c.step, p->steps.size()) << c.id;
        const RedStep& s = p->steps[c.step];
        auto g = s.glow();
        // Both must be of the same kind before either value is read.
        ASSERT_EQ(g.has_value(), c.glow.has_value()) << c.id << " step " << c.step;
        if (g) {
            EXPECT_EQ(g->id, *c.glow) << c.id;
            continue;
        }
        EXPECT_FLOAT_EQ(s.dotPos().x, c.px) << c.id;
        EXPECT_FLOAT_EQ(s.dotPos().y, c.py) << c.id;
        EXPECT_FLOAT_EQ(s.offset.x, c.ox) << c.id;
        EXPECT_FLOAT_EQ(s.offset.y, c.oy) << c.id;
    }
    auto top = t.find(34)->steps[0].glow();
    EXPECT_FLOAT_EQ(*top->scale, 1.1f);
    EXPECT_FLOAT_EQ(top->offset.x, 1);
    EXPECT_FLOAT_EQ(top->offset.y, 0);
    // Groups: only as the last step, one flag per alternative.
    for (auto [id, n] : {std::pair{5, 2}, {12, 2}, {16, 3}, {39, 3}, {40, 2}}) {
        // The alternatives are kept apart from the single steps. Path 16, for example, has three,
        // and its three flags all start false.
        EXPECT_EQ(t.find(id)->group.size(), size_t(n)) << id;
        EXPECT_EQ(t.find(id)->visibleList, std::vector<bool>(size_t(n), false)) << id;
    }
    EXPECT_EQ(t.find(58)->steps[0].panel, "");
}

TEST(RedTable, LoadCheckLeavesOutWhatIsBroken) {
    const J good = J::array({{{"panel", "minibottom"}, {"node", "btn_bag"}}});
    struct Case {
        const char* what;
        J paths;
        const char* error;  // a piece of the reported line
    } cases[] = {
        {"number out of range", {{"92", good}}, "entry '92'"},
        {"not a number", {{"x1", good}}, "entry 'x1'"},
        {"no steps", {{"3", J::array()}}, "no steps"},
        {"step without panel", {{"3", J::array({{{"node", "a"}}})}}, "no panel"},
        {"step without node", {{"3", J::array({{{"panel", "minibottom"}}})}}, "no control name"},
        {"bad node list", {{"3", J::array({{{"panel", "p"}, {"node", J::array({1, "a"})}}})}}, "no control name"},
        {"bad offset", {{"3", J::array({{{"panel", "p"}, {"node", "a"}, {"offset", J::array({1})}}})}}, "bad offset"},
        {"bad mType", {{"3", J::array({{{"panel", "p"}, {"node", "a"}, {"mType", "1"}}})}}, "bad mType"},
        {"unknown glow", {{"3", J::array({{{"panel", "p"}, {"node", "a"}, {"effect", "btn_x"}}})}}, "unknown glow"},
        {"group not last",
         {{"3", J::array({J::array({{{"panel", "p"}, {"node", "a"}}, {{"panel", "p"}, {"node", "b"}}}),
                          {{"panel", "p"}, {"node", "c"}}})}},
         "not the last"},
        {"group of one", {{"3", J::array({J::array({{{"panel", "p"}, {"node", "a"}}})})}}, "fewer than two"},
    };
    for (auto& c : cases) {
        // btn_a is a known glow, so the case naming btn_x fails for that name alone.
        J doc = {{"glows", {{"btn_a", {{"id", 900020}}}}}, {"paths", c.paths}};
        // A sound path beside each broken one shows that an error drops its own entry and not the
        // whole table.
        doc["paths"]["1"] = good;
        std::vector<std::string> errors;
        RedTable t = RedTable::fromJson(doc, &errors);
        EXPECT_EQ(t.paths.size(), 1u) << c.what;
        EXPECT_NE(t.find(1), nullptr) << c.what;
        // Exactly one error per broken entry. It stops here otherwise, as errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.what << ": " << errors[0];
    }
    std::vector<std::string> errors;
    // The same rule for glows: an id that is text drops btn_bad alone. The empty paths object adds
    // no error of its own.
    RedTable t = RedTable::fromJson({{"glows", {{"btn_bad", {{"id", "x"}}}, {"btn_ok", {{"id", 1}, {"scaleX", 2}}}}},
                                     {"paths", J::object()}},
                                    &errors);
    EXPECT_EQ(t.glow("btn_bad"), nullptr);
    ASSERT_NE(t.glow("btn_ok"), nullptr);
    EXPECT_EQ(errors.size(), 1u);
    errors.clear();
    // A document that is an array instead of an object gives an empty table and one error.
    EXPECT_TRUE(RedTable::fromJson(J::array(), &errors).paths.empty());
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
