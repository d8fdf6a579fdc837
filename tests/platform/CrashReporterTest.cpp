/*
 * Checks the crash reporter that writes to the log and appends to a file, the swapping of the
 * process-wide reporter, and the stack trace text. Breadcrumbs are left first and go into the
 * report that follows, so each test orders its calls that way. Log captures collect the console
 * lines, and the files are read back once the reports are made.
 */
#include "platform/CrashReporter.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "TempDir.h"

#include <gtest/gtest.h>

TEST(CrashReporter, DesktopPrintsAndAppendsWithBreadcrumbs) {
    platform_test::TempDir dir;
    platform::DesktopCrashReporter reporter(dir / "crash.log");
    // Three more than are kept, so the first three fall out: with 35 steps, numbered 0 to 34, the
    // oldest one left is step 3.
    for (size_t i = 0; i < platform::DesktopCrashReporter::kBreadcrumbs + 3; ++i)
        reporter.leaveBreadcrumb("step " + std::to_string(i));
    platform::LogCapture logs;
    reporter.report("attempt to index a nil value", "stack traceback:\n  Panel_bag.onOpen");
    reporter.report("second error", "");
    EXPECT_TRUE(logs.contains("crash report: attempt to index a nil value"));
    EXPECT_TRUE(logs.contains("Panel_bag.onOpen"));

    std::string text = *platform::readFile(dir / "crash.log");
    // Searching for the message and the trace as one string also checks that they stand together,
    // each ending in a newline.
    size_t first = text.find("attempt to index a nil value\nstack traceback:\n  Panel_bag.onOpen\n");
    size_t second = text.find("second error\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second) << "appended in order";
    EXPECT_EQ(text.find("  step 2\n"), std::string::npos) << "only the last breadcrumbs are kept";
    EXPECT_NE(text.find("  step 3\n"), std::string::npos);
    EXPECT_NE(text.find("  step 34\n"), std::string::npos);
}

TEST(CrashReporter, DefaultLogLivesInTheWritableFolderAndReportersCanBeSwapped) {
    platform_test::TempDir dir;
    // The default reporter takes its path from the process-wide file utilities, so the folder is
    // set before the report.
    platform::fileUtils().setWritablePath(dir / "w");
    platform::LogCapture logs;
    platform::crashReporter().report("boom", "trace");
    EXPECT_TRUE(platform::isFile(dir / "w/crash.log"));

    auto recording = std::make_shared<platform::RecordingCrashReporter>();
    auto previous = platform::setCrashReporter(recording);
    platform::crashReporter().leaveBreadcrumb("enter SceneUpdate");
    platform::crashReporter().report("bad", "t");
    ASSERT_EQ(recording->reports.size(), 1u);
    EXPECT_EQ(recording->reports[0].message, "bad");
    EXPECT_EQ(recording->reports[0].trace, "t");
    EXPECT_EQ(recording->breadcrumbs, std::vector<std::string>{"enter SceneUpdate"});
    // The reporter is shared by the whole process, so the earlier one is put back for the tests
    // that follow.
    platform::setCrashReporter(previous);
}

namespace {
// Must not be inlined, or there might be no frame of this name to find in the trace.
[[gnu::noinline]] std::string traceFromHere() { return platform::currentStackTrace(); }
}  // namespace

TEST(CrashReporter, CurrentStackTraceNamesTheCallers) {
    std::string trace = traceFromHere();
    EXPECT_NE(trace.find("traceFromHere"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("currentStackTrace"), std::string::npos) << "its own frame is left out";
}

// A push that fails the same way thousands of times keeps the log within its bound, the newest
// entries in it.
TEST(CrashReporter, TheLogStaysWithinItsBoundAndKeepsTheNewestEntries) {
    using R = platform::DesktopCrashReporter;
    platform_test::TempDir dir;
    R reporter(dir / "crash.log");
    reporter.leaveBreadcrumb(std::string(100000, 'b'));
    platform::LogCapture logs;
    const std::string trace(5000, 't');
    // The traces alone come to 600 * 5000 = 3000000 bytes, and report 7 adds one huge message in
    // the middle of the run.
    for (int i = 0; i < 600; ++i)
        reporter.report("push " + std::to_string(i) + ": attempt to index a nil value " + std::string(i == 7 ? 300000 : 0, 'x'),
                        trace);
    const std::string log = *platform::readFile(dir / "crash.log");
    // The full log moves to this second file, so the bound applies to each of the two.
    const std::string older = *platform::readFile(dir / "crash.log.1");
    EXPECT_LE(log.size(), R::kLogBytes);
    EXPECT_LE(older.size(), R::kLogBytes);
    // Shows that the log is moved when it is well filled, not long before.
    EXPECT_GT(older.size(), R::kLogBytes / 2);
    EXPECT_NE(log.find("push 599: attempt"), std::string::npos);
    EXPECT_EQ(log.find("push 0: attempt"), std::string::npos);
    for (const auto& line : logs.lines()) EXPECT_LE(line.size(), R::kTraceBytes + 100);

    // One huge message and breadcrumb keep their heads.
    platform_test::TempDir other;
    R one(other / "crash.log");
    one.leaveBreadcrumb(std::string(100000, 'b'));
    one.report(std::string(300000, 'm'), std::string(300000, 't'));
    const std::string entry = *platform::readFile(other / "crash.log");
    // The 200 bytes leave room for what surrounds the three cut texts, such as the notes giving
    // their full lengths.
    EXPECT_LT(entry.size(), R::kMessageBytes + R::kTraceBytes + R::kBreadcrumbBytes + 200);
    EXPECT_NE(entry.find("... (300000 bytes)"), std::string::npos);
    EXPECT_NE(entry.find("... (100000 bytes)"), std::string::npos);
}
