#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/RichText.h"
#include "engine/ui/Widget.h"

// The one shared modal box with a message and OK and Cancel buttons. A new alert replaces the
// box on screen without calling the old box's callbacks.
class Com_prompt {
public:
    using Callback = std::function<void()>;

    // Builds a fresh box; false when the layout does not load.
    static bool init();
    // Shows the box over parent at order 9999; nothing without parent.
    static void alert(engine::Node* parent, const std::string& message, Callback ok = {}, Callback cancel = {});
    // Takes the box off the screen; the callbacks stay until the next init.
    static void dispose();
    // Takes the box off the screen and forgets it and its callbacks (a fresh load of the kit).
    static void forget();

    // For screens and tests: the box while it exists, and its message widget.
    static engine::ui::Widget* box();
    static engine::ui::RichText* message();

private:
    static void tapped(bool ok);
};
