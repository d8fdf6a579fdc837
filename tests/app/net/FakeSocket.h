#pragma once

#include <functional>
#include <string>
#include <vector>

#include "native/net/SocketManager.h"

// A socket layer that records what the client asks of it; connect results are given by the test.
class FakeSocket final : public native::SocketManager {
public:
    struct Attempt {
        std::string host;
        int port;
        ConnectCallback callback;
    };

    native::ByteArray& getSendByteArray() override {
        buffer.clear();
        return buffer;
    }
    void sendPacket() override {
        sent.push_back(buffer.bytes());
        buffer.clear();
    }
    void startSocketAsync(const std::string& host, int port, ConnectCallback cb) override {
        attempts.push_back({host, port, std::move(cb)});
    }
    void stopSocket() override { ++stops; }
    void poll() override {}
    bool isConnected() const override { return false; }

    // Delivers the result of attempt n (from 0).
    void finish(size_t n, bool ok) {
        auto cb = std::move(attempts.at(n).callback);
        if (cb) cb(ok);
    }

    native::ByteArray buffer;
    std::vector<std::vector<uint8_t>> sent;
    std::vector<Attempt> attempts;
    int stops = 0;
};
