#pragma once

#include <functional>
#include <string>

// Commands of the session that screens give: the two ways out of the world and the confirming
// prompt. Each is reached at call time: the provider in the live session (services::Provided), or
// the session's own (the game's exits, the live prompt manager).
namespace services {

class Exits {
public:
    virtual ~Exits() = default;
    // Back to the login (SDK login on phones).
    virtual void exitToRelogin() = 0;
    // Back to the role choice.
    virtual void exitToReSelect() = 0;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // The confirming prompt; `ok` runs on its confirm button.
    virtual void ask(const std::string& text, std::function<void()> ok) = 0;
};

// The channel SDK's exit dialog of a phone build (the back key without a test channel).
class ChannelExit {
public:
    virtual ~ChannelExit() = default;
    virtual void sdkExit() = 0;
};

Exits& exits();
// Null when neither a provider nor a prompt manager is live.
Prompts* prompts();

}  // namespace services
