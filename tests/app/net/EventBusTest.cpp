#include "app/net/EventBus.h"

#include <gtest/gtest.h>

#include "app/net/Notify.h"
#include "platform/Log.h"

namespace {
using Calls = std::vector<std::string>;
Listener record(Calls& calls, std::string what) {
    return [&calls, what](Event&) { calls.push_back(what); };
}
}  // namespace

TEST(EventBus, NamesAreUpperCasedAndTargetAndTagSet) {
    EventBus bus;
    Calls calls;
    bus.addEventListener("event_connect_on", [&](Event& e) {
        EXPECT_EQ(e.name, "EVENT_CONNECT_ON");
        EXPECT_EQ(e.target, &bus);
        calls.push_back("tag=" + e.tag);
    }, "login");
    bus.addEventListener(Notify::EVENT_CONNECT_ON, [&](Event& e) { calls.push_back("tag=" + e.tag); });
    Event e("Event_Connect_On");
    bus.dispatchEvent(e);
    EXPECT_EQ(e.name, "EVENT_CONNECT_ON");
    EXPECT_EQ(calls, (Calls{"tag=login", "tag="}));
}

// Names are tested eight letters at a time before any is changed; letters next to a-z, bytes
// above 0x7F and every position (full blocks and the tail) must come out as a plain loop has them.
TEST(EventBus, UpperCaseTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a", "A"},
        {"EVENT_ITEM_CHANGE", "EVENT_ITEM_CHANGE"},
        {"event_item_change", "EVENT_ITEM_CHANGE"},
        {"eVENT_ITEM_CHANGE", "EVENT_ITEM_CHANGE"},
        {"EVENT_ITEM_CHANGe", "EVENT_ITEM_CHANGE"},
        {"EVENT_Item", "EVENT_ITEM"},
        {"@[`{~@[`{~@[`{~", "@[`{~@[`{~@[`{~"},
        {"\xE5\x90\x8D\xE5\x90\x8D\xE5\x90z", "\xE5\x90\x8D\xE5\x90\x8D\xE5\x90Z"},
        {"\xE1\xE2\xE3\xFA\xFB\xE1\xE2\xE3", "\xE1\xE2\xE3\xFA\xFB\xE1\xE2\xE3"},
    };
    for (const auto& [in, out] : cases) {
        std::string s = in;
        EventBus::upperCase(s);
        EXPECT_EQ(s, out) << in;
    }
}

TEST(EventBus, NotifyTable) {
    EXPECT_EQ(Notify::all.size(), 145u);
    EXPECT_EQ(Notify::EVENT_CHANGE_PANELMENU, "EVENT_CHANGE_MENU");
    for (const auto& entry : Notify::all)
        if (entry.constant != "EVENT_CHANGE_PANELMENU") {
            EXPECT_EQ(entry.constant, entry.name);
        }
    EventBus bus;
    int got = 0;
    bus.addEventListener(Notify::EVENT_CHANGE_PANELMENU, [&](Event&) { ++got; });
    bus.dispatchEvent("EVENT_CHANGE_MENU");
    EXPECT_EQ(got, 1);
}

TEST(EventBus, FieldsTravelWithTheEvent) {
    EventBus bus;
    int code = 0;
    bus.addEventListener(Notify::EVENT_SOCKET_ERROR, [&](Event& e) { code = e["code"].get<int>(); });
    bus.dispatchEvent(Notify::EVENT_SOCKET_ERROR, {{"code", 3}});
    EXPECT_EQ(code, 3);
}

TEST(EventBus, ListenersRunInSubscriptionOrder) {
    EventBus bus;
    Calls calls;
    for (const char* n : {"a", "b", "c", "d", "e"}) bus.addEventListener("E", record(calls, n));
    bus.dispatchEvent("E");
    EXPECT_EQ(calls, (Calls{"a", "b", "c", "d", "e"}));
}

TEST(EventBus, SubscriptionsDuringADispatch) {
    EventBus bus;
    Calls calls;
    ListenerHandle third = 0;
    bus.addEventListener("E", [&](Event&) {
        calls.push_back("first");
        bus.addEventListener("E", record(calls, "added"));
        bus.removeEventListener(third);
    });
    bus.addEventListener("E", [&](Event&) {
        calls.push_back("second removes itself");
        // Removing the running listener is safe.
        bus.removeEventListener(2);
    });
    third = bus.addEventListener("E", record(calls, "third"));
    bus.dispatchEvent("E");
    EXPECT_EQ(calls, (Calls{"first", "second removes itself"}));
    calls.clear();
    bus.dispatchEvent("E");
    EXPECT_EQ(calls, (Calls{"first", "added"}));
    EXPECT_EQ(bus.listenerCount("E"), 3u);
}

TEST(EventBus, ThrowingListenerIsReportedAndTheDispatchGoesOn) {
    EventBus bus;
    Calls calls;
    std::vector<std::pair<std::string, std::string>> errors;
    bus.setErrorHook([&](const std::string& name, const std::string& what) { errors.emplace_back(name, what); });
    bus.addEventListener("E", record(calls, "before"));
    bus.addEventListener("E", [](Event&) { throw std::runtime_error("broken screen"); });
    bus.addEventListener("E", [](Event&) { throw 42; });
    bus.addEventListener("E", record(calls, "after"));
    bus.dispatchEvent("e");
    EXPECT_EQ(calls, (Calls{"before", "after"}));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], (std::pair<std::string, std::string>{"E", "broken screen"}));

    // Without a hook the console gets the line.
    platform::LogCapture log;
    EventBus plain;
    plain.addEventListener("X", [](Event&) { throw std::runtime_error("oops"); });
    plain.dispatchEvent("X");
    EXPECT_TRUE(log.contains("a listener of X failed: oops"));
}

TEST(EventBus, StopEndsTheDispatch) {
    EventBus bus;
    Calls calls;
    bus.addEventListener("E", [&](Event& e) {
        calls.push_back("stopper");
        e.stop();
    });
    bus.addEventListener("E", record(calls, "skipped"));
    bus.dispatchEvent("E");
    EXPECT_EQ(calls, (Calls{"stopper"}));
}

TEST(EventBus, NestedDispatchAndNilName) {
    EventBus bus;
    Calls calls;
    bus.addEventListener("OUTER", [&](Event&) {
        calls.push_back("outer");
        bus.dispatchEvent("INNER");
        calls.push_back("outer done");
    });
    bus.addEventListener("INNER", record(calls, "inner"));
    bus.addEventListener("NIL", record(calls, "nil"));
    bus.dispatchEvent("OUTER");
    Event unnamed;
    bus.dispatchEvent(unnamed);
    EXPECT_EQ(calls, (Calls{"outer", "inner", "outer done", "nil"}));
    bus.dispatchEvent("NOBODY");  // nothing subscribed: nothing happens
}

TEST(EventBus, HandlesCountFromOneAndEmptyNamesFail) {
    platform::LogCapture log;
    EventBus bus;
    EXPECT_EQ(bus.addEventListener("", [](Event&) {}), 0u);
    EXPECT_TRUE(log.contains("needs an event name"));
    EXPECT_EQ(bus.addEventListener("A", [](Event&) {}), 1u);
    EXPECT_EQ(bus.addEventListener("B", [](Event&) {}), 2u);
    bus.removeEventListener(1);
    EXPECT_EQ(bus.addEventListener("A", [](Event&) {}), 3u);
    EXPECT_EQ(bus.listenerCount(), 2u);
}

TEST(EventBus, RemoveAllDuringADispatchEndsEveryone) {
    EventBus bus;
    Calls calls;
    bus.addEventListener("E", [&](Event&) {
        calls.push_back("first");
        bus.removeAllEventListeners();
    });
    bus.addEventListener("E", record(calls, "second"));
    bus.addEventListener("F", record(calls, "other"));
    bus.dispatchEvent("E");
    bus.dispatchEvent("F");
    EXPECT_EQ(calls, (Calls{"first"}));
    EXPECT_EQ(bus.listenerCount(), 0u);
}

TEST(ListenerGroup, EndsItsSubscriptionsTogether) {
    EventBus bus;
    Calls calls;
    bus.addEventListener("E", record(calls, "outsider"));
    {
        ListenerGroup group(bus);
        group.addEventListener("E", record(calls, "g1")).addEventListener("F", record(calls, "g2"));
        EXPECT_EQ(group.size(), 2u);
        bus.dispatchEvent("E");
        bus.dispatchEvent("F");
        group.removeAllEventListeners();
        bus.dispatchEvent("F");
        group.addEventListener("F", record(calls, "g3"));
    }
    bus.dispatchEvent("E");
    bus.dispatchEvent("F");
    EXPECT_EQ(calls, (Calls{"outsider", "g1", "g2", "outsider"}));
}

TEST(ListenerGroup, OutlivingTheBusIsHarmless) {
    platform::LogCapture log;
    auto bus = std::make_unique<EventBus>();
    ListenerGroup group(*bus);
    group.addEventListener("E", [](Event&) {});
    bus.reset();
    group.addEventListener("E", [](Event&) {});
    group.removeAllEventListeners();
    EXPECT_TRUE(log.contains("the bus is gone"));
}

TEST(ListenerGroup, BoundNodeLeavingTheSceneEndsTheGroup) {
    EventBus bus;
    Calls calls;
    auto scene = engine::Node::create();
    scene->onEnter();
    auto widget = engine::Node::create();
    scene->addChild(widget);
    ASSERT_TRUE(widget->isRunning());
    ListenerGroup group(bus, widget.get());
    group.addEventListener("E", record(calls, "screen"));
    bus.dispatchEvent("E");
    widget->removeFromParent();
    bus.dispatchEvent("E");
    EXPECT_EQ(calls, (Calls{"screen"}));
    EXPECT_EQ(group.size(), 0u);
    EXPECT_EQ(bus.listenerCount(), 0u);

    // A listener of a screen that closes itself during the dispatch.
    scene->addChild(widget);
    group.addEventListener("E", [&](Event&) {
        calls.push_back("closing");
        widget->removeFromParent();
    });
    group.addEventListener("E", record(calls, "never"));
    bus.dispatchEvent("E");
    EXPECT_EQ(calls, (Calls{"screen", "closing"}));
}

TEST(ListenerGroup, GroupDestroyedBeforeItsNode) {
    EventBus bus;
    auto scene = engine::Node::create();
    scene->onEnter();
    auto widget = engine::Node::create();
    scene->addChild(widget);
    {
        ListenerGroup group(bus, widget.get());
        group.addEventListener("E", [](Event&) {});
    }
    EXPECT_EQ(bus.listenerCount(), 0u);
    widget->removeFromParent();  // the hook is gone; nothing touches the dead group
}

// A return to login rebuilds the client from inside a listener: the dispatch must stop touching
// the old bus.
TEST(EventBus, ListenerMayDestroyTheBus) {
    auto bus = std::make_unique<EventBus>();
    int calls = 0;
    bus->addEventListener("E", [&](Event&) {
        ++calls;
        bus.reset();
    });
    bus->addEventListener("E", [&](Event&) { ++calls; });
    Event e("E");
    bus->dispatchEvent(e);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bus, nullptr);
}

TEST(EventBus, NestedListenerMayDestroyTheBus) {
    auto bus = std::make_unique<EventBus>();
    Calls calls;
    // A listener's own closure goes with the bus, so none touches its captures after the end.
    bus->addEventListener("OUTER", [&](Event&) {
        calls.push_back("outer");
        bus->dispatchEvent("INNER");
    });
    bus->addEventListener("OUTER", record(calls, "outer second"));
    bus->addEventListener("INNER", [&](Event&) {
        calls.push_back("inner");
        bus.reset();
    });
    bus->addEventListener("INNER", record(calls, "inner second"));
    bus->dispatchEvent("OUTER");
    // Neither dispatch calls anybody more once the bus is gone.
    EXPECT_EQ(calls, (Calls{"outer", "inner"}));
    EXPECT_EQ(bus, nullptr);
}

TEST(EventBus, NamesComeAndGoBetweenDispatches) {
    EventBus bus;
    Calls calls;
    ListenerHandle a = bus.addEventListener("A", record(calls, "a1"));
    bus.addEventListener("B", record(calls, "b"));
    bus.dispatchEvent("A");
    bus.removeEventListener(a);  // the name's last listener: its list goes
    bus.dispatchEvent("a");
    bus.addEventListener("A", record(calls, "a2"));
    bus.dispatchEvent("A");
    bus.dispatchEvent("B");
    bus.removeAllEventListeners();
    bus.dispatchEvent("B");
    bus.addEventListener("B", record(calls, "b2"));
    bus.dispatchEvent("B");
    EXPECT_EQ(calls, (Calls{"a1", "a2", "b", "b2"}));
}
