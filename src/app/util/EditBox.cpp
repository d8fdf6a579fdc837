/*
 * Builds a text box out of two child widgets, an optional picture and a text field, and turns the
 * field's input events into the box's own. create() names the children, and the accessors find
 * them again by those names on each call, so the box keeps no pointers to them. Field events run
 * through the lambda in create() to emit(), which calls the one listener. newEditBox lays the
 * caller's options over a box made by create().
 */
#include "app/util/EditBox.h"

#include "engine/ui/ImageView.h"
#include "engine/ui/TextField.h"

namespace util {

namespace {
// These names are the link between create() and the accessors: a child added under another name
// would make textField() or background() return null.
constexpr const char* kBackgroundName = "editBoxBackground";
constexpr const char* kFieldName = "editBoxField";
constexpr const char* kFontName = "DFYuan.ttf";
}  // namespace

std::shared_ptr<EditBox> EditBox::create(engine::Size size, const std::string& image) {
    auto box = std::make_shared<EditBox>();
    box->setAnchorPoint({0.5f, 0.5f});
    box->setContentSize(size);
    engine::Vec2 centre(size.width / 2, size.height / 2);

    // The picture goes in at order 0 and the field at order 1, so the text is drawn over it.
    if (!image.empty()) {
        auto bg = engine::ui::ImageView::create();
        // "#name" is a loaded sprite frame; the same picture serves every state of the box.
        if (image[0] == '#') bg->loadTexture(image.substr(1), engine::ui::TextureResType::PLIST);
        else bg->loadTexture(image, engine::ui::TextureResType::LOCAL);
        bg->setScale9Enabled(true);
        bg->setContentSize(size);
        bg->setAnchorPoint({0.5f, 0.5f});
        bg->setPosition(centre);
        // Input belongs to the field alone, so the picture does not take touches.
        bg->setTouchEnabled(false);
        box->addChild(bg, 0, std::string(kBackgroundName));
    }

    auto field = engine::ui::TextField::create();
    field->setFontName(kFontName);
    field->setContentSize(size);
    field->setAnchorPoint({0.5f, 0.5f});
    field->setPosition(centre);
    field->setTouchEnabled(true);
    // The box owns the field and the field owns this lambda. A shared pointer captured here would
    // close a cycle and the box would never be freed.
    std::weak_ptr<EditBox> weak = box;
    field->addEventListener([weak](engine::ui::TextField*, engine::ui::TextField::EventType type) {
        // The lock also keeps the box alive through the emits below, even if a listener drops the
        // last outside reference to it.
        auto self = weak.lock();
        if (!self) return;
        using T = engine::ui::TextField::EventType;
        switch (type) {
            case T::ATTACH_WITH_IME: self->emit(Event::Began); break;
            case T::INSERT_TEXT:
            case T::DELETE_BACKWARD: self->emit(Event::Changed); break;
            case T::DETACH_WITH_IME:
                // Leaving the field ends the entry as the return key does.
                self->emit(Event::Ended);
                self->emit(Event::Return);
                break;
        }
    });
    box->addChild(field, 1, std::string(kFieldName));
    return box;
}

engine::ui::TextField* EditBox::textField() const {
    return dynamic_cast<engine::ui::TextField*>(getChildByName(kFieldName));
}

engine::ui::ImageView* EditBox::background() const {
    return dynamic_cast<engine::ui::ImageView*>(getChildByName(kBackgroundName));
}

void EditBox::setString(const std::string& text) {
    if (auto* f = textField()) f->setString(text);
}

const std::string& EditBox::getText() const {
    // The function returns a reference, so the fallback needs storage that outlives the call.
    static const std::string empty;
    auto* f = textField();
    return f ? f->getString() : empty;
}

void EditBox::setPlaceHolder(const std::string& text) {
    if (auto* f = textField()) f->setPlaceHolder(text);
}
void EditBox::setPlaceholderFontColor(const engine::Color3B& color) {
    if (auto* f = textField()) f->setPlaceHolderColor(color);
}
void EditBox::setFontColor(const engine::Color3B& color) {
    if (auto* f = textField()) f->setTextColor(color);
}
void EditBox::setFontName(const std::string& font) {
    if (auto* f = textField()) f->setFontName(font);
}
void EditBox::setFontSize(float size) {
    if (auto* f = textField()) f->setFontSize(size);
}

void EditBox::emit(Event event) {
    if (listener_) {
        // A listener may call setListener on the box. The copy keeps the running function object
        // alive when listener_ is replaced under it.
        auto keep = listener_;
        keep(event, this);
    }
}

std::shared_ptr<EditBox> newEditBox(const EditBoxOptions& o) {
    auto box = EditBox::create(o.size, o.image);
    if (o.color) box->setFontColor(engine::Color3B::fromRGB(*o.color));
    if (o.listener) box->setListener(o.listener);
    // One coordinate alone is ignored.
    if (o.x && o.y) box->setPosition({*o.x, *o.y});
    if (!o.placeHolder.empty()) box->setPlaceHolder(o.placeHolder);
    if (o.placeHolderColor) box->setPlaceholderFontColor(engine::Color3B::fromRGB(*o.placeHolderColor));
    if (o.fontSize) box->setFontSize(*o.fontSize);
    box->setInputMode(o.inputMode);
    return box;
}

}  // namespace util
