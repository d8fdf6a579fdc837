#include "engine/ui/TextField.h"

#include <SDL.h>

#include "engine/display/Utf8.h"
#include "engine/ui/Picture.h"

namespace engine::ui {

namespace {

size_t countChars(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        utf8::next(s, i);
        ++n;
    }
    return n;
}

}  // namespace

TextField::TextField() {
    setTouchEnabled(true);
    style_.color = textColor_;
}

TextField::~TextField() { TextInput::instance().detach(this); }

std::shared_ptr<TextField> TextField::create() { return std::make_shared<TextField>(); }

std::shared_ptr<TextField> TextField::create(const std::string& placeholder, const std::string& font, float size) {
    auto f = create();
    f->style_.fontFile = font;
    f->style_.fontSize = std::max(1, int(size + 0.5f));
    f->setPlaceHolder(placeholder);
    return f;
}

std::string TextField::clip(std::string_view text) const {
    // Keeps whole characters only: malformed bytes are dropped, newlines end nothing here.
    std::string out;
    size_t have = countChars(text_);
    size_t limit = maxLengthEnabled_ && maxLength_ > 0 ? size_t(maxLength_) : SIZE_MAX;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = utf8::next(text, i);
        if (cp == 0xFFFD || cp == '\n' || cp == '\r' || cp < 0x20) continue;
        if (have >= limit) break;
        utf8::append(out, cp);
        ++have;
    }
    return out;
}

void TextField::setString(const std::string& text) {
    std::string keep;
    std::swap(keep, text_);
    text_ = clip(text);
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
    style_.fontSize = std::max(1, int(size + 0.5f));
    changed();
}

void TextField::setMaxLength(int length) {
    maxLength_ = std::max(0, length);
    maxLengthEnabled_ = maxLength_ > 0;
    if (maxLengthEnabled_ && countChars(text_) > size_t(maxLength_)) {
        std::string all;
        std::swap(all, text_);
        text_ = clip(all);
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
        auto keep = listener_;
        keep(this, t);
    }
}

void TextField::changed() {
    dirty_ = true;
    adaptSizeToContent();
}

void TextField::attachWithIME() { TextInput::instance().attach(this); }

void TextField::detachWithIME() { TextInput::instance().detach(this); }

bool TextField::isAttached() const { return TextInput::instance().focused() == this; }

void TextField::insertText(std::string_view utf8) {
    std::string add = clip(utf8);
    if (add.empty()) return;
    text_ += add;
    changed();
    emit(EventType::INSERT_TEXT);
}

void TextField::deleteBackward() {
    if (text_.empty()) return;
    size_t i = text_.size();
    while (i > 0 && (static_cast<unsigned char>(text_[i - 1]) & 0xC0) == 0x80) --i;
    text_.resize(i > 0 ? i - 1 : 0);
    changed();
    emit(EventType::DELETE_BACKWARD);
}

std::string TextField::getShownText() const {
    if (text_.empty()) return placeholder_;
    if (!password_) return text_;
    std::string out;
    for (size_t n = countChars(text_); n > 0; --n) out += passwordChar_;
    return out;
}

const TextBlock& TextField::getTextBlock() const {
    if (dirty_) {
        engine::TextStyle st = style_;
        st.color = text_.empty() ? placeholderColor_ : textColor_;
        Size dims = isSizedFromContent() ? Size{} : Size{getContentSize().width, 0};
        block_.set(getShownText(), st, dims, TextHAlignment::LEFT, TextVAlignment::CENTER);
        dirty_ = false;
    }
    return block_;
}

Size TextField::contentAdaptSize() const {
    engine::TextStyle st = style_;
    TextBlock b;
    b.set(getShownText(), st);
    return b.boxSize();
}

void TextField::onReleased(Vec2, bool inside) {
    if (inside) attachWithIME();
}

void TextField::onExit() {
    detachWithIME();
    Widget::onExit();
}

void TextField::draw(Renderer& r, const AffineTransform& world) {
    const TextBlock& b = getTextBlock();
    if (b.text().empty()) return;
    DrawStyle st = lookStyle(*this, false, currentLook() == Look::DISABLED ? 0.6f : 1.0f);
    float y = (getContentSize().height - b.boxSize().height) / 2;
    r.drawText(world, b, Vec2(0, y), st);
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
    dirty_ = true;
}

TextInput::TextInput() {
    hook_ = [](bool open) {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        if (open) SDL_StartTextInput();
        else SDL_StopTextInput();
    };
}

TextInput& TextInput::instance() {
    static TextInput input;
    return input;
}

TextField* TextInput::focused() const { return focused_.lock().get(); }

void TextInput::attach(TextField* field) {
    if (!field) return;
    TextField* old = focused();
    if (old == field) return;
    if (old) detach(old);
    focused_ = WeakRef<TextField>(field);
    focusedRaw_ = field;
    if (hook_) hook_(true);
    field->emit(TextField::EventType::ATTACH_WITH_IME);
}

void TextInput::detach(TextField* field) {
    if (!field || field != focusedRaw_) return;
    // A field being destroyed has an expired handle: close the keyboard without telling it.
    auto cur = focused_.lock();
    focused_.reset();
    focusedRaw_ = nullptr;
    if (hook_) hook_(false);
    if (cur) cur->emit(TextField::EventType::DETACH_WITH_IME);
}

void TextInput::insertText(std::string_view utf8) {
    if (auto f = focused_.lock()) f->insertText(utf8);
}

void TextInput::deleteBackward() {
    if (auto f = focused_.lock()) f->deleteBackward();
}

void TextInput::enter() {
    if (auto f = focused_.lock()) detach(f.get());
}

void TextInput::setImeHook(std::function<void(bool open)> hook) { hook_ = std::move(hook); }

bool TextInput::handleSdlEvent(const SDL_Event& e) {
    if (!focused()) return false;
    if (e.type == SDL_TEXTINPUT) {
        insertText(e.text.text);
        return true;
    }
    if (e.type == SDL_KEYDOWN) {
        if (e.key.keysym.sym == SDLK_BACKSPACE) {
            deleteBackward();
            return true;
        }
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
            enter();
            return true;
        }
    }
    return false;
}

}  // namespace engine::ui
