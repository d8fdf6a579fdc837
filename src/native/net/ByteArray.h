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
    explicit ByteArray(std::vector<uint8_t> bytes) : buf_(std::move(bytes)) {}
    ByteArray(const void* data, size_t size) { assign(data, size); }

    // Replaces the content by a copy of the bytes, read position at the start, not bad, not
    // reported.
    void assign(const void* data, size_t size);
    // Empties the buffer: no bytes, position 0, not bad, not reported. Keeps the capacity.
    void clear();

    void writeByte(int value);
    void writeShort(int value);  // 16 bits, two's complement
    void writeInt(int32_t value);
    void writeUInt(uint32_t value);
    void writeDouble(double value);
    void writeString(std::string_view text);
    void writeBytes(const void* data, size_t size);

    uint8_t readByte();     // 8 bits, unsigned
    int16_t readShort();    // 16 bits, signed
    uint16_t readUShort();  // 16 bits, unsigned (message ids)
    int32_t readInt();
    uint32_t readUInt();
    double readDouble();
    // A text; invalid UTF-8 sequences are replaced by U+FFFD.
    std::string readString();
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
    size_t size() const { return buf_.size(); }
    size_t remaining() const { return buf_.size() - pos_; }
    const uint8_t* data() const { return buf_.data(); }
    const std::vector<uint8_t>& bytes() const { return buf_; }

private:
    bool need(size_t n);
    uint32_t take32();

    std::vector<uint8_t> buf_;
    size_t pos_ = 0;
    bool bad_ = false;
    bool reported_ = false;
};

}  // namespace native
