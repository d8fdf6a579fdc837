/*
 * Puts message bodies into length-prefixed frames and cuts them back out of a byte stream that may
 * split or join frames at any point. feed() appends to one buffer and next() moves head_ along it.
 */
#include "native/net/Frame.h"

namespace native {

void appendFrame(std::vector<uint8_t>& out, const uint8_t* body, size_t size) {
    const auto n = static_cast<uint32_t>(size);
    const uint8_t h[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                          static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    out.insert(out.end(), h, h + 4);
    out.insert(out.end(), body, body + size);
}

void FrameReader::feed(const uint8_t* data, size_t size) {
    if (failed_) return;
    // Drop what was consumed before growing, so the buffer stays about one read long.
    if (head_ > 0 && head_ == buf_.size()) {
        buf_.clear();
        head_ = 0;
    } else if (head_ > 64 * 1024 && head_ * 2 > buf_.size()) {
        // Erasing moves the unread tail to the front; waiting until more than half is consumed
        // means fewer bytes are moved than dropped.
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    buf_.insert(buf_.end(), data, data + size);
}

bool FrameReader::next(const uint8_t*& body, size_t& size) {
    if (failed_) return false;
    const size_t avail = buf_.size() - head_;
    if (avail < kFrameHeaderBytes) return false;
    const uint8_t* p = buf_.data() + head_;
    const uint32_t len = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
    if (len > kMaxFrameBody) {
        failed_ = true;
        failedLength_ = len;
        return false;
    }
    // head_ stays put, so the same header is read again after the next feed().
    if (avail - kFrameHeaderBytes < len) return false;
    // body points into buf_, so use it before the next feed() or reset().
    body = p + kFrameHeaderBytes;
    size = len;
    head_ += kFrameHeaderBytes + len;
    return true;
}

void FrameReader::reset() {
    buf_.clear();
    head_ = 0;
    failed_ = false;
    failedLength_ = 0;
}

}  // namespace native
