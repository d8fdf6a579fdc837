#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/EventBus.h"
#include "engine/Node.h"
#include "platform/Json.h"

class LayerManager;
namespace screen {
class ScreenContext;
}

// The opener's parameters. `data` is the record the opener gave (server opens and events carry
// only this); the callbacks are what a local caller adds and JSON cannot carry.
struct PanelEvent {
    PanelEvent() = default;
    explicit PanelEvent(platform::Json d) : data(std::move(d)), given(true) {}

    platform::Json data = platform::Json::object();
    // False when the opener gave no parameters at all.
    bool given = false;
    std::function<void(double)> okFun;
    std::function<void(std::optional<double>)> cancelFun;
    std::function<void(engine::Node*)> inputListener;
    // A control of the calling screen (the keypad writes its number there).
    engine::NodeRef target;
    // Plain-callback forms for message boxes.
    std::function<void()> onOk;
    std::function<void()> onCancel;

    bool has(std::string_view key) const { return data.is_object() && data.contains(key) && !data[std::string(key)].is_null(); }
};

// A screen. Each screen derives from Panel, overrides the contract it needs and registers its
// factory by class name with CLIENT_REGISTER_PANEL in its own .cpp; its state is a member, fresh
// for each open because the manager makes a new object per load.
class Panel {
public:
    virtual ~Panel() = default;

    // Builds the root widget; null makes the open fail quietly.
    virtual engine::NodePtr init(const PanelEvent& event) = 0;
    // Once per load, after the widget sits on its layer.
    virtual void onOpen(const PanelEvent&) {}
    // After onOpen when parameters were given, and on every open of a panel already open.
    virtual void onUpdate(const PanelEvent&) {}
    // EVENT_PUSH_PANEL_DATA whose type equals name().
    virtual void handlePanelData(const platform::Json&) {}
    virtual void preClose() {}
    virtual void onClose() {}

    // The root widget while it lives.
    engine::Node* getWidget() const { return widget_.lock().get(); }
    engine::NodePtr widgetPtr() const { return widget_.lock(); }
    const std::string& name() const { return name_; }
    const std::string& panelName() const { return panelName_; }
    // Named controls of the panel's state (`var`), found first by node paths and "setPanelData".
    engine::Node* varNode(const std::string& field) const;
    void setVar(const std::string& field, engine::Node* node);
    bool hasVar(const std::string& field) const { return vars_.count(field) > 0; }
    // Names controls that sit anywhere under `root` (inside boxes) as fields of their own names,
    // each the first control of that name; a name without a control is left out.
    void setVarsByName(engine::Node* root, const std::vector<std::string_view>& names);

    // What the screen reaches of the game: the network areas and the session's services (defined
    // with the screen context).
    screen::ScreenContext ctx() const;

    // Subscriptions bound to the widget: they end when the panel closes or its widget goes.
    ListenerGroup& listeners();

protected:
    LayerManager* manager() const { return manager_; }
    EventBus* bus() const { return bus_; }

private:
    friend class LayerManager;
    std::string name_;       // module name, matched against push types
    std::string panelName_;  // registry key it was opened under
    engine::NodeRef widget_;
    std::map<std::string, engine::NodeRef> vars_;
    LayerManager* manager_ = nullptr;
    EventBus* bus_ = nullptr;
    std::unique_ptr<ListenerGroup> listeners_;
};

using PanelFactory = std::function<std::unique_ptr<Panel>()>;

// Class name -> factory. Filled by static registrars before main.
class PanelClasses {
public:
    static PanelClasses& instance();
    void add(const std::string& className, PanelFactory f) { factories_[className] = std::move(f); }
    std::unique_ptr<Panel> make(const std::string& className) const;
    bool has(const std::string& className) const { return factories_.count(className) > 0; }

private:
    std::map<std::string, PanelFactory> factories_;
};

// Registers a Panel subclass under its class name. The anchor function keeps the object file in
// the link: src/app/panels/PanelLinks.def names every registered class.
#define CLIENT_REGISTER_PANEL(Cls)                                                          \
    void clientPanelAnchor_##Cls() {}                                                       \
    namespace {                                                                             \
    const bool clientPanelRegistered_##Cls = [] {                                           \
        PanelClasses::instance().add(#Cls, [] { return std::unique_ptr<Panel>(new Cls()); }); \
        return true;                                                                        \
    }();                                                                                    \
    }

// Pulls every listed panel into the link (called by LayerManager; defined with the screens).
void linkRegisteredPanels();
