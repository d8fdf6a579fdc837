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

void logLine(std::string_view line) {
    std::lock_guard lock(logMutex());
    LogCapture* capture = activeCapture();
    if (capture) {
        capture->lines_.emplace_back(line);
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
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace platform
