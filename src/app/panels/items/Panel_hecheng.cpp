/*
 * Drives the synthesis screen: a main tab picks a recipe family, its sub-tab picks a level or
 * class, and the rows offer the merges. Most sub-tabs send an info request, and the reply's
 * actionid decides which show method fills the list; gems are drawn directly from the items held.
 * Tab 8 uses list_hz and the other tabs share list_hc. Rows get their buttons through bindMerge,
 * which sends the merge request and briefly blocks the same button on all rows. Both lists must
 * exist before the tabs are created, because selecting a tab leads to drawing.
 */
#include "app/panels/items/Panel_hecheng.h"

#include <vector>

#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/items/ForgeRules.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Name colour of the piece and outfit rows, which take their names from the recipe tables and not
// from item definitions.
constexpr Color3B kPieceRed{0xFF, 0x00, 0x00};

// A row without the named text is passed over, and without a colour the text keeps the one it has.
void setText(Widget* row, const char* name, const std::string& s, std::optional<Color3B> colour = {}) {
    if (Text* t = kit::find<Text>(row, name)) {
        t->setString(s);
        if (colour) t->setTextColor(*colour);
    }
}


// Both numbers share one colour, chosen by comparing what is held with what is needed.
void showCounts(Widget* row, int64_t have, int64_t need, bool equipmentList) {
    const Color3B c = forge::countColour(have, need, equipmentList);
    setText(row, "txt_havenum", std::to_string(have), c);
    setText(row, "txt_neednum", std::to_string(need), c);
}

// The target's cell; its name in the definition's colour once the definition is held.
void showTarget(Widget* row, int typeId, std::string suffix = {}) {
    // Blanked first, so a row does not carry an old name while the definition is still on its way.
    setText(row, "txt_itemname", "");
    MyUtil::showItem(kit::find(row, "item_hc"), typeId,
                     [ref = NodeRef(row), suffix](Com_item&, const ItemDef& def) {
                         if (auto r = ref.lock())
                             setText(static_cast<Widget*>(r.get()), "txt_itemname", def.mName + suffix,
                                     game::getColor(static_cast<uint32_t>(def.mColor)));
                     });
}

// A new list on the list view: its rows drawn and placed at once.
void drawList(ListView* l, const Json& data, Com_listView::Render render) {
    Com_listView::create(l, data, {}, std::move(render));
    l->refreshView();
}

// Row numbers counted from 1, so 3 gives 1, 2, 3; they only set how many rows are drawn.
std::vector<Json> rowsOf(int n) {
    std::vector<Json> rows;
    for (int i = 1; i <= n; ++i) rows.push_back(i);
    return rows;
}

}  // namespace

NodePtr Panel_hecheng::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/UI_hecheng.csb");
    if (!w) return nullptr;
    // Only tab 8 uses this list; selectTab shows it.
    if (auto* hz = kit::find(w.get(), panelName(), "list_hz")) hz->setVisible(false);
    return w;
}

// The opener may name a tab and sub-tab in "sel" and "sel_child". A missing value, one that is no
// whole number, or 0 keeps the default.
void Panel_hecheng::onOpen(const PanelEvent& event) {
    const Json& d = event.data;
    if (auto sel = d.is_object() && d.contains("sel") ? forge::intOf(d["sel"]) : std::nullopt; sel && *sel != 0)
        defaultTab_ = platform::clampedInt<int>(*sel);
    if (auto sub = d.is_object() && d.contains("sel_child") ? forge::intOf(d["sel_child"]) : std::nullopt;
        sub && *sub != 0)
        defaultSubTab_ = platform::clampedInt<int>(*sub);
    // The lists start empty: their first rows are the models of the rows to come.
    for (const char* name : {"list_hc", "list_hz"})
        if (ListView* l = list(name)) {
            Com_listView::Options o;
            o.delayRender = false;
            Com_listView::create(l, Json::array(), o);
        }
    // Created last, since choosing the default tab runs selectTab, which needs the lists made
    // above.
    tabs_ = std::make_unique<Com_tab>(getWidget(), [this](int index, Widget*) { return selectTab(index); },
                                      defaultTab_);
}

ListView* Panel_hecheng::list(const char* name) const { return items::control<ListView>(*this, name); }

// Returning false refuses the tab. Both refusals, a missing box and a level too low, come before
// any change, so the former tab stays fully in place.
bool Panel_hecheng::selectTab(int index) {
    const forge::SynthesisTab* tab = forge::synthesisTab(index);
    Widget* box = tab ? items::control(*this, tab->box) : nullptr;
    if (!box) return false;
    if (auto refusal = forge::tabRefusal(index, items::roleAttr(Const::net_zslevel))) {
        if (auto net = ctx().net()) net->notices().alertLocalMsg(*refusal);
        return false;
    }
    if (Widget* hz = items::control(*this, "list_hz")) hz->setVisible(index == 8);
    if (Widget* hc = items::control(*this, "list_hc")) hc->setVisible(index != 8);
    tab_ = index;
    // The old sub-tabs must go first; assignment alone would build the new ones while the old ones
    // still exist.
    subTabs_.reset();
    // Passes the main tab on by value, so a sub-tab choice is always read against the tab it was
    // made for.
    subTabs_ = std::make_unique<Com_tab>(box, [this, index](int k, Widget*) { return selectSub(index, k); },
                                         defaultSubTab_);
    // Relies on synthesisTab giving an entry for each index from 1 to kTabs.
    for (int t = 1; t <= forge::kTabs; ++t)
        if (Widget* b = items::control(*this, forge::synthesisTab(t)->box)) b->setVisible(t == index);
    // The requested sub-tab counts once. Opening with sel 4 and sel_child 3 starts on gem class 3;
    // any tab chosen later starts on its sub-tab 1.
    defaultSubTab_ = 1;
    return true;
}

// Gems are drawn at once from the items held; the other tabs ask the server and are drawn when the
// reply comes, so the old rows stay until then.
bool Panel_hecheng::selectSub(int tab, int k) {
    subTab_ = k;
    switch (tab) {
        case 1:
        case 2:
        case 3: {  // selectHc, selectJz, selectSz
            const auto& levels = forge::equipLevels(tab);
            // Sub-tabs count from 1 and the level table from 0; a sub-tab beyond the table asks
            // for nothing.
            if (k >= 1 && k <= static_cast<int>(levels.size())) showEquipByLv(levels[size_t(k - 1)]);
            break;
        }
        case 4: showGem(k); break;  // selectBs
        case 5:                     // selectCl
            // Kept because the material reply is drawn later and showMeterial puts this number
            // into the merge requests.
            selectCl_ = k;
            ask("reqMetMergeInfo", k);
            break;
        case 6: ask("reqHujuInfo", k); break;  // selectHj
        case 7: ask("reqBirthInfo", k); break;  // selectSx
        case 8: {                               // selectHz
            const int64_t zs = items::roleAttr(Const::net_zslevel);
            Widget* box = items::control(*this, "box_hz");
            // Which outfit sub-tabs show depends on the role's level, so it is worked out anew at
            // each selection.
            for (int b = 1; b <= 5; ++b)
                if (Widget* w = kit::child<Widget>(box, "tab_" + std::to_string(b)))
                    w->setVisible(forge::outfitSubTabShown(b, zs));
            ask("reqHuanzhuangInfo", k);
            break;
        }
        default: break;
    }
    return true;
}

void Panel_hecheng::showEquipByLv(int levelCode) { ask("reqEquipInfo", levelCode); }

void Panel_hecheng::ask(const char* actionid, int index) {
    items::sendScript(forge::kSynthesisEntry, forge::infoRequest(actionid, index));
}

// Routes a reply to its list. The action names, "resMererialMerge" included, must match the
// server's spelling letter for letter. A missing result becomes a null value, which the show
// methods drop by their type checks.
void Panel_hecheng::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string action = d.value("actionid", std::string());
    const Json result = d.value("result", Json());
    if (action == "resEquipMerge") {
        showEquips(result);
    } else if (action == "resMererialMerge") {
        showMeterial(result);
    } else if (action == "resHujuMerge") {
        showPieces(result, false);
    } else if (action == "resBirthMerge") {
        showPieces(result, true);
    } else if (action == "resHuanzhuangMerge") {
        showHuanzhuangData(result);
    } else if (action == "resGemMerge") {
        // The gem reply only names the class in "param"; the counts are read again from the items
        // held.
        if (auto cls = d.contains("param") ? forge::intOf(d["param"]) : std::nullopt) showGem(platform::clampedInt<int>(*cls));
    }
}

// A reply without a whole-number level is dropped and the list stays. "shows" holds the targets,
// "lows" counts as one total for all rows, and "highs" holds one amount per row.
void Panel_hecheng::showEquips(const Json& r) {
    ListView* l = list("list_hc");
    if (!l || !r.is_object()) return;
    const auto level = r.contains("level") ? forge::intOf(r["level"]) : std::nullopt;
    if (!level) return;
    const std::vector<Json> shows = forge::elements(r.value("shows", Json()));
    const std::vector<Json> highs = forge::elements(r.value("highs", Json()));
    const int64_t lows = static_cast<int64_t>(forge::elements(r.value("lows", Json())).size());
    const int64_t neednum = forge::intOf(r.value("neednum", Json())).value_or(0);
    equipLevel_ = platform::clampedInt<int>(*level);
    const int L = equipLevel_;
    drawList(l, Json(shows), [this, L, highs, lows, neednum](Widget* row, const Json& id, int i, Com_listView&) {
        const int typeId = platform::clampedInt<int>(forge::intOf(id).value_or(0));
        kit::setVisible(row, "btnMergeAll", false);
        // Up to level 100 every row draws on the same stock: with 5 entries in "lows", rows 1 and
        // 2 show 5 of 8 and later rows show 5 of neednum. Only row 1 warns that luck is lost in
        // the merge.
        if (L <= 100) {
            showTarget(row, typeId, i == 1 ? "   (合成后幸运消失)" : "");
            setText(row, "txt_desp", forge::equipNeedLine(L));
            showCounts(row, lows, i <= 2 ? 8 : neednum, true);
        } else {
            showTarget(row, typeId);
            setText(row, "txt_desp", "需要: ");
            // "highs" may be shorter than "shows"; a row without an entry counts as holding none.
            const int64_t have = size_t(i) <= highs.size() ? forge::intOf(highs[size_t(i - 1)]).value_or(0) : 0;
            showCounts(row, have, neednum, true);
            // The same piece one grade lower, named once its definition is held.
            MyUtil::getItemDef(typeId - 1000, [ref = NodeRef(row), typeId](const ItemDef& lower) {
                auto r = ref.lock();
                auto* w = static_cast<Widget*>(r.get());
                auto* cell = w ? asItemCell(kit::find(w, "Com_item")) : nullptr;
                // The row may show another piece by the time the definition arrives, so the name
                // is written only if the cell still holds the same target.
                if (cell && cell->getItemID() == typeId) setText(w, "txt_desp", "需要: " + lower.mName);
            });
        }
        bindMerge(row, "btnMerge", "equip", typeId, L, i, false);
    });
}

// Draws 12 targets for one of the 4 classes, from level 2 to level 13. Row 1 makes a level 2 gem
// from three of level 1; row 12 makes level 13 from level 12.
void Panel_hecheng::showGem(int cls) {
    ListView* l = list("list_hc");
    if (!l || cls < 1 || cls > 4) return;
    auto net = ctx().net();
    drawList(l, Json(rowsOf(12)), [this, cls, net](Widget* row, const Json&, int i, Com_listView&) {
        const int level = i + 1;
        const int target = forge::gemId(cls, level), lower = forge::gemId(cls, level - 1);
        const int64_t have = net ? net->items().getGemNumByType(lower) : 0;
        showTarget(row, target);
        setText(row, "txt_desp", forge::gemNeedLine(cls, level));
        showCounts(row, have, 3, false);
        kit::setVisible(row, "btnMergeAll", true);
        // For gems the request carries the number held, not a level, and the class shifted by 16:
        // class 1 is sent as 17.
        bindMerge(row, "btnMerge", "gem", target, have, cls + 16, false);
        bindMerge(row, "btnMergeAll", "gemall", target, have, cls + 16, true);
    });
}

// The reply is the row list itself, each element describing one recipe. The amount needed comes
// from the server, while the amount held is counted here from the net's items.
void Panel_hecheng::showMeterial(const Json& r) {
    ListView* l = list("list_hc");
    if (!l || !r.is_array()) return;
    auto net = ctx().net();
    // Copied now, so the buttons keep sending the sub-tab these rows were drawn under.
    const int cl = selectCl_;
    drawList(l, r, [this, net, cl](Widget* row, const Json& e, int, Com_listView&) {
        const int typeId = platform::clampedInt<int>(forge::intOf(e.value("typeid", Json())).value_or(0));
        const Json needtype = e.value("needtype", Json());
        // Without a net or a whole-number type the row shows 0 held.
        const int64_t have = net && forge::intOf(needtype) ? net->items().getTypeItemNum(needtype) : 0;
        const int64_t need = forge::intOf(e.value("num", Json())).value_or(0);
        const std::string title = forge::shown(e.value("name", Json()));
        // The server's name stays in place; the item definition only adds its colour.
        setText(row, "txt_itemname", title);
        MyUtil::showItem(kit::find(row, "item_hc"), typeId,
                         [ref = NodeRef(row), title](Com_item&, const ItemDef& def) {
                             if (auto rr = ref.lock())
                                 setText(static_cast<Widget*>(rr.get()), "txt_itemname", title,
                                         game::getColor(static_cast<uint32_t>(def.mColor)));
                         });
        setText(row, "txt_desp", "需要: " + forge::shown(e.value("needname", Json())));
        showCounts(row, have, need, false);
        kit::setVisible(row, "btnMergeAll", true);
        bindMerge(row, "btnMerge", "meterial", typeId, have, cl, false);
        bindMerge(row, "btnMergeAll", "metall", typeId, have, cl, true);
    });
}

// Draws armour pieces and zodiac pieces alike; the flag picks the recipe table and the kind sent
// with the merge. The reply brings just the tier and the amounts held.
void Panel_hecheng::showPieces(const Json& r, bool zodiac) {
    ListView* l = list("list_hc");
    if (!l || !r.is_object()) return;
    const int64_t tier = forge::intOf(r.value("index", Json())).value_or(0);
    // Null for a tier outside the table. The pointer is kept by the render callback, so it must
    // point into a table that outlives the list.
    const auto* rows = forge::rowSet(zodiac ? forge::birthData() : forge::addData(), tier);
    if (!rows) {
        platform::logLine("Panel_hecheng: tier " + std::to_string(tier) + " outside the table; the reply is dropped");
        return;
    }
    const std::vector<Json> has = forge::elements(r.value("addhas", Json()));
    const char* kind = zodiac ? "birth" : "huju";
    drawList(l, Json(rowsOf(static_cast<int>(rows->size()))),
                         [this, rows, has, tier, kind](Widget* row, const Json&, int i, Com_listView&) {
                             const forge::RecipeRow& rr = (*rows)[size_t(i - 1)];
                             MyUtil::showItem(kit::find(row, "item_hc"), rr.id);
                             setText(row, "txt_itemname", rr.name, kPieceRed);
                             setText(row, "txt_desp", "合成需要: " + rr.nitemname);
                             // Amounts are matched to recipes by order; a short list leaves the
                             // remaining rows at 0.
                             const int64_t have =
                                 size_t(i) <= has.size() ? forge::intOf(has[size_t(i - 1)]).value_or(0) : 0;
                             showCounts(row, have, rr.neednum, false);
                             kit::setVisible(row, "btnMergeAll", false);
                             bindMerge(row, "btnMerge", kind, rr.id, tier, i, false);
                         });
}

// Outfit rows come wholly from the recipe table; the reply supplies only the grade, and no held
// amounts are shown.
void Panel_hecheng::showHuanzhuangData(const Json& r) {
    ListView* l = list("list_hz");
    if (!l || !r.is_object()) return;
    const int64_t grade = forge::intOf(r.value("index", Json())).value_or(0);
    const auto* rows = forge::rowSet(forge::huanData(), grade);
    if (!rows) {
        platform::logLine("Panel_hecheng: grade " + std::to_string(grade) + " outside the table; the reply is dropped");
        return;
    }
    drawList(l, Json(rowsOf(static_cast<int>(rows->size()))),
                         [this, rows, grade](Widget* row, const Json&, int i, Com_listView&) {
                             const forge::RecipeRow& rr = (*rows)[size_t(i - 1)];
                             MyUtil::showItem(kit::find(row, "item_hc"), rr.id);
                             setText(row, "txt_itemname", rr.name, kPieceRed);
                             // From grade 2 on a recipe lists three ingredients; below that only
                             // the second one is shown, behind the "txt_desp" label.
                             const bool full = grade >= 2;
                             setText(row, "txt_need1", rr.needname + "*1");
                             setText(row, "txt_need2", rr.nitemname + "*" + std::to_string(rr.neednum));
                             setText(row, "txt_need3", rr.sneedname + "*" + std::to_string(rr.sneednum));
                             std::vector<Node*> line;
                             // The order of the names is the order on screen from left to right.
                             for (const char* name : {"txt_desp", "txt_need1", "txt_desp2", "txt_need2", "txt_desp3", "txt_need3"}) {
                                 const std::string n = name;
                                 const bool on = full || n == "txt_desp" || n == "txt_need2";
                                 kit::setVisible(row, name, on);
                                 if (Widget* w = kit::find(row, name); w && on) line.push_back(w);
                             }
                             // Runs after the texts are set, since their widths decide the places;
                             // hidden parts are left out so that they leave no gap.
                             MyUtil::arrangeInRow(line);
                             bindMerge(row, "btnMerge", "huan", rr.id, grade, i, false);
                         });
}

void Panel_hecheng::bindMerge(Widget* row, const char* button, const char* kind, int typeId, const Json& levelOrCount,
                              const Json& index, bool all) {
    Widget* b = kit::find(row, button);
    if (!b) return;
    // The kind is kept as a bare pointer, so callers must pass string literals, as they all do.
    b->addClickEventListener([this, kind, typeId, levelOrCount, index, all, ref = NodeRef(row)](Widget*) {
        processMerge(kind, typeId, levelOrCount, index);
        // The guard covers the list that holds the row.
        Node* n = ref.lock().get();
        while (n && !dynamic_cast<ListView*>(n)) n = n->getParent();
        disableBtns(static_cast<ListView*>(n), all ? "btnMergeAll" : "btnMerge", kTapGuard);
        items::playClick();
    });
}

// A combination for which mergeRequest gives no request sends nothing, though the tap still sounds
// and blocks the buttons.
void Panel_hecheng::processMerge(const char* kind, int typeId, const Json& levelOrCount, const Json& index) {
    if (auto req = forge::mergeRequest(kind, typeId, levelOrCount, index))
        items::sendScript(forge::kSynthesisEntry, *req);
}

// Blocks the named button on every row, not just the tapped one, so a quick second tap on another
// row cannot send a merge based on counts that are about to change.
void Panel_hecheng::disableBtns(ListView* l, const char* button, double seconds) {
    auto grid = l ? Com_listView::getWidget(l) : nullptr;
    if (!grid) return;
    // Null rows and rows without the button are skipped.
    for (Widget* row : grid->getItems())
        if (Widget* b = row ? kit::find(row, button) : nullptr) MyUtil::delayEnabled(b, seconds);
}

CLIENT_REGISTER_PANEL(Panel_hecheng)
