#pragma once

// The widget helpers the daily screens share.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/panels/daily/DailyRules.h"
#include "engine/Node.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Com_item;
class LayerManager;
namespace services {
class RedDots;
class Guides;
}

namespace daily::kit {

engine::ui::Widget* find(engine::Node* root, std::string_view name);
template <class T>
T* as(engine::Node* root, std::string_view name) {
    return dynamic_cast<T*>(find(root, name));
}
// A label's or button title's text; absent controls are passed over.
void setText(engine::Node* root, std::string_view name, const std::string& text);
void setText(engine::ui::Widget* control, const std::string& text);
void setColour(engine::ui::Widget* label, uint32_t rgb);
void show(engine::Node* root, std::string_view name, bool shown);
// Bright and touchable, or greyed and untouchable.
void setUsable(engine::ui::Widget* button, bool usable);

// The item in the cell under parent; once its definition is known, the label shows its name in
// its colour.
Com_item* showItemNamed(engine::Node* parent, const platform::Json& idOrName, engine::ui::Widget* label);

// A server-script request (the JSON text of the record).
void send(std::string_view script, const platform::Json& request);
void click();
void playSound(const std::string& name);
void notice(const std::string& text);
int vipLevel();
LayerManager* layers();
services::RedDots* redDots();
services::Guides* guides();
// Opens a screen by name (args null: no argument record); false when it does not open.
bool open(const std::string& name, const platform::Json& args = nullptr);
// Runs a go action of the daily tasks.
void run(const GoAction& action);
// Sends an NPC reply to the dialogue NPC remembered now; nothing while none is (id 0).
bool npcReply(std::string_view reply);

}  // namespace daily::kit
