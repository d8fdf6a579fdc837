#pragma once

#include "app/services/Provided.h"

namespace services {

// The state of the main task line.
class MainTask {
public:
    virtual ~MainTask() = default;
    // While true, the server's walk orders do not start the automatic walk.
    virtual bool paused() = 0;
};

// A provider first (services::Provided), else checkMainTaskPaused of `game`.
bool mainTaskPaused();

}  // namespace services
