#pragma once

#include <string>

namespace services {

// What screens ask of the function-opening gate: the gate of the panel framework, reached at
// call time through the screen context (`ctx().gate()`: the framework's `functionGate()`).
class FunctionGate {
public:
    virtual ~FunctionGate() = default;
    // Whether the function (a panel's component key) may be used; a refusal shows the player a
    // notice of what is missing unless `noAlert`.
    virtual bool isOpen(const std::string& pName, bool noAlert) = 0;
    // The notice text of a refused function.
    virtual std::string whyCannotOpen(const std::string& pName) = 0;
    // True while a function or skill show is queued, about to open or on screen.
    virtual bool isFunOpening() = 0;
};

// The gate at call time: the provided one (services::Provided), else the live panel framework's;
// null without either (every function is then open).
FunctionGate* functionGate();

}  // namespace services
