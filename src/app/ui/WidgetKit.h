#pragma once

// What every screen does with its controls: find a control of a type by name, show a text or a
// picture on it, take its taps with a pause, tell the player something and ask a server script.
// A control that is missing or of another type is a console error naming the screen and the
// control, counted for the tests (docs/widget-kit.md).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/ui/Widget.h"
#include "platform/Json.h"

namespace kit {

// Whether a screen may lack a control: only a truly optional one (a layout variant) is Optional.
enum class Need { Required, Optional };

// The lookup errors written so far in this process, and the last of their lines (the oldest go
// after 256).
size_t lookupErrorCount();
std::vector<std::string> lookupErrors();

namespace detail {
engine::ui::Widget* findWidget(engine::Node* root, std::string_view screen, std::string_view name, Need need);
engine::Node* findChild(engine::Node* parent, std::string_view name, Need need);
// `wanted`: the mangled name of the type asked for.
void wrongType(std::string_view screen, std::string_view name, const engine::Node& found, const char* wanted);
}  // namespace detail

// The screen a widget belongs to, as the panel framework marked its root: "Panel_bag", or
// "Panel_bag/row" for a widget below the root ("?/name" outside any marked screen).
void markScreen(engine::Node* root, const std::string& screen);
std::string screenOf(const engine::Node* node);

// The control of that name at or below `root` (depth first). Null, with a console error unless
// it is optional, when there is none or it is no T.
template <class T = engine::ui::Widget>
T* find(engine::Node* root, std::string_view screen, std::string_view name, Need need = Need::Required) {
    engine::ui::Widget* w = detail::findWidget(root, screen, name, need);
    if (!w) return nullptr;
    T* typed = dynamic_cast<T*>(w);
    if (!typed) detail::wrongType(screen, name, *w, typeid(T).name());
    return typed;
}
// The same, the errors naming the screen `root` belongs to.
template <class T = engine::ui::Widget>
T* find(engine::Node* root, std::string_view name, Need need = Need::Required) {
    return find<T>(root, screenOf(root), name, need);
}

// The child of that name directly under `parent`: a node the screen made and named itself, or a
// part that a deeper node of the same name must not stand for. Null, with a console error naming
// the screen and the parent unless it is optional, when there is none or it is no T; null without
// a parent (its own lookup has said why).
template <class T = engine::Node>
T* child(engine::Node* parent, std::string_view name, Need need = Need::Required) {
    engine::Node* n = detail::findChild(parent, name, need);
    if (!n) return nullptr;
    T* typed = dynamic_cast<T*>(n);
    if (!typed) detail::wrongType(screenOf(parent), name, *n, typeid(T).name());
    return typed;
}

// The controls of one screen (or of one row of it): lookups that name the screen in their errors.
class Controls {
public:
    Controls(engine::Node* root, std::string screen) : root_(root), screen_(std::move(screen)) {}
    template <class T = engine::ui::Widget>
    T* get(std::string_view name) const {
        return find<T>(root_, screen_, name, Need::Required);
    }
    template <class T = engine::ui::Widget>
    T* optional(std::string_view name) const {
        return find<T>(root_, screen_, name, Need::Optional);
    }
    // The controls of a row or box under this root, named "screen/row" in errors.
    Controls under(engine::Node* row, std::string_view rowName) const;
    engine::Node* root() const { return root_; }
    const std::string& screen() const { return screen_; }

    // The shortcuts of the functions below on a required control.
    void setText(std::string_view name, const std::string& text) const;
    void setPicture(std::string_view name, const std::string& picture) const;
    void setVisible(std::string_view name, bool visible) const;

private:
    engine::Node* root_;
    std::string screen_;
};

// A label's text, a button's title or a text field's content. Any other kind of control is a
// console error; no control: nothing (its lookup has said why).
void setText(engine::Node* control, const std::string& text);
// The text of the control of that name below `root` (a required control).
void setText(engine::Node* root, std::string_view name, const std::string& text);
// A picture on an image view or a sprite (a loaded frame of that name, else a file of it).
void setPicture(engine::Node* control, const std::string& picture);
// A label's colour (0xRRGGBB); any other kind of control is a console error.
void setColour(engine::Node* label, uint32_t rgb);
// Shows or hides the control of that name below `root` (a required control).
void setVisible(engine::Node* root, std::string_view name, bool visible);
// A button bright and touchable, or greyed and untouchable.
void setUsable(engine::ui::Widget* button, bool usable);

// A control's taps. `sound` plays the click sound; `pause` seconds untouchable after each tap
// (greyed unless `keepLook`). The listener replaces any earlier one; the control becomes
// touchable.
struct Tap {
    bool sound = true;
    double pause = 0;
    bool keepLook = true;
};
void onTap(engine::ui::Widget* control, std::function<void(engine::ui::Widget*)> fn, Tap tap = {});
void onTap(engine::ui::Widget* control, std::function<void()> fn, Tap tap = {});

// A floating notice of level 1 with the alert's flags (0 or 1 for the screens).
void notice(const std::string& text, int flags = 0);
// One request to a server script entry, as the JSON text of the record; false (and a console
// line) while nothing can carry it.
bool sendScript(std::string_view entry, const platform::Json& request);

}  // namespace kit
