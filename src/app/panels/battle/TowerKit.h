#pragma once

#include <functional>
#include <string>

#include "engine/ui/Widget.h"
#include "platform/Json.h"

// Widget steps the dice pass, the tower event board and the tower screens share.
namespace tower {

// Starts the guide a reply names in `guide`.
void startGuide(const platform::Json& reply);
// Makes a button ignore touches for 0.3 s, keeping its look.
void lock(engine::Node* button);
// The dice roll: effect 900025 once on the die, then (at once when it cannot play) the face
// picture and `done`. The die runs an action for as long as the effect plays.
void rollDie(engine::ui::Widget* die, const platform::Json& face, std::function<void()> done);
// The screen's own red dot on a control, at an offset.
void addRedDot(engine::Node* control, engine::Vec2 offset);
void removeRedDot(engine::Node* control);
// A label's text in green (0x00FF00) or red (0xFF0000).
void setColoured(engine::Node* label, const std::string& text, bool green);
void colour(engine::Node* label, bool green);

}  // namespace tower
