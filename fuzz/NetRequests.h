#pragma once

// The network client's own requests as steps of the network target: every sender, the sign-in
// requests and the script channel's, each with arguments read from the step's bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/net/NetClient.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"

namespace testserver {
class GameServer;
}
namespace platform {
class ManualClock;
}

namespace fuzznet {

// Reads a step's bytes in order; past the end every value is 0 and every text empty.
struct StepReader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() { return n ? (--n, *p++) : 0; }
    int16_t int16() {
        const int high = byte();
        return static_cast<int16_t>(high << 8 | byte());
    }
    int32_t int32() {
        const uint32_t high = static_cast<uint16_t>(int16());
        return static_cast<int32_t>(high << 16 | static_cast<uint16_t>(int16()));
    }
    // [1-byte length][bytes]
    std::string text() {
        const size_t len = std::min<size_t>(byte(), n);
        std::string out(reinterpret_cast<const char*>(p), len);
        p += len;
        n -= len;
        return out;
    }
    std::string rest() { return std::string(reinterpret_cast<const char*>(p), std::exchange(n, 0)); }
};

// The parts of an input: a message in the aimed form (0xFF, a 3-byte length, the body), and a
// step of the harness's own (its selector, a 3-byte length, the bytes).
std::string aimedMessage(const std::vector<uint8_t>& body);
std::string stepOf(uint8_t selector, const std::string& bytes);
std::string stepOf(uint8_t selector, std::initializer_list<int> bytes, const std::string& text = "");

// One request: its name, its arguments in order ('i' a 4-byte number, 't' a text of
// StepReader::text), and the call.
struct Request {
    const char* name;
    const char* args;
    void (*send)(NetClient&, StepReader&);
};

// Every request; a step [index][arguments] sends requests()[index % count].
std::pair<const Request*, size_t> requests();
void sendRequest(NetClient& net, StepReader& in);

// A network client on a socket layer of its own, connected over loopback to a test server; every
// message it hears is kept.
struct LoopbackClient {
    native::EventRegistry events;
    native::AsioManager socket{events};
    std::vector<std::vector<uint8_t>> heard;
    NetClient net{socket};
    // Connects; the server's waits run this socket layer from then on. False when it cannot.
    bool connect(testserver::GameServer& server, int timeoutMs = 30000);
    // Waits until the server has answered everything asked and sent before: the answer to a
    // look-up of the item type `marker` (which the server must know) has come; that answer is
    // dropped. False when it did not come.
    bool settle(testserver::GameServer& server, int32_t marker);
};

// The play script's world (testserver::installPlayScript) over loopback with the platform clock
// held still and the world's chances seeded the same, so every recording is the same: a client signs in, creates a role, enters and asks
// the entry screen's script; then each request step `requests` gives for that entry is sent
// ([index][arguments] as above) and what it heard is kept. Nothing when the world did not answer.
struct PlayRecord {
    std::vector<std::vector<uint8_t>> entry;  // message bodies
    std::vector<std::string> requests;
    std::vector<std::vector<std::vector<uint8_t>>> answers;  // per request sent
};
using PlayRequests = std::function<std::vector<std::string>(const std::vector<std::vector<uint8_t>>& entry)>;
// Called after the requests with the session still open: the record so far, the client, its
// server and the held clock, which it may move on (the world's timed behaviour runs at the
// server's ticks, on that clock).
using PlayAfter = std::function<void(const PlayRecord&, LoopbackClient&, testserver::GameServer&, platform::ManualClock&)>;
PlayRecord recordPlay(const std::string& resDir, const PlayRequests& requests = {}, const PlayAfter& after = {});

}  // namespace fuzznet
