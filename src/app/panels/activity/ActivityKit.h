#pragma once

// The shared parts of the activity pages: the rules without widgets (targets, texts, orders,
// reward filters) and the helpers that draw them on a page's controls. docs/activity.md.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/Com_listView.h"
#include "platform/Json.h"

class Com_item;
namespace engine::ui {
class Button;
class ListView;
class Widget;
}  // namespace engine::ui

namespace activity {

// The hub's script: the default of every row-script page.
inline constexpr std::string_view kHubScript = "newgui.ActivityModule.onPanelData";

// ---- values ----
// Present and neither false nor null (0 and "" are set).
bool isSet(const platform::Json& o, std::string_view key);
// A value as shown: a text as it is, a number in its shortest form, anything else "".
std::string str(const platform::Json& v);
std::string str(const platform::Json& o, std::string_view key);
// A number field, or `otherwise` when it is absent or no number.
double num(const platform::Json& o, std::string_view key, double otherwise = 0);

// ---- targets ----
enum class TargetKind { Row, Own, Hub };
struct PageTarget {
    std::string_view module;
    TargetKind kind;
    std::string_view script;  // the own script; empty for the other kinds
};
// Every page module a hub row can name, with the way its target is found.
const std::vector<PageTarget>& pageTargets();
// The script a page talks to, from its module name and its open arguments (`serverLua`).
// A module without a row of the table takes its row's script.
std::string targetOf(std::string_view module, const platform::Json& openArgs);

// ---- texts ----
// "更新后 — 2026年1月5日" of an `endTime` record; "" when it is no record.
std::string endDateText(const platform::Json& date);
// The merged-server day label of a page that counts in merged days.
std::string mergedDayText(const platform::Json& data);

// ---- the hub's list ----
// The rows sorted by ascending `ind` (a stable sort: equal keys keep their order).
platform::Json sortedRows(const platform::Json& rows);
// The preselected position (from 0) in sorted rows: the last row whose `mType` equals actFlag,
// else the first row; -1 for no rows.
int preselect(const platform::Json& sorted, const platform::Json& actFlag);

// List options that draw every row at once.
ListViewOptions allAtOnce();

// ---- orders ----
// 1..n starting at `first` and wrapping round (first outside 1..n: 1..n).
std::vector<int> rotated(int n, int first);
// 1..n with the positions that pass `front` first, both parts ascending.
std::vector<int> partitioned(int n, const std::function<bool(int)>& front);
// The tier rows: the tiers after the `claimed` first ones, then those, each part in tier order.
std::vector<int> tierOrder(int tiers, int claimed);

// ---- rewards ----
// The entry of a per-job list (3: by job, 6: by job and gender); any other value as it is.
platform::Json byJob(const platform::Json& item, int job, int gender);
// The item of a reward: `name`, else `item`, else `good`, a per-job list resolved.
platform::Json rewardItem(const platform::Json& reward, int job, int gender);
// The rewards shown: with filterGender those whose `gender` is absent or equals the role's.
platform::Json shownRewards(const platform::Json& awards, bool filterGender, int gender);

// ---- drawing ----
// The own role's job and gender (100 and 200 while it is not known).
int roleJob();
int roleGender();
// Fills a list view with one item cell per reward shown (count, the chance badge) and returns
// the cells, for a reward flight.
struct RewardOptions {
    bool filterGender = true;
};
std::vector<Com_item*> fillRewards(engine::ui::ListView* list, const platform::Json& awards, RewardOptions options = {});
// The item cells a list view shows now.
std::vector<Com_item*> cellsOf(engine::ui::ListView* list);

// A button's look for one drawing: every drawing sets all of it afresh.
enum class Look { Bright, Dimmed, Disabled };
struct ButtonDraw {
    std::string title;
    Look look = Look::Bright;
    std::string glow;                                  // a named glow; empty for none
    std::function<void(engine::ui::Widget*)> onTap;    // empty: a tap does nothing
    double lock = 0.3;                                 // tap pause in seconds (not greyed); 0 none
};
// Removes the button's glows, then sets title, look, glow and tap action.
void drawButton(engine::ui::Button* button, const ButtonDraw& draw);

// Sends a request to a script (the JSON text of the record); false without a network client.
bool send(const std::string& script, const platform::Json& request);
// {"actionid": actionid, fields...} to a script (fields that are no record: none).
bool sendAction(const std::string& script, const std::string& actionid, platform::Json fields = platform::Json::object());
// Opens a screen by name with no argument record.
void openScreen(const std::string& name);
// The reward flight: expected to succeed when the row was claimable and the bag has at least
// `freeCells` free cells (0: no bag test).
bool expectFlight(bool claimable, int freeCells);
void fly(const std::vector<Com_item*>& cells);
// A level-1 notice.
void notice(const std::string& text);

}  // namespace activity
