/*
 * Runs the kit's load steps in a fixed order and records their names. Steps with a function clear
 * shared state; the others only take their place in the log.
 */
#include "app/ui/KitLoader.h"

#include <functional>
#include <utility>

#include "app/ui/Com_Indicator.h"
#include "app/ui/Com_prompt.h"

namespace kit {

namespace {
// Built on first use, so loadLog() gives an empty list before the first load.
std::vector<std::string>& log() {
    static std::vector<std::string> l;
    return l;
}
}  // namespace

const std::vector<std::string>& loadLog() { return log(); }

void loadKit() {
    // Modules without state of their own at load time have nothing to forget.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"app.ui.UIRichText", {}},
        {"app.ui.Com_prompt", [] { Com_prompt::forget(); }},
        {"app.ui.Com_Indicator", [] { resetComIndicator(); }},
        {"app.ui.Com_item", {}},
        {"app.ui.Com_itemById", {}},
        {"app.ui.Com_tips", {}},
        {"app.ui.Com_tab", {}},
        {"app.ui.Com_listView", {}},
        {"app.ui.Com_progressBar", {}},
        {"app.ui.Com_pageView", {}},
        {"app.ui.Com_pageViewLarge", {}},
        {"app.ui.Com_listTable", {}},
        {"app.ui.GameEventEx", {}},
        {"app.ui.UserConfigEx", {}},
        {"app.ui.gameEx", {}},
    };
    // Emptied first, so the log holds one load and not the sum of several.
    log().clear();
    for (const auto& [name, fn] : steps) {
        // The name is logged before its step runs, so the step sees itself as the last entry.
        log().emplace_back(name);
        if (fn) fn();
    }
}

}  // namespace kit
