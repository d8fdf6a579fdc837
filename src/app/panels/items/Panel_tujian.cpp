/*
 * Runs a panel where the player fills equipment sets piece by piece and activates their tiers. The
 * server's set list fills the rows, choosing a row asks for that set, and the tzInfo answer fills
 * pieces_ and decides which buttons, dots and titles appear. Putting in is purely local: it marks
 * pieces and arms the submit button, and only submit sends them. The pictures fall into two
 * halves, one for each tab, and the half number indexes the small arrays used throughout. Red dots
 * are more than decoration, since submit reads them back as state.
 */
#include "app/panels/items/Panel_tujian.h"

#include <algorithm>
#include <string>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/services/PanelFramework.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace tujian {

// The type id's part above the last four digits picks the picture: 40012 gives 4 and so picture 1,
// 100005 gives 10 and so picture 8. Groups without a case, such as 8, have no picture, and
// showTaoZhuangInfo skips them.
std::optional<int> pictureOf(int typeId) {
    switch (typeId / 10000) {
        case 2: return 3;
        case 3: return 4;
        case 4: return 1;
        case 5: return 5;
        case 6: return 6;
        case 7: return 2;
        case 9: return 7;
        case 10: return 8;
        default: return std::nullopt;
    }
}

// A positive mNeedZsLevel replaces the ordinary level test altogether. Both comparisons are
// strict: an item needing 50 is not below a player at 50, but is below one at 51.
bool isBelowPlayer(const ItemDef& def, int64_t level, int64_t zsLevel) {
    if (def.mNeedZsLevel <= 0) return def.mNeedParam < level;
    return def.mNeedZsLevel < zsLevel;
}

// An unknown comparison counts as not below, so a missing definition leads to a prompt. Candidates
// (1, true), (2, false), (3, unknown) give all = 1, 2, 3, belowOnly = 1 and prompt = true.
PutInChoice choosePutIn(const std::vector<std::pair<int, std::optional<bool>>>& candidates) {
    PutInChoice c;
    for (const auto& [picture, below] : candidates) {
        c.all.push_back(picture);
        if (below == true)
            c.belowOnly.push_back(picture);
        else
            c.prompt = true;
    }
    // Without a prompt each candidate was below the player, so the two lists agree and the caller
    // can use belowOnly directly.
    if (!c.prompt) c.belowOnly = c.all;
    return c;
}

// Cuts from the first "(" to the last ")", so "A(1)(2)B" becomes "AB". Without a bracket pair in
// that order the text comes back unchanged.
std::string stripTier(const std::string& base) {
    const auto open = base.find('('), close = base.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return base;
    return base.substr(0, open) + base.substr(close + 1);
}

// Stripping first keeps tiers from piling up: "X(1阶)" with tier 3 becomes "X(3阶)".
std::string nameTitle(const std::string& base, int tier) { return stripTier(base) + "(" + std::to_string(tier) + "阶)"; }

std::string stateTitle(const std::string& base, int tier, int maxTier) {
    if (tier <= 0) return stripTier(base) + "尚未激活";
    return stripTier(base) + "已激活至" + std::to_string(tier) + "/" + std::to_string(maxTier) + "阶";
}

// Accepts marks as an array counted from 1 or as an object keyed by the number as text. Only a
// missing entry, null and false are unmarked; a 0 or an empty string counts as marked.
bool marked(const Json& red, int ind) {
    const Json* v = nullptr;
    if (red.is_array() && ind >= 1 && size_t(ind) <= red.size()) v = &red[size_t(ind) - 1];
    if (red.is_object()) {
        auto it = red.find(std::to_string(ind));
        if (it != red.end()) v = &*it;
    }
    return v && !v->is_null() && !(v->is_boolean() && !v->get<bool>());
}

// Looks at marks 6 to 15, where even numbers belong to tab 1 and odd ones to tab 2. Only the tab
// that is not selected can be returned: a mark at 7 gives 2 while tab 1 is open, and nothing while
// tab 2 is.
std::optional<int> otherTabDot(const Json& red, int selectedTab) {
    bool flagged[3] = {false, false, false};
    for (int ind = 6; ind <= 15; ++ind)
        if (marked(red, ind)) flagged[ind % 2 == 0 ? 1 : 2] = true;
    if (selectedTab == 1 && flagged[2]) return 2;
    if (selectedTab == 2 && flagged[1]) return 1;
    return std::nullopt;
}

}  // namespace tujian

namespace {

constexpr Color3B kRed{255, 0, 0}, kGreen{0, 255, 0};

// A missing key and a value that is not a number give the same empty result, which lets callers
// choose their own default.
std::optional<int> intOf(const Json& d, const char* key) {
    if (!d.is_object() || !d.contains(key) || !d[key].is_number()) return std::nullopt;
    return platform::checkedInt<int>(d[key].get<double>());
}

// A half of a two-half record: an array by position from 1, or an object keyed "1", "2".
const Json* halfOf(const Json& pair, int half) {
    // The result points into pair itself, so it must not be used after pair is reassigned.
    if (pair.is_array() && half >= 1 && size_t(half) <= pair.size()) return &pair[size_t(half) - 1];
    if (pair.is_object()) {
        auto it = pair.find(std::to_string(half));
        if (it != pair.end()) return &*it;
    }
    return nullptr;
}

// Can be null; dot and hasDot test for that, so other code should go through them.
services::RedDots* redDots() {
    return screen::ctx().redDots();
}

// What the player holds of a need: the three currencies, else the bag count of that name.
int64_t holding(const std::string& name) {
    auto net = screen::ctx().net();
    if (!net) return 0;
    const auto& c = net->character()->mCharacter;
    if (name == "金币") return platform::checkedInt<int64_t>(c.mGameMoney.value_or(0));
    if (name == "绑定元宝") return c.mVCoinBind.value_or(0);
    if (name == "元宝") return c.mVCoin.value_or(0);
    return net->items().getTypeItemNum(name);
}

// Reuses the cell already in the holder, so redrawing does not stack cells. The scale is applied
// only at creation; a later call with another scale has no effect.
Com_itemById* cellOf(Widget* holder, float scale = 1) {
    if (!holder) return nullptr;
    if (auto* c = kit::child<Com_itemById>(holder, "cell", kit::Need::Optional)) return c;
    auto cell = Com_itemById::create();
    cell->setName("cell");
    cell->setScale(scale);
    holder->addChild(cell);
    return cell.get();
}

}  // namespace

NodePtr Panel_tujian::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/UI_tujian.csb");
    if (!w) return nullptr;
    auto* root = static_cast<Widget*>(w.get());
    if (auto* box = kit::find(root, panelName(), "box_jhNeed")) box->setVisible(false);
    for (int n = 1; n <= tujian::kPictures; ++n)
        if (auto* pic = kit::find(root, panelName(), "img_equip" + std::to_string(n))) {
            cellOf(pic);
            auto count = Text::create("", "", 18);
            // showTaoZhuangInfo and putNoCareGaojiEquip find the count by this name.
            count->setName("txt_count");
            count->setPosition({35, -12});
            pic->addChild(count);
        }
    return w;
}

void Panel_tujian::onOpen(const PanelEvent&) {
    send("onOpen");
    // The order fixes the tab numbers: btn_wqyf is 1 and btn_shoushi is 2, as the half numbers in
    // the server's data expect.
    std::vector<Widget*> tabs{items::control(*this, "btn_wqyf"), items::control(*this, "btn_shoushi")};
    tabs_ = std::make_unique<Com_tab>(tabs, [this](int k, Widget*) { return changeTab(k); }, 2);
    if (auto* b = items::control(*this, "btn_put")) b->addClickEventListener([this](Widget* w) { putIn(w); });
    if (auto* b = items::control(*this, "btn_tijiao")) b->addClickEventListener([this](Widget* w) { submit(w); });
    if (auto* b = items::control(*this, "btn_jihuo")) b->addClickEventListener([this](Widget* w) { activate(w); });
}

// tabs_ is still null while Com_tab is being constructed, so a call made then gets 2, the same
// number that onOpen passes to the constructor.
int Panel_tujian::selectedTab() const { return tabs_ ? tabs_->getSelected() : 2; }

// cmd and src are written last and replace fields of the same name.
void Panel_tujian::send(const std::string& cmd, Json fields) {
    fields["cmd"] = cmd;
    fields["src"] = "Panel_tujian";
    items::sendScript(kScript, fields);
}

void Panel_tujian::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string cmd = d.value("cmd", std::string());
    if (cmd == "showList") {
        if (!d.contains("list")) return;
        list_ = d["list"];
        // Half 2 matches the tab number that onOpen gives to Com_tab.
        showList(2);
    } else if (cmd == "tzInfo") {
        showTaoZhuangInfo(d);
    } else if (cmd == "getAttr" || cmd == "getAllAttr") {
        if (d.contains("attr")) showAttr(cmd == "getAttr" ? "list_nowAttr" : "list_allAttr", d["attr"]);
    } else if (cmd == "getListRed") {
        if (d.contains("redData")) showListRed(d["redData"]);
    }
}

// Returning false reports that the change was not carried out. The marks are applied after the
// list, because showList builds new rows without dots.
bool Panel_tujian::changeTab(int tab) {
    if (list_.is_null()) return false;  // nothing to show before the set list
    showList(tab);
    if (!redData_.is_null()) showListRed(redData_);
    // Uses the tab passed in, so the title does not depend on when Com_tab updates its own
    // selection.
    if (!setName_.empty()) titleBase_ = setName_ + suffix(tab);
    return true;
}

void Panel_tujian::showList(int half) {
    auto* list = items::control<ListView>(*this, "list_tujian");
    const Json* sets = halfOf(list_, half);
    if (!list || !sets || !sets->is_array()) return;
    ListViewOptions o;
    // The rows have to exist at once: changeTab goes straight on to showListRed, which walks them.
    o.delayRender = false;
    auto grid = Com_listView::create(list, *sets, o, [](Widget* row, const Json& set, int, Com_listView&) {
        auto* b = dynamic_cast<Button*>(row);
        if (!b || !set.is_object()) return;
        b->setTitleText(set.value("name", std::string()) + "装备");
    });
    if (!grid) return;
    grid->addSelectListener([this](Widget*, const Json& set, int, Com_listView&) { chooseRow(set); }, {});
    // The remembered set number doubles as a row position up to 5: 3 selects row 3, while 8 falls
    // back to row 1. The bounds test below leaves the list unselected if that row does not exist.
    const int at = selectedInd_ <= 5 ? selectedInd_ : 1;
    if (at >= 1 && size_t(at) <= sets->size()) grid->setSelected(at);
}

// Remembers the set before asking for it, because the number goes into this and later requests.
// The title parts are kept until showTaoZhuangInfo draws them with the tier from the answer.
void Panel_tujian::chooseRow(const Json& set) {
    if (!set.is_object()) return;
    if (auto ind = intOf(set, "ind")) selectedInd_ = *ind;
    send("getTaoZhuang", {{"ind", selectedInd_}});
    setName_ = set.value("name", std::string());
    titleBase_ = setName_ + suffix(selectedTab());
    items::playClick();
}

void Panel_tujian::dot(Widget* control, bool on, const std::string& pic) {
    services::RedDots* dots = redDots();
    if (!dots || !control) return;
    // The red dot sits near a corner of the control; any other picture, such as the highlight, is
    // centred.
    if (on)
        dots->addRedNodeTo(NodeRef(control), pic, pic == "img_rednode.png" ? Vec2{0.98f, 0.93f} : Vec2{0.5f, 0.5f}, {0, 0});
    else
        dots->removeRedNodeFrom(NodeRef(control));
}

bool Panel_tujian::hasDot(Widget* control) const {
    services::RedDots* dots = redDots();
    return dots && control && dots->hasRedNode(NodeRef(control));
}

// The dot on btn_tijiao is the only record that pieces are ready to submit. putNoCareGaojiEquip
// sets it; submit and showTaoZhuangInfo clear it. Removing the dot as mere decoration would stop
// submit from sending.
bool Panel_tujian::submitArmed() const { return hasDot(items::control(*this, "btn_tijiao")); }

void Panel_tujian::showListRed(const Json& red) {
    // Kept so that a tab change can mark its new rows without asking again. changeTab passes
    // redData_ itself, so red may be the same object as the target.
    redData_ = red;
    if (auto grid = Com_listView::getWidget(items::control(*this, "list_tujian"))) {
        const Json& data = grid->data();
        const auto rows = grid->getItems();
        for (size_t i = 0; i < rows.size(); ++i) {
            // Rows and data are matched by position, but the mark is looked up by the set's own
            // "ind", which need not equal the row number.
            const Json* set = data.is_array() && i < data.size() ? &data[i] : nullptr;
            const auto ind = set ? intOf(*set, "ind") : std::nullopt;
            dot(rows[i], ind && tujian::marked(red, *ind));
        }
    }
    checkTabRed();
}

// Only adds a dot to the tab that is not open and never removes one; showTaoZhuangInfo clears both
// tabs before calling it.
void Panel_tujian::checkTabRed() {
    if (redData_.is_null()) return;
    if (auto tab = tujian::otherTabDot(redData_, selectedTab()))
        dot(items::control(*this, *tab == 1 ? "btn_wqyf" : "btn_shoushi"), true);
}

Widget* Panel_tujian::picture(int n) const { return items::control(*this, "img_equip" + std::to_string(n)); }

void Panel_tujian::showTaoZhuangInfo(const Json& info) {
    if (!info.contains("eqInfo") || !info["eqInfo"].is_array() || !intOf(info, "ind")) return;
    const int tab = selectedTab();
    auto net = ctx().net();
    // Indexed by half, with slot 0 unused. complete starts true and one short piece makes it
    // false; hasPieces keeps a half without pieces from passing as complete.
    bool hasPieces[3] = {}, canPut[3] = {}, complete[3] = {false, true, true};
    for (const Json& e : info["eqInfo"]) {
        const auto id = intOf(e, "id");
        const auto pic = id ? tujian::pictureOf(*id) : std::nullopt;
        if (!pic) continue;
        Piece& p = pieces_[size_t(*pic - 1)];
        p.typeId = *id;
        p.num = intOf(e, "num").value_or(0);
        p.need = intOf(e, "need").value_or(0);
        p.bagCount = net ? int(net->items().getTypeItemNum(*id)) : 0;
        // New data from the server discards local put-ins, in step with clearing the submit dot
        // further down.
        p.putIn = false;
        const int half = tujian::halfOf(*pic);
        // Pieces of both halves are recorded, but only the open tab's are shown. The hidden half
        // still counts towards the tab dots.
        p.visible = half == tab;
        Widget* holder = picture(*pic);
        if (holder) {
            holder->setVisible(p.visible);
            dot(holder, false, "img_highlight_com1.png");
            const int num = p.num, need = p.need;
            // The callback holds a weak reference and copies of the numbers, so it remains valid
            // if it runs after the text is gone or pieces_ has been overwritten.
            NodeRef countRef(holder->getChildByName("txt_count"));
            if (Com_itemById* cell = cellOf(holder))
                cell->setID(*id, [num, need, countRef](Com_item& c, const ItemDef&) {
                    if (auto* t = dynamic_cast<Text*>(countRef.lock().get())) {
                        t->setString(std::to_string(num) + "/" + std::to_string(need));
                        t->setTextColor(num >= need ? kGreen : kRed);
                    }
                    c.setBrightStyle(num < need ? 1 : 0, 0.2);
                });
        }
        hasPieces[half] = true;
        if (p.num < p.need && p.bagCount > 0) canPut[half] = true;
        if (p.num < p.need) complete[half] = false;
    }
    send("getAttr", {{"ind", selectedInd_}, {"mType", tab}});

    const int maxTz = intOf(info, "maxTz").value_or(0);
    const int tiers[3] = {0, intOf(info, "tzWeapon").value_or(0), intOf(info, "tzShouShi").value_or(0)};
    const std::optional<int> zsNeed[3] = {std::nullopt, intOf(info, "weaponZslv"), intOf(info, "shouShiZslv")};
    const int myZs = intOf(info, "myZslv").value_or(0);
    bool belowTop[3], ready[3], zsOk[3];
    for (int h = 1; h <= 2; ++h) {
        // Compares for inequality, not for less: tier 2 of 5 is below the top, 5 of 5 is not.
        belowTop[h] = tiers[h] != maxTz;
        ready[h] = belowTop[h] && hasPieces[h] && complete[h];
        // A missing requirement counts as not met, which suppresses the put-in and tab dots for
        // that half.
        zsOk[h] = zsNeed[h] && myZs >= *zsNeed[h];
    }
    Widget* put = items::control(*this, "btn_put");
    Widget* tijiao = items::control(*this, "btn_tijiao");
    Button* jihuo = items::control<Button>(*this, "btn_jihuo");
    dot(put, canPut[tab] && zsOk[tab]);
    dot(tijiao, false);

    // Putting in and submitting share the screen while pieces are short. Otherwise btn_jihuo takes
    // their place, either finished at the top tier or ready to activate.
    const bool putting = belowTop[tab] && !ready[tab];
    if (put) put->setVisible(putting);
    if (tijiao) tijiao->setVisible(putting);
    if (jihuo) jihuo->setVisible(!putting);
    // Hidden first each time; showNeeds shows it again only when the open half is ready to
    // activate.
    if (auto* box = items::control(*this, "box_jhNeed")) box->setVisible(false);
    if (!putting && jihuo) {
        // A pending re-enable of the last tap would undo the state drawn here.
        jihuo->stopAllActions();
        if (!belowTop[tab]) {
            jihuo->setTitleText("已激活");
            jihuo->setBright(false);
            jihuo->setTouchEnabled(false);
            dot(jihuo, false);
        } else {
            jihuo->setTitleText("激 活");
            // Undoes the dimmed, untouchable state that a set at its top tier leaves on the same
            // button.
            jihuo->setBright(true);
            jihuo->setTouchEnabled(true);
            dot(jihuo, true);
            const char* needKey = tab == 1 ? "weaponJhNeed" : "shoushiJhNeed";
            if (info.contains(needKey) && info[needKey].is_array()) showNeeds(info[needKey]);
        }
    }

    Widget* tab1 = items::control(*this, "btn_wqyf");
    Widget* tab2 = items::control(*this, "btn_shoushi");
    dot(tab1, false);
    dot(tab2, false);
    // This answer marks one tab at most, and tab 1 wins when both qualify. The stored list marks
    // may then add a dot to the other tab.
    if (zsOk[1] && (canPut[1] || ready[1]))
        dot(tab1, true);
    else if (zsOk[2] && (canPut[2] || ready[2]))
        dot(tab2, true);
    checkTabRed();

    // Empty until a row with a name has been chosen, in which case the title texts are left alone.
    if (!titleBase_.empty()) {
        const int n = tiers[tab];
        if (auto* t = items::control<Text>(*this, "txt_tzname")) t->setString(tujian::nameTitle(titleBase_, n));
        if (auto* t = items::control<Text>(*this, "txt_tzstate")) {
            t->setString(tujian::stateTitle(titleBase_, n, maxTz));
            t->setTextColor(n > 0 ? kGreen : kRed);
        }
    }
}

// Shows what activation costs. An amount that is missing or not a number becomes 0 and is
// therefore shown as affordable.
void Panel_tujian::showNeeds(const Json& needs) {
    auto* box = items::control(*this, "box_jhNeed");
    auto* list = items::control<ListView>(*this, "list_need");
    if (!box || !list) return;
    box->setVisible(true);
    Com_listView::create(list, needs, {}, [](Widget* row, const Json& need, int, Com_listView&) {
        if (!row || !need.is_object()) return;
        const std::string name = need.value("name", std::string());
        const int64_t amount = need.contains("num") && need["num"].is_number() ? platform::checkedInt<int64_t>(need["num"].get<double>()) : 0;
        Text* nameText = kit::find<Text>(row, "txt_name");
        Text* numText = kit::find<Text>(row, "txt_num");
        // Blanked so that the row shows no stale text until the item's definition arrives and the
        // callback fills it.
        if (nameText) nameText->setString("");
        if (numText) numText->setString("");
        NodeRef nameRef(nameText), numRef(numText);
        if (Com_itemById* cell = cellOf(kit::find(row, "img_item"), 0.55f))
            cell->setID(name, [name, amount, nameRef, numRef](Com_item&, const ItemDef&) {
                auto* n = dynamic_cast<Text*>(nameRef.lock().get());
                auto* a = dynamic_cast<Text*>(numRef.lock().get());
                if (!n || !a) return;
                n->setString(name + " * ");
                a->setString(std::to_string(amount));
                a->setTextColor(holding(name) >= amount ? kGreen : kRed);
                // Comes after both texts are set, since their widths depend on the content.
                MyUtil::arrangeInRow({n, a});
            });
    });
}

// Serves both attribute lists: the caller picks the list by name, and each entry carries its
// attribute key in "k" and its value in "v".
void Panel_tujian::showAttr(const char* listName, const Json& attrs) {
    auto* list = items::control<ListView>(*this, listName);
    if (!list || !attrs.is_array()) return;
    Com_listView::create(list, attrs, {}, [](Widget* row, const Json& a, int, Com_listView&) {
        if (!row || !a.is_object()) return;
        const std::string key = a.value("k", std::string());
        if (Text* t = kit::find<Text>(row, "txt_name")) t->setString(std::string(CString::BaseAttrs2(key)) + ":");
        if (Text* t = kit::find<Text>(row, "txt_value")) t->setString(items::shownValue(a.value("v", Json())));
    });
}

// ---- put in, submit, activate ----

void Panel_tujian::putIn(Widget* button) {
    auto net = ctx().net();
    const int64_t level = items::roleAttr(Const::net_level), zs = items::roleAttr(Const::net_zslevel);
    std::vector<std::pair<int, std::optional<bool>>> candidates;
    for (int n = 1; n <= tujian::kPictures; ++n) {
        const Piece& p = pieces_[size_t(n - 1)];
        // A candidate must be known, on the open tab, still short, and present in the bag.
        if (p.typeId == 0 || !p.visible || p.num >= p.need || p.bagCount <= 0) continue;
        const ItemDef* def = net ? net->items().getItemDefByID(p.typeId) : nullptr;
        candidates.emplace_back(n, def ? std::optional<bool>(tujian::isBelowPlayer(*def, level, zs)) : std::nullopt);
    }
    const tujian::PutInChoice choice = tujian::choosePutIn(candidates);
    PromptManager* prompts = PromptManager::current();
    if (choice.prompt && prompts) {
        // The prompt can outlast the panel, so both callbacks check this reference before they
        // touch this.
        NodeRef alive(getWidget());
        // The second callback is not a plain cancel: it still puts in the pieces that are below
        // the player, and leaves out the rest.
        prompts->showPrompt(
            "所选装备包含高于自身等级的装备，提交后装备会被移除，是否放入？",
            [this, alive, all = choice.all](double) {
                if (alive.alive()) putNoCareGaojiEquip(all);
            },
            [this, alive, below = choice.belowOnly](std::optional<double>) {
                if (alive.alive()) putNoCareGaojiEquip(below);
            });
    } else {
        // Also reached when a prompt is needed but no PromptManager exists; higher equipment is
        // then left out.
        putNoCareGaojiEquip(choice.belowOnly);
    }
    MyUtil::delayEnabled(button, 0.3);
}

void Panel_tujian::putNoCareGaojiEquip(const std::vector<int>& pictures) {
    for (int n : pictures) {
        Piece& p = pieces_[size_t(n - 1)];
        // Set before the widget lookup, so submit includes the piece even if its picture is
        // missing.
        p.putIn = true;
        Widget* holder = picture(n);
        if (!holder) continue;
        // The shown count is a preview capped at the need: with need 3, 1 submitted and 5 in the
        // bag it reads 3/3; with 1 in the bag, 2/3.
        if (auto* t = kit::child<Text>(holder, "txt_count"))
            t->setString(std::to_string(std::min(p.need, p.num + p.bagCount)) + "/" + std::to_string(p.need));
        dot(holder, true, "img_highlight_com1.png");
    }
    dot(items::control(*this, "btn_put"), false);
    // An empty choice gives a notice and does not arm submit.
    if (!pictures.empty())
        dot(items::control(*this, "btn_tijiao"), true);
    else
        items::notice("暂无匹配的装备可以放入.");
}

void Panel_tujian::submit(Widget* button) {
    if (submitArmed()) {
        // Disarms at once, so another tap gives a notice until pieces are put in again.
        dot(button, false);
        auto net = ctx().net();
        std::vector<std::pair<int, int>> byBag;  // (first bag position, type id)
        for (const Piece& p : pieces_)
            if (p.putIn && p.typeId > 0) {
                const auto pos = net ? net->items().getNetItemById(p.typeId) : std::nullopt;
                // A piece without a bag position gets 1 << 30 and so sorts behind the ones found.
                // Equal positions are ordered by type id, because pairs compare their second part
                // too.
                byBag.emplace_back(pos.value_or(1 << 30), p.typeId);
            }
        std::stable_sort(byBag.begin(), byBag.end());
        Json equips = Json::array();
        for (const auto& [pos, id] : byBag) equips.push_back({{"id", id}});
        // Names type ids only, not amounts. Set 1 stands in while no set number has been stored.
        send("tjEquip", {{"ind", selectedInd_ > 0 ? selectedInd_ : 1}, {"mType", selectedTab()}, {"equips", equips}});
    } else {
        // The dot on btn_put tells the cases apart: if it is still there, suitable pieces are
        // waiting to be put in.
        items::notice(hasDot(items::control(*this, "btn_put")) ? "请先放入装备." : "暂无匹配的装备可以提交.");
    }
    MyUtil::delayEnabled(button, 0.3);
}

void Panel_tujian::activate(Widget* button) {
    send("tjJihuo", {{"ind", selectedInd_ > 0 ? selectedInd_ : 1}, {"mType", selectedTab()}});
    // The button comes back by a delayed action, which showTaoZhuangInfo cancels if the answer
    // arrives sooner.
    MyUtil::delayEnabled(button, 0.3);
    dot(button, false);
}

CLIENT_REGISTER_PANEL(Panel_tujian)
