/*
 * Shows the worn magic weapon in three tabs: its attributes, its boost and its enchant slots. The
 * first tab is drawn at once from client data, while the other two send a request and switch the
 * view only when the matching reply reaches handlePanelData. readWorn copies the worn item and its
 * definition into worn_ and def_, from which boost_ is computed; the boost and enchant views read
 * them only if they are still empty. Drawing the enchant slots also stores the bag positions that
 * fit each slot in slotCandidates_, and the core chooser reads them from there on a tap.
 */
#include "app/panels/growth/Panel_fabao.h"

#include <utility>

#include "app/core/Const.h"
#include "app/ui/WidgetKit.h"
#include "app/world/MainRole.h"
#include "app/game/ItemRules.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/growth/GrowthWidgets.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listTable.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Alert text for choosing the boost or enchant tab while no weapon is worn.
constexpr const char* kNoWeapon = "尚未获得法宝";
constexpr const char* kSlotGlow = "btn_big5";
constexpr int kChooserColumns = 3;

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

using growth::show;

void setText(Widget* w, const std::string& s) { growth::setLabel(w, s); }
void setText(Widget* w, const std::string& s, const Color3B& colour) { growth::setLabel(w, s, colour); }

// Attribute rows as label rows: the value green or grey by its flag, or plain.
std::vector<growth::LabelRow> labelRows(const std::vector<fabao::AttrRow>& rows, bool coloured) {
    // Without colouring, the colour stays unset, which leaves fillEnchant free to choose its own
    // from the mark.
    std::vector<growth::LabelRow> out;
    for (const fabao::AttrRow& r : rows) {
        growth::LabelRow l{r.label, r.value, std::nullopt, r.mark};
        if (coloured) l.colour = r.has ? fabao::kGreen : fabao::kGrey;
        out.push_back(std::move(l));
    }
    return out;
}

// Accepts JSON numbers only. A floating value goes through checkedInt, while null or a string such
// as "3" gives nullopt, so callers can tell a missing number from 0.
std::optional<int64_t> intOf(const Json& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number()) return platform::checkedInt<int64_t>(v.get<double>());
    return std::nullopt;
}

// Gives 0 for a non-object, a missing key or a value that is not a number. showZengfu relies on
// this when the reply holds no next level.
int64_t field(const Json& d, const char* key) { return d.is_object() && d.contains(key) ? intOf(d[key]).value_or(0) : 0; }

// The static empty map stands in when there is no role, so callers can search without a null check
// and the returned reference stays valid.
const std::map<int, RoleStatus>& roleStatuses() {
    static const std::map<int, RoleStatus> none;
    MainRole* role = MainRole::current();
    return role ? role->statusList() : none;
}

const fabao::StatusDesps& statusDesps() {
    static const fabao::StatusDesps none;
    auto n = screen::ctx().net();
    return n ? n->combat()->mStatusDesp : none;
}

// The open bag positions in rising order.
template <class Fn>
void forOpenBag(Fn fn) {
    auto n = screen::ctx().net();
    if (!n) return;
    // The open bag runs from position 0 up to, but not including, 80 plus the added slots: 10
    // added slots give 0 to 89. Starting at lower_bound(0) skips items stored under negative
    // positions. The callback must not remove items, as the loop is still walking the map.
    const int end = 80 + n->items()->mBagSlotAdd;
    for (auto it = n->items()->mItems.lower_bound(0); it != n->items()->mItems.end() && it->first < end; ++it) fn(it->second);
}

// A scrolling grid of item cells by bag position, three to a row, each with a tip kind; slot is
// stored under "tips_fumo_pos" when given.
void fillItemGrid(Widget* area, const std::vector<int>& positions, const char* tipsKind, std::optional<int> slot) {
    if (!area) return;
    Json data = Json::array();
    for (int p : positions) data.push_back(p);
    Com_listTable::Options o;
    o.itemModel = Com_item::create();
    o.repeatX = 1;
    o.repeatY = kChooserColumns;
    o.spaceX = 12;
    o.spaceY = 14;
    // A tip kind that Const does not know falls back to 0.
    const int kind = Const::tipsType(tipsKind).value_or(0);
    Com_listTable::create(area, data, o, [kind, slot](Widget* cell, const Json& pos, int, Com_listTable&) {
        Com_item* c = asItemCell(cell);
        if (!c || !pos.is_number_integer()) return;
        c->setPos(pos);
        c->setTipsType(kind);
        // Set only for the core chooser, so that the tip of a core carries the slot it was opened
        // for.
        if (slot) c->set_var("tips_fumo_pos", *slot);
    });
}

}  // namespace

// Names such as "listZfAttr" and "listAllAttr" are looked up in more than one box, so the search
// has to start from the box. The result is null when either the box or the child is missing.
Widget* Panel_fabao::in(const char* box, const char* name) const {
    Widget* b = control(box);
    return b ? kit::find(b, name) : nullptr;
}

int Panel_fabao::job() const { return int(items::roleAttr(Const::net_job)); }

void Panel_fabao::send(const Json& request) const { items::sendScript(kEntry, request); }

NodePtr Panel_fabao::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_fabao.csb");
    if (!w) return nullptr;
    // The widgets are searched from the freshly loaded root, because the node is handed over only
    // by the return value.
    auto* root = dynamic_cast<Widget*>(w.get());
    for (const char* hidden : {"box_zengfu", "box_sure", "box_fumo", "box_item", "box_fabaos", "btn_change_fabao", "txt_info"})
        if (Widget* c = kit::find(root, panelName(), hidden)) c->setVisible(false);
    for (const char* chooser : {"box_item", "box_fabaos"})
        if (Widget* box = kit::find(root, panelName(), chooser))
            if (Widget* close = kit::find(box, panelName(), "btn_gb")) {
                // The button sits inside the box it closes, so the callback holds a weak
                // reference: it does not keep the box alive, and does nothing once the box is
                // gone.
                NodeRef ref(box);
                close->addClickEventListener([ref](Widget*) {
                    if (auto b = ref.lock()) b->setVisible(false);
                });
            }
    return w;
}

void Panel_fabao::onOpen(const PanelEvent& event) {
    if (Widget* b = in("box_zengfu", "btn_upgrade"))
        b->addClickEventListener([this](Widget*) {
            auto* box = kit::find<CheckBox>(control("box_zengfu"), "ckbox_autobuy");
            // A missing checkbox counts as not ticked.
            Json r{{"cmd", "startZengfu"}, {"autoUse", box && box->isSelected()}};
            // The type is sent only when a worn weapon has been read; otherwise the request goes
            // out without it.
            if (worn_) r["mFabao"] = worn_->mTypeID;
            send(r);
        });
    if (Widget* b = control("btn_change_fabao")) b->addClickEventListener([this](Widget*) { openFabaoChooser(); });
    // The event may name the first tab, for example 2 for the boost. A missing or non-numeric
    // index opens tab 1.
    const int first = event.has("index") ? int(intOf(event.data["index"]).value_or(1)) : 1;
    tabs_ = std::make_unique<Com_tab>(getWidget(), [this](int index, Widget*) { return selectTab(index); }, first);
}

// Gives 0, which is no tab, until onOpen has finished creating the tabs.
int Panel_fabao::selectedTab() const { return tabs_ ? tabs_->getSelected() : 0; }

// Returns true when the tab's view was drawn or its request sent, and false for an unknown index
// or when there is no worn weapon.
bool Panel_fabao::selectTab(int index) {
    if (index == 1) {
        showAttrView();
        return true;
    }
    if (index != 2 && index != 3) return false;
    auto n = ctx().net();
    if (!n || !n->items().getNetItem(fabao::kPosition)) {
        if (n) n->notices().alert(1, 1, std::string(kNoWeapon));
        return false;
    }
    // Only the request goes out here. The previous box stays visible until the reply calls
    // showZengfu or showFumo.
    send({{"cmd", index == 2 ? "reqZengfu" : "reqFumo"}});
    return true;
}

void Panel_fabao::handlePanelData(const Json& d) {
    // The type check matters, since get<std::string> throws on a value that is not a string.
    if (!d.is_object() || !d.contains("cmd") || !d["cmd"].is_string()) return;
    const std::string cmd = d["cmd"].get<std::string>();
    if (cmd == "onOpen")
        showAttrView();
    else if (cmd == "resZengfu")
        showZengfu(d.value("data", Json()));
    else if (cmd == "resFumo")
        showFumo(d.value("zfjie", Json()), d.value("fumo", Json()));
}

void Panel_fabao::showBox(const char* shown) {
    // The names are compared as text, so exactly the matching box is shown and the other two are
    // hidden. The change button goes with the attribute view alone.
    for (const char* box : {"box_all_attr", "box_zengfu", "box_fumo"}) show(control(box), std::string(box) == shown);
    show(control("btn_change_fabao"), std::string(shown) == "box_all_attr");
}

bool Panel_fabao::readWorn() {
    auto n = ctx().net();
    const NetItem* item = n ? n->items().getNetItem(fabao::kPosition) : nullptr;
    if (!item) return false;
    // Copies are kept instead of pointers, so the members do not depend on the item table
    // afterwards. When the definition is not found, worn_ already holds the new item while def_ is
    // unchanged; use def_ as belonging to it only after a true result.
    worn_ = *item;
    const ItemDef* def = n->items().getItemDefByID(item->mTypeID);
    if (!def) return false;
    def_ = *def;
    return true;
}

void Panel_fabao::playLook(int typeId) {
    const std::optional<fabao::Look> look = fabao::lookOf(typeId);
    // An unknown type leaves the effect and both pictures as they were and only writes a log line.
    if (!look) {
        platform::log("magic weapon: no look for type {}", typeId);
        return;
    }
    if (Widget* s = control("sprite1")) {
        // The old effect has to go first, or the new one would be added on top of it.
        MyUtil::removeBinEffectFrom(s);
        MyUtil::showBinEffect(look->effect, s);
    }
    MyUtil::loadTextureToVirutalSize(control("img_showdi"), look->background);
    MyUtil::loadTextureToVirutalSize(control("img_jie1"), look->name);
}

void Panel_fabao::fillRows(Widget* list, const std::vector<fabao::AttrRow>& rows, bool coloured) {
    growth::fillLabelList(list, labelRows(rows, coloured), growth::gridOptions(3, 2, 4, 10, true), "txt_desp", "txt_cur");
}

void Panel_fabao::fillEnchant(const std::vector<fabao::AttrRow>& rows) {
    // Built without colours because here the mark decides the colour, not the flag that labelRows
    // would use.
    std::vector<growth::LabelRow> lines = labelRows(rows, false);
    // A marked row shows its value in green.
    for (growth::LabelRow& l : lines) l.colour = l.mark.empty() ? fabao::kGrey : fabao::kGreen;
    growth::fillLabelList(in("box_all_attr", "listFmAttr"), lines, growth::gridOptions(int(lines.size()), 1, 4, 0, false),
                          "txt_desp", "txt_cur", "txt_fm");
}

void Panel_fabao::fillBase(bool coloured) {
    // Does nothing until a definition has been read. The base values depend on the role's job,
    // which is looked up anew each time.
    if (def_) fillRows(control("listAttr"), fabao::rowsOf(fabao::ofItem(*def_, job()), job()), coloured);
}

void Panel_fabao::showAttrView() {
    showBox("box_all_attr");
    show(control("box_fabaos"), false);
    auto n = ctx().net();
    const NetItem* item = n ? n->items().getNetItem(fabao::kPosition) : nullptr;
    show(control("txt_info"), !item);
    if (!item) {
        // Default values give rows of zeros for the role's job, so each list keeps its labels and
        // nothing of a weapon worn earlier remains.
        const std::vector<fabao::AttrRow> zero = fabao::rowsOf(fabao::Values{}, job());
        fillRows(control("listAttr"), zero, true);
        fillRows(in("box_all_attr", "listZfAttr"), zero, true);
        fillRows(in("box_all_attr", "listAllAttr"), zero, true);
        fillEnchant(fabao::rowsOf(fabao::EnchantSum{}, job()));
        return;
    }
    // Without the definition only its request goes out; the view keeps what it showed.
    if (!readWorn()) return;
    playLook(worn_->mTypeID);
    fillBase(true);
    const fabao::Values own = fabao::ofItem(*def_, job());
    // This is the bonus alone, without the weapon's own values. That is why the total below adds
    // both.
    boost_ = fabao::boosted(own, fabao::boostRate(worn_->mLuck));
    fillRows(in("box_all_attr", "listZfAttr"), fabao::rowsOf(*boost_, job()), true);
    const fabao::EnchantSum sum = fabao::enchantSum(roleStatuses(), statusDesps(), job());
    // Own values, boost and enchants add up: 100, 20 and 5 make 125.
    fabao::Values total = own;
    total += *boost_;
    total += sum.values;
    fillRows(in("box_all_attr", "listAllAttr"), fabao::rowsOf(total, job()), true);
    fillEnchant(fabao::rowsOf(sum, job()));
}

void Panel_fabao::openFabaoChooser() {
    Widget* box = control("box_fabaos");
    if (!box) return;
    box->setVisible(true);
    std::vector<int> positions;
    // Used inside the callback without a check: forOpenBag makes no calls when there is no net
    // object.
    auto n = ctx().net();
    forOpenBag([&](const NetItem& it) {
        const ItemDef* def = n->items().getItemDefByID(it.mTypeID);
        // An item whose definition is not available is left out of the choice.
        if (def && def->SubType == 15) positions.push_back(it.position);
    });
    fillItemGrid(kit::find(box, "list_item"), positions, "fabao", std::nullopt);
}

void Panel_fabao::showZengfu(const Json& d) {
    // Checked before showBox, so a reply without data leaves the current view in place.
    if (!d.is_object()) return;
    showBox("box_zengfu");
    // The attribute view may not have filled these members, for instance when it found no weapon
    // or no definition. They are then read here, along with the picture and the base rows.
    if (!boost_ && readWorn()) {
        playLook(worn_->mTypeID);
        fillBase(true);
        boost_ = fabao::boosted(fabao::ofItem(*def_, job()), fabao::boostRate(worn_->mLuck));
    }
    if (!boost_ || !def_) return;
    if (Com_item* gold = MyUtil::showItem(in("box_zengfu", "img_money"), fabao::kGoldItem)) gold->setScale(0.4f);
    if (Com_item* stone = MyUtil::showItem(in("box_zengfu", "img_stone"), fabao::kEssenceItem)) stone->setScale(0.4f);
    fillRows(in("box_zengfu", "listAllAttr"), fabao::rowsOf(*boost_, job()), true);
    setText(in("box_zengfu", "txt_level"), fabao::levelText(field(d, "jie")));
    // At the top level the reply names no next level: the costs and the next bonus stay empty.
    const Json need = d.value("need", Json());
    const bool hasNext = need.is_object();
    // Without a next level the rate is 0, and the result is not used: the list below gets no rows
    // at all.
    const fabao::Values next = fabao::boosted(fabao::ofItem(*def_, job()), field(need, "zf"));
    fillRows(in("box_zengfu", "listZfAttr"), hasNext ? fabao::rowsOf(next, job()) : std::vector<fabao::AttrRow>{}, true);
    auto n = ctx().net();
    const int64_t gold = n ? platform::checkedInt<int64_t>(n->character()->mCharacter.mGameMoney.value_or(0)) : 0;
    const int64_t needGold = field(need, "needgold"), needStones = field(need, "needyuansu"), has = field(d, "hasys");
    // Green means the role has enough. With 30000 needed, 50000 held is green and 20000 is red;
    // without a next level the need is 0, so any amount from 0 up is green.
    setText(in("box_zengfu", "txt_hasgold"), fabao::wanText(gold), gold >= needGold ? fabao::kGreen : fabao::kRed);
    setText(in("box_zengfu", "txt_needgold"), hasNext ? "/" + fabao::wanText(needGold) : std::string());
    setText(in("box_zengfu", "txt_stone"), "元素精华", fabao::kRed);
    setText(in("box_zengfu", "txt_hasstone"), std::to_string(has), has >= needStones ? fabao::kGreen : fabao::kRed);
    setText(in("box_zengfu", "txt_needstone"), hasNext ? "/" + std::to_string(needStones) : std::string());
    setText(in("box_zengfu", "txt_sucprob"), hasNext ? fabao::percentText(field(need, "sucprob")) : std::string());
    // The warning and the confirm box appear together, and only when a failed field value cannot
    // hide them: lvsub must be above 0, so a missing one hides both.
    const int64_t loss = field(need, "lvsub");
    Widget* lossText = in("box_zengfu", "txt_issublv");
    Widget* sure = in("box_zengfu", "box_sure");
    show(lossText, loss > 0);
    show(sure, loss > 0);
    if (loss > 0) {
        setText(lossText, fabao::lossText(loss));
        Widget* item = sure ? kit::find(sure, "txt_item") : nullptr;
        setText(item, fabao::scrollText(field(need, "qhjnum")));
        // Done after the middle text is set, because its width decides where the last part goes.
        if (sure) MyUtil::arrangeInRow({kit::find(sure, "txt_sure1"), item, kit::find(sure, "txt_sure2")});
    }
}

void Panel_fabao::showFumo(const Json& zfjie, const Json& fumo) {
    // A reply without a numeric level is ignored before anything on the screen changes.
    const std::optional<int64_t> level = intOf(zfjie);
    if (!level) return;
    showBox("box_fumo");
    // The chooser would still list positions from the previous slots, so it closes whenever the
    // slots are drawn again.
    show(in("box_fumo", "box_item"), false);
    if (!def_ && readWorn()) {
        playLook(worn_->mTypeID);
        fillBase(false);
    }
    const std::vector<int> codes = fabao::slotCodes(fumo);
    // Collected once before the rows are built, so every slot is judged against the same bag. Only
    // items that pass IsMohe count.
    std::vector<fabao::BagCore> bag;
    forOpenBag([&](const NetItem& it) {
        if (game::IsMohe(it.mTypeID)) bag.push_back({it.position, fabao::coreCode(it.mTypeID)});
    });
    // One empty entry per slot, made before the rows are filled, because each row writes its
    // result by index.
    slotCandidates_.assign(codes.size(), {});
    auto* list = kit::find<ListView>(control("box_fumo"), "list_fumo");
    if (!list) return;
    Json data = Json::array();
    // The entries are slot numbers from 1, so slot 1 uses codes[0].
    for (size_t k = 0; k < codes.size(); ++k) data.push_back(k + 1);
    ListViewOptions o;
    o.delayRender = false;
    const int64_t z = *level;
    // codes, bag and z are captured by value, as they are locals that the row callback could
    // outlive.
    Com_listView::create(list, data, o, [this, codes, bag, z](Widget* row, const Json& entry, int, Com_listView&) {
        const int slot = entry.get<int>(), code = codes[size_t(slot - 1)];
        const fabao::SlotLook look = fabao::slotLook(slot, code, z);
        auto* change = kit::find<Button>(row, "btn_change");
        Widget* down = kit::find(row, "btn_down");
        auto* image = kit::find<ImageView>(row, "img_item");
        Widget* name = kit::find(row, "txt_item");
        auto* attrs = kit::find<ListView>(row, "list_attr");
        show(down, code > 0);
        // Emptied first, so a slot without a core does not keep the attribute rows of an earlier
        // fill.
        if (attrs) Com_listView::create(attrs, Json::array(), growth::gridOptions(1, 1, 2, 0, false));
        show(change, look.showChange);
        if (change) change->setTitleText(look.title);
        if (image) {
            // Removes the item cell that showItem placed here on an earlier fill, before the slot
            // picture is loaded.
            image->removeAllChildren();
            image->loadTextureAny(look.image);
        }
        setText(name, look.text, look.colour);
        fabao::Candidates offered;
        if (code > 0) {
            const std::optional<int> buff = fabao::enchantBuff(fabao::coreKind(code));
            const auto& statuses = roleStatuses();
            const auto& desps = statusDesps();
            const auto st = buff ? statuses.find(*buff) : statuses.end();
            // The key joins buff and core code: buff 42 with code 305 looks up 42305.
            const auto desp = buff ? desps.find(*buff * 1000 + code) : desps.end();
            // Both the role's active status and its description are needed. If either is missing,
            // the slot keeps its default look and offers no candidates, so it does not glow.
            if (st != statuses.end() && desp != desps.end()) {
                const std::vector<fabao::AttrRow> rows = fabao::buffRows(desp->second, job());
                growth::fillLabelList(attrs, labelRows(rows, false), growth::gridOptions(int(rows.size()), 1, 2, 0, false),
                                      "txt_name", "txt_value");
                if (image) MyUtil::showItem(image, desp->second.mIcon);
                if (const ItemDef* def = MyUtil::getItemDef(desp->second.mIcon))
                    setText(name, def->mName, game::getColor(uint32_t(def->mColor)));
                offered = fabao::candidates(slot, codes, bag, look.showChange);
            }
        } else {
            // An empty slot offers cores only if it is open at this level, whereas a filled one
            // goes by whether its change button is shown.
            offered = fabao::candidates(slot, codes, bag, fabao::slotOpen(slot, z));
        }
        slotCandidates_[size_t(slot - 1)] = offered.positions;
        if (change) {
            if (offered.glow) {
                if (services::RedDots* dots = redDots()) dots->showBinEffect(NodeRef(change), kSlotGlow, {});
            } else {
                // Taken off explicitly, since a button that glowed before may have nothing to
                // offer now.
                MyUtil::removeBinEffectFrom(change);
            }
            // Only the slot number is captured; the candidates are read from slotCandidates_ at
            // the moment of the tap.
            change->addClickEventListener([this, slot](Widget*) { openCoreChooser(slot); });
        }
        if (down)
            down->addClickEventListener([this, slot](Widget*) {
                // The chooser is closed at once, while the slot itself changes only when a resFumo
                // reply redraws the list.
                show(in("box_fumo", "box_item"), false);
                send({{"cmd", "reqDownFumo"}, {"index", slot}});
            });
    });
    list->refreshView();
}

std::vector<int> Panel_fabao::slotCandidates(int slot) const {
    // Slots count from 1. Slot 0, or one past the last, gives an empty list instead of reading
    // outside the vector.
    return slot >= 1 && size_t(slot) <= slotCandidates_.size() ? slotCandidates_[size_t(slot - 1)] : std::vector<int>{};
}

void Panel_fabao::openCoreChooser(int slot) {
    Widget* box = in("box_fumo", "box_item");
    if (!box) return;
    box->setVisible(true);
    // With no candidates the chooser still opens, with an empty grid.
    fillItemGrid(kit::find(box, "list_item"), slotCandidates(slot), "fumo", slot);
}

CLIENT_REGISTER_PANEL(Panel_fabao)
