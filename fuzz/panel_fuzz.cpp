// Server data for every registered screen: the input picks a screen and carries a JSON value that
// opens it and is then pushed to it, through the real panel framework, layouts and widget kit.
//
// Input layout: [2 bytes: screen number, big-endian, modulo the registry's size][JSON text]. A text
// that is not JSON opens the screen with no data and pushes nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PanelWorld.h"
#include "platform/Json.h"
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
    if (size < 2 || w.screens().empty()) return 0;
    const size_t pick = (size_t{data[0]} << 8 | data[1]) % w.screens().size();
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const platform::Json value = platform::Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        w.visit(w.screens()[pick], platform::Json::object(), platform::Json());
        return 0;
    }
    w.visit(w.screens()[pick], value, value);
    return 0;
}
