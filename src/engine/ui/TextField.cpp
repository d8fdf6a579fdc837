/*
 * Edits one line of UTF-8 text with a caret, a selection and an input-method composition, and
 * routes platform input to the field that has the focus. SDL events enter through
 * TextInput::handleSdlEvent, which calls the focused field's editing methods; these change the
 * text, mark the cached block stale through changed() and then tell the listener. Caret and anchor
 * are byte offsets inside, while the public calls count characters, so each crossing converts.
 * What is drawn can differ from the stored text (placeholder, password symbols, composition), so
 * positions are measured on the shown text.
 */
#include "engine/ui/TextField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/display/FontSize.h"
#include "engine/display/Utf8.h"
#include "engine/ui/Picture.h"

namespace engine::ui {

namespace {

// Steps with the same decoder as byteOfChar, so that character counts and byte offsets agree.
size_t countChars(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        utf8::next(s, i);
        ++n;
    }
    return n;
}

// The byte offset of the n-th character (the end when n is past it).
size_t byteOfChar(std::string_view s, size_t n) {
    // For "aé" (three bytes), n = 1 gives 1, n = 2 gives 3, and n = 9 also gives 3.
    size_t i = 0;
    while (n > 0 && i < s.size()) {
        utf8::next(s, i);
        --n;
    }
    return i;
}

constexpr double kBlinkSeconds = 0.5;
constexpr float kCaretWidth = 2;
const Color4B kSelectionColor{70, 130, 230, 150};

}  // namespace

TextField::TextField() {
    setTouchEnabled(true);
    style_.color = textColor_;
}

// The blink timer's callback captures this, so it has to go before the field does. The detach then
// clears the input's record of this field if it had the focus.
TextField::~TextField() {
    stopBlink();
    TextInput::instance().detach(this);
}

std::shared_ptr<TextField> TextField::create() { return std::make_shared<TextField>(); }

std::shared_ptr<TextField> TextField::create(const std::string& placeholder, const std::string& font, float size) {
    auto f = create();
    f->style_.fontFile = font;
    f->style_.fontSize = fontSizeOf(size);
    f->setPlaceHolder(placeholder);
    return f;
}

std::string TextField::clip(std::string_view text) const {
    // Keeps whole characters only: malformed bytes are dropped, newlines end nothing here.
    std::string out;
    // The limit counts what text_ already holds, so callers that replace the whole text empty
    // text_ first. With a limit of 5 and 3 characters present, "abcd" is cut to "ab".
    size_t have = countChars(text_);
    size_t limit = maxLengthEnabled_ && maxLength_ > 0 ? size_t(maxLength_) : SIZE_MAX;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = utf8::next(text, i);
        // Tabs and other control characters go too. The test stands before the limit check, so
        // dropped characters use up no room.
        if (cp == 0xFFFD || cp == '\n' || cp == '\r' || cp < 0x20) continue;
        if (have >= limit) break;
        utf8::append(out, cp);
        ++have;
    }
    return out;
}

void TextField::setString(const std::string& text) {
    std::string keep;
    // Emptying text_ gives clip the full limit for the new text; the old text is kept to tell
    // whether anything changed.
    std::swap(keep, text_);
    text_ = clip(text);
    caret_ = anchor_ = text_.size();
    composition_.clear();
    if (text_ != keep) changed();
}

size_t TextField::getStringLength() const { return countChars(text_); }

void TextField::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    changed();
}

void TextField::setPlaceHolderColor(const Color3B& c) {
    placeholderColor_ = c;
    dirty_ = true;
}

void TextField::setTextColor(const Color3B& c) {
    textColor_ = c;
    dirty_ = true;
}

void TextField::setFontName(const std::string& font) {
    style_.fontFile = font;
    changed();
}

void TextField::setFontSize(float size) {
    style_.fontSize = fontSizeOf(size);
    changed();
}

void TextField::setMaxLength(int length) {
    maxLength_ = std::max(0, length);
    // A length of 0 or less turns the limit off.
    maxLengthEnabled_ = maxLength_ > 0;
    if (maxLengthEnabled_ && countChars(text_) > size_t(maxLength_)) {
        std::string all;
        std::swap(all, text_);
        text_ = clip(all);
        // The cut keeps the head of the text, so a caret beyond it moves to the new end: "abcde"
        // cut to 3 takes a caret at 5 back to 3.
        caret_ = std::min(caret_, text_.size());
        anchor_ = std::min(anchor_, text_.size());
        changed();
    }
}

void TextField::setPasswordEnabled(bool enabled) {
    password_ = enabled;
    dirty_ = true;
}

void TextField::setPasswordStyleText(const std::string& symbol) {
    if (!symbol.empty()) passwordChar_ = symbol;
    dirty_ = true;
}

void TextField::emit(EventType t) {
    if (listener_) {
        // The callback runs from a copy, so a listener may replace itself through addEventListener
        // while it is running.
        auto keep = listener_;
        keep(this, t);
    }
}

// Needed after edits that can alter the shown text or its measured size; a change of colour alone
// needs just the dirty flag.
void TextField::changed() {
    dirty_ = true;
    adaptSizeToContent();
}

void TextField::attachWithIME() { TextInput::instance().attach(this); }

void TextField::detachWithIME() { TextInput::instance().detach(this); }

bool TextField::isAttached() const { return TextInput::instance().focused() == this; }

bool TextField::eraseSelection() {
    if (anchor_ == caret_) return false;
    // The selection can run either way: anchor 5 and caret 2 erase bytes 2 to 4 and leave both at
    // 2. Callers do the relayout and send the event.
    size_t b = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
    text_.erase(b, e - b);
    caret_ = anchor_ = b;
    return true;
}

void TextField::insertText(std::string_view utf8) {
    composition_.clear();
    // The selection goes first, so that its room counts toward the length limit.
    std::string keep = text_;
    size_t keepCaret = caret_, keepAnchor = anchor_;
    bool erased = eraseSelection();
    std::string add = clip(utf8);
    // If nothing of the input is usable, the erased selection comes back and no event is sent.
    // Otherwise it is replaced: with a limit of 5, typing "abcd" over the "ell" of "hello" gives
    // "habco".
    if (add.empty()) {
        if (erased) {
            text_ = std::move(keep);
            caret_ = keepCaret;
            anchor_ = keepAnchor;
        }
        return;
    }
    text_.insert(caret_, add);
    caret_ = anchor_ = caret_ + add.size();
    changed();
    emit(EventType::INSERT_TEXT);
}

void TextField::deleteBackward() {
    if (!eraseSelection()) {
        if (caret_ == 0) return;
        // Walks back over continuation bytes to the lead byte, so a whole character goes: in "aé"
        // with the caret at 3, i stops at 1 and two bytes are erased.
        size_t i = caret_ - 1;
        while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
        text_.erase(i, caret_ - i);
        caret_ = anchor_ = i;
    }
    changed();
    emit(EventType::DELETE_BACKWARD);
}

void TextField::deleteForward() {
    if (!eraseSelection()) {
        if (caret_ >= text_.size()) return;
        size_t i = caret_;
        // The decoder moves i past one whole character; the caret stays where it is, as the text
        // after it closes up.
        utf8::next(text_, i);
        text_.erase(caret_, i - caret_);
    }
    changed();
    emit(EventType::DELETE_BACKWARD);
}

size_t TextField::getCaret() const { return countChars(std::string_view(text_).substr(0, caret_)); }

void TextField::setCaret(size_t chars, bool select) {
    caret_ = byteOfChar(text_, chars);
    if (!select) anchor_ = caret_;
    // An attached field shows its caret at once after a move, whatever half of the blink it was
    // in.
    caretOn_ = isAttached();
    dirty_ = true;
}

void TextField::moveCaret(int chars, bool select) {
    // Without `select` a selection collapses to the side the move goes to.
    if (!select && hasSelection()) {
        // With characters 1 to 4 selected, a move left lands on 1 and a move right on 4; the
        // distance asked for is not added.
        size_t to = chars < 0 ? std::min(anchor_, caret_) : std::max(anchor_, caret_);
        setCaret(countChars(std::string_view(text_).substr(0, to)));
        return;
    }
    // Signed arithmetic keeps a move left from 0 at 0 instead of wrapping around; byteOfChar stops
    // moves past the end.
    long at = long(getCaret()) + chars;
    setCaret(size_t(std::max(0L, at)), select);
}

std::pair<size_t, size_t> TextField::getSelection() const {
    size_t a = countChars(std::string_view(text_).substr(0, anchor_)), c = getCaret();
    return {std::min(a, c), std::max(a, c)};
}

void TextField::selectAll() {
    anchor_ = 0;
    caret_ = text_.size();
    dirty_ = true;
}

void TextField::setComposition(std::string_view utf8, int cursor) {
    std::string text;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = utf8::next(utf8, i);
        if (cp != 0xFFFD && cp >= 0x20) utf8::append(text, cp);
    }
    if (text == composition_ && cursor == compositionCursor_) return;
    composition_ = std::move(text);
    // The cursor is counted in characters of the filtered composition, so it is clamped to that
    // length before getCaretRect uses it.
    compositionCursor_ = std::clamp(cursor, 0, int(countChars(composition_)));
    changed();
}

std::string TextField::shownPrefix(size_t textBytes) const {
    std::string_view before = std::string_view(text_).substr(0, std::min(textBytes, text_.size()));
    if (!password_) return std::string(before);
    std::string out;
    // One symbol per character, not per byte: "aé" becomes "**".
    for (size_t n = countChars(before); n > 0; --n) out += passwordChar_;
    return out;
}

float TextField::textY() const { return (getContentSize().height - getTextBlock().boxSize().height) / 2; }

Rect TextField::getCaretRect() const {
    const TextBlock& b = getTextBlock();
    std::string before = shownPrefix(caret_);
    if (!composition_.empty()) before += composition_.substr(0, byteOfChar(composition_, size_t(compositionCursor_)));
    // With no text and no composition the block holds the placeholder, and the caret stands at its
    // start.
    const float x = text_.empty() && composition_.empty() ? 0 : b.font().measureLine(before);
    const float h = float(style_.fontSize) * 1.2f;
    return Rect(x, (getContentSize().height - h) / 2, kCaretWidth, h);
}

void TextField::startBlink() {
    caretOn_ = true;
    // A timer id of 0 means none is running; the check prevents a second timer, which would also
    // toggle the caret.
    if (blinkTimer_) return;
    blinkTimer_ = schedule([this](double) { caretOn_ = !caretOn_; }, kBlinkSeconds);
}

void TextField::stopBlink() {
    caretOn_ = false;
    if (blinkTimer_) unschedule(blinkTimer_);
    blinkTimer_ = 0;
}

std::string TextField::getShownText() const {
    if (text_.empty() && composition_.empty()) return placeholder_;
    std::string shown = shownPrefix(text_.size());
    // The insertion point is measured in the shown text, because a password symbol may differ in
    // byte length from the character it hides. With a three-byte symbol and the caret after two
    // characters, it is byte 6.
    if (!composition_.empty()) shown.insert(shownPrefix(caret_).size(), composition_);
    return shown;
}

const TextBlock& TextField::getTextBlock() const {
    if (dirty_) {
        engine::TextStyle st = style_;
        st.color = text_.empty() && composition_.empty() ? placeholderColor_ : textColor_;
        // A fixed-size field lays out in its own width with the height left open; textY then
        // centres the resulting box.
        Size dims = isSizedFromContent() ? Size{} : Size{getContentSize().width, 0};
        block_.set(getShownText(), st, dims, TextHAlignment::LEFT, TextVAlignment::CENTER);
        dirty_ = false;
    }
    return block_;
}

// Measures without a box, so the size depends on the shown text and style, not on the field's
// present size.
Size TextField::contentAdaptSize() const {
    engine::TextStyle st = style_;
    TextBlock b;
    b.set(getShownText(), st);
    return b.boxSize();
}

void TextField::onReleased(Vec2 world, bool inside) {
    if (!inside) return;
    // Attaching can run a listener that changes the text, so the text is examined afterwards.
    // During a composition the tap leaves the caret in place.
    attachWithIME();
    // The caret goes to the character boundary nearest the tap.
    if (text_.empty() || !composition_.empty()) return;
    const float x = convertToNodeSpace(world).x;
    const Font& font = getTextBlock().font();
    size_t best = 0, n = countChars(text_);
    // Starts with the boundary before the first character. With boundaries at 0, 10 and 20, a tap
    // at x = 14 has gaps 14, 4 and 6, so the caret goes to character 1.
    float bestGap = std::abs(x);
    for (size_t c = 1; c <= n; ++c) {
        float gap = std::abs(font.measureLine(shownPrefix(byteOfChar(text_, c))) - x);
        if (gap < bestGap) bestGap = gap, best = c;
    }
    setCaret(best);
}

void TextField::onExit() {
    // A field leaving the scene gives up the focus, which also closes the keyboard; for a field
    // without focus the call does nothing.
    detachWithIME();
    stopBlink();
    Widget::onExit();
}

void TextField::draw(Renderer& r, const AffineTransform& world) {
    const TextBlock& b = getTextBlock();
    const bool attached = isAttached();
    const float y = textY();
    const float lineH = float(style_.fontSize) * 1.2f;
    const float lineY = (getContentSize().height - lineH) / 2;
    const Font& font = b.font();
    // The selection is filled before the text so that the glyphs lie on top of it; underline and
    // caret follow the text. It is hidden during a composition, whose inserted text would shift
    // the measured positions.
    if (attached && hasSelection() && composition_.empty()) {
        float x0 = font.measureLine(shownPrefix(std::min(anchor_, caret_)));
        float x1 = font.measureLine(shownPrefix(std::max(anchor_, caret_)));
        r.fillRect(world, Rect(x0, lineY, x1 - x0, lineH), kSelectionColor);
    }
    DrawStyle st = lookStyle(*this, false, currentLook() == Look::DISABLED ? 0.6f : 1.0f);
    if (!b.text().empty()) r.drawText(world, b, Vec2(0, y), st);
    const Color4B ink(textColor_, st.color.a);
    if (!composition_.empty()) {
        // The composition is underlined where it sits in the text.
        float x0 = font.measureLine(shownPrefix(caret_));
        float w = font.measureLine(composition_);
        r.fillRect(world, Rect(x0, lineY, w, 1.5f), ink);
    }
    if (attached && caretOn_) r.fillRect(world, getCaretRect(), ink);
}

WidgetPtr TextField::makeEmptyCopy() const { return TextField::create(); }

void TextField::copyKindState(const Widget& from) {
    const auto& o = static_cast<const TextField&>(from);
    text_ = o.text_;
    placeholder_ = o.placeholder_;
    placeholderColor_ = o.placeholderColor_;
    textColor_ = o.textColor_;
    style_ = o.style_;
    maxLengthEnabled_ = o.maxLengthEnabled_;
    maxLength_ = o.maxLength_;
    password_ = o.password_;
    passwordChar_ = o.passwordChar_;
    // The clone starts with its caret at the end and nothing selected. Listener, focus and
    // composition stay with the original.
    caret_ = anchor_ = text_.size();
    dirty_ = true;
}

TextInput::TextInput() {
    hook_ = [](bool open) {
        // Without SDL video running, the default hook does nothing, so fields can still attach and
        // detach.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        if (open) SDL_StartTextInput();
        else SDL_StopTextInput();
    };
}

TextInput& TextInput::instance() {
    static TextInput input;
    return input;
}

// The returned pointer does not keep the field alive; hold a lock on focused_ across calls that
// may run listeners.
TextField* TextInput::focused() const { return focused_.lock().get(); }

void TextInput::attach(TextField* field) {
    if (!field) return;
    TextField* old = focused();
    if (old == field) return;
    // The old field is detached completely first, so its hook call (false) and event come before
    // those of the new one.
    if (old) detach(old);
    // The focus is recorded before the hook and the listener run, so isAttached() is already true
    // for them.
    focused_ = WeakRef<TextField>(field);
    focusedRaw_ = field;
    field->startBlink();
    if (hook_) hook_(true);
    field->emit(TextField::EventType::ATTACH_WITH_IME);
}

void TextInput::detach(TextField* field) {
    // Compares addresses because the weak handle can no longer identify a field under destruction.
    // A detach by a field without the focus is ignored.
    if (!field || field != focusedRaw_) return;
    // A field being destroyed has an expired handle: close the keyboard without telling it.
    auto cur = focused_.lock();
    // The focus is cleared and the keyboard closed before the listener hears of it, so a listener
    // can attach another field without this call undoing it. The lock in cur keeps the field alive
    // until the end.
    focused_.reset();
    focusedRaw_ = nullptr;
    if (cur) {
        cur->stopBlink();
        cur->composition_.clear();
        // Collapses the selection onto the caret; an unfinished composition is discarded, not
        // inserted.
        cur->anchor_ = cur->caret_;
        cur->changed();
    }
    if (hook_) hook_(false);
    if (cur) cur->emit(TextField::EventType::DETACH_WITH_IME);
}

void TextInput::insertText(std::string_view utf8) {
    // The lock holds the field for the whole call, even if its listener releases the last other
    // reference.
    if (auto f = focused_.lock()) f->insertText(utf8);
}

void TextInput::deleteBackward() {
    if (auto f = focused_.lock()) f->deleteBackward();
}

void TextInput::compose(std::string_view utf8, int cursor) {
    if (auto f = focused_.lock()) f->setComposition(utf8, cursor);
}

void TextInput::enter() {
    if (auto f = focused_.lock()) detach(f.get());
}

void TextInput::setImeHook(std::function<void(bool open)> hook) { hook_ = std::move(hook); }

bool TextInput::handleSdlEvent(const SDL_Event& e) {
    auto f = focused_.lock();
    // Without a focused field no event is taken, so the caller can use it elsewhere.
    if (!f) return false;
    if (e.type == SDL_TEXTINPUT) {
        insertText(e.text.text);
        return true;
    }
    if (e.type == SDL_TEXTEDITING) {
        compose(e.edit.text, e.edit.start);
        // The input method's window follows the caret.
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            Rect c = f->getCaretRect();
            Vec2 top = f->convertToWorldSpace({c.origin.x, c.origin.y + c.size.height});
            Vec2 bottom = f->convertToWorldSpace({c.origin.x, c.origin.y});
            Size view = director().getVisibleSize();
            // World y grows upward and SDL's downward: with a view height of 720 and a caret top
            // at 400, the rectangle starts at 320.
            SDL_Rect r{int(top.x), int(view.height - top.y), 1, int(top.y - bottom.y)};
            SDL_SetTextInputRect(&r);
        }
        return true;
    }
    if (e.type != SDL_KEYDOWN) return false;
    // While the input method composes, its keys are its own.
    if (!f->getComposition().empty()) return true;
    const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
    const bool ctrl = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: deleteBackward(); return true;
        case SDLK_DELETE: f->deleteForward(); return true;
        case SDLK_LEFT: f->moveCaret(-1, shift); return true;
        case SDLK_RIGHT: f->moveCaret(1, shift); return true;
        case SDLK_HOME: f->setCaret(0, shift); return true;
        case SDLK_END: f->setCaret(f->getStringLength(), shift); return true;
        case SDLK_a:
            // A plain "a" is not taken here; the letter itself arrives as SDL_TEXTINPUT.
            if (!ctrl) return false;
            f->selectAll();
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: enter(); return true;
        default: return false;
    }
}

}  // namespace engine::ui
