// The fashion page of the role sheet and the wardrobe.
#include <memory>
#include <string>

#include "app/core/Const.h"
#include "app/session/UserConfig.h"
#include "app/game/ItemRules.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemPages.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/PageView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// In the order of the boxes: "cbox_1" uses the weapon key at index 0, "cbox_2" the clothes key at
// index 1.
constexpr const char* kShieldKeys[] = {"ShieldSZWeapon", "ShieldSZCloth"};

// Finds a sprite by name inside "box_doll" and gives null if the page has no such box.
Node* dollSprite(const Panel& p, const char* name) {
    Widget* box = items::control(p, "box_doll");
    return box ? box->getChildByName(name) : nullptr;
}

// A page's layout with the doll's sprites in its "box_doll".
NodePtr loadWithDoll(const char* layout, const std::string& screen) {
    auto w = LayerManager::LoadWidget(layout);
    // The sprites are added while the page loads, because onOpen and the wing reply look them up
    // by name afterwards.
    if (w) items::addDollSprites(kit::find(w.get(), screen, "box_doll"));
    return w;
}

// The wing of a "getWingData" reply on a page's doll.
void showWingReply(const Panel& p, const Json& d) {
    // Replies to other commands are ignored. The wing is not known when the page opens: onOpen
    // asks for it, and the doll gets it when the reply arrives.
    if (!d.is_object() || d.value("cmd", std::string()) != "getWingData") return;
    MyUtil::showWing2(dollSprite(p, "sprite_wing"), items::wingStage(d));
}

// Shared by the fashion bag and the wardrobe. It gives null without a page widget, so callers test
// the result before adding a page listener.
std::shared_ptr<Com_pageView> itemGrid(PageView* pv, Json positions, int rows, int cols, float spaceX, float spaceY,
                                       bool keepPage, Com_pageView::Render render, Com_pageView::Finish finish) {
    if (!pv) return nullptr;
    Com_pageView::Options o;
    o.itemModel = Com_item::create();
    // Rows go to repeatX and columns to repeatY, as in the recycling grids; swapping them would
    // change the shape of the page.
    o.repeatX = rows;
    o.repeatY = cols;
    o.spaceX = spaceX;
    o.spaceY = spaceY;
    o.noBackToFront = keepPage;
    return Com_pageView::create(pv, std::move(positions), o, std::move(render), std::move(finish));
}

}  // namespace

// The fifth page of the role sheet: the worn fashion weapon and clothes, the doll dressed in
// them, the fashion pieces of the bag by kind and the two look switches.
class Panel_shizhuang : public Panel {
public:
    static constexpr int kRows = 4, kCols = 5;
    static constexpr double kRedrawDelay = 0.1;

    NodePtr init(const PanelEvent&) override { return loadWithDoll("uilayout/UI_shizhuang.csb", panelName()); }

    void onOpen(const PanelEvent&) override {
        // The event's data is not looked at: a change to any item redraws the bag and the doll
        // after the short wait, and the shared timer joins changes that come close together.
        listeners().addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event&) {
            items::restartWait(getWidget(), redrawTimer_, kRedrawDelay, [this] {
                drawBag();
                showDoll();
            });
        });
        items::sendScript("newgui.PanelWing.onPanelData", {{"cmd", "getWingData"}, {"src", "Panel_shizhuang"}});
        items::showRoleHeader(getWidget());
        bindBoxes();
        // The tab callback stores the kind and draws the bag. It returns true for each tab, so no
        // choice is refused.
        tabs_ = std::make_unique<Com_tab>(
            getWidget(),
            [this](int index, Widget*) {
                tab_ = index;
                drawBag();
                return true;
            },
            0);
        // Selecting the first tab runs the callback above, which makes the first drawing of the
        // bag; that is why onOpen has no drawBag call of its own.
        tabs_->setSelected(1);
        showWorn();
        showDoll();
    }

    void handlePanelData(const Json& d) override { showWingReply(*this, d); }

private:
    // Sets the two boxes from the saved settings. The setting stores whether a look is shielded
    // and the box whether it is shown, so lookShown and shieldOf translate between them.
    void bindBoxes() {
        UserConfig* conf = UserConfig::current();
        for (int k = 1; k <= 2; ++k) {
            auto* box = items::control<CheckBox>(*this, "cbox_" + std::to_string(k));
            if (!box) continue;
            // Without a configuration an empty value is passed, and shieldValue decides what it
            // counts as.
            const int64_t shield = itempages::shieldValue(conf ? conf->getConf(kShieldKeys[k - 1]) : std::nullopt);
            box->setSelected(itempages::lookShown(shield));
            // Attached after the box has its saved state, so restoring that state cannot reach
            // switchLooks and send a request.
            box->addEventListener([this](CheckBox*, CheckBox::EventType) { switchLooks(); });
        }
    }

    // A missing box counts as not ticked.
    bool ticked(int k) const {
        auto* box = items::control<CheckBox>(*this, "cbox_" + std::to_string(k));
        return box && box->isSelected();
    }

    // Both boxes are read and sent on each change, because ShowFashion takes the two looks
    // together. With the weapon ticked and the clothes not, it is called with 1 and 0. The choice
    // is saved even without a connection.
    void switchLooks() {
        const bool weapon = ticked(1), cloth = ticked(2);
        if (auto net = ctx().net()) net->items().ShowFashion(weapon ? 1 : 0, cloth ? 1 : 0);
        // The player's choice stays whatever the server answers.
        if (UserConfig* conf = UserConfig::current()) {
            conf->setConf(kShieldKeys[0], itempages::shieldOf(weapon));
            conf->setConf(kShieldKeys[1], itempages::shieldOf(cloth));
            conf->save();
        }
    }

    void showWorn() {
        const std::pair<const char*, int> worn[] = {{"img_pos1", Const::ITEM_FASHION_WEAPON_POSITION},
                                                    {"img_pos2", Const::ITEM_FASHION_CLOTH_POSITION}};
        // A holder for which no cell comes back is skipped.
        for (const auto& [holder, pos] : worn)
            if (Com_item* cell = MyUtil::showItemByPos(items::control(*this, holder), pos)) {
                cell->setTipsType(2);  // "body"
                cell->hideNoItem(true);
            }
    }

    // Dresses the doll from the fashion positions. The clothes picture also depends on the role's
    // gender, the weapon picture does not. Without a connection the doll stays as it was.
    void showDoll() {
        auto net = ctx().net();
        if (!net) return;
        MyUtil::showFashionCloth(dollSprite(*this, "sprite_cloth"),
                                 items::dollClothId(*net, items::roleAttr(Const::net_gender),
                                                    Const::ITEM_FASHION_CLOTH_POSITION));
        MyUtil::showFashionWeapon(dollSprite(*this, "sprite_weapon"),
                                  items::dollWeaponId(*net, Const::ITEM_FASHION_WEAPON_POSITION));
    }

    // The open bag positions holding a known piece of the tab's kind, in order.
    Json bagPieces() const {
        Json out = Json::array();
        auto net = ctx().net();
        if (!net) return out;
        // The end is exclusive and grows with the extra slots the player has opened.
        const int end = Const::ITEM_BAG_SIZE + net->items()->mBagSlotAdd;
        for (int pos = Const::ITEM_BAG_BEGIN; pos < end; ++pos) {
            const NetItem* it = net->items().getNetItem(pos);
            if (!it || it->mTypeID == 0 || !net->items().getItemDefByID(it->mTypeID)) continue;
            // Tab 1 lists clothes and any other tab lists weapons.
            if (tab_ == 1 ? game::isFashionCloth(it->mTypeID) : game::isFashionWeapon(it->mTypeID)) out.push_back(pos);
        }
        return out;
    }

    // Collects the positions again on each call, so the grid follows both the current tab and the
    // live bag.
    void drawBag() {
        auto* pv = items::control<PageView>(*this, "page_bag");
        auto g = itemGrid(
            pv, bagPieces(), kRows, kCols, 13, 12, true,
            [](Widget* w, const Json& pos, int, Com_pageView&) {
                Com_item* cell = asItemCell(w);
                if (!cell || !pos.is_number_integer()) return;
                cell->setPos(pos.get<int>(), true);
                cell->setTipsType(1);  // "bag"
                // Read after setPos, since the cell finds its item through the position it was
                // given.
                const NetItem* item = cell->getNetItem();
                cell->setUpArrow(item && game::isBetterThanBody(item));
            },
            [this](Com_pageView&) { showPage(); });
        // The page number is written when the grid is finished and again on each page turn;
        // without the second call it would keep showing the old page.
        if (g) g->addPageChangeListener([this](PageView*, Com_pageView&, auto) { showPage(); });
    }

    void showPage() {
        items::showPageText(items::control(*this, "txt_pagebag"),
                            Com_pageView::getWidget(items::control(*this, "page_bag")).get());
    }

    std::unique_ptr<Com_tab> tabs_;
    // Starts at the tab that onOpen selects.
    int tab_ = 1;
    uint64_t redrawTimer_ = 0;
};
CLIENT_REGISTER_PANEL(Panel_shizhuang)

// The wardrobe: the 48 store positions from 1500; a chosen piece is put on with the change button.
class Panel_fashion_yigui : public Panel {
public:
    // With 4 by 4 cells to a page, the 48 positions fill three pages.
    static constexpr int kRows = 4, kCols = 4, kPositions = 48;

    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_fashion_yigui.csb"); }

    void onOpen(const PanelEvent&) override {
        if (auto* b = items::control(*this, "btn_change")) b->addClickEventListener([this](Widget*) { change(); });
        draw();
    }

private:
    void draw() {
        Json positions = Json::array();
        // Empty positions are listed too, so a piece keeps its place in the wardrobe. The
        // positions run from ITEM_FASHION_BEGIN to ITEM_FASHION_BEGIN + 47.
        for (int k = 0; k < kPositions; ++k) positions.push_back(Const::ITEM_FASHION_BEGIN + k);
        // The choice pointed at a cell of the previous grid, so it is dropped before new cells are
        // made.
        selected_ = NodeRef();
        auto g = itemGrid(
            items::control<PageView>(*this, "page_item"), positions, kRows, kCols, 15, 25, false,
            [this](Widget* w, const Json& pos, int, Com_pageView&) {
                Com_item* cell = asItemCell(w);
                if (!cell || !pos.is_number_integer()) return;
                cell->setPos(pos.get<int>());
                cell->setTipsType(0);  // no actions
                cell->setSelected(false);
                // The handler holds a reference that does not keep the cell alive. A plain shared
                // pointer here would make the cell own itself through its own listener.
                NodeRef ref(cell);
                cell->addClickEventListener([this, ref](Widget*) { choose(ref); });
            },
            [this](Com_pageView&) { showPage(); });
        if (g) g->addPageChangeListener([this](PageView*, Com_pageView&, auto) { showPage(); });
    }

    // Moves the selection mark to the clicked cell and shows its tips. A click on an empty cell
    // changes nothing, so the earlier choice stays.
    void choose(const NodeRef& ref) {
        auto node = ref.lock();
        auto* cell = dynamic_cast<Com_item*>(node.get());
        if (!cell || !cell->getNetItem()) return;
        // The old mark is cleared before the new one is set. In this order, clicking the chosen
        // cell again leaves it selected; the other way round it would lose its mark.
        if (auto prev = selected_.lock())
            if (auto* p = dynamic_cast<Com_item*>(prev.get())) p->setSelected(false);
        cell->setSelected(true);
        selected_ = ref;
        MyUtil::showItemCellTips(cell);
    }

    // Asks the server to use the chosen piece. The item is read from the cell at the time of the
    // click, so a position that has since become empty counts as no choice.
    void change() {
        auto node = selected_.lock();
        auto* cell = dynamic_cast<Com_item*>(node.get());
        const NetItem* item = cell ? cell->getNetItem() : nullptr;
        auto net = ctx().net();
        if (!net) return;
        if (!item || item->mTypeID == 0) {
            // The notice asks the player to choose a fashion piece first.
            net->notices().alertLocalMsg("请先选择要更换的时装");
            return;
        }
        // Sends the item's own position and type, not the cell's index in the grid.
        net->items().BagUseItem(item->position, item->mTypeID, 1);
    }

    void showPage() {
        items::showPageText(items::control(*this, "txt_page"),
                            Com_pageView::getWidget(items::control(*this, "page_item")).get());
    }

    // The chosen cell, or nothing. It does not keep the cell alive, so each use locks it first and
    // handles a cell that is gone.
    NodeRef selected_;
};
CLIENT_REGISTER_PANEL(Panel_fashion_yigui)

// The zodiac page: the twelve zodiac pieces and a description; it outlives the role sheet.
class Panel_birth : public Panel {
public:
    NodePtr init(const PanelEvent&) override {
        auto w = LayerManager::LoadWidget("uilayout/UI_birth.csb");
        // The description starts hidden, and the button set up in onOpen switches it on and off.
        if (auto* d = w ? kit::find(w.get(), panelName(), "box_desp") : nullptr)
            d->setVisible(false);
        return w;
    }

    void onOpen(const PanelEvent&) override {
        // The positions come from Const::birthPoses, so this list decides which pieces the page
        // shows.
        items::showWornCells(items::control(*this, "box_items"), {Const::birthPoses.begin(), Const::birthPoses.end()},
                             kCellFade);
        if (auto* b = items::control(*this, "btn_desp"))
            b->addClickEventListener([this](Widget*) {
                if (auto* d = items::control(*this, "box_desp")) d->setVisible(!d->isVisible());
            });
    }

    static constexpr double kCellFade = 0.2;
};
CLIENT_REGISTER_PANEL(Panel_birth)

// The illusory-outfit page: its worn pieces beside the doll of the ordinary clothes and weapon.
class Panel_huanzhuang : public Panel {
public:
    static constexpr double kCellFade = 0.2;

    NodePtr init(const PanelEvent&) override { return loadWithDoll("uilayout/UI_huanzhuang.csb", panelName()); }


    // Draws the worn pieces and the doll once, on opening. Only the wing comes later, through
    // handlePanelData.
    void onOpen(const PanelEvent&) override {
        items::sendScript("newgui.PanelWing.onPanelData", {{"cmd", "getWingData"}, {"src", "Panel_huanzhuang"}});
        items::showRoleHeader(getWidget());
        if (auto* b = items::control(*this, "btn_fanhui"))
            b->addClickEventListener([this](Widget*) {
                if (LayerManager* m = manager()) m->close("Panel_huanzhuang");
            });
        // The cells show the outfit positions, while the doll below reads the ordinary clothes and
        // weapon positions. It therefore uses showCloth and showWeapon, not the fashion calls of
        // Panel_shizhuang.
        items::showWornCells(items::control(*this, "box_items"),
                             {Const::huanZhuangPoses.begin(), Const::huanZhuangPoses.end()}, kCellFade);
        if (auto net = ctx().net()) {
            MyUtil::showCloth(dollSprite(*this, "sprite_cloth"),
                              items::dollClothId(*net, items::roleAttr(Const::net_gender), Const::ITEM_CLOTH_POSITION));
            MyUtil::showWeapon(dollSprite(*this, "sprite_weapon"), items::dollWeaponId(*net, Const::ITEM_WEAPON_POSITION));
        }
    }

    void handlePanelData(const Json& d) override { showWingReply(*this, d); }
};
CLIENT_REGISTER_PANEL(Panel_huanzhuang)
