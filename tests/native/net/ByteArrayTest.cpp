#include "native/net/ByteArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using native::ByteArray;

TEST(ByteArray, WritesBigEndianAndReadsBack) {
    ByteArray b;
    b.writeShort(0x7000);
    b.writeShort(-2);
    b.writeInt(-5);
    b.writeUInt(0xDEADBEEF);
    b.writeByte(250);
    b.writeDouble(1234567890123.5);
    b.writeString("名字");
    const std::vector<uint8_t> head{0x70, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFB, 0xDE, 0xAD, 0xBE, 0xEF, 250};
    ASSERT_GE(b.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(b.bytes().begin(), b.bytes().begin() + head.size()), head);

    EXPECT_EQ(b.readUShort(), 0x7000);
    EXPECT_EQ(b.readShort(), -2);
    EXPECT_EQ(b.readInt(), -5);
    EXPECT_EQ(b.readUInt(), 0xDEADBEEFu);
    EXPECT_EQ(b.readByte(), 250);
    EXPECT_DOUBLE_EQ(b.readDouble(), 1234567890123.5);
    EXPECT_EQ(b.readString(), "名字");
    EXPECT_FALSE(b.bad());
    EXPECT_EQ(b.remaining(), 0u);
}

TEST(ByteArray, ExtremesRoundTrip) {
    ByteArray b;
    b.writeShort(std::numeric_limits<int16_t>::min());
    b.writeShort(std::numeric_limits<int16_t>::max());
    b.writeInt(std::numeric_limits<int32_t>::min());
    b.writeUInt(std::numeric_limits<uint32_t>::max());
    b.writeString("");
    EXPECT_EQ(b.readShort(), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(b.readShort(), std::numeric_limits<int16_t>::max());
    EXPECT_EQ(b.readInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(b.readUInt(), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(b.readString(), "");
    EXPECT_FALSE(b.bad());
}

// Each read past the end gives zero, consumes nothing and marks the buffer bad for good.
TEST(ByteArray, ShortReadsMarkBad) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        void (*read)(ByteArray&);
    };
    const Case cases[] = {
        {"byte of empty", {}, [](ByteArray& b) { EXPECT_EQ(b.readByte(), 0); }},
        {"short of 1", {1}, [](ByteArray& b) { EXPECT_EQ(b.readShort(), 0); }},
        {"int of 3", {1, 2, 3}, [](ByteArray& b) { EXPECT_EQ(b.readInt(), 0); }},
        {"uint of 2", {1, 2}, [](ByteArray& b) { EXPECT_EQ(b.readUInt(), 0u); }},
        {"double of 7", {1, 2, 3, 4, 5, 6, 7}, [](ByteArray& b) { EXPECT_EQ(b.readDouble(), 0.0); }},
        {"text length cut", {0, 0, 0}, [](ByteArray& b) { EXPECT_EQ(b.readString(), ""); }},
        {"text longer than rest", {0, 0, 0, 5, 'a', 'b'}, [](ByteArray& b) { EXPECT_EQ(b.readString(), ""); }},
        {"huge text length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, [](ByteArray& b) { EXPECT_EQ(b.readString(), ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ByteArray b(c.bytes);
        c.read(b);
        EXPECT_TRUE(b.bad());
        EXPECT_EQ(b.position(), 0u);
        // Once bad, even a read that would fit gives nothing.
        EXPECT_EQ(b.readByte(), 0);
        EXPECT_TRUE(b.bad());
    }
}

TEST(ByteArray, CountsAreCheckedAgainstWhatRemains) {
    struct Case {
        int32_t count;
        size_t following;
        size_t minItem;
        int32_t expected;
        bool bad;
    };
    const Case cases[] = {
        {3, 12, 4, 3, false},
        {4, 12, 4, 0, true},
        {0, 0, 4, 0, false},
        {-1, 100, 1, 0, true},
        {0x7FFFFFFF, 16, 8, 0, true},
        {5, 5, 0, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        ByteArray b;
        b.writeInt(c.count);
        for (size_t k = 0; k < c.following; ++k) b.writeByte(0);
        EXPECT_EQ(b.readCount(c.minItem), c.expected);
        EXPECT_EQ(b.bad(), c.bad);
    }
}

TEST(ByteArray, GetValuesReadsInFormatOrder) {
    ByteArray b;
    b.writeInt(7);
    b.writeShort(-3);
    b.writeString("sword");
    b.writeInt(9);
    auto v = b.getValues("isziz");
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v.integer(1), 7);
    EXPECT_EQ(v.integer(2), -3);
    EXPECT_EQ(v.text(3), "sword");
    EXPECT_EQ(v.integer(4), 9);
    // The last text is past the end: the message is bad and the value empty.
    EXPECT_EQ(v.text(5), "");
    EXPECT_TRUE(b.bad());
    // Out-of-range and wrong-kind lookups are harmless.
    EXPECT_EQ(v.integer(0), 0);
    EXPECT_EQ(v.integer(3), 0);
    EXPECT_EQ(v.text(1), "");
    EXPECT_EQ(v.text(99), "");
}

TEST(ByteArray, GetValuesRejectsUnknownLetters) {
    ByteArray b;
    b.writeInt(1);
    b.writeInt(2);
    auto v = b.getValues("ix");
    EXPECT_EQ(v.integer(1), 1);
    EXPECT_TRUE(b.bad());
}

TEST(ByteArray, GetValuesReusesItsResult) {
    ByteArray::Values v;
    for (int round = 0; round < 3; ++round) {
        ByteArray b;
        b.writeString(round == 1 ? "" : "text");
        b.writeInt(round);
        b.getValues("zi", v);
        EXPECT_EQ(v.text(1), round == 1 ? "" : "text");
        EXPECT_EQ(v.integer(2), round);
    }
}

TEST(ByteArray, ClearAndAssignResetState) {
    ByteArray b;
    b.writeInt(1);
    b.readInt();
    b.readInt();
    EXPECT_TRUE(b.bad());
    b.clear();
    EXPECT_FALSE(b.bad());
    EXPECT_EQ(b.size(), 0u);
    const uint8_t raw[] = {0, 1};
    b.assign(raw, 2);
    EXPECT_EQ(b.readShort(), 1);
    EXPECT_FALSE(b.bad());
    b.setPosition(100);
    EXPECT_EQ(b.position(), 2u);
}

TEST(ByteArray, BrokenUtf8IsRepaired) {
    const std::string cases[][2] = {
        {"plain", "plain"},
        {"\xE5\x90\x8D", "\xE5\x90\x8D"},            // 名
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},            // stray byte
        {"\xE5\x90", "\xEF\xBF\xBD"},                  // cut sequence
        // Longer texts are scanned eight bytes at a time: a fault in a full block, in the
        // second block and in the tail, and plain text of several blocks.
        {"\xFF" "bcdefghijklmnop", "\xEF\xBF\xBD" "bcdefghijklmnop"},
        {"abcdefghij\xFF" "lmnop", "abcdefghij\xEF\xBF\xBD" "lmnop"},
        {"abcdefghijklmnop\xFF", "abcdefghijklmnop\xEF\xBF\xBD"},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz0123"},
        {"mondrop \xE5\x90\x8D\xE5\x90\x8D", "mondrop \xE5\x90\x8D\xE5\x90\x8D"},
        // Short texts are tested as one word ending at their end (the first copy, near the
        // buffer's start, byte by byte below four bytes): a fault at either end of each length.
        {"\xFF", "\xEF\xBF\xBD"},
        {"a\xFF", "a\xEF\xBF\xBD"},
        {"\xFF" "bc", "\xEF\xBF\xBD" "bc"},
        {"abcde\xFF", "abcde\xEF\xBF\xBD"},
        {"\xFF" "bcdefg", "\xEF\xBF\xBD" "bcdefg"},
        {"abcdefghi\xFF", "abcdefghi\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        ByteArray b;
        b.writeString(c[0]);
        b.writeString(c[0]);
        EXPECT_EQ(b.readString(), c[1]);
        EXPECT_EQ(b.getValues("z").text(1), c[1]);
        EXPECT_FALSE(b.bad());
    }
}

TEST(ByteArray, ReadStringIntoReusesAndEmptiesOnShortReads) {
    ByteArray b;
    b.writeString("first");
    b.writeUInt(50);  // a length past the end
    b.writeShort(1);
    std::string out = "old";
    b.readString(out);
    EXPECT_EQ(out, "first");
    b.readString(out);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(b.bad());
    // The length stays unread: a new pass from there sees it again.
    b.setPosition(9);
    EXPECT_EQ(b.readUInt(), 50u);
}

// A borrowed buffer reads the caller's bytes in place. Writes, bytes(), copies and moves own a
// copy, so the caller's bytes never change and what was kept outlives them.
TEST(ByteArray, BorrowedBytesAreCopiedBeforeTheyAreKept) {
    ByteArray source;
    source.writeShort(7);
    source.writeString("text");
    std::vector<uint8_t> raw = source.bytes();
    const std::vector<uint8_t> original = raw;

    ByteArray b;
    b.writeInt(99);  // replaced by the borrow
    b.borrow(raw.data(), raw.size());
    EXPECT_TRUE(b.borrowed());
    EXPECT_EQ(b.size(), raw.size());
    EXPECT_EQ(b.data(), raw.data());
    EXPECT_EQ(b.readShort(), 7);
    ByteArray copy = b;
    EXPECT_FALSE(copy.borrowed());
    EXPECT_EQ(copy.position(), 2u);
    ByteArray assigned;
    assigned = b;
    ByteArray moved = ByteArray(b);
    ByteArray fromMove;
    {
        ByteArray again;
        again.borrow(raw.data(), raw.size());
        fromMove = std::move(again);
        EXPECT_EQ(again.size(), 0u);
    }
    ByteArray movedBorrow(std::move(b));
    EXPECT_FALSE(movedBorrow.borrowed());
    EXPECT_NE(movedBorrow.data(), raw.data());
    EXPECT_EQ(b.size(), 0u);

    b.borrow(raw.data(), raw.size());
    EXPECT_EQ(b.readShort(), 7);
    EXPECT_EQ(b.readString(), "text");
    EXPECT_EQ(b.readByte(), 0);
    EXPECT_TRUE(b.bad());
    b.writeByte(5);
    EXPECT_FALSE(b.borrowed());
    EXPECT_EQ(raw, original);
    EXPECT_EQ(b.size(), raw.size() + 1);
    EXPECT_EQ(b.bytes().back(), 5);

    ByteArray viaBytes;
    viaBytes.borrow(raw.data(), raw.size());
    const std::vector<uint8_t>& held = viaBytes.bytes();
    EXPECT_FALSE(viaBytes.borrowed());

    // The caller's bytes change: nothing kept sees it.
    std::fill(raw.begin(), raw.end(), uint8_t{0xEE});
    EXPECT_EQ(held, original);
    for (ByteArray* kept : {&copy, &assigned, &moved, &movedBorrow}) {
        kept->setPosition(2);
        EXPECT_EQ(kept->readString(), "text");
    }
    EXPECT_EQ(fromMove.readShort(), 7);
    EXPECT_EQ(fromMove.readString(), "text");
    EXPECT_EQ(viaBytes.readShort(), 7);

    b.borrow(nullptr, 0);
    EXPECT_FALSE(b.borrowed());
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.readByte(), 0);
    EXPECT_TRUE(b.bad());
}

// Reads over borrowed bytes check bounds as over owned ones and repair broken UTF-8 the same.
TEST(ByteArray, BorrowedReadsAreBoundsChecked) {
    ByteArray w;
    w.writeInt(-2);
    w.writeString("ok\xFF");
    w.writeUInt(1000);  // a text length past the end
    const std::vector<uint8_t> raw = w.bytes();
    ByteArray b;
    b.borrow(raw.data(), raw.size());
    EXPECT_EQ(b.readInt(), -2);
    EXPECT_EQ(b.readString(), "ok\xEF\xBF\xBD");
    EXPECT_FALSE(b.bad());
    EXPECT_EQ(b.readString(), "");
    EXPECT_TRUE(b.bad());
    EXPECT_EQ(b.remaining(), 4u);
    b.setPosition(1000);
    EXPECT_EQ(b.position(), raw.size());
    b.borrow(raw.data(), 3);
    EXPECT_EQ(b.readInt(), 0);
    EXPECT_TRUE(b.bad());
}
