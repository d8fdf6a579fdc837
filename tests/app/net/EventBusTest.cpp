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

// An event raised without fields makes none, yet reads as an empty object everywhere a JSON
// value is read from it; the first write makes the object. Fields given are kept as given (a null
// stays null), as they were when the fields were a plain JSON value.
TEST(EventBus, FieldsReadAsAnObjectUntilWritten) {
    using platform::Json;
    EventBus bus;
    Calls seen;
    bus.addEventListener("E", [&](Event& e) {
        const Event& read = e;
        // value() throws on a null, as it did on the plain JSON value.
        const std::string pos = read.data.is_object() ? std::to_string(read.data.value("pos", -1)) : "-";
        seen.push_back(read.data.dump() + " " + pos + " " +
                       (read.data.contains("pos") ? "has" : "none") + " " + (read.data.is_object() ? "object" : "other") +
                       (read.data.is_null() ? " null " : " ") + std::to_string(read.data.size()) +
                       (read.data.empty() ? " empty" : ""));
    });
    Event plain("E");
    bus.dispatchEvent(plain);
    EXPECT_FALSE(plain.data.made());
    bus.dispatchEvent("E");
    bus.dispatchEvent("E", nullptr);
    bus.dispatchEvent("E", {{"pos", 4}});
    EXPECT_EQ(seen, (Calls{"{} -1 none object 0 empty", "{} -1 none object 0 empty", "null - none other null 0 empty",
                           "{\"pos\":4} 4 has object 1"}));

    // Copies into a JSON value, by every way of spelling one, are copies of the object.
    Event none("E");
    const Json direct(none.data);
    const Json assigned = none.data;
    Json later;
    later = none.data;
    // (`Json{fields}` is left out: list-initialisation from one field set is an array of it by the
    // standard's rules, which clang follows and GCC 12 does not; no code of the client writes it.)
    const Json nested{{"fields", none.data}};
    std::vector<Json> kept;
    kept.emplace_back(none.data);
    kept.push_back(Json(none.data));
    auto takesCopy = [](Json j) { return j; };
    auto takesRef = [](const Json& j) { return j.is_object(); };
    for (const Json* j : std::initializer_list<const Json*>{&direct, &assigned, &later, &kept[0], &kept[1]}) EXPECT_EQ(*j, Json::object()) << j->dump();
    EXPECT_EQ(takesCopy(none.data), Json::object());
    EXPECT_TRUE(takesRef(none.data));
    EXPECT_EQ(nested, (Json{{"fields", Json::object()}}));
    EXPECT_EQ(platform::encodeJson(none.data), "{}");
    EXPECT_TRUE(none.data == Json::object());
    EXPECT_TRUE(Json::object() == none.data);

    // A field written then read; items in order; a copy of a made object.
    Event e("E");
    e["b"] = 2;
    e.data["a"] = "x";
    EXPECT_TRUE(e.data.made());
    EXPECT_EQ(e.data.at("b").get<int>(), 2);
    EXPECT_EQ(e.data.value("a", std::string()), "x");
    std::string order;
    for (const auto& [k, v] : e.data.items()) order += k + "=" + v.dump() + ";";
    EXPECT_EQ(order, "b=2;a=\"x\";");
    const Json copy(e.data);
    EXPECT_EQ(copy, (Json{{"b", 2}, {"a", "x"}}));
    EXPECT_EQ(Json(e.data), copy);
    EXPECT_EQ(e.data.dump(), copy.dump());
    e.data = Json::array({1, 2});
    EXPECT_TRUE(e.data.is_array());
    EXPECT_EQ(e.data.get<std::vector<int>>(), (std::vector<int>{1, 2}));
    Event copied = e;
    EXPECT_EQ(copied.data, e.data);
}

// Names up to the inline size and longer ones both travel, are upper-cased and compare as text.
TEST(EventBus, ShortAndLongNames) {
    const std::string longName(EventName::kInline + 10, 'x');
    const std::string longUpper(longName.size(), 'X');
    const std::string names[] = {"e", std::string(EventName::kInline, 'q'), longName};
    EventBus bus;
    Calls calls;
    for (const auto& n : names)
        bus.addEventListener(n, [&](Event& e) { calls.push_back(e.name + ":" + e.tag); }, n.substr(0, 1));
    for (const auto& n : names) bus.dispatchEvent(n);
    EXPECT_EQ(calls, (Calls{"E:e", std::string(EventName::kInline, 'Q') + ":q", longUpper + ":x"}));

    EventName n = longName;
    const EventName& same = n;
    n = same;
    EXPECT_EQ(n, longName);
    n = "short";
    EXPECT_EQ(n.size(), 5u);
    EXPECT_STREQ(n.c_str(), "short");
    EXPECT_EQ(fmt::format("<{}>", n), "<short>");
    n = std::string_view(n).substr(1);
    EXPECT_EQ(n, "hort");
    const std::string asText = n;
    EXPECT_EQ(asText, "hort");
    EXPECT_EQ(platform::Json(n), "hort");
}
