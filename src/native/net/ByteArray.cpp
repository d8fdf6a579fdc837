/*
 * The code stores, writes and reads big-endian message data, either in its own vector or as a view
 * of the caller's bytes. All reads go through data_ and size_, so whatever changes buf_ must call
 * sync afterwards, and a write to a borrowed buffer must call own first. Reads share one position
 * and one bad mark: once a read fails, later ones return zero or empty text until the mark is
 * reset.
 */
#include "native/net/ByteArray.h"

#include <utf8.h>

#include <bit>
#include <cstring>

namespace native {

namespace {
// Whether len bytes at p hold a byte above 0x7F, eight at a time. The bytes before p down to
// floor are readable too, so a short text is tested as one word ending at its end.
bool hasHighByte(const uint8_t* p, size_t len, const uint8_t* floor) {
    // The top bit of each of the eight bytes. Words are only OR-ed together and tested once at the
    // end, as a high byte anywhere leaves its bit set.
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        any |= w;
    }
    const size_t rest = len - i;
    if (rest == 0) return (any & kHigh) != 0;
    // For 11 bytes the loop tests 8 and leaves 3. The word ending at the text's end covers bytes 3
    // to 10, and shifting the mask by 8 * 5 = 40 bits keeps just the last 3.
    if (static_cast<size_t>(p + len - floor) >= 8) {
        uint64_t w;
        std::memcpy(&w, p + len - 8, 8);
        // Keep only the last `rest` bytes of the word.
        if constexpr (std::endian::native == std::endian::little)
            w &= ~uint64_t(0) << (8 * (8 - rest));
        else
            w &= ~uint64_t(0) >> (8 * (8 - rest));
        any |= w;
    } else {
        for (; i < len; ++i) any |= p[i];
    }
    return (any & kHigh) != 0;
}

// Texts are UTF-8 by contract; a broken sequence from the wire becomes U+FFFD here so that no
// later JSON encoding of the text can fail on it.
[[gnu::noinline, gnu::cold]] void repairText(std::string& s) {
    // The text is rebuilt only when a broken sequence is found; valid non-ASCII text is left as it
    // is.
    if (utf8::find_invalid(s.begin(), s.end()) != s.end()) s = utf8::replace_invalid(s);
}
}  // namespace

const std::string& ByteArray::Values::emptyText() {
    static const std::string empty;
    return empty;
}

ByteArray& ByteArray::operator=(const ByteArray& other) {
    if (this == &other) return *this;
    buf_.assign(other.data_, other.data_ + other.size_);
    sync();
    pos_ = other.pos_;
    bad_ = other.bad_;
    reported_ = other.reported_;
    return *this;
}

// Owned bytes change hands without a copy. Borrowed ones are copied, and as the method is
// noexcept, a failed allocation there ends the program.
ByteArray& ByteArray::operator=(ByteArray&& other) noexcept {
    if (this == &other) return *this;
    if (other.borrowed_)
        buf_.assign(other.data_, other.data_ + other.size_);
    else
        buf_ = std::move(other.buf_);
    sync();
    pos_ = other.pos_;
    bad_ = other.bad_;
    reported_ = other.reported_;
    // A moved-from vector has unspecified content, so the source is emptied and synced to remain
    // usable.
    other.buf_.clear();
    other.sync();
    other.pos_ = 0;
    other.bad_ = false;
    other.reported_ = false;
    return *this;
}

void ByteArray::assign(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    buf_.assign(p, p + size);
    sync();
    pos_ = 0;
    bad_ = false;
    reported_ = false;
}

// An empty range is turned into a plain clear, so a buffer marked borrowed always has bytes.
void ByteArray::borrow(const void* data, size_t size) {
    if (size == 0) {
        clear();
        return;
    }
    buf_.clear();
    data_ = static_cast<const uint8_t*>(data);
    size_ = size;
    borrowed_ = true;
    pos_ = 0;
    bad_ = false;
    reported_ = false;
}

void ByteArray::clear() {
    buf_.clear();
    sync();
    pos_ = 0;
    bad_ = false;
    reported_ = false;
}

// Callable on a const buffer because the storage fields are mutable. The position is an offset and
// stays right, but pointers taken from data() earlier still lead to the caller's bytes.
void ByteArray::own() const {
    if (!borrowed_) return;
    buf_.assign(data_, data_ + size_);
    sync();
}

const std::vector<uint8_t>& ByteArray::bytes() const {
    own();
    return buf_;
}

void ByteArray::writeBytes(const void* data, size_t size) {
    own();
    const auto* p = static_cast<const uint8_t*>(data);
    buf_.insert(buf_.end(), p, p + size);
    // The insert may have moved the storage, so the read pointer is set again.
    sync();
}

void ByteArray::writeByte(int value) {
    const uint8_t b = static_cast<uint8_t>(value);
    writeBytes(&b, 1);
}

// Keeps the low 16 bits, so -2 is written as FF FE.
void ByteArray::writeShort(int value) {
    const auto v = static_cast<uint16_t>(value);
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    writeBytes(b, 2);
}

void ByteArray::writeUInt(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    writeBytes(b, 4);
}

void ByteArray::writeInt(int32_t value) { writeUInt(static_cast<uint32_t>(value)); }

void ByteArray::writeDouble(double value) {
    const auto v = std::bit_cast<uint64_t>(value);
    writeUInt(static_cast<uint32_t>(v >> 32));
    writeUInt(static_cast<uint32_t>(v));
}

// The length counts bytes, not characters: a text of the two bytes C3 A9 is written as 00 00 00 02
// C3 A9.
void ByteArray::writeString(std::string_view text) {
    writeUInt(static_cast<uint32_t>(text.size()));
    writeBytes(text.data(), text.size());
}

// A position past the end is clamped to the end.
void ByteArray::setPosition(size_t pos) {
    pos_ = pos <= size_ ? pos : size_;
    bad_ = false;
}

double ByteArray::readDouble() {
    // Asks for all eight bytes at once, so a short message does not lose its first half to a
    // failed read.
    if (!need(8)) return 0;
    const uint64_t hi = take32();
    const uint64_t lo = take32();
    return std::bit_cast<double>((hi << 32) | lo);
}

std::string ByteArray::readString() {
    std::string out;
    readString(out);
    return out;
}

void ByteArray::readString(std::string& out) {
    out.clear();
    if (!need(4)) return;
    const uint32_t len = take32();
    if (!need(len)) {
        // Steps back to the length field, so after a failed read the position is where the text
        // began.
        pos_ -= 4;
        return;
    }
    const uint8_t* p = data_ + pos_;
    out.assign(reinterpret_cast<const char*>(p), len);
    pos_ += len;
    if (hasHighByte(p, len, data_)) repairText(out);
}

int32_t ByteArray::readCount(size_t minItemBytes) {
    const int32_t count = readInt();
    if (bad_) return 0;
    if (minItemBytes == 0) minItemBytes = 1;
    // The product is computed in 64 bits so that a large count cannot wrap. A count of 5 with
    // 4-byte items needs 20 bytes; with 16 remaining it is rejected.
    if (count < 0 || static_cast<uint64_t>(count) * minItemBytes > remaining()) {
        bad_ = true;
        return 0;
    }
    return count;
}

ByteArray::Values ByteArray::getValues(std::string_view format) {
    Values out;
    getValues(format, out);
    return out;
}

void ByteArray::getValues(std::string_view format, Values& out) {
    auto& vals = out.values_;
    // Slots that survive the resize keep their old strings, whose storage the text case uses
    // again.
    vals.resize(format.size());
    for (size_t k = 0; k < format.size(); ++k) {
        auto& slot = vals[k];
        switch (format[k]) {
            case 'i':
                slot = readInt();
                break;
            case 's':
                slot = int32_t{readShort()};
                break;
            case 'z': {
                // Read the text straight into the kept string so its capacity is reused.
                std::string* s = std::get_if<std::string>(&slot);
                if (!s) s = &slot.emplace<std::string>();
                readString(*s);
                break;
            }
            default:
                // The size of an unknown item cannot be known, so nothing is skipped and the
                // values after it come out as 0 or empty.
                bad_ = true;
                slot = int32_t{0};
                break;
        }
    }
}

}  // namespace native
