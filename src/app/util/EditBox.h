#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Geometry.h"
#include "engine/ui/Widget.h"

namespace engine::ui {
class ImageView;
class TextField;
}  // namespace engine::ui

namespace util {

// A single-line text entry box: a background picture stretched to the box (nine-slice) and a
// text field over it. Its listener hears editing began, text changed, editing ended and return.
class EditBox : public engine::ui::Widget {
public:
    enum class Event { Began, Changed, Ended, Return };
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    using Listener = std::function<void(Event, EditBox*)>;

    // An empty image gives a box without a background picture.
    static std::shared_ptr<EditBox> create(engine::Size size, const std::string& image);
    std::string getDescription() const override { return "EditBox"; }

    void setString(const std::string& text);
    void setText(const std::string& text) { setString(text); }
    const std::string& getText() const;
    void setPlaceHolder(const std::string& text);
    void setPlaceholderFontColor(const engine::Color3B& color);
    void setFontColor(const engine::Color3B& color);
    void setFontName(const std::string& font);
    void setFontSize(float size);
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // The parts of the box.
    engine::ui::TextField* textField() const;
    engine::ui::ImageView* background() const;

private:
    void emit(Event event);
    Listener listener_;
    InputMode inputMode_ = InputMode::SingleLine;
};

// Options of newEditBox.
struct EditBoxOptions {
    // A file name, or "#" followed by the name of a loaded sprite frame.
    std::string image;
    engine::Size size;
    std::optional<uint32_t> color;  // font colour 0xRRGGBB
    EditBox::Listener listener;
    // Position, used when both are given.
    std::optional<float> x, y;
    std::string placeHolder;
    std::optional<uint32_t> placeHolderColor;
    std::optional<float> fontSize;
    EditBox::InputMode inputMode = EditBox::InputMode::SingleLine;
};

// A new edit box, anchored at its centre, with the font "DFYuan.ttf".
std::shared_ptr<EditBox> newEditBox(const EditBoxOptions& options);

}  // namespace util
