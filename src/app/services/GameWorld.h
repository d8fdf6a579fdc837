#pragma once

#include <string>

namespace services {

// A native avatar as the session state's accessors read it.
class Avatar {
public:
    virtual ~Avatar() = default;
    // Actor attribute by id (Const::GhostAttr): numbers and texts.
    virtual double numAttr(int id) const = 0;
    virtual std::string textAttr(int id) const = 0;
};

// What the application core asks of the main role.
class MainRole {
public:
    virtual ~MainRole() = default;
    // Resets all control state and drops the kept main avatar.
    virtual void initVar() = 0;
    // The main avatar (asked of the native actor manager once and kept), or null before the
    // role is in the world.
    virtual Avatar* getMainRole() = 0;
};

}  // namespace services
