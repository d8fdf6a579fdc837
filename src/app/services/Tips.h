#pragma once

#include <string>

// What the player is told or shown about the game: local notices and the item tips window.
namespace services {

class Tips {
public:
    virtual ~Tips() = default;
    // A local notice of that level through the live network client (a console line without one).
    virtual void notice(const std::string& msg, int level, int flags);
    // The item tips window of an item, by type id or name, through the live tips manager.
    virtual void showItemTips(const std::string& item);
};

// The provider in the live session (services::Provided), else the session's own.
Tips& tips();

}  // namespace services
