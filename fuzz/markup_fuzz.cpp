// Chat lines and rich-text strings from outside: the chat's readers (sanitiser, player lines,
// others' bodies) and the raw markup a server sends, each read by the markup reader and laid out
// by the rich-text components and the plain label, with the size bounds the client applies.
// The markup reader's own layout runs with parameters that vary with the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

#include "app/net/ChatMarkup.h"
#include "app/ui/UIRichText.h"
#include "engine/Director.h"
#include "engine/richtext/Markup.h"
#include "engine/richtext/RichLayout.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

namespace {

// Fixed metrics: the layout's own work, not the font's.
class SteadyMeasurer final : public engine::richtext::TextMeasurer {
public:
    float advance(const engine::richtext::FontSpec& font, char32_t cp) override {
        return engine::richtext::isCjk(cp) ? font.size : font.size * 0.5f;
    }
    float lineHeight(const engine::richtext::FontSpec& font) override { return font.size * 1.2f; }
};

// The layout's parameters vary with the text (a hash of it, so a finding replays): the three
// alignments, a wide, a narrow and no wrapping width, a gap between lines, and pictures without a
// size given their natural size or none.
void layOut(const std::string& markup) {
    SteadyMeasurer measurer;
    engine::richtext::LayoutParams params;
    const size_t hash = std::hash<std::string>{}(markup);
    static constexpr engine::richtext::HAlign kAligns[] = {engine::richtext::HAlign::Left,
                                                           engine::richtext::HAlign::Center,
                                                           engine::richtext::HAlign::Right};
    static constexpr float kWidths[] = {400, 37, 0};
    params.align = kAligns[hash % 3];
    params.width = kWidths[hash / 3 % 3];
    params.boxHeight = 100;
    params.lineGap = float(hash / 9 % 4);
    if (hash / 36 % 2)
        params.imageSize = [](const std::string& src, int type) {
            return type < 0 ? engine::Size{} : engine::Size{float(src.size() * 4), float(16 + type % 64)};
        };
    engine::richtext::layoutElements(engine::richtext::parseMarkup(markup), params, measurer);
    auto rich = engine::ui::RichText::create();
    rich->setBoxSize({400, 100});
    rich->setString(markup);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::LogCapture quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The forms a chat line takes before it is shown; a form that reads as another one did is the
    // same layout and is not laid out twice.
    const std::string forms[] = {ChatMarkup::sanitize(text), ChatMarkup::playerLine(text), ChatMarkup::foreignBody(text)};
    for (size_t i = 0; i < std::size(forms); ++i)
        if (std::find(forms, forms + i, forms[i]) == forms + i) layOut(forms[i]);
    ChatMarkup::isGuildName(text);
    // A server's own markup, as the screens hand it to their rich texts.
    auto own = UIRichText::create();
    own->setString(text);
    own->setString(UIRichText::sanitize(text));
    // A notice row as a plain label.
    auto label = engine::ui::Text::create(text, "DFYuan.ttf", 22);
    label->setTextAreaSize({600, 0});
    // Time-outs the texts started (an item link's wait for its definition holds a hidden cell for
    // 0.5 s) run as the frame loop would run them, so none outlives its input.
    engine::director().scheduler().update(1.0);
    return 0;
}
