#include "platform/CrashReporter.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "TempDir.h"

#include <gtest/gtest.h>

TEST(CrashReporter, DesktopPrintsAndAppendsWithBreadcrumbs) {
    platform_test::TempDir dir;
    platform::DesktopCrashReporter reporter(dir / "crash.log");
    for (size_t i = 0; i < platform::DesktopCrashReporter::kBreadcrumbs + 3; ++i)
        reporter.leaveBreadcrumb("step " + std::to_string(i));
    platform::LogCapture logs;
    reporter.report("attempt to index a nil value", "stack traceback:\n  Panel_bag.onOpen");
    reporter.report("second error", "");
    EXPECT_TRUE(logs.contains("crash report: attempt to index a nil value"));
    EXPECT_TRUE(logs.contains("Panel_bag.onOpen"));

    std::string text = *platform::readFile(dir / "crash.log");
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
    platform::setCrashReporter(previous);
}

namespace {
[[gnu::noinline]] std::string traceFromHere() { return platform::currentStackTrace(); }
}  // namespace

TEST(CrashReporter, CurrentStackTraceNamesTheCallers) {
    std::string trace = traceFromHere();
    EXPECT_NE(trace.find("traceFromHere"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("currentStackTrace"), std::string::npos) << "its own frame is left out";
}
