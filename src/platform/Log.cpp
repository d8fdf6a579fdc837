/*
 * Turns each message into one escaped line and, under a single mutex, gives it to the newest live
 * capture, to stdout, or to both. Captures form a stack through previous_, so they must be
 * destroyed in the reverse order of their creation.
 */
#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
LogCapture*& activeCapture() {
    static LogCapture* capture = nullptr;
    return capture;
}

// Worker threads may log too; lines never interleave.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

namespace {
// Control characters (texts from the wire among them) shown as escapes: a line stays one line and
// cannot steer the terminal.
std::string escapeControls(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text whole; the byte 0x1b comes out
        // as the four characters \x1b.
        if (c >= 0x20 && c != 0x7F) {
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}
}  // namespace

void logLine(std::string_view raw) {
    const std::string line = escapeControls(raw);
    std::lock_guard lock(logMutex());
    LogCapture* capture = activeCapture();
    if (capture) {
        capture->lines_.emplace_back(line);
        // Without echo the line ends here; an outer capture does not get it in either case.
        if (!capture->echo_) return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
    std::lock_guard lock(logMutex());
    previous_ = activeCapture();
    activeCapture() = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(logMutex());
    activeCapture() = previous_;
}

bool LogCapture::contains(std::string_view text) const {
    // Lines are stored escaped, so a text with a real line feed matches nothing.
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace platform
