/*
 * Holds what the bridges share and the two implementations' call handling. Outgoing records are
 * checked by call() and sent as text through callPlatformFunc(), which NoBridge logs and
 * ScriptedBridge records. In the scripted one, a call may queue replies, but nothing reaches the
 * listener until deliver() runs. The installed bridge lives in one static pointer that is never
 * null.
 */
#include "platform/PlatformBridge.h"

#include "platform/Log.h"

namespace platform {

void PlatformBridge::call(const Json& record) {
    if (!record.is_object() || !record.contains("func") || !record["func"].is_string()) {
        log("bridge: a platform call without \"func\" was not sent");
        return;
    }
    callPlatformFunc(encodeJson(record));
}

std::vector<std::string> splitBridgeMessage(std::string_view message) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t bar = message.find('|', start);
        // With no bar left, the rest is the last field, even if empty: "a|" gives "a" and "", and
        // "" gives one empty field.
        if (bar == std::string_view::npos) {
            fields.emplace_back(message.substr(start));
            return fields;
        }
        fields.emplace_back(message.substr(start, bar - start));
        start = bar + 1;
    }
}

namespace {
std::string funcOf(const std::string& jsonText, Json* decoded) {
    auto record = decodeJson(jsonText);
    if (!record || !record->is_object() || !record->contains("func") || !(*record)["func"].is_string())
        return {};
    if (decoded) *decoded = *record;
    return (*record)["func"].get<std::string>();
}
}  // namespace

void NoBridge::callPlatformFunc(const std::string& jsonText) {
    std::string func = funcOf(jsonText, nullptr);
    log("bridge: no platform on this build; the call '{}' is dropped", func.empty() ? "?" : func);
}

void ScriptedBridge::callPlatformFunc(const std::string& jsonText) {
    Json record;
    std::string func = funcOf(jsonText, &record);
    // Kept before the check, so callTexts can be longer than calls. Only records with a text
    // "func" enter calls, which funcs() relies on.
    callTexts.push_back(jsonText);
    if (func.empty()) {
        log("bridge: a platform call that is not a record with \"func\": {}", jsonText);
        return;
    }
    calls.push_back(record);
    auto it = replies_.find(func);
    if (it != replies_.end())
        for (const auto& m : it->second) queued_.push_back(m);
}

void ScriptedBridge::replyTo(const std::string& func, std::vector<std::string> messages) {
    replies_[func] = std::move(messages);
}

size_t ScriptedBridge::deliver() {
    size_t count = 0;
    // Messages queued by the listener itself go out in the same round, after these.
    while (!queued_.empty()) {
        // Taken out before the listener runs, because the listener may push to queued_ and move
        // its storage.
        std::string message = std::move(queued_.front());
        queued_.erase(queued_.begin());
        ++count;
        // Without a listener the message is still used up and counted.
        if (!listener_) continue;
        try {
            listener_(message);
        } catch (const std::exception& e) {
            log("bridge: the handling of '{}' failed: {}", message, e.what());
        } catch (...) {
            log("bridge: the handling of '{}' failed", message);
        }
    }
    return count;
}

std::vector<std::string> ScriptedBridge::funcs() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c["func"].get<std::string>());
    return out;
}

namespace {
std::shared_ptr<PlatformBridge>& installedBridge() {
    static std::shared_ptr<PlatformBridge> bridge = std::make_shared<NoBridge>();
    return bridge;
}
}  // namespace

PlatformBridge& platformBridge() { return *installedBridge(); }

std::shared_ptr<PlatformBridge> setPlatformBridge(std::shared_ptr<PlatformBridge> bridge) {
    // This copy keeps the old bridge alive for the caller. A reference from platformBridge() does
    // not, so it must not outlast the bridge's owners.
    auto previous = installedBridge();
    installedBridge() = bridge ? std::move(bridge) : std::make_shared<NoBridge>();
    return previous;
}

}  // namespace platform
