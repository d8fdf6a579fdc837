#include "app/manager/Panel.h"

#include "app/ui/WidgetKit.h"
#include "engine/ui/Widget.h"

engine::Node* Panel::varNode(const std::string& field) const {
    auto it = vars_.find(field);
    return it == vars_.end() ? nullptr : it->second.lock().get();
}

void Panel::setVar(const std::string& field, engine::Node* node) {
    if (node)
        vars_[field] = engine::NodeRef(node);
    else
        vars_.erase(field);
}

void Panel::setVarsByName(engine::Node* root, const std::vector<std::string_view>& names) {
    auto* top = dynamic_cast<engine::ui::Widget*>(root);
    if (!top) return;
    // A page may bind only some of the names (layout variants): the missing ones stay unbound.
    for (std::string_view name : names)
        if (engine::ui::Widget* w = kit::find(top, panelName(), name, kit::Need::Optional)) setVar(std::string(name), w);
}

ListenerGroup& Panel::listeners() {
    if (!listeners_) {
        static EventBus orphan;  // a panel made outside a manager subscribes nowhere that matters
        listeners_ = std::make_unique<ListenerGroup>(bus_ ? *bus_ : orphan, getWidget());
    }
    return *listeners_;
}

PanelClasses& PanelClasses::instance() {
    static PanelClasses p;
    return p;
}

std::unique_ptr<Panel> PanelClasses::make(const std::string& className) const {
    auto it = factories_.find(className);
    if (it == factories_.end()) return nullptr;
    return it->second();
}
