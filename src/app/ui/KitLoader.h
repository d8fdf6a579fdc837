#pragma once

#include <string>
#include <vector>

namespace kit {

// Loads the widget kit afresh, in its fixed order: rich text, prompt box, spinner, item cells,
// tips, tabs, list view, progress bar, page views, list table, then the later versions of the
// native event table, the settings store and the game functions. In this build the classes are
// bound when the program is linked; loading forgets the kit's shared state (the prompt box and
// its callbacks, the shared spinner) so a reload starts from nothing, as a fresh load does.
void loadKit();

// The module names of the last load, in order.
const std::vector<std::string>& loadLog();

}  // namespace kit
