#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/screen/AreaViews.h"
#include "app/ui/WidgetKit.h"

#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Com_item;
class Com_pageView;
struct ItemDef;

// What the bag, warehouse and role screens share: the requests they send, the rules of bag slots
// and warehouse pages, the role's header texts, attribute formats and the paper doll.
namespace items {

// ---- requests and notices ----
void sendScript(const std::string& entry, const platform::Json& request);
// A level-1 notice (the lower-middle list).
void notice(const std::string& text);
void playClick();
// The role's VIP level (the main avatar's, else the session's record of it).
int vipLevel();
// The own role's number attribute (Const::net_*).
int64_t roleAttr(int attrId);
// The own role's text attribute (name, guild name); empty before the role exists.
std::string roleText(int attrId);
// A control of a panel's widget by name, of type T (the framework's typed lookup).
using panels::control;
// A pushed number or text as shown ("0" for anything else).
std::string shownValue(const platform::Json& v);
// Both gates of the warehouse button: VIP 3, or the privilege setting G_ZHIZUN_ZHIZUN above 1.
bool depotAllowed();
// The shared page text: the current page from 1, a slash, the number of pages.
std::string pageText(int page, int pages);
// Sets a label to the page text of a paged grid's current page.
void showPageText(engine::Node* label, const Com_pageView* grid);
// (Re)starts a one-shot wait on the owner: a pending one is dropped, `fn` runs `delay` seconds
// after the last call.
void restartWait(engine::Node* owner, uint64_t& timer, double delay, std::function<void()> fn);

// ---- bag slots ----
inline constexpr int kSlotPer = 5;
inline constexpr std::array<int, 8> kSlotVcoins{2200, 4400, 6700, 8900, 11100, 13300, 15600, 17800};
inline bool bagSlotOpen(int pos, int bagSlotAdd) { return pos < 80 + bagSlotAdd; }
// The group the next purchase opens: ceil((bought + 1) / 5).
inline int slotGroup(int bagSlotAdd) { return (bagSlotAdd + 1 + kSlotPer - 1) / kSlotPer; }
// The price of a group; none outside the table.
std::optional<int> slotPrice(int group);
// The purchase prompt's rich text for a group (which must have a price).
std::string slotPromptText(int price);

// ---- magic-weapon boost prompts ----
struct BoostOffer {
    std::string text;  // the prompt's rich text
    int fbId = 0;      // type id of the worn magic weapon
    int itemId = 0;    // type id of the boost item
    int current = 0;   // the current boost level
};
// The prompt of a "promptFbzf" (book = false) or "promptFbts" push; none when no prompt is due.
// With no magic weapon worn the notice "尚未穿戴法宝" is given.
std::optional<BoostOffer> boostOffer(const platform::Json& push, bool book);

// ---- warehouse pages ----
struct DepotPages {
    int depot = 1, maxDepot = 1;
    int lastUsable() const { return 1000 + depot * 25 - 1; }
    int shownEnd() const { return 1000 + maxDepot * 25; }  // one past the last shown position
    bool locked(int pos) const { return pos > lastUsable(); }
    // The VIP hint shows on a locked page.
    bool hintOn(int page) const { return depot < maxDepot && page > depot; }
};
inline constexpr int kMaxDepotPages = 4;
// The page data of a "getDepot" reply, clamped to 1 <= depot <= maxDepot <= 4; none when the
// fields are not integers.
std::optional<DepotPages> depotPagesOf(const platform::Json& reply);
// The warehouse positions take-out-all asks for, lowest first, at most `free` of them.
std::vector<int> takeOutAllPositions(const screen::NetViews& net, int free);
// The same over the positions begin .. end - 1 of any store.
std::vector<int> takeOutAllPositions(const screen::NetViews& net, int free, int begin, int end);

// ---- role header and attributes ----
std::string levelText(int64_t zsLevel, int64_t level);
// The guild caption, ": " and the guild name; the role sheet's line says "暂无" for no guild.
std::string guildLine(const std::string& guild);
std::string guildText(const std::string& guild);
// Hundredths of a percent with two decimals: 1234 -> "12.34%".
std::string percentText(int64_t hundredths);
// Milliseconds as seconds in the shortest form: 1500 -> "1.5 秒".
std::string secondsText(int64_t ms);
struct AttrRow {
    std::string name, value;
};
// The five main and fifteen secondary rows of the role page.
std::vector<AttrRow> baseAttrRows(const screen::NetViews& net);
std::vector<AttrRow> subAttrRows(const screen::NetViews& net, int64_t pkValue);

// ---- paper doll ----
// The clothes picture id: the worn clothes' resource, the bare body 1000 / 1001 without clothes,
// -1 (hidden) while the worn clothes' definition has not arrived.
int dollClothId(const screen::NetViews& net, int64_t gender, int clothPos);
// The weapon picture id before the doll's gender rule (MyUtil::showWeapon): the worn weapon's
// resource, 1000 without a weapon or its definition.
int dollWeaponId(const screen::NetViews& net, int weaponPos);
// The wing stage of a "getWingData" reply (`lvInfo`.`curJie`).
std::optional<int> wingStage(const platform::Json& reply);
// The doll's three stacked sprites ("sprite_wing" behind, "sprite_cloth", "sprite_weapon"),
// hidden, at the centre of its box.
void addDollSprites(engine::Node* box);
// Worn cells: position k of the list in the box's container "img_" + (k + 1), each filled a frame
// later and faded in, tips kind "body", hidden while empty and following its position.
void showWornCells(engine::Node* box, const std::vector<int>& positions, double fade);
// The role's header texts (name, levels, gender and job, guild) under a page's widget.
void showRoleHeader(engine::Node* root);

}  // namespace items
