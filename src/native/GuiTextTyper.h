#pragma once

#include <memory>
#include <string>

#include "engine/Node.h"

namespace engine {
class Label;
}

namespace native {

// A text that types itself out: the whole text is laid out at once in the given width (so lines
// never jump), and its characters (UTF-8) appear one after another over the given time.
class GuiTextTyper : public engine::Node {
public:
    static std::shared_ptr<GuiTextTyper> create(const std::string& text, float width, float fontSize,
                                                engine::Color3B color, double durationMs);
    std::string getDescription() const override { return "GuiTextTyper"; }

    const std::string& text() const { return text_; }
    // What shows now.
    const std::string& shown() const;
    size_t shownChars() const { return shownChars_; }
    size_t totalChars() const { return totalChars_; }
    bool finished() const { return shownChars_ >= totalChars_; }
    double durationMs() const { return durationMs_; }
    void advance(double dt);

private:
    GuiTextTyper() = default;
    void showPrefix(size_t chars);

    std::string text_;
    std::shared_ptr<engine::Label> label_;
    double durationMs_ = 0;
    double elapsedMs_ = 0;
    size_t shownChars_ = 0;
    size_t totalChars_ = 0;
};

}  // namespace native
