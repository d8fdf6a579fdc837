#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/ui/Widget.h"

class Com_progressBar;
class MainRole;
namespace native {
class CCGhostManager;
}

// Small pieces the main-screen layers share.
namespace mainkit {

// A progress bar in place of a layout picture (same frame, place and size), filling in `dir`
// ("horizontal", "virtical" or "radial"); null without the picture.
std::shared_ptr<Com_progressBar> barInPlaceOf(engine::ui::Widget* picture, const std::string& dir);
// Binds a tap; nothing without the control.
void onTap(engine::ui::Widget* control, std::function<void()> fn);
MainRole* role();
native::CCGhostManager& ghosts();
// A server-script request with a JSON body.
void send(const std::string& entry, const platform::Json& body);

}  // namespace mainkit
