// The item-source pop-up and the get-stronger screen in the running client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/Com_listView.h"
#include "engine/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "testserver/GameState.h"

namespace {

using platform::Json;

// Drives two panels of the running client with pushed messages and taps, then reads back their
// layout, their texts and the requests they send to the scripts. SourceTest opens
// Panel_item_source through an openPanel push; StrongerTest derives from it to reuse the row
// helpers on Panel_bianqiang. Widgets are looked up by name, so a test must open its panel before
// it calls look() or rows(). The go buttons of both panels send to the same entry,
// newgui.ItemSource.onPanelData, and close their panel.
class SourceTest : public screentest::ScreenTest {
protected:
    // The event travels nested inside the push, unlike StrongerTest::open, which calls
    // panels().open directly. The half second lets the panel appear before a test looks up its
    // widgets.
    void openSource(const Json& event) {
        push("openPanel", {{"name", "Panel_item_source"}, {"event", event}});
        step(0.5);
    }
    // The second of stepping lets the closing finish, so that the next openSource counts as a new
    // opening; an event that reaches a panel still open is ignored.
    void closeSource() {
        panels().close("Panel_item_source", true);
        step(1);
    }
    // A missing list gives an empty vector, so a size check fails cleanly instead of reading
    // through null. Fetch the rows again after a push or a reopening.
    std::vector<engine::ui::Widget*> rows(const char* list) {
        auto grid = Com_listView::getWidget(find(list));
        return grid ? grid->getItems() : std::vector<engine::ui::Widget*>{};
    }
    static std::string rowText(engine::ui::Widget* row, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(engine::ui::Widget::seekWidgetByName(row, name));
        return t ? t->getString() : "<none>";
    }
    // Names count from 1, so ways(2) holds way1 and way2. The name is what a go request later
    // returns as mType.
    static Json ways(int n) {
        Json out = Json::array();
        for (int i = 1; i <= n; ++i) out.push_back({{"name", "way" + std::to_string(i)}, {"desp", "途径" + std::to_string(i)}});
        return out;
    }
    // Plain numbers, so that a measurement outlives its panel and can be compared with a later
    // opening.
    struct Look {
        float bg2H, listH, listY, widgetY;
    };
    Look look() {
        return {find("img_bg2")->getContentSize().height, find("list_source")->getContentSize().height,
                find("list_source")->getPositionY(), panels().getWidgetByName("Panel_item_source")->getPositionY()};
    }
};

TEST_F(SourceTest, ThePopUpGrowsByUpToTwoRowsAndTheRestScroll) {
    openSource({{"itemName", "强化石"}, {"srcs", ways(1)}});
    const Look one = look();
    const float rowH = rows("list_source").at(0)->getContentSize().height;
    // With a height of zero the growth checks below would pass for a panel that does not grow at
    // all.
    ASSERT_GT(rowH, 0);
    closeSource();
    // Three ways are exactly two rows more than the baseline and five are four more, yet both must
    // measure baseline + 2 * rowH: growth stops at two rows.
    for (int n : {3, 5}) {
        SCOPED_TRACE(n);
        openSource({{"itemName", "强化石"}, {"srcs", ways(n)}});
        ASSERT_EQ(rows("list_source").size(), size_t(n));
        const Look grown = look();
        EXPECT_FLOAT_EQ(grown.bg2H, one.bg2H + 2 * rowH);
        EXPECT_FLOAT_EQ(grown.listH, one.listH + 2 * rowH);
        EXPECT_FLOAT_EQ(grown.listY, one.listY - 2 * rowH);
        // The widget rises by half of the 2 * rowH it gains, while the list inside it moves down
        // by the full amount.
        EXPECT_FLOAT_EQ(grown.widgetY, one.widgetY + rowH);
        // The pop-up's own shade still covers the whole screen, centred.
        engine::Node* shade = panels().getWidgetByName("Panel_item_source")->getChildByName("panel_shade");
        ASSERT_NE(shade, nullptr);
        auto vs = engine::director().getVisibleSize();
        // The shade's position is relative to its parent, which moves as the pop-up grows, so it
        // is converted to world space before it is compared with the screen's centre.
        auto centre = shade->getParent()->convertToWorldSpace(shade->getPosition());
        EXPECT_NEAR(centre.x, vs.width / 2, 0.5);
        EXPECT_NEAR(centre.y, vs.height / 2, 0.5);
        EXPECT_TRUE(shown("panel_shade"));
        closeSource();
    }
}

TEST_F(SourceTest, WaysReadTheirProgressOnlyWithAMaximum) {
    // The four rows cover a positive max, a max of 0, a num without max, and neither number. The
    // first alone gets a suffix, "(2/5)".
    openSource({{"srcs",
                 {{{"name", "a"}, {"desp", "每日任务"}, {"num", 2}, {"max", 5}},
                  {{"name", "b"}, {"desp", "商城"}, {"num", 2}, {"max", 0}},
                  {{"name", "c"}, {"desp", "野外"}, {"num", 2}},
                  {{"name", "d"}, {"desp", "活动"}, {"icon", "picicon/3.png"}}}}});
    auto r = rows("list_source");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(rowText(r[0], "txt_source"), "每日任务(2/5)");
    EXPECT_EQ(rowText(r[1], "txt_source"), "商城");
    EXPECT_EQ(rowText(r[2], "txt_source"), "野外");
    EXPECT_EQ(rowText(r[3], "txt_source"), "活动");
    // Without an item name the name line keeps the layout's text.
    EXPECT_EQ(text("txt_item"), "");
}

TEST_F(SourceTest, GoSendsItemToBuyUnchangedAndCloses) {
    // The panel must hand this record back as it came. A nested array and a fraction make a
    // dropped field or a changed number show in the comparison.
    const Json buy = {{"id", 10101}, {"shop", {3, 7}}, {"price", 12.5}};
    openSource({{"itemName", "强化石"}, {"srcs", ways(2)}, {"itemToBuy", buy}});
    // A second event of the same opening is ignored.
    openSource({{"itemName", "别的"}, {"srcs", ways(1)}});
    EXPECT_EQ(text("txt_item"), "强化石");
    ASSERT_EQ(rows("list_source").size(), 2u);
    // Drops what the openings sent, so that entry 0 below is the request made by the tap.
    clearScriptRequests();
    // The second row is tapped so that "way2" proves the request takes the name of the tapped row
    // and not of the first.
    tap(engine::ui::Widget::seekWidgetByName(rows("list_source")[1], "btn_go"));
    step(1);
    ASSERT_FALSE(scriptRequests().empty());
    EXPECT_EQ(scriptRequests()[0].entry, "newgui.ItemSource.onPanelData");
    EXPECT_EQ(scriptRequests()[0].data, (Json{{"cmd", "btn_go"}, {"mType", "way2"}, {"itemToBuy", buy}}));
    EXPECT_FALSE(panels().isPanelOpened("Panel_item_source"));
    // Opened again, it takes a new event.
    openSource({{"itemName", "别的"}, {"srcs", ways(1)}});
    EXPECT_EQ(text("txt_item"), "别的");
}

TEST_F(SourceTest, LayoutsPlaceTheNameAndTheItemsColourWins) {
    testserver::state::Def d;
    d.name = "屠龙刀";
    d.type = 20031;
    d.color = 0x00aaff;
    // Layout 2 with the definition arriving after the opening.
    openSource({{"itemName", "屠龙刀"}, {"params", {{"mType", 2}, {"tuijian", "推荐"}}}});
    auto* name = find("txt_item");
    auto* bg = find("img_bg");
    // Layout 2 sets the name half its own width to the left of the background's position; the
    // width is read live, so the check does not depend on the text.
    EXPECT_NEAR(name->getPositionX(), bg->getPositionX() - name->getContentSize().width / 2, 0.5);
    // Red is shown while the definition is unknown. Once it is delivered the open panel takes the
    // item's colour, 0x00aaff, without being reopened.
    EXPECT_EQ(colour("txt_item"), (engine::Color3B{255, 0, 0}));
    deliver(testserver::state::itemDesp(d));
    step(0.1);
    EXPECT_EQ(colour("txt_item"), (engine::Color3B{0x00, 0xaa, 0xff}));
    EXPECT_EQ(text("txt_get"), "推荐");
    closeSource();
    // The default layout with the definition known: one row, the recommendation 4 after the name.
    openSource({{"itemName", "屠龙刀"}, {"params", {{"tuijian", "推荐"}}}});
    // Looked up again, because the earlier pointers belong to the panel that was closed.
    name = find("txt_item");
    auto* get = find("txt_get");
    EXPECT_NEAR(get->getBoundingBox().minX(), name->getBoundingBox().maxX() + 4, 0.5);
    EXPECT_FLOAT_EQ(get->getPositionY(), name->getPositionY());
    EXPECT_EQ(colour("txt_item"), (engine::Color3B{0x00, 0xaa, 0xff}));
}

class StrongerTest : public SourceTest {
protected:
    // Null means no event and takes the one-argument call; the panel then asks for tab 1.
    void open(const Json& event = nullptr) {
        if (event.is_null())
            panels().open("Panel_bianqiang");
        else
            panels().open("Panel_bianqiang", event);
        step(0.5);
    }
    // Filters by entry and cmd and keeps the sending order, so unrelated script traffic cannot
    // upset an exact comparison.
    std::vector<Json> requests(const std::string& cmd) {
        std::vector<Json> out;
        for (const auto& r : scriptRequests())
            if (r.entry == "newgui.PanelBianqiang.onPanelData" && r.data.value("cmd", "") == cmd) out.push_back(r.data);
        return out;
    }
};

TEST_F(StrongerTest, OpensOnTabOneAndShowsPushesInAnyOrder) {
    // The ways may arrive before the categories.
    open();
    ASSERT_EQ(requests("getTypes"), (std::vector<Json>{{{"cmd", "getTypes"}, {"src", "Panel_bianqiang"}, {"tab", 1}}}));
    push("Panel_bianqiang", {{"cmd", "getSrcs"}, {"srcs", {{{"desp", "挑战BOSS"}, {"name", "boss"}, {"star", 3}}}}});
    push("Panel_bianqiang", {{"cmd", "getTypes"}, {"mTypes", {"装备", "等级", "技能"}}});
    step(0.1);
    auto types = rows("list_types");
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(text("btn_type"), "技能");
    EXPECT_EQ(types[0]->getBrightStyle(), engine::ui::Widget::BrightStyle::HIGHLIGHT);
    EXPECT_NE(types[1]->getBrightStyle(), engine::ui::Widget::BrightStyle::HIGHLIGHT);
    auto ways = rows("list_bq");
    ASSERT_EQ(ways.size(), 1u);
    EXPECT_EQ(rowText(ways[0], "txt_desp"), "[挑战BOSS]");
    // With star 3, img_star1 to img_star3 are coloured, and 4 and 5 are grey.
    for (int i = 1; i <= 5; ++i) {
        auto* star = dynamic_cast<engine::ui::ImageView*>(
            engine::ui::Widget::seekWidgetByName(ways[0], "img_star" + std::to_string(i)));
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->isGrey(), i > 3) << "star " << i;
    }
    // Another cmd, or a push without its list, changes nothing.
    push("Panel_bianqiang", {{"cmd", "getAll"}, {"mTypes", {"x"}}, {"srcs", Json::array()}});
    push("Panel_bianqiang", {{"cmd", "getTypes"}});
    // A text in place of the list is refused too, so the type of the value counts and not just its
    // presence.
    push("Panel_bianqiang", {{"cmd", "getSrcs"}, {"srcs", "none"}});
    step(0.1);
    EXPECT_EQ(rows("list_types").size(), 3u);
    EXPECT_EQ(rows("list_bq").size(), 1u);
}

TEST_F(StrongerTest, ChoosingACategoryAsksForItsWaysAndGoCloses) {
    open({{"tab", 2}});
    ASSERT_EQ(requests("getTypes").at(0).value("tab", 0), 2);
    push("Panel_bianqiang", {{"cmd", "getTypes"}, {"mTypes", {"装备", "等级", "技能"}}});
    step(0.1);
    auto types = rows("list_types");
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[1]->getBrightStyle(), engine::ui::Widget::BrightStyle::HIGHLIGHT);
    clearScriptRequests();
    tap(types[2]);
    // A second choice within 250 ms is ignored.
    step(0.1);
    tap(types[0]);
    // The index counts from 1, so types[2] is sent as 3. The single entry also shows that the tap
    // 0.1 s later sent nothing.
    EXPECT_EQ(requests("getSrcs"), (std::vector<Json>{{{"cmd", "getSrcs"}, {"src", "Panel_bianqiang"}, {"index", 3}}}));
    EXPECT_EQ(types[2]->getBrightStyle(), engine::ui::Widget::BrightStyle::HIGHLIGHT);
    EXPECT_NE(types[1]->getBrightStyle(), engine::ui::Widget::BrightStyle::HIGHLIGHT);
    step(0.5);
    // The test server's answer fills the ways; a go request carries the way's name only.
    auto ways = rows("list_bq");
    ASSERT_FALSE(ways.empty());
    clearScriptRequests();
    tap(engine::ui::Widget::seekWidgetByName(ways[0], "btn_go"));
    step(1);
    ASSERT_FALSE(scriptRequests().empty());
    EXPECT_EQ(scriptRequests()[0].entry, "newgui.ItemSource.onPanelData");
    EXPECT_EQ(scriptRequests()[0].data, (Json{{"cmd", "btn_go"}, {"mType", "skillbook"}}));
    EXPECT_FALSE(panels().isPanelOpened("Panel_bianqiang"));
}

}  // namespace
