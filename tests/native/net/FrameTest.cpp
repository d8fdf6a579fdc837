/*
 * Checks the framing that turns a byte stream into messages. appendFrame writes a four-byte length
 * and then the body; FrameReader gathers whatever pieces it is fed, and next hands out one
 * complete body at a time.
 */
#include "native/net/Frame.h"

#include <gtest/gtest.h>

using namespace native;

namespace {
std::vector<uint8_t> frame(std::vector<uint8_t> body) {
    std::vector<uint8_t> out;
    appendFrame(out, body.data(), body.size());
    return out;
}
}  // namespace

TEST(Frame, HeaderIsBigEndianBodyLength) {
    EXPECT_EQ(frame({0x70, 0x00, 9}), (std::vector<uint8_t>{0, 0, 0, 3, 0x70, 0x00, 9}));
}

// Frames come out whole however the stream was cut.
TEST(Frame, ReaderReassemblesAcrossAnySplit) {
    std::vector<uint8_t> stream;
    for (int k = 0; k < 5; ++k) {
        // The bodies are 0, 3, 6, 9 and 12 bytes long, so the first frame is a bare header and
        // must still come out as a message.
        std::vector<uint8_t> body(static_cast<size_t>(k * 3), static_cast<uint8_t>(k));
        appendFrame(stream, body.data(), body.size());
    }
    // Chunks of 1 and 2 bytes cut through the headers too; the last size feeds all 50 bytes at
    // once.
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{5}, stream.size()}) {
        SCOPED_TRACE(chunk);
        FrameReader r;
        std::vector<std::vector<uint8_t>> got;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            r.feed(stream.data() + at, std::min(chunk, stream.size() - at));
            // Drained after each feed, as one feed may complete several frames or none.
            const uint8_t* body;
            size_t size;
            while (r.next(body, size)) got.emplace_back(body, body + size);
        }
        ASSERT_EQ(got.size(), 5u);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(got[static_cast<size_t>(k)], std::vector<uint8_t>(static_cast<size_t>(k * 3), static_cast<uint8_t>(k)));
        EXPECT_EQ(r.buffered(), 0u);
        EXPECT_FALSE(r.failed());
    }
}

TEST(Frame, OversizeLengthFailsTheReader) {
    FrameReader r;
    const uint32_t len = kMaxFrameBody + 1;
    const uint8_t h[4] = {static_cast<uint8_t>(len >> 24), static_cast<uint8_t>(len >> 16),
                          static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)};
    // Only the header is fed: the length alone is enough to refuse the frame, before any body is
    // stored.
    r.feed(h, 4);
    const uint8_t* body;
    size_t size;
    EXPECT_FALSE(r.next(body, size));
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.failedLength(), len);
    // A frame at the limit itself is fine.
    FrameReader ok;
    std::vector<uint8_t> big(kMaxFrameBody, 1), stream;
    appendFrame(stream, big.data(), big.size());
    ok.feed(stream.data(), stream.size());
    ASSERT_TRUE(ok.next(body, size));
    EXPECT_EQ(size, kMaxFrameBody);
}
