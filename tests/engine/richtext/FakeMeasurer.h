#pragma once

#include "engine/richtext/RichLayout.h"

namespace testing_rt {

// Fixed metrics: a CJK character is as wide as the font size, anything else half as wide; a
// line is 1.25 times the size high.
class FakeMeasurer : public engine::richtext::TextMeasurer {
public:
    float advance(const engine::richtext::FontSpec& f, char32_t cp) override {
        ++calls;
        return engine::richtext::isCjk(cp) ? f.size : f.size / 2;
    }
    float lineHeight(const engine::richtext::FontSpec& f) override { return f.size * 1.25f; }
    int calls = 0;
};

}  // namespace testing_rt
