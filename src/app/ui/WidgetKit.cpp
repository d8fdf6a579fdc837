/*
 * Finds controls for the screens and acts on them, turning a failed lookup into a log line and a
 * null pointer instead of a crash. The templates in the header call findWidget or findChild, cast
 * the result and report a mismatch through wrongType; these failures meet in lookupError, which
 * feeds one error log for the process. The functions that act on a control accept null and do
 * nothing, so a lookup can be passed straight into them. Controls adds a fixed screen name to its
 * lookups, while the free functions work it out with screenOf.
 */
#include "app/ui/WidgetKit.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <memory>

#include "app/services/ServerScript.h"
#include "app/services/Tips.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/util/Widget.h"
#include "engine/display/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "platform/Log.h"

namespace kit {

namespace {

constexpr size_t kKeptErrors = 256;

// count goes on growing while lines is capped: after 300 errors count is 300 and lines holds the
// 45th to the 300th.
struct ErrorLog {
    size_t count = 0;
    std::deque<std::string> lines;
};

ErrorLog& errorLog() {
    static ErrorLog log;
    return log;
}

void lookupError(std::string line) {
    // Must come before the line is moved into the log below, which leaves it unspecified.
    platform::log("{}", line);
    ErrorLog& log = errorLog();
    ++log.count;
    log.lines.push_back(std::move(line));
    if (log.lines.size() > kKeptErrors) log.lines.pop_front();
}

std::string demangled(const char* mangled) {
    int status = 0;
    // The demangler returns a buffer from malloc, so std::free has to release it. On success
    // "N6engine2ui6ButtonE" becomes "engine::ui::Button"; on failure the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

std::string nameOf(const engine::Node* control) {
    return control && !control->getName().empty() ? "'" + control->getName() + "'" : std::string("without a name");
}

}  // namespace

constexpr const char* kScreenKey = "kitScreen";

void markScreen(engine::Node* root, const std::string& screen) {
    if (root) root->userData()[kScreenKey] = screen;
}

// Climbs from the node to the nearest marked ancestor and puts each step in front of the path,
// using the type description for a node without a name. An unnamed Button in "list" under a root
// marked "Panel_bag" gives "Panel_bag/list/Button". The marked node adds its mark, not its own
// name, and a null node gives "?".
std::string screenOf(const engine::Node* node) {
    std::string below;
    for (const engine::Node* n = node; n; n = n->getParent()) {
        const platform::Json& data = n->userData();
        if (data.is_object() && data.contains(kScreenKey) && data[kScreenKey].is_string())
            return data[kScreenKey].get<std::string>() + below;
        below = "/" + (n->getName().empty() ? n->getDescription() : n->getName()) + below;
    }
    return "?" + below;
}

size_t lookupErrorCount() { return errorLog().count; }

std::vector<std::string> lookupErrors() {
    const auto& lines = errorLog().lines;
    return {lines.begin(), lines.end()};
}

namespace detail {

// A null root fails the cast too and is reported here when the control is required, unlike in
// findChild, which stays silent without a parent.
engine::ui::Widget* findWidget(engine::Node* root, std::string_view screen, std::string_view name, Need need) {
    auto* w = dynamic_cast<engine::ui::Widget*>(root);
    if (!w) {
        if (need == Need::Required)
            lookupError(fmt::format("{}: no control '{}': the screen has no widget tree", screen, name));
        return nullptr;
    }
    engine::ui::Widget* found = engine::ui::Widget::seekWidgetByName(w, name);
    if (!found && need == Need::Required) lookupError(fmt::format("{}: no control '{}'", screen, name));
    return found;
}

engine::Node* findChild(engine::Node* parent, std::string_view name, Need need) {
    // No parent: its own lookup has said why.
    if (!parent) return nullptr;
    engine::Node* found = parent->getChildByName(name);
    if (!found && need == Need::Required) lookupError(fmt::format("{}: no child '{}'", screenOf(parent), name));
    return found;
}

// Called whatever the Need was: an optional control may be absent, but one of the wrong type is
// still logged and counted.
void wrongType(std::string_view screen, std::string_view name, const engine::Node& found, const char* wanted) {
    lookupError(fmt::format("{}: control '{}' is a {}, not a {}", screen, name, found.getDescription(), demangled(wanted)));
}

}  // namespace detail

// A null row is accepted: required lookups on the result then each report an error under
// "screen/row" and return null.
Controls Controls::under(engine::Node* row, std::string_view rowName) const {
    return Controls(row, screen_ + "/" + std::string(rowName));
}

// The kit:: prefix is needed, since inside the class the member of the same name hides the free
// function.
void Controls::setText(std::string_view name, const std::string& text) const { kit::setText(get(name), text); }

void Controls::setPicture(std::string_view name, const std::string& picture) const { kit::setPicture(get(name), picture); }

void Controls::setVisible(std::string_view name, bool visible) const {
    if (engine::ui::Widget* w = get(name)) w->setVisible(visible);
}

// A control of another kind is only logged; it does not go through lookupError, so
// lookupErrorCount stays the same.
void setText(engine::Node* control, const std::string& text) {
    if (!control) return;
    if (auto* t = dynamic_cast<engine::ui::Text*>(control)) t->setString(text);
    else if (auto* b = dynamic_cast<engine::ui::Button*>(control)) b->setTitleText(text);
    else if (auto* f = dynamic_cast<engine::ui::TextField*>(control)) f->setString(text);
    else platform::log("cannot show a text on the {} {}: \"{}\"", control->getDescription(), nameOf(control), text);
}

void setText(engine::Node* root, std::string_view name, const std::string& text) { setText(find(root, name), text); }

void setColour(engine::Node* label, uint32_t rgb) {
    if (!label) return;
    // Each cast keeps the low 8 bits: 0xFF8000 becomes 255, 128, 0, and anything above 24 bits is
    // dropped.
    const engine::Color3B c{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
    if (auto* t = dynamic_cast<engine::ui::Text*>(label)) t->setTextColor(c);
    else platform::log("cannot colour the {} {} as a label", label->getDescription(), nameOf(label));
}

void setVisible(engine::Node* root, std::string_view name, bool visible) {
    if (engine::ui::Widget* w = find(root, name)) w->setVisible(visible);
}

void setUsable(engine::ui::Widget* button, bool usable) {
    if (!button) return;
    button->setBright(usable);
    button->setTouchEnabled(usable);
}

void setPicture(engine::Node* control, const std::string& picture) {
    // An empty name leaves the current picture in place rather than clearing it.
    if (!control || picture.empty()) return;
    if (auto* image = dynamic_cast<engine::ui::ImageView*>(control)) image->loadTextureAny(picture);
    else if (dynamic_cast<engine::Sprite*>(control)) util::loadTexture(engine::NodeRef(control), picture);
    else platform::log("cannot show a picture on the {} {}: {}", control->getDescription(), nameOf(control), picture);
}

void onTap(engine::ui::Widget* control, std::function<void(engine::ui::Widget*)> fn, Tap tap) {
    if (!control) return;
    control->setTouchEnabled(true);
    // The pause is started before fn runs, and the widget is not touched after fn, so a handler
    // may close the screen that holds it.
    control->addClickEventListener([fn = std::move(fn), tap](engine::ui::Widget* w) {
        if (tap.sound) playClickSound();
        if (tap.pause > 0) MyUtil::delayEnabled(w, tap.pause, tap.keepLook);
        if (fn) fn(w);
    });
}

// Adapts a handler without arguments to the overload above, which does the sound and the pause.
// The wrapper itself is never empty, so fn needs its own check here: calling an empty
// std::function throws.
void onTap(engine::ui::Widget* control, std::function<void()> fn, Tap tap) {
    onTap(control, std::function<void(engine::ui::Widget*)>([fn = std::move(fn)](engine::ui::Widget*) {
              if (fn) fn();
          }),
          tap);
}

void notice(const std::string& text, int flags) { services::tips().notice(text, 1, flags); }

// The connection is looked up on each call and not kept. True means the request was handed over,
// not that the server has answered.
bool sendScript(std::string_view entry, const platform::Json& request) {
    services::ServerScript* script = services::serverScript();
    if (!script) {
        platform::log("{}: no connection to carry the request {}", entry, request.dump());
        return false;
    }
    script->pushLuaTable(std::string(entry), request.dump());
    return true;
}

}  // namespace kit
