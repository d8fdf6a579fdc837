/*
 * Draws a two-view panel for three kinds of special ring: merging fragments into a base ring, and
 * turning two rings of one stage into the next. The shared state is mIndex (the kind) and mChose
 * (the tier); the show methods turn these into item ids through tejie::chain and compare them with
 * bag counts. Both views write to the same target cell, need box and attribute list, so a view
 * must be drawn again after a switch. The merge and upgrade buttons only send a request; the
 * server's answer makes handlePanelData redraw the matching view.
 */
#include "app/panels/items/Panel_tejie.h"

#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace tejie {

std::string hundredths(int value) { return kit::numberText(double(value) / 100.0); }
std::string seconds(int ms) { return kit::numberText(double(ms) / 1000.0); }

// Each kind reads different mRand fields of the ring: kind 1 uses mRandAC and mRandMAC, kind 2
// uses mRandMC and mRandSC, and any other value uses mRandDC alone. Chances are in hundredths of a
// percent and times in milliseconds, so mRandAC 1550 with mRandMAC 2000 reads as 15.5% for 2
// seconds.
std::string effectText(int kind, const ItemDef& d) {
    const std::string on = "<font color='#00ff00'>", off = "</font>";
    switch (kind) {
        case 1:
            return "攻击命中目标时,有" + on + hundredths(d.mRandAC) + "%" + off + "几率麻痹目标,持续时间" + on +
                   seconds(d.mRandMAC) + "秒" + off;
        case 2:
            return "死亡时原地复活,同时恢复" + on + hundredths(d.mRandMC) + "%" + off + "最大生命值,冷却时间" + on +
                   seconds(d.mRandSC) + "秒" + off;
        default:
            return "被攻击时,将" + on + hundredths(d.mRandDC) + "%" + off + "的伤害转换为魔法值扣除";
    }
}

// Only a pair with both ends at or below zero counts as no attack: 0 and 5 still give "0-5".
std::string attackText(int lo, int hi) {
    if (lo <= 0 && hi <= 0) return "无";
    return std::to_string(lo) + "-" + std::to_string(hi);
}

}  // namespace tejie

namespace {

constexpr Color3B kRed{0xFF, 0, 0}, kGreen{0, 0xFF, 0};

// Green starts at exactly the needed amount: 10 of 10 is green, 9 of 10 is red. Callers pass
// lookups straight in, so a null text is accepted.
void showCount(Text* t, int have, int need) {
    if (!t) return;
    t->setString(std::to_string(have));
    t->setTextColor(have < need ? kRed : kGreen);
}

int bagCount(int typeId) {
    auto net = screen::ctx().net();
    return net ? int(net->items().getTypeItemNum(typeId)) : 0;
}

// Null means that there is no connection or no definition for this id; callers test it before they
// read a name or attributes.
const ItemDef* defOf(int typeId) {
    auto net = screen::ctx().net();
    return net ? net->items().getItemDefByID(typeId) : nullptr;
}

}  // namespace

NodePtr Panel_tejie::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/UI_tejie.csb");
    if (!w) return nullptr;
    auto* root = static_cast<Widget*>(w.get());
    // These start hidden because the panel opens on merging; showMerge and showUpInfo bring them
    // back when they are needed.
    for (const char* hidden : {"box_up", "img_suip1", "img_suip2", "box_modes"})
        if (auto* h = kit::find(root, panelName(), hidden)) h->setVisible(false);
    // Each cell place holds one definition cell.
    for (const char* holder : {"img_suip", "img_suip1", "img_suip2", "img_tjshow", "img_item"})
        if (auto* h = kit::find(root, panelName(), holder)) {
            // The name "cell" is what cellIn looks for, so changing it here alone would leave the
            // item pictures undrawn.
            auto cell = Com_itemById::create();
            cell->setName("cell");
            h->addChild(cell);
        }
    if (auto* item = kit::find(root, panelName(), "img_item"))
        if (auto* cell = item->getChildByName("cell")) cell->setScale(0.5f);
    if (auto* sp = kit::find(root, panelName(), "img_sp")) {
        auto rich = UIRichText::create({{"width", 302}, {"fontSize", 20}, {"fontColor", "#ECCB8E"}}, sp);
        // showTejieAttr finds this text by name, so it needs no member of its own.
        rich->setName("rich_effect");
        rich->setPosition({0, sp->getContentSize().height});
    }
    return w;
}

void Panel_tejie::onOpen(const PanelEvent&) {
    if (auto* b = items::control(*this, "tab_hecheng"))
        b->addClickEventListener([this](Widget*) {
            // The view is switched before it is drawn, because showHechengInfo fills widgets but
            // does not change which boxes are visible.
            showMerge(true);
            showHechengInfo();
        });
    // This tab only opens or closes the tier chooser; the upgrade view appears once a tier is
    // picked there.
    if (auto* b = items::control(*this, "tab_up")) b->addClickEventListener([this](Widget*) { toggleChooser(); });
    // No guard delay: every tap asks, the server decides.
    if (auto* b = items::control(*this, "btn_hecheng"))
        b->addClickEventListener([this](Widget*) { items::sendScript(kScript, {{"actionid", "reqTejieHecheng"}, {"index", mIndex}}); });
    if (auto* b = items::control(*this, "btn_up"))
        b->addClickEventListener([this](Widget*) {
            // Kind and tier are read at the tap, not when the listener is made. Kind 2 at tier 3
            // gives 2 + 3 * 2 = 8.
            items::sendScript(kScript, {{"actionid", "reqTejieUp"}, {"index", tejie::upIndex(mIndex, mChose)}});
        });
    tabs_ = std::make_unique<Com_tab>(getWidget(), [this](int index, Widget*) { return selectTab(index); }, 1);
}

// An answer serves only as a signal to redraw: apart from actionid its fields are not read, and
// the counts come from the bag again. Other actions are ignored.
void Panel_tejie::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string action = d.contains("actionid") && d["actionid"].is_string() ? d["actionid"].get<std::string>() : "";
    if (action == "resTejieInfo")
        showHechengInfo();
    else if (action == "resTejieUp")
        showUpInfo();
}

// Changing the kind returns to the merge view but keeps mChose. An index out of range becomes 1,
// so 4 gives kind 1, whereas tejie::chain would clamp 4 to kind 3.
bool Panel_tejie::selectTab(int index) {
    mIndex = index < 1 || index > tejie::kKinds ? 1 : index;
    showMerge(true);
    showHechengInfo();
    return true;
}

bool Panel_tejie::isAutoBuy() const {
    auto* box = items::control<CheckBox>(*this, "ckbox_autobuy");
    return box && box->isSelected();
}

Com_itemById* Panel_tejie::cellIn(const char* holder) {
    return kit::child<Com_itemById>(items::control(*this, holder), "cell");
}

// Hides the tier chooser in both views, so that picking a tier or a tab also closes it.
void Panel_tejie::showMerge(bool merge) {
    const std::pair<const char*, bool> shown[] = {{"box_hecheng", merge}, {"btn_hecheng", merge}, {"box_up", !merge},
                                                 {"btn_up", !merge}, {"box_modes", false}};
    for (const auto& [name, on] : shown)
        if (auto* w = items::control(*this, name)) w->setVisible(on);
    if (auto* t = items::control(*this, "tab_hecheng"))
        t->setBrightStyle(merge ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
    if (auto* t = items::control(*this, "tab_up"))
        t->setBrightStyle(merge ? Widget::BrightStyle::NORMAL : Widget::BrightStyle::HIGHLIGHT);
}

void Panel_tejie::showHechengInfo() {
    const tejie::Chain& c = tejie::chain(mIndex);
    const int need = tejie::kFragmentsNeeded, have = bagCount(c.fragment);
    if (Com_itemById* cell = cellIn("img_suip")) {
        cell->setID(c.fragment);
        cell->clearBg();
        // Style 1 greys the cell and 0 shows it normally, so the fragment stays grey until there
        // are enough.
        cell->setBrightStyle(have < need ? 1 : 0);
    }
    if (Widget* box = items::control(*this, "box_hecheng")) showCount(kit::find<Text>(box, "txt_num"), have, need);
    showNeed(c.fragment, have, need);
    if (Com_itemById* cell = cellIn("img_tjshow")) {
        cell->setID(c.stages[0]);
        cell->clearBg();
    }
    const ItemDef* target = defOf(c.stages[0]);
    // Attributes are drawn only when both definitions are known; otherwise the list and effect
    // text keep what they showed before.
    if (defOf(c.fragment) && target) showTejieAttr(*target, have, need);
}

// Switches to the upgrade view by itself, so the chooser and the server's answer can both call it
// directly.
void Panel_tejie::showUpInfo() {
    showMerge(false);
    const tejie::Chain& c = tejie::chain(mIndex);
    // stages[0] is the base ring, so tier n consumes stages[n - 1] and yields stages[n]. For kind
    // 1 at tier 1, 150901 becomes 150921. mChose must stay within 1 to 5, as nothing here clamps
    // it.
    const int lower = c.stages[size_t(mChose - 1)], upper = c.stages[size_t(mChose)];
    const int need = tejie::kRingsNeeded, have = bagCount(lower);
    // The two cells stand for the two rings consumed: with none held both are grey, with one only
    // the second, with two or more neither.
    const std::pair<const char*, bool> cells[] = {{"img_suip1", have == 0}, {"img_suip2", have <= 1}};
    for (const auto& [holder, grey] : cells) {
        if (auto* h = items::control(*this, holder)) h->setVisible(true);
        if (Com_itemById* cell = cellIn(holder)) {
            cell->setID(lower);
            cell->clearBg();
            cell->setBrightStyle(grey ? 1 : 0);
        }
    }
    showNeed(lower, have, need);
    if (Com_itemById* cell = cellIn("img_tjshow")) {
        cell->setID(upper);
        cell->clearBg();
    }
    const ItemDef* target = defOf(upper);
    if (defOf(lower) && target) showTejieAttr(*target, have, need);
}

// Shared by both views: typeId is the fragment when merging and the lower ring when upgrading. A
// missing definition leaves the name empty instead of keeping the previous item's.
void Panel_tejie::showNeed(int typeId, int have, int need) {
    Widget* box = items::control(*this, "box_need");
    if (!box) return;
    if (Com_itemById* cell = cellIn("img_item")) cell->setID(typeId);
    const ItemDef* def = defOf(typeId);
    if (Text* t = kit::find<Text>(box, "txt_item")) t->setString(def ? def->mName : std::string());
    if (Text* t = kit::find<Text>(box, "txt_need")) t->setString("/" + std::to_string(need));
    showCount(kit::find<Text>(box, "txt_has"), have, need);
}

// Describes the ring to be gained, not the one consumed. The effect wording follows mIndex, so d
// must belong to the selected kind.
void Panel_tejie::showTejieAttr(const ItemDef& d, int have, int need) {
    if (auto* list = items::control<ListView>(*this, "list_base")) {
        const Json rows = Json::array({Json::array({"物理攻击:", tejie::attackText(d.mDC, d.mDCMax)}),
                                       Json::array({"魔法攻击:", tejie::attackText(d.mMC, d.mMCMax)}),
                                       Json::array({"道术攻击:", tejie::attackText(d.mSC, d.mSCMax)})});
        Com_listView::create(list, rows, {}, [](Widget* row, const Json& r, int, Com_listView&) {
            // Each row is a label and value pair; the size test guards the two fixed positions
            // read below.
            if (!row || !r.is_array() || r.size() != 2) return;
            if (Text* t = kit::find<Text>(row, "txt_desp")) t->setString(r[0].get<std::string>());
            if (Text* t = kit::find<Text>(row, "txt_cur")) t->setString(r[1].get<std::string>());
        });
    }
    if (auto* rich = items::control<UIRichText>(*this, "rich_effect"))
        rich->setString(tejie::effectText(mIndex, d));
    if (Widget* box = items::control(*this, "box_need")) {
        if (Text* t = kit::find<Text>(box, "txt_need")) t->setString("/" + std::to_string(need));
        showCount(kit::find<Text>(box, "txt_has"), have, need);
    }
}

void Panel_tejie::toggleChooser() {
    if (auto* t = items::control(*this, "tab_hecheng")) t->setBrightStyle(Widget::BrightStyle::NORMAL);
    if (auto* t = items::control(*this, "tab_up")) t->setBrightStyle(Widget::BrightStyle::HIGHLIGHT);
    Widget* modes = items::control(*this, "box_modes");
    if (!modes) return;
    // A second tap closes the chooser. The list is built only on opening.
    if (modes->isVisible()) {
        modes->setVisible(false);
        return;
    }
    modes->setVisible(true);
    showListTejie();
}

void Panel_tejie::showListTejie() {
    if (auto* bg = items::control<ImageView>(*this, "img_tsbg")) {
        // The background is made for six entries.
        if (tsbgHeight_ <= 0) tsbgHeight_ = bg->getContentSize().height;
        // There are five entries, hence 5/6 of the height as made: 240 becomes 198. Working from
        // the remembered height keeps repeated openings from shrinking it further, to 163 on the
        // next.
        bg->setContentSize({bg->getContentSize().width, tsbgHeight_ * 5 / 6 - 2});
    }
    auto* list = items::control<ListView>(*this, "list_tejie");
    if (!list) return;
    Json labels = Json::array();
    for (const char* l : tejie::kTierLabels) labels.push_back(l);
    ListViewOptions o;
    o.repeatX = tejie::kTiers;
    Com_listView::create(list, labels, o, [this](Widget* cell, const Json& label, int index, Com_listView&) {
        auto* b = dynamic_cast<Button*>(cell);
        if (!b) return;
        b->setTitleText(label.get<std::string>());
        b->addClickEventListener([this, index](Widget*) {
            // mChose must be set first, since showUpInfo picks both rings from it.
            mChose = index;
            showUpInfo();
            disableBtns(0.3);
        });
    });
}

// Blocks further picks for the given time. It finds the grid that showListTejie attached to the
// list, and does nothing if there is none.
void Panel_tejie::disableBtns(double seconds) {
    auto grid = Com_listView::getWidget(items::control(*this, "list_tejie"));
    if (!grid) return;
    for (Widget* w : grid->getItems()) MyUtil::delayEnabled(w, seconds, true);
}

CLIENT_REGISTER_PANEL(Panel_tejie)
