#pragma once

#include <functional>

#include <cstdint>
#include <string>
#include <vector>

#include "app/manager/Panel.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class LayerManager;
namespace native {
class PixesGhost;
}
namespace services {
class RedDots;
}

// What the layers at the top of the main screen share: the live session's modules, their server
// requests and the kind of the main role's target.
namespace maintop {

LayerManager* layers();
services::RedDots* redDots();
void clickSound();
// A server-script request (entry, JSON payload); nothing without a network client.
void sendScript(const std::string& entry, const platform::Json& data);
// The open panel of that registry key as its class, or null.
Panel* openPanel(const std::string& key);
template <class P>
P* livePanel(const std::string& key) {
    return dynamic_cast<P*>(openPanel(key));
}
// A control under root by name, or null.
engine::ui::Widget* child(engine::Node* root, const std::string& name);
template <class W>
W* childAs(engine::Node* root, const std::string& name) {
    return kit::find<W>(root, name);
}
void setText(engine::Node* root, const std::string& name, const std::string& text);
// Runs fn on owner after delay seconds (at once for 0 or less), cancelling the run `pending`
// still waits for; `pending` holds the waiting run (0 when none).
void runAfter(engine::Node* owner, uint64_t& pending, double delay, std::function<void()> fn);

// A chat list: one rich-text row per markup line in `area`, filled straight at the newest row (each
// row laid out once per refresh), emoticons and item icons drawn at `iconSize`, every row at
// least `rowHeight` high. The row model is made once per list.
struct ChatRows {
    int fontSize = 20;
    float widthInset = 0;   // the row's width is the area's less this
    std::string outline;    // the text's outline colour, none when empty
    float rowHeight = 0;
    float spaceX = 0;
    int iconSize = 25;
};
void fillChatRows(engine::ui::Widget* area, const std::vector<std::string>& lines, const ChatRows& spec);

// The main role's aimed target as the top of the screen sees it.
enum class Aim { None, Player, Boss, Monster, Other };
Aim aimedKind();
// An actor's view, or null when it is gone.
native::PixesGhost* actorView(uint32_t id);

}  // namespace maintop
