#pragma once

namespace engine {

// Font sizes in points: a size from a layout or a server is rounded and kept within 1 to
// kMaxFontSize (NaN gives 1), so no value reaches the rasteriser out of range.
inline constexpr int kMaxFontSize = 512;
inline int fontSizeOf(float size) {
    if (!(size >= 1)) return 1;
    if (size >= float(kMaxFontSize)) return kMaxFontSize;
    return int(size + 0.5f);
}

}  // namespace engine
