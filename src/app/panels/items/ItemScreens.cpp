/*
 * Supplies the helpers that item panels share: reading the player's own attributes, wording
 * prompts and attribute rows, picking bag and depot positions, and filling the doll, worn cells
 * and role header. Data comes from the live avatar or from the net views passed in, is formatted
 * into text by the small functions here, and reaches the widgets in the `show` and `add`
 * functions. The lookups for missing items, replies or nodes mostly end in a default text, an
 * empty optional or no action. Work delayed to a later frame must allow for nodes that have gone
 * by then.
 */
#include "app/panels/items/ItemScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/game/game.h"
#include "app/manager/FrameworkModule.h"
#include "app/screen/ScreenContext.h"
#include "app/services/GameWorld.h"
#include "app/ui/KitSound.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/ItemSource.h"
#include "app/session/Live.h"
#include "app/util/Text.h"
#include "engine/display/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "platform/Checked.h"

using platform::Json;

namespace items {

namespace {

// Returns none for an absent or non-numeric field, so callers can tell it from a real 0;
// `boostOffer` and `depotPagesOf` give up on that basis.
std::optional<int> intOf(const Json& d, const char* key) {
    if (!d.is_object() || !d.contains(key)) return std::nullopt;
    const Json& v = d[key];
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_number_float() && std::isfinite(v.get<double>())) return platform::checkedInt<int>(v.get<double>());
    return std::nullopt;
}

// `colour` is the hex digits without the "#". The text is inserted unescaped, so markup inside it
// takes effect.
std::string fontText(const std::string& colour, const std::string& text) {
    return "<font color='#" + colour + "'>" + text + "</font>";
}

}  // namespace

std::string shownValue(const Json& v) {
    // Numbers and text are shown as they come; null, booleans, lists and objects become "0", which
    // suits the counters this is used for.
    if (v.is_number()) return kit::numberText(v.get<double>());
    if (v.is_string()) return v.get<std::string>();
    return "0";
}

// Either condition is enough: VIP level 3, or the global value above 1. Its presence is tested
// before it is read.
bool depotAllowed() { return vipLevel() >= 3 || (G().has("G_ZHIZUN_ZHIZUN") && G().num("G_ZHIZUN_ZHIZUN") > 1); }

void sendScript(const std::string& entry, const Json& request) { kit::sendScript(entry, request); }

void notice(const std::string& text) { kit::notice(text); }

void playClick() { kit::playClickSound(); }

int vipLevel() {
    // The live avatar takes precedence; the stored level is the fallback while there is no avatar,
    // and 0 applies when neither exists.
    if (services::Avatar* a = util::live::mainAvatar()) return platform::checkedInt<int>(a->numAttr(Const::net_vip));
    const game::Vars* vars = screen::ctx().vars();
    return vars ? vars->viplevel : 0;
}

int64_t roleAttr(int attrId) { return kit::ownAttr(attrId); }

std::string roleText(int attrId) {
    services::Avatar* a = util::live::mainAvatar();
    return a ? a->textAttr(attrId) : std::string();
}


std::string pageText(int page, int pages) {
    std::string t(CString::str_pageindex);
    const std::string fill = std::to_string(page) + "/" + std::to_string(pages);
    const auto at = t.find("{}");
    // The template's first "{}" is replaced by text such as "2/5". A template without the mark
    // still shows the numbers, appended at its end.
    return at == std::string::npos ? t + fill : t.replace(at, 2, fill);
}

void showPageText(engine::Node* label, const Com_pageView* grid) {
    // An unknown page total counts as one page. A label of another type, or a missing grid, leaves
    // everything as it was.
    if (auto* t = dynamic_cast<engine::ui::Text*>(label); t && grid)
        t->setString(pageText(grid->getCurrentPageIndex(), grid->getTotalPage().value_or(1)));
}

void restartWait(engine::Node* owner, uint64_t& timer, double delay, std::function<void()> fn) {
    if (!owner) return;
    // Cancelling the pending wait makes repeated calls postpone the action instead of queuing
    // several.
    if (timer) owner->unschedule(timer);
    timer = owner->scheduleOnce(
        [&timer, fn = std::move(fn)] {
            // Cleared before `fn` runs, so that `fn` may start a new wait through the same
            // variable. Clearing it afterwards would erase the new handle and leave that wait
            // impossible to cancel.
            timer = 0;
            fn();
        },
        delay);
}

std::optional<int> slotPrice(int group) {
    // Groups count from 1, and the size of the price list sets the upper limit.
    if (group < 1 || group > static_cast<int>(kSlotVcoins.size())) return std::nullopt;
    return kSlotVcoins[size_t(group - 1)];
}

std::string slotPromptText(int price) {
    return "是否花费" + fontText("ff0000", std::to_string(price) + "元宝") + "解封背包格子" +
           fontText("00ff00", "*" + std::to_string(kSlotPer));
}

std::optional<BoostOffer> boostOffer(const Json& push, bool book) {
    auto n = screen::ctx().net();
    if (!n) return std::nullopt;
    const NetItem* fabao = n->items().getNetItem(Const::ITEM_FABAO_POSITION);
    // This is the one refusal the player is told about; the later ones return none silently.
    if (!fabao || fabao->mTypeID == 0) {
        notice("尚未穿戴法宝");
        return std::nullopt;
    }
    const auto itemId = intOf(push, "item_id");
    if (!itemId) return std::nullopt;
    const auto pos = intOf(push, "pos");
    const NetItem* boost = pos ? n->items().getNetItem(*pos) : nullptr;
    // The push names both a position and a type. They must still agree, because the slot may hold
    // something else by the time the push is handled.
    if (!boost || boost->mTypeID != *itemId) return std::nullopt;
    const ItemDef* fabaoDef = n->items().getItemDefByID(fabao->mTypeID);
    const ItemDef* boostDef = n->items().getItemDefByID(*itemId);
    if (!fabaoDef || !boostDef) return std::nullopt;
    BoostOffer o;
    o.fbId = fabao->mTypeID;
    o.itemId = *itemId;
    // The boost level shown out of 20 is read from the worn item's `mLuck`.
    o.current = fabao->mLuck;
    const std::string itemName = push.value("item_name", std::string());
    o.text = "当前法宝:" + fontText(util::getColorHex(fabaoDef->mColor), " " + fabaoDef->mName) + "<br/>" +
             "      增幅等级: " + fontText("3EE318", std::to_string(o.current) + "/20级") + "<br/>" +
             fontText(util::getColorHex(boostDef->mColor), itemName);
    // The two variants share the heading above and differ in the closing sentence: a direct boost,
    // or a chance `prob` of jumping to level `lv`.
    if (!book) {
        o.text += "可直接对穿戴中的法宝进行增幅,无需消耗任何材料";
    } else {
        const Json prob = push.value("prob", Json(0)), lv = push.value("lv", Json(0));
        o.text += "有 " + fontText("ff0000", shownValue(prob) + "%") + "几率使法宝直接增幅至 " +
                  fontText("ff0000", shownValue(lv) + "级") + ",无需消耗任何材料";
    }
    return o;
}

std::optional<DepotPages> depotPagesOf(const Json& reply) {
    const auto depot = intOf(reply, "depot"), maxDepot = intOf(reply, "maxDepot");
    if (!depot || !maxDepot) return std::nullopt;
    DepotPages p;
    // The page limit is settled first because it bounds the current page below. Its minimum of 1
    // also keeps that second clamp's range valid: a reply with depot 3 and maxDepot 0 gives page 1
    // of 1.
    p.maxDepot = std::clamp(*maxDepot, 1, kMaxDepotPages);
    p.depot = std::clamp(*depot, 1, p.maxDepot);
    return p;
}

std::vector<int> takeOutAllPositions(const screen::NetViews& net, int free) {
    // Covers the whole depot including the added slots; the end position is exclusive.
    return takeOutAllPositions(net, free, Const::ITEM_DEPOT_BEGIN, Const::ITEM_DEPOT_BEGIN + Const::ITEM_DEPOT_SIZE + net.items()->mDepotSlotAdd);
}

std::vector<int> takeOutAllPositions(const screen::NetViews& net, int free, int begin, int end) {
    std::vector<int> out;
    // Stops once `free` positions are found, so no more are listed than there is room for. With
    // items at begin, begin + 2 and begin + 5 and room for 2, the first two are returned. The size
    // is cast to int so that a negative `free` gives an empty list instead of comparing as a huge
    // unsigned value.
    for (int pos = begin; pos < end && int(out.size()) < free; ++pos) {
        const NetItem* it = net.items().getNetItem(pos);
        if (it && it->mTypeID != 0) out.push_back(pos);
    }
    return out;
}

std::string levelText(int64_t zsLevel, int64_t level) {
    return std::to_string(zsLevel) + "转" + std::to_string(level) + "级";
}

std::string guildLine(const std::string& guild) { return std::string(CString::str_my_guild) + ": " + guild; }

// An empty name shows the "none" text, which is also what `showRoleHeader` gets while no avatar
// exists.
std::string guildText(const std::string& guild) { return guildLine(guild.empty() ? std::string(CString::str_not_have) : guild); }

std::string percentText(int64_t hundredths) {
    char buf[32];
    // Two decimals are kept even when they are zero: 1250 gives "12.50%". The buffer has room for
    // the longest 64-bit value.
    std::snprintf(buf, sizeof buf, "%.2f%%", static_cast<double>(hundredths) / 100.0);
    return buf;
}

// Milliseconds in, seconds out: 1500 reads as 1.5.
std::string secondsText(int64_t ms) { return kit::numberText(static_cast<double>(ms) / 1000.0) + " 秒"; }

std::vector<AttrRow> baseAttrRows(const screen::NetViews& net) {
    // Without received attributes a default record is used, so the page keeps its five rows.
    const CharAttrs a = net.character()->mCharacter.attrs.value_or(CharAttrs{});
    auto range = [](int32_t lo, int32_t hi) { return std::to_string(lo) + "-" + std::to_string(hi); };
    return {{"物理防御:", range(a.mAC, a.mMaxAC)},
            {"魔法防御:", range(a.mMAC, a.mMaxMAC)},
            {"物理攻击:", range(a.mDC, a.mMaxDC)},
            {"魔法攻击:", range(a.mMC, a.mMaxMC)},
            {"道术攻击:", range(a.mSC, a.mMaxSC)}};
}

std::vector<AttrRow> subAttrRows(const screen::NetViews& net, int64_t pkValue) {
    const CharAttrs a = net.character()->mCharacter.attrs.value_or(CharAttrs{});
    auto n = [](int64_t v) { return std::to_string(v); };
    // The PK value comes from the caller, unlike the other rows, which are read from the
    // attributes. Units differ by row: `percentText` takes hundredths of a percent and
    // `secondsText` takes milliseconds, so a new row must pick the matching formatter.
    return {{"PK      值:", n(pkValue)},
            {"准       确:", n(a.mAccuracy)},
            {"闪       避:", n(a.mDodge)},
            {"幸       运:", n(a.mLuck)},
            {"守       护:", n(a.mProtect)},
            {"暴击几率:", percentText(a.critProb)},
            {"暴击伤害:", percentText(a.critPoint)},
            {"PVE伤害:", percentText(a.mPveAdd)},
            {"伤害减免:", percentText(a.mDamageSub)},
            {"麻痹几率:", percentText(a.mMabi_prob)},
            {"麻痹时长:", secondsText(a.mMabi_dura)},
            // A whole number: any fraction is cut off.
            {"复活几率:", n(a.mReliveProb) + "%"},
            {"复活回血:", n(a.mReliveHp)},
            {"复 活 CD:", secondsText(a.mReliveCD)},
            {"魔法换血:", n(a.mReplaceHp)}};
}

int dollClothId(const screen::NetViews& net, int64_t gender, int clothPos) {
    const NetItem* cloth = net.items().getNetItem(clothPos);
    // An empty slot shows the gender's basic body. A worn item without a definition gives -1
    // instead, which callers must handle as no valid look.
    if (!cloth || cloth->mTypeID == 0) return gender == Const::SEX_FEMALE ? 1001 : 1000;
    const ItemDef* def = kit::itemDefById(cloth->mTypeID);
    return def ? def->mResourceID : -1;
}

int dollWeaponId(const screen::NetViews& net, int weaponPos) {
    const NetItem* weapon = net.items().getNetItem(weaponPos);
    if (!weapon || weapon->mTypeID == 0) return 1000;
    const ItemDef* def = kit::itemDefById(weapon->mTypeID);
    // Unlike the cloth, a weapon without a definition falls back to the same look as an empty
    // hand.
    return def ? def->mResourceID : 1000;
}

std::optional<int> wingStage(const Json& reply) {
    if (!reply.is_object() || !reply.contains("lvInfo")) return std::nullopt;
    // None also results when `lvInfo` is not an object or has no numeric `curJie`, so a missing
    // stage is not mistaken for stage 0.
    return intOf(reply["lvInfo"], "curJie");
}

void addDollSprites(engine::Node* box) {
    if (!box) return;
    const engine::Vec2 centre{box->getContentSize().width / 2, box->getContentSize().height / 2};
    int z = 0;
    // The order sets the depth: wing at the back, cloth over it, weapon in front. The sprites
    // start hidden and are named so they can be found and given a picture later. Each call adds a
    // new set, so call this once per box.
    for (const char* name : {"sprite_wing", "sprite_cloth", "sprite_weapon"}) {
        auto s = engine::Sprite::create();
        s->setName(name);
        s->setPosition(centre);
        s->setVisible(false);
        box->addChild(s, z++);
    }
}

void showWornCells(engine::Node* box, const std::vector<int>& positions, double fade) {
    auto* holderBox = dynamic_cast<engine::ui::Widget*>(box);
    if (!holderBox) return;
    for (size_t k = 0; k < positions.size(); ++k) {
        // Entry k belongs to the child "img_" plus k + 1. The reference does not rely on the node
        // surviving, since the panel may close before the callback runs.
        engine::NodeRef holder(kit::find(holderBox, "img_" + std::to_string(k + 1)));
        const int pos = positions[k];
        // Each cell a frame later, fading in, to keep the opening frame short.
        box->scheduleOnce(
            [holder, pos, fade] {
                // The holder is looked up again here, and the cell is skipped if it has gone.
                auto h = holder.lock();
                if (!h) return;
                Com_item* cell = MyUtil::showItemByPos(h.get(), pos);
                if (!cell) return;
                cell->setTipsType(2);  // "body"
                cell->hideNoItem(true);
                MyUtil::FadeIn(cell, fade, 0);
            },
            0);
    }
}

void showRoleHeader(engine::Node* root) {
    auto set = [root](const char* name, const std::string& text) { kit::setText(root, name, text); };

    set("txt_roleName", roleText(Const::net_name));
    set("txt_lv", levelText(roleAttr(Const::net_zslevel), roleAttr(Const::net_level)));
    set("txt_job", std::string(Const::gender_name(int(roleAttr(Const::net_gender)))) +
                       std::string(Const::job_name(int(roleAttr(Const::net_job)))));
    set("txt_guildName", guildText(roleText(Const::net_guild_name)));
}

}  // namespace items
