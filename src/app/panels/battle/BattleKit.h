#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/panels/battle/BattleRules.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// Widget steps the boss and dungeon screens share.
namespace battle {

// A control of a panel's widget by name, or below another control.
using panels::control;
engine::ui::Widget* child(engine::Node* parent, const std::string& name);
// Sets a label's (or a button's title) text; anything else is left alone.
void setText(engine::Node* w, const std::string& s);
// Sets a label's text and colours it green (COLOR_GREEN1) or red (COLOR_RED1).
void setLine(engine::Node* w, const Line& line);
void setVisible(engine::Node* w, bool visible);
// The notice of these screens: level 1, flags 1.
void notice(const std::string& text);
// Sends a request to a server-script entry as JSON text.
void send(const std::string& entry, const platform::Json& request);
void playClick();
// Plays a look once attacking, then loops it idle, facing direction 4 (`attackFirst` false: idle only).
void showLook(engine::Node* holder, const platform::Json& cloth, bool attackFirst = true);
// Refills a list with one item cell per entry (type id or name) under each cell's `img_item`;
// `perRow` cells a row, at least `minRows` rows, cells without data hidden.
void showDrops(engine::Node* list, const platform::Json& items, int perRow = 1, int minRows = 0);
// A button's tap; the listener replaces any earlier one.
void onTap(engine::Node* button, std::function<void()> fn);
// The first item of a list as a model for its rows; the list is emptied.
engine::ui::WidgetPtr takeModel(engine::Node* list);
// Loads a picture into an image view.
void setPicture(engine::Node* image, const std::string& picture);

}  // namespace battle
