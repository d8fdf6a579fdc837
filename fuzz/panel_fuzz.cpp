// Server data for every registered screen: the input picks a screen and carries a JSON value that
// opens it and is then pushed to it, through the real panel framework, layouts and widget kit;
// optionally the role the screen is shown to, taps on the screen's own controls, time passing and
// further pushes (an update after a page, the answers to what a tap asked).
//
// Input layout: fuzzpanel::Input (PanelWorld.h). A data text that is not JSON opens the screen
// with no data and pushes nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PanelWorld.h"
#include "platform/Log.h"

namespace {

fuzzpanel::PanelWorld& world() {
    // Built once and never torn down: the session must outlive nothing else at exit.
    static auto* w = new fuzzpanel::PanelWorld;
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzpanel::PanelWorld& w = world();
    platform::LogCapture quiet;
    const auto input = fuzzpanel::Input::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!input) return 0;
    w.play(*input);
    return 0;
}
