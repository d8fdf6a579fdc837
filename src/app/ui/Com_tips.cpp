/*
 * Fills the item tips panel from a definition, shared by items of one type, and where there is one
 * a net record with the state of a single item. create loads the layout with its optional sections
 * hidden; show picks the record and definition, lets the section methods fill and reveal their
 * boxes, and ends with rePos, which stacks the visible ones. Rows travel as Json to list views,
 * and the action buttons send their command to the kit host. index_ 1 is the tapped item and
 * index_ 2 the worn item shown beside it for comparison.
 */
#include "app/ui/Com_tips.h"

#include <cmath>
#include <ctime>
#include <map>

#include <fmt/format.h>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/game/ItemRules.h"
#include "app/game/game.h"
#include "app/net/NetClient.h"
#include "app/services/KitHost.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/session/Live.h"
#include "app/ui/WidgetKit.h"
#include "app/util/Text.h"
#include "engine/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Clock.h"

namespace ui = engine::ui;
using engine::Color3B;
using engine::Vec2;

namespace {

// kMet and kNotMet show whether the player fulfils a requirement; kGrey marks suit values that are
// not active yet.
constexpr Color3B kMet{54, 230, 7}, kNotMet{255, 0, 0}, kLuck{250, 0, 200}, kCrit{250, 10, 150},
    kZodiacHp{50, 250, 0}, kGuard{250, 0, 200}, kGrey{200, 200, 200};

// Looks a field up by name through member pointers, so that showBaseAttr can loop over names. A
// name outside the table gives nullopt.
std::optional<double> defField(const ItemDef& d, const std::string& f) {
    static const std::map<std::string, int32_t ItemDef::*> fields{
        {"mDC", &ItemDef::mDC},       {"mDCMax", &ItemDef::mDCMax},   {"mMC", &ItemDef::mMC},
        {"mMCMax", &ItemDef::mMCMax}, {"mSC", &ItemDef::mSC},         {"mSCMax", &ItemDef::mSCMax},
        {"mAC", &ItemDef::mAC},       {"mACMax", &ItemDef::mACMax},   {"mMAC", &ItemDef::mMAC},
        {"mMACMax", &ItemDef::mMACMax}, {"mHpMax", &ItemDef::mHpMax}, {"mMpMax", &ItemDef::mMpMax},
        {"mHpMaxPres", &ItemDef::mHpMaxPres}, {"mMpMaxPres", &ItemDef::mMpMaxPres},
        {"mLuck", &ItemDef::mLuck},   {"mBaoji", &ItemDef::mBaoji},   {"mDrop_luck", &ItemDef::mDrop_luck},
    };
    auto it = fields.find(f);
    if (it == fields.end()) return std::nullopt;
    return static_cast<double>(d.*(it->second));
}

std::string label2(const std::string& f) {
    auto l = CString::BaseAttrs2(f);
    // Some attributes have their label only under the "Max" name, so that one is tried second.
    if (l.empty()) l = CString::BaseAttrs2(f + "Max");
    return std::string(l);
}

platform::Json colorJson(std::optional<Color3B> c) {
    // Null stands for no colour: jsonColor turns it into nullopt and fillRows leaves the text's
    // own colour.
    if (!c) return nullptr;
    return platform::Json::array({c->r, c->g, c->b});
}

std::optional<Color3B> jsonColor(const platform::Json& e) {
    if (!e.contains("color") || !e["color"].is_array() || e["color"].size() < 3) return std::nullopt;
    const platform::Json& c = e["color"];
    // A colour part that is not a fitting integer counts as 0.
    auto part = [&c](size_t i) { return platform::jsonInt<uint8_t>(c[i]).value_or(0); };
    return Color3B(part(0), part(1), part(2));
}

// Fills a list of (label, value) rows, all drawn at once.
void fillRows(ui::Widget* list, const platform::Json& rows, const std::string& sep, float gap) {
    auto* lv = dynamic_cast<ui::ListView*>(list);
    if (!lv) return;
    Com_listView::Options o;
    // The rows must exist on return, because resizeBoxAndList measures the first one straight
    // afterwards.
    o.delayRender = false;
    Com_listView::create(lv, rows, o, [sep, gap](ui::Widget* cell, const platform::Json& e, int, Com_listView&) {
        auto* n = kit::find<ui::Text>(cell, "txt_name");
        auto* v = kit::find<ui::Text>(cell, "txt_value");
        if (n) n->setString(e.value("label", std::string()) + sep);
        if (v) v->setString(e.value("value", std::string()));
        if (auto c = jsonColor(e)) {
            if (n) n->setTextColor(*c);
            if (v) v->setTextColor(*c);
        }
        if (n && v) MyUtil::arrangeInRow({n, v}, gap);
    });
}

NetClient* net() { return util::live::netClient(); }

}  // namespace

Com_tips::Com_tips() = default;

Com_tips::Ptr Com_tips::create() {
    auto t = std::make_shared<Com_tips>();
    t->root_ = engine::layout::LoadWidget("uilayout/Com_tips.csb");
    // Without the layout an empty 400 by 300 panel stands in, so root_ is set either way and the
    // node lookups simply find nothing.
    if (!t->root_) {
        t->root_ = ui::Layout::create();
        t->root_->setContentSize({400, 300});
    }
    kit::markScreen(t->root_.get(), "Com_tips");
    // These sections start hidden, and the show methods reveal those that have content.
    for (const char* hide : {"list_action", "box_baseattr", "box_jewel", "box_recycle", "box_source", "box_birth",
                             "box_huan", "txt_bind", "img_weared"})
        if (auto* n = t->node(hide)) n->setVisible(false);
    if (auto* b = t->node("box_base")) b->setVisible(true);
    if (auto* b = t->node("box_desp")) b->setVisible(true);
    if (auto* close = t->node("btn_close")) {
        close->setTouchEnabled(true);
        close->addClickEventListener([](ui::Widget*) { services::kitHost().closeTips(); });
    }
    return t;
}

Com_tips* Com_tips::show(Com_item* cell, int index) {
    if (!cell) return nullptr;
    // Only a weak reference: the tips do not keep a cell alive that belongs to another screen.
    cell_ = engine::NodeRef(cell);
    // A cell without a parent is hidden and made a child of the tips, which then hold it for as
    // long as they exist. Otherwise cell_ could lapse before the actions are built.
    if (!cell->getParent()) {
        auto keep = cell->getParent() ? nullptr : std::static_pointer_cast<engine::Node>(cell->self());
        keep->setVisible(false);
        addChild(keep);
    }
    index_ = index;
    if (index_ == 2)
        if (auto* c = node("btn_close")) c->setVisible(false);
    const NetItem* rec = cell->getNetItem();
    // The second panel describes what the player wears in the slot for this type of item. rec
    // becomes null when the type has no slot or the slot is empty.
    if (index_ == 2 && rec) {
        auto pos = game::getEquipPos(rec->mTypeID);
        rec = pos ? kit::netItem(*pos) : nullptr;
    }
    hasRec_ = rec != nullptr;
    // The record is copied, so rec_ stays valid when the client's own record changes or goes away.
    if (rec) recCopy_ = *rec;
    rec_ = hasRec_ ? &recCopy_ : nullptr;
    const ItemDef* def = rec_ ? kit::itemDefById(rec_->mTypeID) : nullptr;
    // Without a record, or with a type that has no definition, the cell's item ID is tried
    // instead.
    if (!def) {
        auto id = cell->getItemID();
        if (id) def = kit::itemDefById(*id);
    }
    showBaseInfo(def);
    auto* bind = kit::find<ui::Text>(root_.get(), "txt_bind");
    auto* worn = node("img_weared");
    if (rec_) {
        if (bind) {
            bind->setString(game::isItemBind(rec_) ? std::string(CString::str_tip_bind) : "");
            bind->setVisible(true);
        }
        if (worn) worn->setVisible(game::IsPosInAvatar(rec_->position));
    } else {
        if (bind) bind->setVisible(false);
        if (worn) worn->setVisible(false);
    }
    showBaseAttr(def, rec_);
    showRecycle(def, rec_);
    showSource(rec_);
    showTheDesp(def, rec_);
    showActions();
    showJewel();
    showBirthTao(def, rec_);
    showHuanTao(def, rec_);
    // Must follow the section methods, since it reads which boxes are visible and how tall they
    // became.
    rePos();
    if (!root_->getParent()) addChild(root_);
    return this;
}

void Com_tips::showDesp(const ItemDef& def) {
    // No record or cell is needed here: the panel shows the plain icon, the requirements and the
    // description.
    showBaseInfo(&def, true);
    showTheDesp(&def, nullptr);
    rePos();
    if (!root_->getParent()) addChild(root_);
}

void Com_tips::showBaseInfo(const ItemDef* def, bool onlyPic) {
    if (!def) return;
    if (auto* place = node("itembg")) {
        if (onlyPic) {
            auto img = ui::ImageView::create();
            place->addChild(img);
            MyUtil::loadTextureToVirutalSize(img.get(), fmt::format("{}", def->mIconID));
        } else if (Com_item* c = MyUtil::showItem(place, def->mTypeID)) {
            c->setBg("img_itemBg2.png");
            // The cell inside the tips is for display only and must not react to taps itself.
            c->set_touch_enabled(false);
        }
    }
    if (auto* t = kit::find<ui::Text>(root_.get(), "txt_name")) {
        t->setString(def->mName);
        t->setTextColor(game::getColor(static_cast<uint32_t>(def->mColor)));
    }
    if (auto* t = kit::find<ui::Text>(root_.get(), "txt_type")) {
        std::string name = game::getEquipTypeName(def->mTypeID);
        t->setString(name.empty() ? "物品" : name);
    }
    auto* lvLabel = kit::find<ui::Text>(root_.get(), "txt_lv_");
    auto* lv = kit::find<ui::Text>(root_.get(), "txt_lv");
    if (lv) {
        // mNeedZsLevel goes before mNeedParam: an item with both set shows only the first. With
        // neither above 0 the text says that there is no limit.
        if (def->mNeedZsLevel > 0) {
            if (lvLabel) lvLabel->setString(std::string(CString::str_zslv) + ":");
            lv->setString(std::to_string(def->mNeedZsLevel));
            lv->setTextColor(def->mNeedZsLevel <= kit::ownAttr(Const::net_zslevel) ? kMet : kNotMet);
            if (lvLabel) MyUtil::arrangeInRow({lvLabel, lv}, 4);
        } else if (def->mNeedParam > 0) {
            if (lvLabel) lvLabel->setString(std::string(CString::str_level) + ":");
            lv->setString(std::to_string(def->mNeedParam));
            lv->setTextColor(def->mNeedParam <= kit::ownAttr(Const::net_level) ? kMet : kNotMet);
        } else {
            lv->setString(std::string(CString::str_nolimit));
        }
    }
    if (auto* t = kit::find<ui::Text>(root_.get(), "txt_job")) {
        if (def->mJob != 0) {
            // A job other than JOB_ZS and JOB_FS is shown with the str_ds text; 0 means that any
            // job may use the item.
            t->setString(std::string(def->mJob == Const::JOB_ZS ? CString::str_zs
                                     : def->mJob == Const::JOB_FS ? CString::str_fs
                                                                  : CString::str_ds));
            t->setTextColor(def->mJob == kit::ownAttr(Const::net_job) ? kMet : kNotMet);
        } else {
            t->setString(std::string(CString::str_nolimit));
        }
    }
    if (auto* t = kit::find<ui::Text>(root_.get(), "txt_gender")) {
        if (def->mGender != 0) {
            t->setString(std::string(def->mGender == Const::GENDER_MALE ? CString::str_male : CString::str_female));
            t->setTextColor(def->mGender == kit::ownAttr(Const::net_gender) ? kMet : kNotMet);
        } else {
            t->setString(std::string(CString::str_nolimit));
        }
    }
}

void Com_tips::showBaseAttr(const ItemDef* def, const NetItem* rec) {
    auto* box = node("box_baseattr");
    if (!def || !box) return;
    if (!game::IsEquipment(def->mTypeID) && !game::IsMohe(def->mTypeID)) {
        box->setVisible(false);
        return;
    }
    std::map<std::string, double> values;
    // Reads the definition's fields by name; a listed attribute without a field counts as 0.
    for (auto& a : CString::BaseAttrs()) values[std::string(a.str)] = defField(*def, std::string(a.str)).value_or(0);
    bool fabao = def->SubType == 15;
    // Luck gained by this one item adds to that of its type: 1 in the definition and 2 in the
    // record show as +3. SubType 15 is left out because its mLuck is shown as a level below.
    if (rec && rec->mLuck > 0 && !fabao) values["mLuck"] += rec->mLuck;
    platform::Json rows = platform::Json::array();
    // The order here is the order on screen. Each name is paired with its "Max" partner, so mDC
    // and mDCMax share one row.
    for (std::string f : {"mDC", "mMC", "mSC", "mAC", "mMAC", "mHp", "mMpMax", "mHpMaxPres", "mMpMaxPres", "mLuck",
                          "mBaoji", "mDrop_luck"}) {
        std::optional<double> low, high;
        if (values.count(f)) low = values[f];
        if (values.count(f + "Max")) high = values[f + "Max"];
        bool row;
        // Luck has its own rule: SubType 15 needs a record with mLuck above 0, other items a
        // positive total. The other rows appear when either end of the range is above 0.
        if (f == "mLuck")
            row = (!fabao && low.value_or(0) > 0) || (fabao && rec && rec->mLuck > 0);
        else
            row = high.value_or(0) > 0 || low.value_or(0) > 0;
        if (!row) continue;
        std::string label = label2(f);
        std::optional<std::string> lowS, highS;
        if (low) lowS = kit::numberText(*low);
        if (high) highS = kit::numberText(*high);
        std::optional<Color3B> color;
        if (f == "mLuck" && !fabao) {
            lowS = "+" + kit::numberText(*low);
            color = kLuck;
        } else if (f == "mLuck") {
            label = "增幅等级";
            // rec cannot be null here, since the row test above already required it for this case.
            lowS = std::to_string(rec->mLuck) + "级";
            color = kLuck;
        } else if (f == "mHpMaxPres" || f == "mMpMaxPres") {
            lowS = kit::numberText(low.value_or(0)) + "%";
        } else if (f == "mBaoji" || f == "mDrop_luck") {
            // These two are kept in hundredths of a percent: 250 stands for 2.5%.
            lowS = kit::numberText(low.value_or(0) / 100) + "%";
            color = kCrit;
        }
        // Both ends give a range such as 5-12; a single one is shown alone.
        std::string value = lowS && highS ? *lowS + "-" + *highS : (lowS ? *lowS : highS.value_or(""));
        rows.push_back({{"label", label}, {"value", value}, {"color", colorJson(color)}});
    }
    auto* list = node("list_attrs");
    fillRows(list, rows, ":  ", 0);
    // With no rows this hides the box, and the line below does not bring it back.
    resizeBoxAndList(box, list);
    if (!rows.empty()) box->setVisible(true);
}

void Com_tips::showJewel() {
    auto* box = node("box_jewel");
    if (!box) return;
    auto* cell = dynamic_cast<Com_item*>(cell_.lock().get());
    const NetItem* rec = cell ? cell->getNetItem() : nullptr;
    // The section is only for small equipment that is being worn, as the stones belong to the body
    // position and not to the item.
    if (!rec || !game::IsEquipmentSmall(rec->mTypeID) || !game::IsPosInAvatar(rec->position)) {
        box->setVisible(false);
        return;
    }
    // 1 stands for an empty socket, so without position data the list stays empty and the box is
    // hidden.
    std::array<int, 4> stones{1, 1, 1, 1};
    if (NetClient* n = net()) {
        const PosAttr* pa = nullptr;
        // Another player's item must be looked up in that player's position data; the same
        // position number in the own table would give the wrong stones.
        if (cell->isOtherPlayer()) {
            if (n->lasting().otherPosData) {
                auto it = n->lasting().otherPosData->posAttrs.find(rec->position);
                if (it != n->lasting().otherPosData->posAttrs.end()) pa = &it->second;
            }
        } else {
            auto it = n->lasting().posAttrs.find(rec->position);
            if (it != n->lasting().posAttrs.end()) pa = &it->second;
        }
        if (pa) stones = {pa->stone1, pa->stone2, pa->stone3, pa->stone4};
    }
    platform::Json gems = platform::Json::array();
    for (int s : stones)
        if (s > 1) gems.push_back(s);
    if (gems.empty()) {
        box->setVisible(false);
        return;
    }
    auto* lv = node<ui::ListView>("list_jewel");
    if (lv)
        Com_listView::create(lv, gems, {}, [](ui::Widget* row, const platform::Json& gem, int, Com_listView&) {
            // The callback holds the row weakly, because the row may be gone by the time it runs.
            engine::NodeRef rowRef(row);
            MyUtil::showItem(row->getChildByName("img_bg"), gem, [rowRef](Com_item&, const ItemDef& d) {
                auto r = rowRef.lock();
                auto* t = r ? kit::find<ui::Text>(r.get(), "txt_name") : nullptr;
                if (!t) return;
                std::string name = d.mName;
                // Cuts the name after its last "级" and removes every "宝石": a name such as "5级攻击宝石"
                // becomes "攻击", and the level is then added as "Lv" and a number.
                size_t lvPos = name.rfind("级");
                if (lvPos != std::string::npos) name = name.substr(lvPos + std::string("级").size());
                for (size_t p; (p = name.find("宝石")) != std::string::npos;) name.erase(p, std::string("宝石").size());
                t->setString(name + "Lv" + std::to_string(game::GetBaoshiLv(d.mTypeID)));
            });
        });
    box->setVisible(true);
}

void Com_tips::showBirthTao(const ItemDef* def, const NetItem* rec) {
    auto* box = node("box_birth");
    if (!box) return;
    if (!rec || !def || !game::isShengxiao(rec->mTypeID) || !game::IsPosInAvatar(rec->position)) {
        box->setVisible(false);
        return;
    }
    static const char* grades[] = {"铜质", "银质", "金质", "暗金"};
    static const char* animals[] = {"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"};
    // The last two digits of the type ID are the grade: 1 to 4 pick a name from grades, others
    // leave the prefix empty.
    int g = rec->mTypeID % 100;
    int count = 0;
    platform::Json names = platform::Json::array();
    for (int i = 0; i < 12; ++i) {
        // The twelve pieces sit at even negative positions, from -32 for the first animal to -54
        // for the last. A piece counts when its grade is at least that of the item shown, so a
        // higher grade also serves a lower set.
        const NetItem* w = kit::netItem(-2 * (16 + i));
        bool has = w && w->mTypeID % 100 >= g;
        if (has) ++count;
        std::string name = std::string(g >= 1 && g <= 4 ? grades[g - 1] : "") + "生肖(" + animals[i] + ")";
        names.push_back({{"name", name}, {"color", colorJson(has ? game::getColor(static_cast<uint32_t>(def->mColor)) : kGrey)}});
    }
    // The set works only when complete: with 11 pieces the count stays red and the bonus rows
    // grey.
    bool active = count >= 12;
    if (auto* lv = node<ui::ListView>("list_equip")) {
        Com_listView::Options o;
        o.repeatX = 6;
        o.repeatY = 2;
        o.spaceX = 4;
        o.spaceY = 16;
        o.delayRender = false;
        Com_listView::create(lv, names, o, [](ui::Widget* cell, const platform::Json& e, int, Com_listView&) {
            if (auto* t = dynamic_cast<ui::Text*>(cell)) {
                t->setString(e.value("name", std::string()));
                if (auto c = jsonColor(e)) t->setTextColor(*c);
            }
        });
    }
    auto* attr = node("box_tzattr");
    if (auto* has = attr ? kit::find<ui::Text>(attr, "txt_has") : nullptr) {
        has->setString(std::to_string(count));
        has->setTextColor(game::getColor(active ? 0x00FF00 : 0xE90908));
    }
    SuitAttr suit;
    if (NetClient* n = net()) {
        // The set bonus is filed under 20000 plus the grade, so grade 3 is 20003. Without an entry
        // suit keeps its default values.
        auto it = n->state().mTaozhuangAttr.find(200 * 100 + g);
        if (it != n->state().mTaozhuangAttr.end()) suit = it->second;
    }
    platform::Json rows = platform::Json::array();
    rows.push_back({{"label", label2("mHpMaxPres")}, {"value", std::to_string(suit.mHppres_zs) + "%"},
                    {"color", colorJson(active ? kZodiacHp : kGrey)}});
    rows.push_back({{"label", "守        护"}, {"value", "+" + std::to_string(suit.mProtect)},
                    {"color", colorJson(active ? kGuard : kGrey)}});
    if (attr) fillRows(kit::find(attr, "list_attrs"), rows, ":", 0);
    // Only the main panel shows the set; the comparison panel keeps the box hidden.
    box->setVisible(index_ == 1);
}

void Com_tips::showHuanTao(const ItemDef* def, const NetItem* rec) {
    auto* box = node("box_huan");
    if (!box) return;
    if (!rec || !def || !game::isHuanZhuang(rec->mTypeID) || !game::IsPosInAvatar(rec->position)) {
        box->setVisible(false);
        return;
    }
    int sum = 0;
    // Adds up the grades, the last two digits of the type ID, over the eight positions from -62 to
    // -76. An empty position adds nothing.
    for (int i = 31; i <= 38; ++i)
        if (const NetItem* w = kit::netItem(-2 * i)) sum += w->mTypeID % 100;
    // A tier takes 4 points of the sum. A sum of 18 gives tier 4 as the current one and 5 as the
    // next, needing 16 and 20, so only the first is active. Below 4 points tier 1 is still shown,
    // but inactive.
    int t = std::max(1, sum / 4);
    int nTier = std::min(10, t + 1);
    // Fills one of the two tier boxes. It captures by reference, which is fine because it is
    // called only within this method.
    auto fill = [&](const char* boxName, int tier) {
        auto* b = kit::find(box, boxName);
        if (!b) return;
        SuitAttr s;
        if (NetClient* n = net()) {
            auto it = n->state().mTaozhuangAttr.find(300 * 100 + tier);
            if (it != n->state().mTaozhuangAttr.end()) s = it->second;
        }
        bool active = sum >= 4 * tier;
        if (auto* need = kit::find<ui::Text>(b, "txt_need")) need->setString("/" + std::to_string(4 * tier) + ")");
        if (auto* has = kit::find<ui::Text>(b, "txt_has")) {
            has->setString(std::to_string(sum));
            has->setTextColor(game::getColor(active ? 0x00FF00 : 0xE90908));
        }
        platform::Json rows = platform::Json::array();
        rows.push_back({{"label", label2("mAC")}, {"value", fmt::format("{}-{}", s.mAC, s.mACMax)},
                        {"color", colorJson(active ? std::nullopt : std::optional<Color3B>(kGrey))}});
        rows.push_back({{"label", label2("mMAC")}, {"value", fmt::format("{}-{}", s.mMAC, s.mMACMax)},
                        {"color", colorJson(active ? std::nullopt : std::optional<Color3B>(kGrey))}});
        rows.push_back({{"label", label2("mDrop_luck")}, {"value", kit::numberText(s.mHppres_fs / 100.0) + "%"},
                        {"color", colorJson(active ? kCrit : kGrey)}});
        fillRows(kit::find(b, "list_attrs"), rows, ":", 5);
    };
    fill("box_tzattr1", t);
    fill("box_tzattr2", nTier);
    box->setVisible(index_ == 1);
}

void Com_tips::showRecycle(const ItemDef* def, const NetItem* rec) {
    if (!def) return;
    auto* box = node("box_recycle");
    if (!box) return;
    platform::Json rows = platform::Json::array();
    auto add = [&](const std::string& label, int64_t v) {
        // Values of 0 or less add no row, so rows stays empty for an item that yields nothing and
        // the box is hidden.
        if (v > 0) rows.push_back({{"label", label}, {"value", std::to_string(v)}});
    };
    if (def->SubType == 15) {
        // Half of mLuck, rounded down, is added for values from 1 to 20: 7 adds 3. Outside that
        // range, or without a record, the bonus is 0.
        int bonus = rec && rec->mLuck >= 1 && rec->mLuck <= 20 ? rec->mLuck / 2 : 0;
        add("回收可得元素精华", static_cast<int64_t>(def->mItemHuishouExp) + bonus);
        add("回收可得经验", def->mItemHuishouMoney);
    } else if (def->SubType >= 21 && def->SubType <= 25) {
        add("回收可得元素精华", def->mItemHuishouExp);
        add("回收可得经验", def->mItemHuishouMoney);
    } else {
        add(std::string(CString::str_huishou_exp), def->mItemHuishouExp);
        add(std::string(CString::str_huishou_jinbi), def->mItemHuishouMoney);
    }
    add(std::string(CString::str_huishou_vcoin), def->mItemHuishouVcoin);
    if (rows.empty()) {
        box->setVisible(false);
        return;
    }
    auto* list = node("list_recycle");
    fillRows(list, rows, ":", 5);
    // Must run after fillRows, since it counts the rows and measures the first of them.
    resizeBoxAndList(box, list);
    box->setVisible(true);
}

void Com_tips::showSource(const NetItem* rec) {
    auto* box = node("box_source");
    // Without a record the box stays as create left it, hidden.
    if (!rec || !box) return;
    if (rec->mFrom.empty() && rec->mPlayer.empty()) {
        box->setVisible(false);
        return;
    }
    if (auto* t = kit::find<ui::Text>(root_.get(), "txt_from")) t->setString(util::trimNumber(rec->mFrom));
    if (!rec->mPlayer.empty()) {
        if (auto* t = kit::find<ui::Text>(root_.get(), "txt_owner")) t->setString(rec->mPlayer);
    } else {
        // With no owner to name, the owner line is hidden, the box shrinks to a single line of 30
        // and the origin texts move to y 17 to fit in it.
        if (auto* t = node("txt_owner_")) t->setVisible(false);
        if (auto* t = node("txt_owner")) t->setVisible(false);
        box->setContentSize({box->getContentSize().width, 30});
        if (auto* t = node("txt_from_")) t->setPositionY(17);
        if (auto* t = node("txt_from")) t->setPositionY(17);
    }
    box->setVisible(true);
}

std::string Com_tips::timeLeftLine(int64_t rest) {
    if (rest <= 0) return "";
    // Splits seconds into days, hours and minutes: 93784 gives 1 day, 02 hours and 03 minutes. The
    // day part is left out when it is 0.
    int64_t days = rest / 86400;
    int64_t hours = rest / 3600 - 24 * days;
    // At least one minute is shown, so that an item with 30 seconds left does not read as expired.
    int64_t minutes = std::max<int64_t>(1, rest / 60 - 1440 * days - 60 * hours);
    std::string s = "<font color='#FFFFFF'>剩余时间:    </font><font color='#FF0000'>";
    if (days > 0) s += std::to_string(days) + "天";
    s += fmt::format("{:02d}小时{:02d}分钟</font><br/>", hours, minutes);
    return s;
}

std::string Com_tips::bottleLine(int64_t duration, int64_t duraMax) {
    // Both amounts are turned into units of ten thousand (万): 25000 becomes 2.5.
    double maxV = static_cast<double>(duraMax) / 10000;
    // Formatting and reading back rounds to one decimal, so 123456 is shown as 12.3万.
    double cur = std::stod(fmt::format("{:.1f}", static_cast<double>(duration) / 10000));
    auto text = [](double v) {
        // Above 10000万 the unit changes to 亿: 15000万 reads 1.5亿, while exactly 10000 stays in 万.
        return v > 10000 ? kit::numberText(v / 10000) + "亿" : kit::numberText(v) + "万";
    };
    return "当前经验累计: " + text(cur) + "/" + text(maxV) + "<br/>";
}

void Com_tips::showTheDesp(const ItemDef* def, const NetItem* rec) {
    auto* box = node("box_desp");
    if (!def || !box) return;
    auto rt = UIRichText::create({{"width", 360}, {"fontSize", 16}, {"fontColor", "#BEEE48"}}, box);
    std::string desp = def->mDesp;
    // White space is trimmed at both ends first, so a description of blanks alone counts as empty
    // further down.
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!desp.empty() && ws(desp.front())) desp.erase(desp.begin());
    while (!desp.empty() && ws(desp.back())) desp.pop_back();
    std::string bottle;
    if (def->SubType == 7 && rec && rec->mDuraMax > 0) bottle = bottleLine(rec->mDuration, rec->mDuraMax);
    auto* cell = dynamic_cast<Com_item*>(cell_.lock().get());
    // In the main panel of a guild bag or guild depot item, the contribution points are added to
    // the text: what storing it earns or what taking it costs.
    if (index_ == 1 && cell) {
        auto kind = cell->getTipsType();
        if (kind == Const::tipsType("guild_bag"))
            desp += "<br/><font color='#FFFFFF'>存入可得:    </font>" + std::to_string(def->mEquipContribute) + " " +
                    std::string(CString::str_depot_jifen);
        else if (kind == Const::tipsType("guild_depot"))
            desp += "<br/><font color='#FFFFFF'>兑换需要:    </font>" + std::to_string(def->mEquipContribute) + " " +
                    std::string(CString::str_depot_jifen);
    }
    std::string timeLine;
    if (def->mLastTime > 0 && rec) {
        // nowMs is in milliseconds, while the creation time and lifetime are in seconds.
        int64_t now = platform::nowMs() / 1000;
        timeLine = timeLeftLine(static_cast<int64_t>(rec->mCreateTime) + def->mLastTime - now);
    }
    // Checked after the guild line is added, so an item with only that line does not get the
    // "none" text.
    if (desp.empty()) desp = std::string(CString::str_not_have);
    rt->setString(timeLine + "<font color='#FFFFFF'>" + std::string(CString::str_item_desp) + ":   </font>" + bottle + desp);
    // The height is known only after setString. The box takes it, and the text is placed from the
    // new top edge.
    float h = rt->getRealHeight();
    box->setContentSize({box->getContentSize().width, h});
    rt->setPosition({14, h - 20});
}

std::vector<Com_tips::Action> Com_tips::getActions() const {
    std::vector<Action> out;
    auto* cell = dynamic_cast<Com_item*>(cell_.lock().get());
    if (!cell) return out;
    const NetItem* rec = cell->getNetItem();
    // The commands get a copy of the record's fields as Json, so they do not depend on the record
    // later.
    platform::Json item = nullptr;
    if (rec)
        item = {{"position", rec->position}, {"mTypeID", rec->mTypeID}, {"mNumber", rec->mNumber},
                {"mItemFlags", rec->mItemFlags}};
    int kind = cell->getTipsType();
    auto is = [&](const char* k) { return kind == Const::tipsType(k).value_or(-1); };
    auto add = [&](std::string t, std::string c, platform::Json p) { out.push_back({std::move(t), std::move(c), std::move(p)}); };
    // guild_depot and xuyuan come before the record check, because their actions use the item ID
    // or variables of the cell and work without a record.
    if (is("guild_depot")) {
        auto id = cell->getItemID();
        const platform::Json* pos = cell->get_var("guild_item_pos");
        platform::Json params{{"mTypeID", id ? platform::Json(*id) : platform::Json()}, {"mPos", pos ? *pos : platform::Json()}};
        const ItemDef* d = id ? kit::itemDefById(*id) : nullptr;
        double setting = G().has("G_GUILD_DESTROY_LV") ? G().num("G_GUILD_DESTROY_LV") : 80;
        int64_t v = static_cast<int64_t>(setting);
        // One setting holds two limits: up to 10000 it is the mNeedParam limit with no
        // mNeedZsLevel allowed, above that the level limit is 80 and the rest the other limit. So
        // 70 means 70 and 0, and 10003 means 80 and 3.
        int64_t L = v > 10000 ? 80 : v, Z = v > 10000 ? v % 10000 : 0;
        // Destroying is offered only to the guild leader, and only for items within both limits.
        if (kit::ownAttr(Const::net_guild_title) == Const::GUILD_LEADER && d && d->mNeedParam <= L && d->mNeedZsLevel <= Z)
            add("我要摧毁", "destroyGuildItem", params);
        add("我要兑换", "getFromGuildDepot", params);
        return out;
    }
    if (is("xuyuan")) {
        const platform::Json* p = cell->get_var("tips_xuyuan_pos");
        add("许愿", "choseXuyuanItem", {{"mIndex", p ? *p : platform::Json()}});
        return out;
    }
    if (!rec) return out;
    const ItemDef* def = kit::itemDefById(rec->mTypeID);
    int t = rec->mTypeID;
    if (is("bag")) {
        add("发送聊天", "sendChat", item);
        // A bound item can only be destroyed, an unbound one is dropped; one of the two buttons is
        // always there.
        if (game::isItemBind(rec))
            add("摧毁", "destoryItem", item);
        else
            add("丢弃", "dropItem", item);
        if (game::IsEquipmentSmall(t)) {
            if (def) {
                if (game::isTeJie(t))
                    add("升级", "openPanel", {{"pName", "Panel_tejie"}});
                else if (def->mName.find("暗金生肖(") == std::string::npos && def->mNeedParam >= 60 && def->mNeedZsLevel < 10)
                    add("合成", "hecheng", item);
            }
            add("装备", "bagUseItem", item);
        } else if (game::IsMohe(t)) {
            add("回收", "openPanel", {{"pName", "Panel_recycle"}});
            add("附魔", "openPanel", {{"pName", "Panel_fabao"}, {"event", {{"index", 3}}}});
        } else if (game::IsFabao(t)) {
            add("回收", "openPanel", {{"pName", "Panel_recycle"}});
            add("使用", "bagUseItem", item);
        } else if (def) {
            // The three tests are independent, so a stack of usable material can show combine,
            // split and use together.
            if (def->mMACMax > 0) add("合成", "hecheng", item);
            if (rec->mNumber > 1) add("拆分", "splitItems", item);
            if (def->SubType > 0) add("使用", "bagUseItem", item);
        }
    } else if (is("body")) {
        add("发送聊天", "sendChat", item);
        // These five kinds of worn item get no strengthen button; the other buttons stay.
        if (!(game::isTeJie(t) || game::isShengxiao(t) || game::isHuanZhuang(t) || game::isFashionWeapon(t) ||
              game::isFashionCloth(t)))
            add("强化", "openPanel", {{"pName", "Panel_qianghua"}});
        add("卸下", "undressItem", item);
    } else if (is("guild_bag")) {
        add("存入仓库", "putToGuildDepot", item);
    } else if (is("lottery_depot")) {
        add("我要提取", "getFromLotteryDepot", item);
    } else if (is("chat")) {
        add("发送聊天", "sendChat", item);
    } else if (is("chat_item")) {
        add("请求交易", "tradeItem", item);
    } else if (is("depot_bag")) {
        add("存入仓库", "putToDepot", item);
    } else if (is("depot")) {
        add("我要提取", "getFromDepot", item);
    } else if (is("trade")) {
        add("添加", "tradeItem", item);
    } else if (is("fumo")) {
        const platform::Json* p = cell->get_var("tips_fumo_pos");
        add("附魔", "fumoItem", {{"nitem", item}, {"mIndex", p ? *p : platform::Json()}});
    } else if (is("fabao")) {
        add("更换", "changeFabao", item);
    }
    return out;
}

void Com_tips::setActions(const std::vector<Action>& actions) {
    auto* lv = node<ui::ListView>("list_action");
    if (!lv) return;
    platform::Json data = platform::Json::array();
    for (auto& a : actions) data.push_back({{"title", a.title}, {"cmd", a.cmd}, {"params", a.params}});
    Com_listView::create(lv, data, {}, [](ui::Widget* cell, const platform::Json& e, int, Com_listView&) {
        auto* b = dynamic_cast<ui::Button*>(cell);
        if (!b) return;
        b->setTitleText(e.value("title", std::string()));
        std::string cmd = e.value("cmd", std::string());
        platform::Json params = e.value("params", platform::Json());
        // Command and parameters are captured by value, because the listener runs long after the
        // row data passed in here.
        b->addClickEventListener([cmd, params](ui::Widget*) {
            // An action without an operation leaves the tips open.
            if (!services::kitHost().runCommand(cmd, params)) return;
            services::kitHost().closeTips();
            services::kitHost().playClickSound();
        });
    });
    lv->setVisible(!actions.empty());
    if (!actions.empty()) {
        auto items = Com_listView::getWidget(lv)->getItems();
        float rowH = items.empty() || !items[0] ? 0 : items[0]->getContentSize().height;
        auto n = static_cast<float>(actions.size());
        // The list is made exactly as tall as its buttons: three rows of 40 with a margin of 5
        // give 130.
        lv->setContentSize({lv->getContentSize().width, n * rowH + (n - 1) * lv->getItemsMargin()});
        lv->setPositionY(0);
    }
}

void Com_tips::showActions() {
    // The comparison panel offers no actions, and without a living cell there is no item to act
    // on.
    if (index_ != 1 || !cell_.alive()) return;
    setActions(getActions());
}

void Com_tips::resizeBoxAndList(engine::Node* box, engine::Node* list) {
    auto* lv = dynamic_cast<ui::ListView*>(list);
    if (!box || !lv) return;
    auto g = Com_listView::getWidget(lv);
    size_t r = g && g->data().is_array() ? g->data().size() : 0;
    // Returning here also keeps r - 1 below from wrapping round, as r is unsigned.
    if (r == 0) {
        box->setVisible(false);
        return;
    }
    auto items = g->getItems();
    float rowH = items.empty() || !items[0] ? 0 : items[0]->getContentSize().height;
    // Three rows of 20 with a margin of 2 and 5 points of padding give 69.
    float h = rowH * r + lv->getItemsMargin() * (r - 1) + 5;
    box->setContentSize({box->getContentSize().width, h});
    lv->setContentSize(box->getContentSize());
    lv->setPositionY(h);
}

void Com_tips::rePos() {
    auto* base = node("box_base");
    if (!base) return;
    float y = base->getPositionY();
    float total = base->getContentSize().height;
    // The boxes hang below box_base in this order with a gap of 5: from y 300, a box 60 high goes
    // to 235. Hidden ones take no room, and the set boxes are not part of the stack.
    for (const char* name : {"box_baseattr", "box_jewel", "box_recycle", "box_source", "box_desp"}) {
        auto* b = node(name);
        if (!b || !b->isVisible()) continue;
        float h = b->getContentSize().height;
        y = y - h - 5;
        b->setPositionY(y);
        total += h + 5;
    }
    if (auto* t = node("img_bg2")) total += t->getContentSize().height;
    // The background grows with the sum of the heights, plus 30 for its border.
    if (auto* bg = node("img_bg")) bg->setContentSize({bg->getContentSize().width, total + 30});
}

// Puts the spot of the panel named by anchor on point without changing the panel's own anchor.
// With width 400, own anchor 0.5, wanted anchor 0 and point x 100, the position becomes 300.
void Com_tips::placeRoot(Vec2 anchor, Vec2 point) {
    auto sz = root_->getContentSize();
    auto a = root_->getAnchorPoint();
    root_->setPosition({point.x + (a.x - anchor.x) * sz.width, point.y + (a.y - anchor.y) * sz.height});
}

Vec2 Com_tips::pairLeftMiddle(bool right, float w, Vec2 c) {
    // Gives the left edges of two panels that touch. For w = 200 and a centre at 400 the left one
    // starts at 100 and the right one at 300. When one and a half widths do not fit left of the
    // centre, the pair starts at the screen edge, at 0 and w.
    bool roomy = 1.5f * w <= c.x;
    if (right) return roomy ? Vec2{c.x - w / 2, c.y - 10} : Vec2{w, c.y - 10};
    return roomy ? Vec2{c.x - w - w / 2, c.y - 10} : Vec2{0, c.y - 10};
}

static Vec2 screenCentre() {
    auto vs = engine::director().getVisibleSize();
    return {vs.width / 2, vs.height / 2};
}

Com_tips& Com_tips::alignCenter() {
    Vec2 c = screenCentre();
    placeRoot({0.5f, 0.5f}, {c.x, c.y - 10});
    return *this;
}

Com_tips& Com_tips::alignCompareRight() {
    // The anchor {0, 0.5} matches pairLeftMiddle, which returns the middle of the panel's left
    // edge.
    placeRoot({0, 0.5f}, pairLeftMiddle(true, root_->getContentSize().width, screenCentre()));
    return *this;
}

Com_tips& Com_tips::alignCompareLeft() {
    placeRoot({0, 0.5f}, pairLeftMiddle(false, root_->getContentSize().width, screenCentre()));
    return *this;
}

void Com_tips::closeTips() { removeFromParent(); }
