#pragma once

#include <string>

// The floating notice the managers show the player (the network client's alert of type 1).
// Reached at call time: the provider in the live session (services::Provided), else the live
// network client.
namespace services {

class Notices {
public:
    virtual ~Notices() = default;
    virtual void notice(const std::string& text) = 0;
};

// Null when neither a provider nor a network client is live.
Notices* notices();
// The notice shown, or a console line when there is no one to show it.
void showNotice(const std::string& text);

}  // namespace services
