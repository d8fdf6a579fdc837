#pragma once

// What the treasure-hunt screens and the wheels share: requests, controls, item cells on layout
// holders, the log tables and the "checkRed" requests that outlive a screen.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/manager/Panel.h"
#include "platform/Json.h"

class Com_itemById;
class Com_listView;
namespace services {
class RedDots;
}
namespace engine::ui {
class ListView;
class Widget;
}  // namespace engine::ui

namespace lottery {

// A request to the treasure-hunt script with `cmd` and `src` set.
void send(const std::string& src, const std::string& cmd, platform::Json fields = platform::Json::object());
// {"cmd": "checkRed", "pName": "Panel_lottery", "subIndex": n} to the red-dot script.
void requestCheckRed(int subIndex);
// The same `delay` seconds later on the engine's scheduler, bound to no screen.
void checkRedLater(int subIndex, double delay = 0.5);
// The free-draw red-dot timer in the game's variables: any running one is cancelled, a new one
// sends "checkRed" (sub index 1) after `delay` seconds. cancelRedTimer ends it (logout).
void restartRedTimer(double delay);
void cancelRedTimer();

// The red-dot service of the live session; null while the framework is not loaded.
services::RedDots* redDots();
engine::ui::Widget* find(engine::Node* root, const std::string& name);
// The text of a label or the title of a button.
void setText(engine::ui::Widget* w, const std::string& text);
void setText(engine::Node* root, const std::string& name, const std::string& text);

// The item cell on a layout holder (made once, centred), showing a name or type id; redrawn only
// when the item differs. Null without a holder.
Com_itemById* cellOn(engine::ui::Widget* holder, const platform::Json& item);

// Fills a log area with one rich-text row per markup (255 wide, at least 45 high, size 16,
// colour 0xEAD9B7 with a black outline; rows beyond the data hidden) and scrolls to the last.
// Fills a list with item cells, 4 a row (`rowGap` between rows, 15 between cells).
std::shared_ptr<Com_listView> fillCells(engine::ui::ListView* list, const platform::Json& data, float rowGap,
                                        std::function<void(engine::ui::Widget*, const platform::Json&, int, Com_listView&)> render);

void fillLog(engine::ui::Widget* area, const std::vector<std::string>& rows);

}  // namespace lottery
