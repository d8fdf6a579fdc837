#pragma once

#include <functional>
#include <string>
#include <string_view>

// The one handler of run-time errors: prints the message with its call trace between two lines
// of 40 dashes and sends both to the crash reporter. Returns the message with its trace.
std::string errorHook(std::string_view message);

// Where errorHook sends its report (message, call trace); none on the desktop build.
void setCrashReportSink(std::function<void(const std::string& message, const std::string& trace)> sink);

// Runs fn; an exception it throws goes to errorHook and the rest of fn is lost.
void runGuarded(std::string_view what, const std::function<void()>& fn);

// Passes a breadcrumb to the crash reporter when one is installed (nothing calls it).
void sendBread(std::string_view text);
void setBreadcrumbSink(std::function<void(const std::string& text)> sink);
