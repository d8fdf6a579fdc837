#pragma once

// The gift packs earned by a sum (recharge, activity points, login, spending) and the item grids
// of the pack pages. The rules hold no widgets.
#include <string>
#include <vector>

#include "app/panels/activity/ActivityPage.h"
#include "engine/Node.h"
#include "platform/Json.h"

class Com_item;

namespace activity {

// A single pack's button: claimable, claimed, or the sum still short (the go action).
enum class PackState { Claim, Claimed, Short };
PackState packState(double has, double need, bool claimed);

// The spending chest's progress: the spending past the chests opened, never below 0.
double chestProgress(double spent, double opened, double perChest);

// A grid of item cells for rewards (`name`, `item` or `good` with `num`; no gender filter):
// perRow cells a row, at least minRows rows, rows rowGap apart and cells cellGap apart, the
// empty cells of the last row hidden. Returns the cells that show a reward.
struct GridShape {
    int perRow = 4;
    int minRows = 1;
    float rowGap = 10;
    float cellGap = 30;
};
std::vector<Com_item*> fillGrid(engine::ui::ListView* list, const platform::Json& awards, GridShape shape);

// The session's network client (null without one).
// Item cells held weakly for a later flight, and those of them still on the screen.
std::vector<engine::NodeRef> heldCells(const std::vector<Com_item*>& cells);
std::vector<Com_item*> liveCells(const std::vector<engine::NodeRef>& cells);
// n unfilled copies of a list's model row, until the first answer.
void emptyRows(engine::ui::ListView* list, int n);

// The base of the pack pages: no placeholder rows unless a page asks, small lookups.
class GiftPage : public ActivityPage {
protected:
    int placeholderRows() const override { return 0; }
    engine::ui::Button* btn(const std::string& name) const;
    void setText(const std::string& name, const std::string& text) const;
    // `txt_time` from `endTime`.
    void showEnd(const platform::Json& data) const;
};

}  // namespace activity
