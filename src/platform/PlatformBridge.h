#pragma once

#include "platform/Json.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The seam to the phone platform's native side: the channel SDK and the voice-message SDK.
// Calls go out as one JSON text whose "func" names the request; messages come back as text
// fields separated by "|", the first naming the message. Main thread only: a bridge hands
// messages from the native side over through the main-thread queue.
class PlatformBridge {
public:
    using Listener = std::function<void(const std::string& message)>;

    virtual ~PlatformBridge() = default;
    // False on the desktop build, where no platform answers.
    virtual bool present() const = 0;
    // Sets the one receiver of the platform's messages.
    virtual void setListener(Listener listener) = 0;
    // Sends one platform call: the JSON text of a record with "func".
    virtual void callPlatformFunc(const std::string& jsonText) = 0;
    // The app's version name; nothing when the platform cannot tell.
    virtual std::optional<std::string> getVersion() = 0;
    // The current network type (kNetwork... codes); nothing when the platform cannot tell.
    virtual std::optional<int> getNetworkType() = 0;
    // The battery level; nothing when the platform cannot tell.
    virtual std::optional<int> getBatteryQuantity() = 0;
    // Restarts the app (Android only; elsewhere nothing).
    virtual void restartApp() = 0;

    // Sends a record as a platform call; a record without a text "func" is a console line and
    // is not sent.
    void call(const Json& record);
};

// Splits a platform message at every "|"; empty fields count ("a||b" gives three fields).
std::vector<std::string> splitBridgeMessage(std::string_view message);

// The desktop build: no platform behind it. Calls are dropped with a console line.
class NoBridge final : public PlatformBridge {
public:
    bool present() const override { return false; }
    void setListener(Listener) override {}
    void callPlatformFunc(const std::string& jsonText) override;
    std::optional<std::string> getVersion() override { return std::nullopt; }
    std::optional<int> getNetworkType() override { return std::nullopt; }
    std::optional<int> getBatteryQuantity() override { return std::nullopt; }
    void restartApp() override {}
};

// A platform played from a script (tests): records the calls, answers queries with set values,
// and sends messages when told, or in reply to a call by its "func".
class ScriptedBridge final : public PlatformBridge {
public:
    bool present() const override { return true; }
    void setListener(Listener listener) override { listener_ = std::move(listener); }
    void callPlatformFunc(const std::string& jsonText) override;
    std::optional<std::string> getVersion() override { return version; }
    std::optional<int> getNetworkType() override { return networkType; }
    std::optional<int> getBatteryQuantity() override { return battery; }
    void restartApp() override { ++restarts; }

    // Queues messages to send after each call whose "func" is func.
    void replyTo(const std::string& func, std::vector<std::string> messages);
    // Queues a message from the platform.
    void push(std::string message) { queued_.push_back(std::move(message)); }
    // Hands every queued message to the listener, in order; returns how many.
    size_t deliver();
    // The "func" of every call so far, in order.
    std::vector<std::string> funcs() const;

    std::vector<Json> calls;             // every call as decoded
    std::vector<std::string> callTexts;  // every call as sent
    std::optional<std::string> version;
    std::optional<int> networkType;
    std::optional<int> battery;
    int restarts = 0;

private:
    Listener listener_;
    std::map<std::string, std::vector<std::string>> replies_;
    std::vector<std::string> queued_;
};

// The client's bridge: NoBridge until another is installed.
PlatformBridge& platformBridge();
// Installs a bridge and returns the previous one; nullptr goes back to NoBridge.
std::shared_ptr<PlatformBridge> setPlatformBridge(std::shared_ptr<PlatformBridge> bridge);

}  // namespace platform
