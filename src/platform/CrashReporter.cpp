/*
 * Turns an error into a bounded text entry that goes to the console and then to the end of a log
 * on disk. A report first cuts its message and trace, adds the time and the breadcrumbs gathered
 * so far, then moves a full log aside and appends the entry. The reporter in use sits behind a
 * shared pointer, made on first use and swapped by setCrashReporter.
 */
#include "platform/CrashReporter.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <boost/stacktrace.hpp>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

namespace platform {

namespace {

std::string utcNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

// Appends and syncs, so the entry is on disk even if the process dies right after.
bool append(const std::string& path, const std::string& text) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) createDirectory(parent.string());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = text.data();
    size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal can interrupt the write before a byte went out, so it is tried again; other
            // errors give up.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    return ok;
}

// The head of a text, marked when cut.
std::string head(std::string_view text, size_t bytes) {
    // The mark comes on top of the bound: a 5000-byte message cut at 4096 keeps 4096 bytes and
    // gains "... (5000 bytes)".
    if (text.size() <= bytes) return std::string(text);
    return std::string(text.substr(0, bytes)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// Moves a log that the entry would take past the bound aside, so the newest entries are kept.
void rotate(const std::string& path, size_t entryBytes) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A log that does not exist yet gives an error here and needs no move. With 1,048,000 bytes in
    // the log, an entry of 1,000 would pass the bound of 1,048,576, so the log is moved.
    if (ec || size + entryBytes <= DesktopCrashReporter::kLogBytes) return;
    std::filesystem::rename(path, path + ".1", ec);
    // If the move fails the old log is dropped, which keeps the bound at the price of the older
    // entries.
    if (ec) std::filesystem::remove(path, ec);
}

}  // namespace

DesktopCrashReporter::DesktopCrashReporter(std::string logPath) : logPath_(std::move(logPath)) {}

std::string DesktopCrashReporter::logPath() const {
    return logPath_.empty() ? fileUtils().writablePath() + "crash.log" : logPath_;
}

void DesktopCrashReporter::report(std::string_view message, std::string_view trace) {
    const std::string shown = head(message, kMessageBytes);
    const std::string stack = head(trace, kTraceBytes);
    log("crash report: {}", shown);
    if (!stack.empty()) log("{}", stack);
    std::string entry = "---- " + utcNow() + "\n" + shown + "\n";
    if (!stack.empty()) {
        entry += stack;
        if (entry.back() != '\n') entry += '\n';
    }
    if (!breadcrumbs_.empty()) {
        entry += "breadcrumbs:\n";
        // The breadcrumbs stay after the report, so a later one lists them again.
        for (const auto& b : breadcrumbs_) entry += "  " + b + "\n";
    }
    std::string path = logPath();
    rotate(path, entry.size());
    if (!append(path, entry)) log("crash report: cannot append to '{}'", path);
}

void DesktopCrashReporter::leaveBreadcrumb(std::string_view text) {
    breadcrumbs_.push_back(head(text, kBreadcrumbBytes));
    while (breadcrumbs_.size() > kBreadcrumbs) breadcrumbs_.pop_front();
}

void RecordingCrashReporter::report(std::string_view message, std::string_view trace) {
    reports.push_back({std::string(message), std::string(trace)});
}

std::string currentStackTrace() {
    try {
        // At most 64 frames are taken; an exception while collecting them gives an empty trace, so
        // the error can still be reported without one.
        return boost::stacktrace::to_string(boost::stacktrace::stacktrace(1, 64));
    } catch (...) {
        return {};
    }
}

namespace {
std::shared_ptr<CrashReporter>& installed() {
    static std::shared_ptr<CrashReporter> reporter = std::make_shared<DesktopCrashReporter>();
    return reporter;
}
}  // namespace

CrashReporter& crashReporter() { return *installed(); }

std::shared_ptr<CrashReporter> setCrashReporter(std::shared_ptr<CrashReporter> reporter) {
    auto previous = installed();
    installed() = reporter ? std::move(reporter) : std::make_shared<DesktopCrashReporter>();
    return previous;
}

}  // namespace platform
