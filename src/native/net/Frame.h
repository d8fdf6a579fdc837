#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace native {

// The outer frame of the game protocol, shared by the socket manager and the test server:
// a 32-bit big-endian length of the body, then the body (16-bit message id and its fields).
inline constexpr size_t kFrameHeaderBytes = 4;
inline constexpr size_t kMaxFrameBody = 1u << 20;  // 1 MiB

// Appends one framed body to out.
void appendFrame(std::vector<uint8_t>& out, const uint8_t* body, size_t size);

// Cuts a byte stream into frame bodies. Feed it what the socket read, then take frames until
// next() answers false. A length over kMaxFrameBody makes the reader fail for good: the stream
// can no longer be trusted and the session must end.
class FrameReader {
public:
    void feed(const uint8_t* data, size_t size);
    // The next complete body, or false when none is complete yet (or the reader failed).
    bool next(const uint8_t*& body, size_t& size);
    bool failed() const { return failed_; }
    uint64_t failedLength() const { return failedLength_; }
    size_t buffered() const { return buf_.size() - head_; }
    void reset();

private:
    std::vector<uint8_t> buf_;
    size_t head_ = 0;
    bool failed_ = false;
    uint64_t failedLength_ = 0;
};

}  // namespace native
