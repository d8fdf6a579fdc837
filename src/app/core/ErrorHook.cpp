/*
 * Turns run-time failures into one block in the log and one crash report. Guarded calls and the
 * terminate handler both reduce an exception to a line of text and pass it to errorHook, which
 * adds the call stack. After a guarded failure the caller carries on; the terminate handler ends
 * the process.
 */
#include "app/core/ErrorHook.h"

#include <boost/stacktrace.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>

#include "platform/CrashReporter.h"
#include "platform/Log.h"

namespace {
std::string callTrace() {
    std::ostringstream out;
    // Start at the hook's caller (the hook and this function are left out).
    out << boost::stacktrace::stacktrace(1, 64);
    return out.str();
}
}  // namespace

std::string errorHook(std::string_view message) {
    const std::string trace = callTrace();
    std::string full = std::string(message) + "\n" + trace;
    const std::string dashes(40, '-');
    platform::log("{}", dashes);
    platform::log("client error: {}", full);
    platform::log("{}", trace);
    platform::log("{}", dashes);
    // The report takes the message and the trace as separate arguments, while the log and the
    // return value use the joined text.
    platform::crashReporter().report(message, trace);
    return full;
}

void runGuarded(std::string_view what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        errorHook(std::string(what) + ": " + e.what());
    } catch (...) {
        errorHook(std::string(what) + ": unknown exception");
    }
}

void installTerminateHook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::set_terminate([] {
        std::string what = "terminate without an exception";
        // Null when terminate was called with no exception in flight, and the first text then
        // stands. Otherwise rethrowing gives access to the exception's type and message.
        if (auto e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                what = std::string("uncaught exception: ") + ex.what();
            } catch (...) {
                what = "uncaught exception of unknown type";
            }
        }
        errorHook(what);
        // The process ends now: get the console out, and say why on the error stream too.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", what.c_str());
        // A terminate handler must not return.
        std::abort();
    });
}

void sendBread(std::string_view text) { platform::crashReporter().leaveBreadcrumb(text); }
