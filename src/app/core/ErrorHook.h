#pragma once

#include <functional>
#include <string>
#include <string_view>

// The one handler of run-time errors: prints the message with its call trace between two lines
// of 40 dashes and sends both to the crash reporter (platform::crashReporter()). The trace is
// the process's own stack at the hook, from boost::stacktrace (libbacktrace backend). Returns
// the message with its trace.
std::string errorHook(std::string_view message);

// Runs fn; an exception it throws goes to errorHook and the rest of fn is lost.
void runGuarded(std::string_view what, const std::function<void()>& fn);

// Makes an exception that escapes everything go through errorHook before the process ends.
void installTerminateHook();

// Passes a breadcrumb to the crash reporter (nothing of the client calls it).
void sendBread(std::string_view text);
