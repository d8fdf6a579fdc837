// The titles screen in the running client under the stepped clock, answered by the test server's
// growth area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/panels/growth/Panel_chenghao.h"
#include "GrowthFixture.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "testserver/script/growth.h"

using engine::ui::ImageView;
using engine::ui::Widget;
using platform::Json;

namespace {

// Selections and taps on the titles screen are checked against the exact requests they send and
// the rows, labels and buttons drawn from the answers. Choosing a kind requests its list; the
// answer puts owned titles first and selects the first row, which may in turn ask for that title's
// button state. Only after such an answer do the show and hide buttons act. Requests are compared
// as raw JSON text, so the order of their keys matters too. The ledger is shared with the test
// server, so a change counts from the next request answered.
constexpr const char* kEntry = "newgui.PanelChenghao.onPanelData";

class TitleScreen : public GrowthScreenTest {
protected:
    testserver::script::GrowthLedger& ledger() { return testserver::script::growthLedger(scripts(), 0); }
    // ASSERT needs a void function, and its failure leaves only open(), not the calling test.
    void open() {
        openRoleTab(4);
        ASSERT_TRUE(panels().isPanelOpened("Panel_chenghao"));
    }
    // Looks the panel up at each call and dereferences the result, so the screen must be open.
    Panel_chenghao& screen() { return *dynamic_cast<Panel_chenghao*>(panels().getPanelByName("Panel_chenghao")); }
    std::shared_ptr<Com_listView> grid(const char* list) { return Com_listView::getWidget(find("Panel_chenghao", list)); }
    // Rows count from 1 as on the screen, so row 1 is cells[0]. A missing grid or a k outside 1 to
    // the number of cells gives null; k >= 1 is tested first because a negative k would turn into
    // a huge size_t.
    Widget* row(int k) {
        auto g = grid("list_subTitle");
        auto cells = g ? g->getItems() : std::vector<Widget*>{};
        return k >= 1 && size_t(k) <= cells.size() ? cells[size_t(k - 1)] : nullptr;
    }
    ImageView* image(int k) { return dynamic_cast<ImageView*>(Widget::seekWidgetByName(row(k), "img_title")); }
    // Needs an existing row that holds a box_shade, as the result is used at once.
    bool shaded(int k) { return Widget::seekWidgetByName(row(k), "box_shade")->isVisible(); }
    std::vector<std::string> sent() const { return sentTo(kEntry); }
    std::vector<std::string> sentOf(const std::string& cmd) const { return sentTo(kEntry, cmd); }
    // Selects through the list instead of tapping, so it also reaches rows scrolled out of view.
    // The step lets the server's answer arrive before the caller checks.
    void chooseRow(int k) {
        grid("list_subTitle")->setSelected(k);
        step(0.5);
    }
    // Kinds count from 1 and items from 0, so kind 2 taps item 1.
    void chooseKind(int kind) {
        tap(grid("list_title")->getItems()[size_t(kind - 1)]);
        step(0.5);
    }
};

TEST_F(TitleScreen, OpeningAsksForKindOneThenOpensAndShowsTheOwnedTitleFirst) {
    open();
    const std::vector<std::string> sentNow = sent();
    // Guards the two indexed reads below and leaves room for the title request that follows them.
    // The list is requested before onOpen is sent.
    ASSERT_GE(sentNow.size(), 3u);
    EXPECT_EQ(sentNow[0], R"({"cmd":"reqchList","mType":1})");
    EXPECT_EQ(sentNow[1], R"({"cmd":"onOpen"})");
    // The server owns "大善人" (index 7, code 7): first, and its code differs from 1.
    EXPECT_EQ(screen().rows(), (std::vector<int>{7, 1, 2, 3, 4, 5, 6, 8, 9, 10}));
    EXPECT_EQ(sentOf("getChInfo"), std::vector<std::string>{R"({"cmd":"getChInfo","mType":1,"mSubType":7})"});
    EXPECT_EQ(image(1)->getPicture().name(), "title/img_ch7.png");
    EXPECT_FALSE(image(1)->isGrey());
    EXPECT_FALSE(shaded(1));
    for (int k = 2; k <= 10; ++k) {
        EXPECT_TRUE(image(k)->isGrey()) << k;
        EXPECT_TRUE(shaded(k)) << k;
    }
    // The picture of title 1 depends on the job: the suffix is _zs here and _fs once the job is
    // 101.
    EXPECT_EQ(image(2)->getPicture().name(), "title/img_ch1_zs.png");
    EXPECT_EQ(labelOf("Panel_chenghao", "txt_title"), "大善人");
    EXPECT_EQ(labelOf("Panel_chenghao", "txt_attr_desp"), "物理防御：");
    EXPECT_EQ(labelOf("Panel_chenghao", "txt_attr"), "30-65");
    EXPECT_EQ(labelOf("Panel_chenghao", "txt_time"), "永久属性，达到目标即可享受增益");
    auto* cond = dynamic_cast<UIRichText*>(find("Panel_chenghao", "rich_cond"));
    ASSERT_NE(cond, nullptr);
    EXPECT_EQ(cond->getString(), "行会捐献达到10000点");
    EXPECT_FALSE(shown("txt_attr_desp2"));
    auto kinds = grid("list_title")->getItems();
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(kinds[1])->getTitleText(), "历练称号");
    EXPECT_EQ(kinds[0]->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT) << "the chosen kind's look";
    EXPECT_EQ(kinds[1]->getBrightStyle(), Widget::BrightStyle::NORMAL);
    // The answer about the owned title not in use: it can be shown.
    EXPECT_TRUE(bright("btn_jihuo"));
    EXPECT_FALSE(bright("btn_use"));
    clearScriptRequests();
    tap(find("Panel_chenghao", "btn_jihuo"));
    step(0.5);
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"cmd":"useCh","mType":1,"mSubType":7})"});
    EXPECT_EQ(ledger().used, 7);
    EXPECT_FALSE(bright("btn_jihuo"));
    EXPECT_TRUE(bright("btn_use"));
    // A dimmed button keeps its last action and the server judges it.
    clearScriptRequests();
    tap(find("Panel_chenghao", "btn_jihuo"));
    step(0.5);
    tap(find("Panel_chenghao", "btn_use"));
    step(0.5);
    // Showing title 7 again while it is in use still sends the request and changes nothing. Hiding
    // it then sets used back to 0, which means no title is shown.
    EXPECT_EQ(sent(), (std::vector<std::string>{R"({"cmd":"useCh","mType":1,"mSubType":7})",
                                                R"({"cmd":"hideCh","mType":1,"mSubType":7})"}));
    EXPECT_EQ(ledger().used, 0);
}

TEST_F(TitleScreen, NothingOwnedShowsTheTableInOrderAndTheFirstRowAsksNothing) {
    // Both changes come before open(), because the list answer and the job-dependent pictures are
    // drawn during opening.
    ledger().owned.clear();
    setJob(101);
    open();
    EXPECT_EQ(screen().rows(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (int k = 1; k <= 10; ++k) EXPECT_TRUE(image(k)->isGrey() && shaded(k)) << k;
    EXPECT_EQ(image(1)->getPicture().name(), "title/img_ch1_fs.png");
    // A title is asked about only when its code differs from the last one. With nothing owned row
    // 1 is title 1, equal to the starting code, so no request goes out, yet its details are still
    // drawn.
    EXPECT_TRUE(sentOf("getChInfo").empty()) << "天下第一 has the starting code 1";
    EXPECT_EQ(labelOf("Panel_chenghao", "txt_title"), "天下第一");
    // Until a button answer names an owned title, neither button does anything.
    clearScriptRequests();
    tap(find("Panel_chenghao", "btn_jihuo"));
    step(0.5);
    tap(find("Panel_chenghao", "btn_use"));
    step(0.5);
    EXPECT_TRUE(sent().empty());
}

TEST_F(TitleScreen, KindsSwitchTitlesRedrawAndTheSecondBonusLine) {
    open();
    // 驱虫大师 (index 9) stands ninth, below the fold: chosen the way a tap chooses, two bonus lines.
    chooseRow(9);
    step(0.5);
    EXPECT_EQ(labelOf("Panel_chenghao", "txt_title"), "驱虫大师");
    EXPECT_TRUE(shown("txt_attr_desp2"));
    EXPECT_EQ(labelOf("Panel_chenghao", "txt_attr_desp2"), "暴击伤害加成：");
    EXPECT_EQ(labelOf("Panel_chenghao", "txt_attr2"), "1%");
    // Selecting it again redraws without asking again.
    clearScriptRequests();
    // The label is blanked by hand so that its text can come back only through a redraw; otherwise
    // the old text would satisfy the check even if nothing happened.
    dynamic_cast<engine::ui::Text*>(find("Panel_chenghao", "txt_title"))->setString("");
    chooseRow(9);
    EXPECT_EQ(labelOf("Panel_chenghao", "txt_title"), "驱虫大师");
    EXPECT_TRUE(sentOf("getChInfo").empty());
    // Title 7 is owned and takes row 1, so row 2 is title 1. From row 8 on, row and table index
    // agree again, which is why rows 9 and 10 are titles 9 and 10.
    tap(row(2));
    step(0.5);
    EXPECT_EQ(labelOf("Panel_chenghao", "txt_title"), "天下第一") << "a tap on a shown row";
    chooseRow(10);
    EXPECT_EQ(labelOf("Panel_chenghao", "txt_title"), "上元小灯神");
    EXPECT_FALSE(shown("txt_attr_desp2"));
    // Kind 2: asked for, and its first row asked about (no code is shared between kinds).
    clearScriptRequests();
    chooseKind(2);
    EXPECT_EQ(sent().front(), R"({"cmd":"reqchList","mType":2})");
    EXPECT_EQ(screen().rows(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sentOf("getChInfo"), std::vector<std::string>{R"({"cmd":"getChInfo","mType":2,"mSubType":1})"});
    // A picture's number is not the title's index: title 1 of kind 2 uses img_ch9, without a job
    // suffix.
    EXPECT_EQ(image(1)->getPicture().name(), "title/img_ch9.png");
    EXPECT_FALSE(image(2)->isGrey());
    EXPECT_TRUE(image(3)->isGrey());
    // The kind already shown is asked for again.
    clearScriptRequests();
    // Unlike a title row, which asks nothing when selected twice, a kind sends its list request on
    // a repeated tap as well.
    chooseKind(2);
    EXPECT_EQ(sentOf("reqchList"), std::vector<std::string>{R"({"cmd":"reqchList","mType":2})"});
}

TEST_F(TitleScreen, OnlyTheAnswerToTheLatestListRequestIsDrawn) {
    open();
    // Kinds 2 and 3 have not been requested yet, so setting their owned titles after open() is
    // early enough. Different titles are chosen so that a mixed-up answer shows: title 3 first
    // would give {3, 1, 2} instead of {2, 1, 3}.
    ledger().owned[2] = {3};
    ledger().owned[3] = {2};
    clearScriptRequests();
    // Two kinds chosen before either answer arrives.
    auto kinds = grid("list_title");
    // setSelected is called directly, without the step in chooseKind, so that both requests are
    // pending at once.
    kinds->setSelected(2);
    kinds->setSelected(3);
    step(0.5);
    EXPECT_EQ(screen().selectedKind(), 3);
    EXPECT_EQ(screen().rows(), (std::vector<int>{2, 1, 3}));
    // The kind-2 answer, drawn against kind 3, would have chosen its third title first.
    EXPECT_EQ(sentOf("getChInfo"), std::vector<std::string>{R"({"cmd":"getChInfo","mType":3,"mSubType":2})"});
    // A list nobody asked for is dropped.
    push("Panel_chenghao", {{"cmd", "getTitleList"}, {"result", {1, 1, 1}}});
    EXPECT_EQ(screen().rows(), (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(image(2)->isGrey());
}

TEST_F(TitleScreen, TheRoleSheetOpensTheSkillsAndTitlesTabs) {
    // The skills feature is opened and a skill is placed in the client's state before the role
    // sheet opens, so that its second tab has something to show.
    push("FunManager", {{"cmd", "openData"}, {"data", {{"Panel_skill", {{"op", 1}, {"lv", 1}, {"init", 1}}}}}});
    net().state().m_netSkill[101] = NetSkill{101, 1, 0, 0};
    panels().open("Panel_role");
    step(0.5);
    tap("tab_2");
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_skill"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_avatar"));
    EXPECT_TRUE(highlighted("tab_2"));
    tap("tab_4");
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_chenghao"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_skill"));
    EXPECT_TRUE(highlighted("tab_4"));
    // Only the role sheet is closed here; the titles tab inside it has to go with it.
    panels().close("Panel_role", true);
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_chenghao"));
}

}  // namespace
