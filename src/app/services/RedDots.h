#pragma once

namespace services {

// A screen that sums up the red dots of the controls it folds away (the bottom bar's fold
// handles). The red-dot manager calls it after every mark it sets on a control of that screen,
// whether the mark changed or not.
class RedDotSummary {
public:
    virtual ~RedDotSummary() = default;
    virtual void checkRedNode() = 0;
};

}  // namespace services
