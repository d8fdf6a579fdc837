// Layout files (res/uilayout JSON) through the layout reader and the widget builder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/layout/LayoutDesc.h"
#include "engine/layout/LayoutLoader.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::LogCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto desc = engine::layout::parseLayout(text, "fuzz.json")) engine::layout::buildWidget(*desc);
    return 0;
}
