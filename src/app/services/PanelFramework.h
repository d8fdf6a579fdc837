#pragma once

namespace services {

// What the application core asks of the panel framework.
class PanelFramework {
public:
    virtual ~PanelFramework() = default;
    // Closes every open panel, ends the framework's subscriptions and timers, empties its state.
    virtual void dispose() = 0;
};

}  // namespace services
