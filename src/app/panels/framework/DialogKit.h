#pragma once

#include <optional>
#include <string>

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "platform/Json.h"

// Small helpers the framework's dialogs share.
namespace dialogkit {

// The number a text reads as (the whole text, blanks around allowed), or nothing.
std::optional<double> toNumber(const std::string& text);
// A number as the field shows it: floored, without a fraction.
std::string shown(double v);
// A level-1 notice through the prompt manager's hooks.
void notice(const std::string& text);
// A server-script request {src, data} of a prompt's parameters.
void sendAction(const platform::Json& action);
// A direct or deeper child by name, as a button.
engine::ui::Button* button(engine::Node* root, const std::string& name);
// Titles and the one-button form shared by the prompt dialogs.
void applyButtons(engine::Node* root, const platform::Json& params);

}  // namespace dialogkit
