/*
 * Checks how a numeric event id reaches a handler by way of a name. bindEvent ties the id to a
 * name, defineCallback ties the name to a function, and raise looks the function up at the moment
 * of the call, so either may be set first. call goes by name alone and returns the handler's
 * value.
 */
#include "native/net/EventRegistry.h"

#include <gtest/gtest.h>

#include "platform/Log.h"

using namespace native;

TEST(EventRegistry, BindsIdsToNamesNotFunctions) {
    EventRegistry r;
    std::vector<std::string> calls;
    r.bindEvent(4, "on_message");
    EXPECT_FALSE(r.raise(4, {})) << "a bound name without a callback is ignored";
    r.defineCallback("on_message", [&](NativeArgs a) { calls.push_back("first " + std::to_string(argInt(a, 0))); });
    EXPECT_TRUE(r.raise(4, {int64_t{7}}));
    // A later definition of the name replaces the handler without binding again.
    r.defineCallback("on_message", [&](NativeArgs) { calls.push_back("second"); });
    r.raise(4, {});
    // Binding again with the same name changes nothing.
    r.bindEvent(4, "on_message");
    r.raise(4, {});
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "second", "second"}));
    EXPECT_EQ(r.boundName(4), "on_message");
}

TEST(EventRegistry, UnboundIdsAreIgnored) {
    EventRegistry r;
    for (int id : {0, 1, 2, 10, 11, 21, 33, 36, 37}) EXPECT_FALSE(r.raise(id, {int64_t{1}}));
}

TEST(EventRegistry, NameOnlyCallbacksReturnValues) {
    EventRegistry r;
    r.defineCallback("check_touch_pos", EventRegistry::Callback([](NativeArgs) -> NativeValue { return false; }));
    auto v = r.call("check_touch_pos", {int64_t{501}, int64_t{1000}});
    ASSERT_TRUE(std::holds_alternative<bool>(v));
    EXPECT_FALSE(std::get<bool>(v));
    // An undefined name yields the empty value instead of an error.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r.call("missing", {})));
}

TEST(EventRegistry, ThrowingCallbackIsReported) {
    platform::LogCapture log;
    EventRegistry r;
    r.bindEvent(3, "on_socket_error");
    r.defineCallback("on_socket_error", [](NativeArgs) { throw std::runtime_error("boom"); });
    // The exception stays inside raise and ends up in the log. The result is still true, because a
    // handler was found and run.
    EXPECT_TRUE(r.raise(3, {int64_t{2}}));
    EXPECT_TRUE(log.contains("callback on_socket_error failed: boom"));
}

TEST(EventRegistry, CallbackMayRedefineItself) {
    EventRegistry r;
    int calls = 0;
    r.bindEvent(14, "game_scene_update");
    r.defineCallback("game_scene_update", [&](NativeArgs) {
        ++calls;
        // Replaces the function while it is running, so the registry must not destroy the running
        // one under it. The first raise adds 1 and the second, through the new function, 10: 11 in
        // all.
        r.defineCallback("game_scene_update", [&](NativeArgs) { calls += 10; });
    });
    r.raise(14, {0.016});
    r.raise(14, {0.016});
    EXPECT_EQ(calls, 11);
}

TEST(EventRegistry, ArgumentViewsToleratePoorArguments) {
    const NativeValue args[] = {int64_t{3}, 2.5, std::string("f.zip"), true};
    NativeArgs a(args);
    EXPECT_EQ(argInt(a, 0), 3);
    EXPECT_EQ(argNumber(a, 1), 2.5);
    // The fraction is cut off: 2.5 reads as 2.
    EXPECT_EQ(argInt(a, 1), 2);
    EXPECT_EQ(argText(a, 2), "f.zip");
    EXPECT_EQ(argInt(a, 3), 1);
    // An index past the end reads as zero.
    EXPECT_EQ(argInt(a, 9), 0);
    EXPECT_EQ(argText(a, 0), "");
    EXPECT_EQ(argByteArray(a, 0), nullptr);
    EXPECT_EQ(argNode(a, 0), nullptr);
}
