#pragma once

#include <functional>
#include <string>

#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Panel;

// Widget steps the growth lines share: the star row, stage pictures and effects, the cost box,
// attribute lists and button titles.
namespace lines {

// The star row: the list's first cell and copies of it up to `cells`.
void buildStarRow(engine::ui::Widget* list, int cells);
// Lights cell i when i < count (cells that do not exist are skipped); answers the cell of the
// last lit star, or null when none is lit.
engine::ui::Widget* lightStars(engine::ui::Widget* list, int count);
// The cells of the star row.
engine::ui::Widget* starCell(engine::ui::Widget* list, int index);
// Plays the star-up effect ("shengXing") on a cell.
void playStarUp(engine::ui::Widget* cell);
// The stage pictures img_jie1 / img_jie2 of a panel.
void showStagePictures(const Panel& panel, int current, int next);
// Plays an effect for ever on a sprite at a scale.
void playStageEffect(engine::ui::Widget* sprite, int effectId, float scale);
// A button's title (buttons only).
void setTitle(engine::ui::Widget* button, const std::string& title);
std::string titleOf(const engine::ui::Widget* button);
// A label's text and, when given, whether it reads green (ok) or red.
void setText(engine::ui::Widget* label, const std::string& text);
void setOkText(engine::ui::Widget* label, const std::string& text, bool ok);
// An attribute list: one row per {k, v} entry, the label from BaseAttrs2 and ":" in txt_name.
void showAttrList(engine::ui::Widget* list, const platform::Json& entries);
// The cost box: the item cell without its frame in img_item and its name in txt_item (in its
// quality colour, with `nameSuffix`) once the definition is known; txt_need "/" + num, txt_has
// has (green when enough), the two in one row.
void showCost(const Panel& panel, const platform::Json& need, const std::string& nameSuffix, bool nameColoured);
// The screen's own red dots (default picture and place, moved by an offset) and named glows.
void addRedDot(engine::ui::Widget* control, engine::Vec2 offset);
void removeRedDot(engine::ui::Widget* control);
bool hasRedDot(engine::ui::Widget* control);
void showGlow(engine::ui::Widget* control, const std::string& glowName);
void removeGlow(engine::ui::Widget* control);
// Locks a tapped button for `seconds`, dimmed; at the end it takes the light the screen's latest
// state gives it (a reply that arrived during the lock is not undone).
void lockDimmed(engine::ui::Widget* button, double seconds, std::function<bool()> brightAfter);
// True for an item change that is a gain (its gain flag above 0).
bool isItemGain(const platform::Json& change);

}  // namespace lines
