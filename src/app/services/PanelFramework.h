#pragma once

#include <string>

#include "platform/Json.h"

namespace services {

class FunctionGate;
class Guides;
class RedDots;

// What the application core and the network client ask of the panel framework.
class PanelFramework {
public:
    virtual ~PanelFramework() = default;
    // Closes every open panel, ends the framework's subscriptions and timers, empties its state.
    virtual void dispose() = 0;
    // Opens the panel registered under the name (when its function is open to the player) and
    // hands it the event record; an open panel gets the record through its update instead.
    virtual void open(const std::string& name, const platform::Json& event) {
        (void)name;
        (void)event;
    }
    // Closes the panel of that name when it is open or opening; noSound skips its close sound.
    virtual void close(const std::string& name, bool noSound) {
        (void)name;
        (void)noSound;
    }
    // Whether the panel registered under that name (or an alias of it) is open or opening.
    virtual bool isOpen(const std::string& name) {
        (void)name;
        return false;
    }
    // Applies the server's actions (`var` or `locate`, then `does`) to a control of an open panel.
    virtual void setPanelData(const std::string& name, const platform::Json& actions) {
        (void)name;
        (void)actions;
    }

    // What the network client asks of the panel framework; the defaults do nothing.
    // `play` of the sound manager: a sound effect by name ("money").
    virtual void playSound(const std::string& /*name*/) {}
    // Hurt and death sounds of a monster look (its net_cloth).
    virtual void playInjury(int /*cloth*/) {}
    virtual void playDie(int /*cloth*/) {}
    // `showPrompt` of the prompt manager.
    virtual void showPrompt(const std::string& /*text*/) {}
    // The red dots of the screens; null while the framework has none.
    virtual RedDots* redDotService() { return nullptr; }
    // The function-opening gate; null while the framework has none.
    virtual FunctionGate* functionGate() { return nullptr; }
    // The tutorial guides; null while the framework has none.
    virtual Guides* guideService() { return nullptr; }
};

}  // namespace services
