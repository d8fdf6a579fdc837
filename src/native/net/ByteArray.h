#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace native {

// A message buffer of the game protocol: big-endian integers, texts as a 32-bit byte length and
// the UTF-8 bytes. Writes append; reads advance a read position and are bounds-checked: a read
// past the end returns zero (or the empty text), reads nothing more and marks the buffer bad, so a
// short or malformed message can never read foreign memory or make a reader run away.
class ByteArray {
public:
    // The values of getValues, in format order. Indexes start at 1, as the handlers count them.
    class Values {
    public:
        using Value = std::variant<int32_t, std::string>;

        size_t size() const { return values_.size(); }
        // The integer at index n (1-based); 0 when out of range or a text.
        int32_t integer(size_t n) const {
            if (n == 0 || n > values_.size()) return 0;
            const auto* v = std::get_if<int32_t>(&values_[n - 1]);
            return v ? *v : 0;
        }
        // The text at index n (1-based); empty when out of range or an integer.
        const std::string& text(size_t n) const {
            if (n == 0 || n > values_.size()) return emptyText();
            const auto* v = std::get_if<std::string>(&values_[n - 1]);
            return v ? *v : emptyText();
        }
        const Value& operator[](size_t n) const { return values_.at(n - 1); }

    private:
        friend class ByteArray;
        static const std::string& emptyText();
        std::vector<Value> values_;
    };

    ByteArray() = default;
    explicit ByteArray(std::vector<uint8_t> bytes) : buf_(std::move(bytes)) { sync(); }
    ByteArray(const void* data, size_t size) { assign(data, size); }
    // Copies and moves own their bytes: a copy or move of a borrowed buffer copies the borrowed
    // bytes, so it never outlives them.
    ByteArray(const ByteArray& other) { *this = other; }
    ByteArray& operator=(const ByteArray& other);
    ByteArray(ByteArray&& other) noexcept { *this = std::move(other); }
    ByteArray& operator=(ByteArray&& other) noexcept;

    // Replaces the content by a copy of the bytes, read position at the start, not bad, not
    // reported.
    void assign(const void* data, size_t size);
    // The same without the copy: reads go to the caller's bytes, which must stay unchanged and
    // alive until the next assign, borrow or clear. A write, bytes(), a copy or a move first
    // copies them.
    void borrow(const void* data, size_t size);
    bool borrowed() const { return borrowed_; }
    // Empties the buffer: no bytes, position 0, not bad, not reported. Keeps the capacity.
    void clear();

    void writeByte(int value);
    void writeShort(int value);  // 16 bits, two's complement
    void writeInt(int32_t value);
    void writeUInt(uint32_t value);
    void writeDouble(double value);
    void writeString(std::string_view text);
    void writeBytes(const void* data, size_t size);

    uint8_t readByte() { return need(1) ? data_[pos_++] : 0; }          // 8 bits, unsigned
    int16_t readShort() { return static_cast<int16_t>(readUShort()); }  // 16 bits, signed
    uint16_t readUShort() {                                              // 16 bits, unsigned (message ids)
        if (!need(2)) return 0;
        const uint16_t v = static_cast<uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    int32_t readInt() { return static_cast<int32_t>(readUInt()); }
    uint32_t readUInt() { return need(4) ? take32() : 0; }
    double readDouble();
    // A text; invalid UTF-8 sequences are replaced by U+FFFD.
    std::string readString();
    // The same into out, reusing its capacity; out is empty after a short read.
    void readString(std::string& out);
    // A count of records that follow, each at least minItemBytes long. A negative count, or one
    // that could not fit in the bytes that remain, marks the buffer bad and gives 0, so a loop over
    // the count never runs past the message and never allocates for what is not there.
    int32_t readCount(size_t minItemBytes = 1);

    // Several values at once: "i" 32-bit integer, "s" 16-bit integer, "z" text. An unknown letter
    // marks the buffer bad. After a short read the remaining values are 0 or empty.
    Values getValues(std::string_view format);
    // The same, reusing the caller's result object (no allocation once it has grown).
    void getValues(std::string_view format, Values& out);

    // Bad: a read of this pass went past the end. Each reader of a message judges it by its own
    // reads: setPosition starts a new pass, not bad.
    bool bad() const { return bad_; }
    void markBad() { bad_ = true; }
    // Reported: some reader already put a console line about this message being short, so the
    // next one need not repeat it. Survives setPosition.
    bool reported() const { return reported_; }
    void markReported() { reported_ = true; }
    size_t position() const { return pos_; }
    void setPosition(size_t pos);
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    const uint8_t* data() const { return data_; }
    // The bytes as a vector (borrowed ones are copied first).
    const std::vector<uint8_t>& bytes() const;

private:
    bool need(size_t n) {
        if (bad_) return false;
        if (size_ - pos_ < n) {
            bad_ = true;
            return false;
        }
        return true;
    }
    uint32_t take32() {
        const uint8_t* p = data_ + pos_;
        pos_ += 4;
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
    }
    // Copies borrowed bytes into buf_.
    void own() const;
    // Points the reads at buf_.
    void sync() const {
        data_ = buf_.data();
        size_ = buf_.size();
        borrowed_ = false;
    }

    // The bytes read: buf_'s, or the caller's while borrowed.
    mutable std::vector<uint8_t> buf_;
    mutable const uint8_t* data_ = nullptr;
    mutable size_t size_ = 0;
    mutable bool borrowed_ = false;
    size_t pos_ = 0;
    bool bad_ = false;
    bool reported_ = false;
};

}  // namespace native
