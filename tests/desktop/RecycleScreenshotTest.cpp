// Recycling, the special rings and the collection sets in a real window, opened in local play
// against the test server's play world with a few more items in the bag; each frame is saved and
// read back, and a recycle run takes the items out of the server's bag and the client's.
#include "LocalPlayShots.h"

#include "app/net/NetProtocol.h"
#include "app/panels/items/Panel_recycle.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_pageView.h"
#include "engine/ui/Text.h"
#include "testserver/Bag.h"
#include "testserver/GameState.h"
#include "testserver/script/recycle.h"

using namespace engine;
using engine::ui::Widget;
namespace demo = testserver::script::recycledemo;

namespace {

class DesktopRecycle : public desktoptest::LocalPlayShots {
protected:
    DesktopRecycle() : LocalPlayShots("ITEMS_SCREENSHOTS", "recycle", "recycler") {}

    // True once the main scene runs and the client holds the item at position 0 and the definition
    // of 20011. In other scenes n is null and the check ends there, without asking net().
    bool inGame() {
        NetClient* n = app_->currentSceneName() == "MainScene" ? net() : nullptr;
        return n && panels() && n->getNetItem(0) && n->getItemDefByID(20011);
    }
    // The demo's recyclable pieces, stones, ring fragments and rings, and a level of 60.
    void giveItems() {
        auto bags = testserver::bag::of(server_);
        ASSERT_TRUE(bags && server_.session());
        testserver::Session& s = *server_.session();
        // Level 60 matters to the preselection checks in the test: the necklace is expected to
        // stay unticked because it is above the role.
        s.send(testserver::state::levelChange(60, 0));
        // Without gain events: no wear offers for the new pieces.
        std::vector<testserver::state::Item> items{{.pos = 10, .type = demo::kSword},
                                                   {.pos = 11, .type = demo::kHelmet},
                                                   {.pos = 12, .type = demo::kNecklace},
                                                   {.pos = 13, .type = demo::kFabao},
                                                   {.pos = 14, .type = demo::kMohe, .number = 3},
                                                   {.pos = 15, .type = demo::kStone, .number = 8},
                                                   {.pos = 16, .type = 10187, .number = 12},
                                                   {.pos = 17, .type = 150901, .number = 1}};
        for (auto& it : items) it.showFlag = -1000;
        bags->give(s, items);
    }
    // The server opens recycling from level 1 for this role.
    void openRecycling() {
        const platform::Json open{{"cmd", "openData"},
                                  {"data", {{"Panel_recycle", {{"op", 1}, {"lv", 1}, {"init", 1}, {"name", "装备回收"}}}}}};
        server_.session()->send(testserver::Writer(NetProtocol::cNotifyPushLuaTable).z("FunManager").z(open.dump()));
    }
    // Covers the six demo types only; the definitions of 10187 and 150901 are waited for later, in
    // the tejie stage.
    bool defined() {
        for (int t : {demo::kSword, demo::kHelmet, demo::kNecklace, demo::kFabao, demo::kMohe, demo::kStone})
            if (!net()->getItemDefByID(t)) return false;
        return true;
    }
};

TEST_F(DesktopRecycle, RecyclingRingsAndCollectionSetsDrawAndARecycleRunEmptiesTheBag) {
    bool given = false, opened = false;
    int waited = 0;
    // The predicate is called until it returns true, so one-time steps are guarded by state kept
    // outside it: the items first, then the opening message, then the panel. An early false leaves
    // the rest to a later call.
    runUntil("recycle", [&] {
        if (!inGame()) return false;
        if (!given) {
            giveItems();
            given = true;
        }
        if (!defined() || !net()->getNetItem(16)) return false;
        if (waited++ == 0) openRecycling();
        // waited counts the calls that got past the checks above. Call 1 sends the message; call
        // 21 brings it to 21, the first value over 20, and tries to open the panel, which gives
        // the message time to arrive. A null result leaves opened false, so the next call tries
        // again.
        if (!opened && waited > 20) opened = panels()->open("Panel_recycle") != nullptr;
        return opened && panels()->isPanelVisible("Panel_recycle");
    });
    // A raw pointer, used up to the end of the recycle_done stage; the tejie stage closes the
    // panel, so later code must not touch it.
    auto* screen = dynamic_cast<Panel_recycle*>(panels()->getPanelByName("Panel_recycle"));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->preselected(10)) << "the low sword";
    EXPECT_TRUE(screen->preselected(15)) << "the stones";
    EXPECT_FALSE(screen->preselected(12)) << "the necklace is above the role";
    EXPECT_FALSE(screen->preselected(13)) << "magic weapons stay out by default";
    auto bag = Com_pageView::getWidget(find("Panel_recycle", "page_bag"));
    ASSERT_TRUE(bag);
    ASSERT_FALSE(bag->getItems(1).empty());
    // Item pictures have to pass 0.2 in these checks, rows and text only 0.05, as glyphs cover
    // less of their rectangle.
    EXPECT_GT(shot_.ink(desktoptest::worldRect(*bag->getItems(1)[0])), 0.2) << "an item in the first cell";
    EXPECT_GT(inkOf("Panel_recycle", "list_filter"), 0.05) << "the filter rows";
    EXPECT_GT(inkOf("Panel_recycle", "txt_page1"), 0.05);

    // Put in: the preview lists what the ticked items give.
    runUntil("recycle_preview", [&] {
        // A static local keeps its value between calls of the predicate, so the button is pressed
        // once however long the list takes to fill.
        static bool tapped = false;
        if (!tapped) {
            tapped = true;
            find("Panel_recycle", "btn_input")->doClickEventListener();
        }
        return !screen->recycleList().empty();
    });
    // An exact match, order included, so the helmet at 11 and the stack at 14 must stay out too.
    EXPECT_EQ(screen->recycleList().positions(), (std::vector<int>{10, 15}));
    auto preview = Com_listView::getWidget(find("Panel_recycle", "list_huishou"));
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->getItems().size(), 5u);
    EXPECT_GT(inkOf("Panel_recycle", "list_huishou"), 0.05) << "the preview rows";
    auto listed = Com_pageView::getWidget(find("Panel_recycle", "page_recycle"));
    EXPECT_GT(shot_.ink(desktoptest::worldRect(*listed->getItems(1)[0])), 0.2) << "a listed item";

    // Recycle: the server removes both and the screen follows.
    runUntil("recycle_done", [&] {
        static bool tapped = false;
        if (!tapped) {
            tapped = true;
            find("Panel_recycle", "btn_recycle")->doClickEventListener();
        }
        // This waits for the client's bag and the screen's list; the server's own bag is checked
        // separately below.
        return !net()->getNetItem(10) && !net()->getNetItem(15) && screen->recycleList().empty();
    });
    auto bags = testserver::bag::of(server_);
    EXPECT_EQ(bags->itemAt(*server_.session(), 10), nullptr);
    EXPECT_EQ(bags->itemAt(*server_.session(), 15), nullptr);
    EXPECT_NE(bags->itemAt(*server_.session(), 12), nullptr) << "what was not sent stays";

    // The special rings: the fragments against ten.
    runUntil("tejie", [&] {
        // Each call closes the old panel only while it is open and opens the new one only while it
        // is not, so repeated calls are fine. giveItems put twelve of 10187 at position 16, two
        // more than the ten needed.
        if (panels()->isPanelOpened("Panel_recycle")) panels()->close("Panel_recycle", true);
        if (!panels()->isPanelOpened("Panel_tejie")) panels()->open("Panel_tejie");
        return panels()->isPanelVisible("Panel_tejie") && net()->getItemDefByID(150901) && net()->getItemDefByID(10187);
    });
    EXPECT_GT(inkOf("Panel_tejie", "img_suip"), 0.2) << "the fragment";
    EXPECT_GT(inkOf("Panel_tejie", "img_tjshow"), 0.2) << "the ring";
    EXPECT_GT(inkOf("Panel_tejie", "img_sp"), 0.05) << "the effect text";
    EXPECT_GT(inkOf("Panel_tejie", "list_base"), 0.05);

    // The collection sets: the list, the jewellery pieces and the title.
    runUntil("tujian", [&] {
        if (panels()->isPanelOpened("Panel_tejie")) panels()->close("Panel_tejie", true);
        if (!panels()->isPanelOpened("Panel_tujian")) panels()->open("Panel_tujian");
        Widget* title = find("Panel_tujian", "txt_tzname");
        // dynamic_cast of a null pointer gives null, so a label not found yet just means another
        // round, as does one whose text is still empty.
        auto* t = dynamic_cast<engine::ui::Text*>(title);
        return panels()->isPanelVisible("Panel_tujian") && t && !t->getString().empty();
    });
    EXPECT_GT(inkOf("Panel_tujian", "list_tujian"), 0.05) << "the set rows";
    EXPECT_GT(inkOf("Panel_tujian", "img_equip1"), 0.2) << "the helmet";
    EXPECT_GT(inkOf("Panel_tujian", "txt_tzname"), 0.05);
    EXPECT_GT(inkOf("Panel_tujian", "txt_tzstate"), 0.05);
}

}  // namespace
