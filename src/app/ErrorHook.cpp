/*
 * Turns a run-time error into a block of log lines and an optional report. runGuarded catches what
 * its callable throws and hands errorHook the text with the caller's label in front; errorHook
 * then takes a call trace, logs both and passes them to the crash sink. Both sinks are shared by
 * the whole program and stay silent until a setter fills them.
 */
#include "app/ErrorHook.h"

#include <boost/stacktrace.hpp>

#include <exception>
#include <sstream>
#include <string>

#include "platform/Log.h"

namespace {
std::function<void(const std::string&, const std::string&)>& reportSink() {
    static std::function<void(const std::string&, const std::string&)> sink;
    return sink;
}
std::function<void(const std::string&)>& breadSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

std::string callTrace() {
    std::ostringstream out;
    // Skip this function and the hook itself.
    out << boost::stacktrace::stacktrace(2, 64);
    return out.str();
}
}  // namespace

std::string errorHook(std::string_view message) {
    const std::string trace = callTrace();
    std::string full = std::string(message) + "\n" + trace;
    const std::string dashes(40, '-');
    platform::log("{}", dashes);
    platform::log("client error: {}\n", full);
    platform::log("{}", trace);
    platform::log("{}", dashes);
    if (auto& sink = reportSink()) sink(std::string(message), trace);
    return full;
}

void setCrashReportSink(std::function<void(const std::string&, const std::string&)> sink) {
    reportSink() = std::move(sink);
}

void runGuarded(std::string_view what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        // The stack has already unwound to this handler, so the trace shows who called runGuarded
        // and not where fn threw.
        errorHook(std::string(what) + ": " + e.what());
    } catch (...) {
        errorHook(std::string(what) + ": unknown exception");
    }
}

void sendBread(std::string_view text) {
    if (auto& sink = breadSink()) sink(std::string(text));
}

void setBreadcrumbSink(std::function<void(const std::string&)> sink) { breadSink() = std::move(sink); }
