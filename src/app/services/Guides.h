#pragma once

#include <optional>
#include <string>

#include "platform/Json.h"

namespace services {

// What screens ask of the tutorial guides: the guide runner of the panel framework, reached at
// call time through the screen context (`ctx().guides()`) or, outside a screen, services::guides().
class Guides {
public:
    virtual ~Guides() = default;
    // Queues a guide by name and starts it when the screen allows; `params.putFisrt` true puts it
    // first, interrupting the running guide.
    virtual void addGuide(const std::string& guideName, const platform::Json& params) = 0;
    // Drops a guide from the queue; stops the running guide when it is that one or the queue ran empty.
    virtual void removeGuide(const std::string& guideName) = 0;
    // Whether a guide runs; with a name, whether that guide runs.
    virtual bool isGuiding(const std::string& guideName) = 0;
    // The panel of the running step, or nothing.
    virtual std::optional<std::string> getCurPanel() = 0;
    virtual void stopCurGuide() = 0;
};

// The session's guides at call time: the provided one (services::Provided), else the live panel
// framework's; null without a session or framework.
Guides* guides();

}  // namespace services
