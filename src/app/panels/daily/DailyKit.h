#pragma once

// The widget helpers the daily screens share.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/panels/daily/DailyRules.h"
#include "app/ui/KitSound.h"
#include "app/ui/WidgetKit.h"
#include "engine/Node.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Com_item;
class LayerManager;
namespace services {
class RedDots;
class Guides;
}

// Controls, texts, taps, notices and script requests come from the widget kit (app/ui/WidgetKit.h).
namespace daily {

// The item in the cell under parent; once its definition is known, the label shows its name in
// its colour.
Com_item* showItemNamed(engine::Node* parent, const platform::Json& idOrName, engine::ui::Widget* label);

void playSound(const std::string& name);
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

}  // namespace daily
