#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where run-time errors go: a message with its call trace, plus breadcrumbs (short notes on what
// the client did last) that accompany later reports.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    // Reports one error with its call trace.
    virtual void report(std::string_view message, std::string_view trace) = 0;
    // Notes what the client is doing, for the next report.
    virtual void leaveBreadcrumb(std::string_view text) = 0;
};

// The desktop reporter: prints each report and appends it, with the last breadcrumbs, to
// "crash.log" in the writable folder (or the file given). The log is bounded: an entry that would
// take it past kLogBytes first moves it to "crash.log.1" (replacing the older one), and each entry
// keeps the heads of its message, trace and breadcrumbs.
class DesktopCrashReporter final : public CrashReporter {
public:
    static constexpr size_t kBreadcrumbs = 32;  // kept for each report
    static constexpr size_t kLogBytes = 1 << 20;
    static constexpr size_t kMessageBytes = 4096;
    static constexpr size_t kTraceBytes = 16384;
    static constexpr size_t kBreadcrumbBytes = 256;

    // An empty path means fileUtils().writablePath() + "crash.log", looked up at each report.
    explicit DesktopCrashReporter(std::string logPath = {});
    void report(std::string_view message, std::string_view trace) override;
    void leaveBreadcrumb(std::string_view text) override;
    // The crash log file.
    std::string logPath() const;

private:
    std::string logPath_;
    std::deque<std::string> breadcrumbs_;
};

// Keeps everything it is told (tests).
class RecordingCrashReporter final : public CrashReporter {
public:
    struct Report {
        std::string message;
        std::string trace;
    };
    void report(std::string_view message, std::string_view trace) override;
    void leaveBreadcrumb(std::string_view text) override { breadcrumbs.emplace_back(text); }

    std::vector<Report> reports;
    std::vector<std::string> breadcrumbs;
};

// The call trace of the calling thread, one frame a line (function, file and line where known),
// without this function's own frame.
std::string currentStackTrace();

// The client's reporter; a DesktopCrashReporter until another is installed.
CrashReporter& crashReporter();
// Installs a reporter and returns the previous one; nullptr goes back to the desktop reporter.
std::shared_ptr<CrashReporter> setCrashReporter(std::shared_ptr<CrashReporter> reporter);

}  // namespace platform
