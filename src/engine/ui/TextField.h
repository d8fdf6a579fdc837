#pragma once

#include "engine/display/TextBlock.h"
#include "engine/ui/Widget.h"

union SDL_Event;

namespace engine::ui {

// A one-line text entry. A tap attaches it to the text input (the desktop opens SDL text input,
// a phone its keyboard) and puts the caret at the tapped character; typed UTF-8 text goes in at
// the caret (replacing the selection) up to the maximum length in characters; the return key or
// a detach ends the entry. Shows the placeholder while empty, and bullets of the password
// character in password mode. While attached it draws a blinking caret, the selection, and the
// input method's composition (underlined at the caret, not yet part of the text).
class TextField : public Widget {
public:
    enum class EventType { ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT, DELETE_BACKWARD };
    using Callback = std::function<void(TextField*, EventType)>;

    TextField();
    ~TextField() override;
    static std::shared_ptr<TextField> create();
    static std::shared_ptr<TextField> create(const std::string& placeholder, const std::string& font, float size);
    std::string getDescription() const override { return "TextField"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Characters (code points).
    size_t getStringLength() const;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceHolderColor(const Color3B& c);
    const Color3B& getPlaceHolderColor() const { return placeholderColor_; }
    void setTextColor(const Color3B& c);
    void setFontName(const std::string& font);
    void setFontSize(float size);
    float getFontSize() const { return float(style_.fontSize); }
    // 0: no limit.
    void setMaxLengthEnabled(bool enabled) { maxLengthEnabled_ = enabled; }
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    void setMaxLength(int length);
    int getMaxLength() const { return maxLength_; }
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const { return password_; }
    void setPasswordStyleText(const std::string& symbol);
    void addEventListener(Callback cb) { listener_ = std::move(cb); }

    void attachWithIME();
    void detachWithIME();
    bool isAttached() const;

    // Input from the text input service.
    void insertText(std::string_view utf8);
    void deleteBackward();
    void deleteForward();

    // Caret and selection, in characters. The selection runs from its anchor to the caret.
    size_t getCaret() const;
    // Moves the caret (clamped to the text); with `select` the anchor stays, else it follows.
    void setCaret(size_t chars, bool select = false);
    void moveCaret(int chars, bool select = false);
    // [begin, end) of the selection in characters; begin == end when nothing is selected.
    std::pair<size_t, size_t> getSelection() const;
    void selectAll();
    bool hasSelection() const { return anchor_ != caret_; }
    // The input method's text being composed and its cursor (characters into it); empty: none.
    void setComposition(std::string_view utf8, int cursor);
    const std::string& getComposition() const { return composition_; }
    // Where the caret is drawn, in node space (also where the input method puts its window).
    Rect getCaretRect() const;
    // Whether the blinking caret is in its shown half now.
    bool isCaretShown() const { return caretOn_; }

    // What the field shows now (placeholder, text, or bullets).
    std::string getShownText() const;
    const TextBlock& getTextBlock() const;

    void draw(Renderer& r, const AffineTransform& world) override;
    void onExit() override;

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;
    Size contentAdaptSize() const override;
    void onReleased(Vec2 world, bool inside) override;

private:
    friend class TextInput;
    void emit(EventType t);
    void changed();
    std::string clip(std::string_view text) const;
    // Removes the selected bytes; true when there were any.
    bool eraseSelection();
    // The shown text's bytes before a byte offset of the text (bullets in password mode).
    std::string shownPrefix(size_t textBytes) const;
    float textY() const;
    void startBlink();
    void stopBlink();

    std::string text_;
    std::string placeholder_;
    Color3B placeholderColor_{166, 166, 166};
    Color3B textColor_ = Color3B::WHITE;
    engine::TextStyle style_;
    bool maxLengthEnabled_ = false;
    int maxLength_ = 0;
    bool password_ = false;
    std::string passwordChar_ = "*";
    Callback listener_;
    mutable TextBlock block_;
    mutable bool dirty_ = true;
    // Byte offsets into text_, always on character boundaries.
    size_t caret_ = 0, anchor_ = 0;
    std::string composition_;
    int compositionCursor_ = 0;
    bool caretOn_ = false;
    uint64_t blinkTimer_ = 0;
};

// The one text input of the client: which field has it, and the platform's keyboard switch.
class TextInput {
public:
    static TextInput& instance();

    void attach(TextField* field);
    void detach(TextField* field);
    TextField* focused() const;

    // Feeds typed text (UTF-8), a backspace, or the return key to the attached field.
    void insertText(std::string_view utf8);
    void deleteBackward();
    void enter();
    // The input method's composition for the attached field (SDL text-editing events).
    void compose(std::string_view utf8, int cursor);

    // Called with true when a field attaches and false when the last one detaches. The default
    // starts and stops SDL text input while SDL video runs.
    void setImeHook(std::function<void(bool open)> hook);
    // Desktop loop: text input, composition, editing keys (backspace, delete, arrows with shift,
    // home, end, ctrl+A) and return for the attached field; true when the event was taken.
    bool handleSdlEvent(const SDL_Event& event);

private:
    TextInput();
    WeakRef<TextField> focused_;
    TextField* focusedRaw_ = nullptr;  // identity only, never dereferenced
    std::function<void(bool)> hook_;
};

}  // namespace engine::ui
