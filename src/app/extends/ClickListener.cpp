/*
 * Keeps a click handler on the widget as a user object and passes it to a registration function
 * installed at run time, so code can fire it without a tap. doClickEventListener reads only the
 * stored copy, so a handler given through AddClickEventListener alone is out of its reach.
 */
#include "app/extends/ClickListener.h"

#include "platform/Log.h"

namespace {

constexpr const char* kStoredKey = "__clickEventListener";

std::function<void(engine::Node*, ClickHandler)>& registration() {
    static std::function<void(engine::Node*, ClickHandler)> r;
    return r;
}

}  // namespace

void setToolkitClickRegistration(std::function<void(engine::Node*, ClickHandler)> r) { registration() = std::move(r); }

void AddClickEventListener(engine::Node* widget, ClickHandler handler) {
    if (!widget) return;
    if (auto& r = registration()) r(widget, std::move(handler));
    else platform::log("click: no widget toolkit registration; the handler is only stored");
}

void addClickEventListener(engine::Node* widget, ClickHandler handler) {
    if (!widget) return;
    widget->setUserObject(kStoredKey, handler);
    AddClickEventListener(widget, std::move(handler));
}

bool doClickEventListener(engine::Node* widget) {
    if (!widget) return false;
    const std::any* stored = widget->getUserObject(kStoredKey);
    if (!stored) return false;
    // The pointer form of any_cast gives nullptr for a value of another type instead of throwing.
    const auto* fn = std::any_cast<ClickHandler>(stored);
    if (!fn || !*fn) return false;
    // A copy: the handler may replace itself or release the widget.
    ClickHandler call = *fn;
    // Keeps the widget alive until the call returns.
    engine::NodePtr hold = widget->weak_from_this().lock();
    call(widget);
    return true;
}
