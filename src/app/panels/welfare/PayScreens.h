#pragma once

// What the recharge, VIP, first-recharge, card and shop screens share on their widgets.
#include <string>
#include <utility>
#include <vector>

#include "app/manager/Panel.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Com_item;

namespace pay {

inline constexpr const char* kVipScript = "newgui.PanelVip.onPanelData";

// A named control of the panel's widget as that kind, or null.
template <class T = engine::ui::Widget>
T* find(const Panel& panel, const std::string& name) {
    return kit::find<T>(panel.getWidget(), name);
}
// Loads a layout whose page model `item_model` stays hidden (the grids copy it).
engine::NodePtr loadWithModel(const std::string& layout);
// Writes a label's text; nothing without the label.
void setText(engine::ui::Widget* label, const std::string& text);
// Shows a picture (a frame of the loaded sheets, else a file).
void setImage(engine::ui::Widget* image, const std::string& name);
// The progress of a VIP record on a bar (the child `sprite` of `track`, made a progress bar on
// first use) and its "cur/need" label; a goal of 0 fills the bar.
void showProgress(const Panel& panel, const std::string& track, const std::string& label, const platform::Json& record);
// Takes a control's glows off.
void removeGlow(engine::Node* control);
// Switches a one-time red dot off (nothing while the framework is not loaded).
void oneTimeDotOff(int id);
// Fills a scrolling box with item cells of (item, count) entries, `columns` wide and at least
// `minRows` high, and returns the cells.
std::vector<Com_item*> fillItemGrid(engine::ui::Widget* box, const std::vector<std::pair<platform::Json, platform::Json>>& items,
                                    int columns, int minRows);
// Opens one screen with {openedFrom: from} and closes the panel.
void switchTo(Panel& panel, const std::string& screen, const std::string& from);

}  // namespace pay
