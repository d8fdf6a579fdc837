// The actor tail of the avatar change: its decoding, the record it writes, and the callbacks
// raised when it changes the magic weapon (38) or the own role's statuses (32).
#include <gtest/gtest.h>

#include <functional>

#include "NativeWorld.h"
#include "native/ActorTail.h"
#include "platform/Log.h"
#include "testserver/world/ActorLooks.h"

namespace {

using namespace native;
using nativetest::World;
using E = ActorTailEntry;
using W = testserver::Writer;

E num(int key, int32_t v) { return E::number(key, v); }
E txt(int key, std::string t) { return E::textAttr(key, std::move(t)); }
E status(int id, int32_t seconds, int32_t param) { return E::status(id, seconds, param); }

// The bytes of a tail as a message body after a 2-byte id, positioned at the tail.
ByteArray tailBytes(const std::function<void(W&)>& write) {
    W w(0);
    write(w);
    ByteArray b(w.bytes());
    // Taking the id off here means remaining() counts tail bytes alone, so the decoding test can
    // expect 0 once the last entry is read.
    b.readUShort();
    return b;
}

// A tail is a count and then, for each entry, a kind, a key and the value: kind 0 carries a
// number, kind 1 a text, kind 2 the seconds and parameter of a status. So 1, 2, 42, 3600, 3
// decodes to status(42, 3600, 3). A body that ends before the count is a valid empty tail, just
// like a count of 0. Statuses and attributes have separate key spaces, so net_fabao may appear
// once as each.
TEST(ActorTail, DecodesGoodTails) {
    struct {
        const char* name;
        std::function<void(W&)> write;
        std::vector<E> want;
    } cases[] = {
        {"no tail", [](W&) {}, {}},
        {"count 0", [](W& w) { w.i(0); }, {}},
        {"magic weapon", [](W& w) { w.i(1).b(0).s(net_fabao).i(3); }, {num(net_fabao, 3)}},
        {"title", [](W& w) { w.i(1).b(1).s(net_name_pre).z("1|title/img_ch2.png"); }, {txt(net_name_pre, "1|title/img_ch2.png")}},
        {"status", [](W& w) { w.i(1).b(2).s(42).i(3600).i(3); }, {status(42, 3600, 3)}},
        {"a status and an attribute of the same number",
         [](W& w) { w.i(2).b(2).s(net_fabao).i(10).i(1).b(0).s(net_fabao).i(2); },
         {status(net_fabao, 10, 1), num(net_fabao, 2)}},
        {"written by the server's helper, in order",
         [](W& w) {
             // A round trip: the helper writes the same list that is expected back, which holds
             // the server's writer and this decoder to one layout.
             testserver::writeActorTail(w, {txt(net_guild_name, "龙门"), num(net_guild_title, 1000), status(26, 0, 1),
                                            num(net_pkvalue, -5)});
         },
         {txt(net_guild_name, "龙门"), num(net_guild_title, 1000), status(26, 0, 1), num(net_pkvalue, -5)}},
    };
    for (auto& c : cases) {
        ByteArray b = tailBytes(c.write);
        std::string error;
        auto got = readActorTail(b, error);
        // This must stop the test on a refusal, because the next line dereferences the result.
        ASSERT_TRUE(got) << c.name << ": " << error;
        EXPECT_EQ(*got, c.want) << c.name;
        EXPECT_EQ(b.remaining(), 0u) << c.name;
    }
}

// Each row breaks one rule, and its piece of the reason shows that the intended check refused it,
// not another one that happened to fail first. For example, a count of 2 followed by one whole
// entry must be blamed on the count, not reported as a cut entry.
TEST(ActorTail, RefusesMalformedTails) {
    struct {
        const char* name;
        std::function<void(W&)> write;
        const char* why;  // a piece of the reason
    } cases[] = {
        {"cut count", [](W& w) { w.s(0); }, "count"},
        {"negative count", [](W& w) { w.i(-1); }, "count"},
        {"count beyond the bytes", [](W& w) { w.i(2).b(0).s(net_fabao).i(1); }, "count"},
        {"too many entries",
         [](W& w) {
             // The loop runs to kMaxActorTailEntries inclusive, so it writes exactly as many
             // entries as the count announces, with distinct status ids. That leaves the limit as
             // the only rule broken.
             w.i(kMaxActorTailEntries + 1);
             for (int k = 0; k <= kMaxActorTailEntries; ++k) w.b(2).s(k).i(1).i(1);
         },
         "more than"},
        {"cut entry", [](W& w) { w.i(1).b(2).s(42).i(3600).s(0).b(0); }, "cut short"},
        {"text longer than the message", [](W& w) { w.i(1).b(1).s(net_name_pre).i(50).i(0); }, "cut short"},
        {"unknown kind", [](W& w) { w.i(1).b(3).s(net_fabao).i(1); }, "unknown kind"},
        {"tile", [](W& w) { w.i(1).b(0).s(net_x).i(1); }, "may not set"},
        {"HP", [](W& w) { w.i(1).b(0).s(net_hp).i(1); }, "may not set"},
        {"death", [](W& w) { w.i(1).b(0).s(net_dead).i(1); }, "may not set"},
        {"a look field of the head", [](W& w) { w.i(1).b(0).s(net_cloth).i(1); }, "may not set"},
        {"type", [](W& w) { w.i(1).b(0).s(net_type).i(GHOST_THIS); }, "may not set"},
        {"attribute past the last", [](W& w) { w.i(1).b(0).s(net_attr_num).i(1); }, "may not set"},
        {"negative attribute", [](W& w) { w.i(1).b(0).s(-1).i(1); }, "may not set"},
        {"text for a number", [](W& w) { w.i(1).b(1).s(net_fabao).z("3"); }, "wrong type"},
        {"number for a text", [](W& w) { w.i(1).b(0).s(net_name_pre).i(3); }, "wrong type"},
        {"attribute twice", [](W& w) { w.i(2).b(0).s(net_fabao).i(1).b(0).s(net_fabao).i(2); }, "twice"},
        {"status twice", [](W& w) { w.i(2).b(2).s(42).i(1).i(1).b(2).s(42).i(0).i(0); }, "twice"},
        {"negative status", [](W& w) { w.i(1).b(2).s(-3).i(1).i(1); }, "status -3"},
        {"bytes after the last entry", [](W& w) { w.i(1).b(0).s(net_fabao).i(1).b(0); }, "after the last"},
        {"no count, just bytes", [](W& w) { w.b(7); }, "count"},
    };
    for (auto& c : cases) {
        ByteArray b = tailBytes(c.write);
        std::string error;
        EXPECT_FALSE(readActorTail(b, error)) << c.name;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
    }
}

// A live layer with a demo player in view and callbacks 32 and 38 traced.
struct Tail : ::testing::Test {
    World w;
    void SetUp() override {
        w.enterWorld();
        w.meet(7, GHOST_PLAYER, "龙城少主", 3, 3);
        // The two callbacks leave different lines in the trace: 38 gives the actor's id, as in
        // "38:7", while 32 gives the status id, seconds and parameter, as in "32:42,3600,3".
        for (int id : {32, 38}) {
            const std::string name = "cb" + std::to_string(id);
            w.events.bindEvent(id, name);
            w.events.defineCallback(name, [this, id](NativeArgs a) {
                std::string line = std::to_string(id) + ":" + std::to_string(argInt(a, 0));
                if (id == 32) line += "," + std::to_string(argInt(a, 1)) + "," + std::to_string(argInt(a, 2));
                w.trace.push_back(line);
            });
        }
        // Empties the trace, so that whatever entering the world and meeting the player raised
        // does not count in a test's first take().
        w.take();
    }
    // Builds the message with a fixed head in which only the actor and the cloth vary; the 2 is
    // the wing that the record test reads back.
    W change(uint32_t id, const std::vector<E>& tail, int cloth = 3001) {
        W m(msg::cNotifyAvatarChange);
        m.u(id).i(cloth).i(1001).i(0).i(2).i(0);
        // An empty list writes no count at all, which gives the message form without a tail rather
        // than a tail with count 0.
        if (!tail.empty()) testserver::writeActorTail(m, tail);
        return m;
    }
    NetGhost& player() { return *w.cc.getGhostByID(7); }
};

// The head and the tail of one message must both reach the same record, while attributes that
// neither names, such as the name and the tile, keep their values.
TEST_F(Tail, TheRecordTakesTheHeadAndTheTail) {
    w.apply(change(7, {txt(net_name_pre, "1|title/img_ch2.png"), txt(net_guild_name, "龙门"), num(net_guild_title, 1000),
                       num(net_fabao, 3), num(net_pkvalue, 120), status(4, 30, 2)},
                   2011));
    // The reference is kept across the later messages, so the checks at the end also rely on the
    // record being updated in place.
    NetGhost& g = player();
    EXPECT_EQ(g.attr(net_cloth), 2011);
    EXPECT_EQ(g.attr(net_wing), 2);
    EXPECT_EQ(g.text(net_name_pre), "1|title/img_ch2.png");
    EXPECT_EQ(g.text(net_guild_name), "龙门");
    EXPECT_EQ(g.attr(net_guild_title), 1000);
    EXPECT_EQ(g.attr(net_fabao), 3);
    EXPECT_EQ(g.attr(net_pkvalue), 120);
    EXPECT_EQ(g.name(), "龙城少主") << "what the tail leaves out stays";
    EXPECT_EQ(g.x(), 3);
    auto poison = w.cc.getStatusInfo(7, 4);
    ASSERT_TRUE(poison);
    EXPECT_EQ(poison->dura, 30);
    EXPECT_EQ(poison->param, 2);
    // The view drew the new look; another actor's status raises no main-role status callback.
    EXPECT_EQ(w.ghosts.getPixesGhostByID(7)->NetAttr(net_cloth), NetValue(int64_t(2011)));
    EXPECT_EQ(w.take(), std::vector<std::string>{"38:7"});
    // Seconds 0 take the status off; today's message without a tail changes only the look.
    w.apply(change(7, {status(4, 0, 0)}));
    EXPECT_FALSE(w.cc.getStatusInfo(7, 4));
    w.apply(change(7, {}, 2001));
    EXPECT_EQ(g.attr(net_cloth), 2001);
    EXPECT_EQ(g.attr(net_fabao), 3);
    EXPECT_EQ(g.text(net_name_pre), "1|title/img_ch2.png");
}

// The steps share one actor and build on each other, so their order matters: the callback depends
// on the value left by the step before. Setting 3 on a weapon already at 3 raises nothing, 3 to 4
// raises it once, and so does 4 to 0, since taking the weapon off is a change too.
TEST_F(Tail, ProtectiveBodyCallbackOnlyWhenTheMagicWeaponChanges) {
    struct {
        const char* step;
        std::vector<E> tail;
        int64_t fabao;
        std::vector<std::string> trace;
    } steps[] = {
        {"first stage", {num(net_fabao, 3)}, 3, {"38:7"}},
        {"same stage again", {num(net_fabao, 3)}, 3, {}},
        {"no tail", {}, 3, {}},
        {"other attributes only", {num(net_guild_title, 200), txt(net_name_pre, "2|x")}, 3, {}},
        {"a status of the weapon's number", {status(net_fabao, 5, 1)}, 3, {}},
        {"next stage with more", {num(net_guild_title, 1000), num(net_fabao, 4)}, 4, {"38:7"}},
        {"taken off", {num(net_fabao, 0)}, 0, {"38:7"}},
    };
    for (auto& s : steps) {
        w.apply(change(7, s.tail));
        EXPECT_EQ(player().attr(net_fabao), s.fabao) << s.step;
        EXPECT_EQ(w.take(), s.trace) << s.step;
    }
    // An actor without a record: nothing to change, nothing raised.
    w.apply(change(99, {num(net_fabao, 5)}));
    EXPECT_TRUE(w.take().empty());
}

TEST_F(Tail, AMalformedTailDropsTheWholeMessage) {
    // Gives the record known values first, cloth 3001 and weapon 2, so that a partly applied bad
    // message would show as 2999 or 9.
    w.apply(change(7, {num(net_fabao, 2), txt(net_name_pre, "1|a")}));
    w.take();
    platform::LogCapture log;
    W bad = change(7, {num(net_fabao, 9), num(net_guild_title, 1000)}, 2999);
    bad.b(0);  // a stray byte after the last entry
    // The message is handed over directly instead of through apply(), because the test looks at
    // the reader's state afterwards.
    ByteArray b(bad.bytes());
    w.cc.handleMessage(b);
    EXPECT_TRUE(b.reported()) << "the game client's handler need not say it again";
    // The position is back at the start, so a handler that comes next can still read the message
    // from its id.
    EXPECT_EQ(b.position(), 0u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("0x7682"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("dropped"), std::string::npos);
    NetGhost& g = player();
    EXPECT_EQ(g.attr(net_cloth), 3001) << "the head is not applied either";
    EXPECT_EQ(g.attr(net_fabao), 2);
    EXPECT_EQ(g.attr(net_guild_title), 0);
    EXPECT_TRUE(w.take().empty());
    // A good message after it is applied as usual.
    w.apply(change(7, {num(net_fabao, 9)}));
    EXPECT_EQ(g.attr(net_fabao), 9);
    // Still the one line from the dropped message: the good one logs nothing.
    EXPECT_EQ(log.lines().size(), 1u);
}

// With listening off, the tail is not even judged: the stray byte brings neither a log line nor
// the reported mark, and the record keeps its weapon at 0.
TEST_F(Tail, NotListenedTheMessageIsLeftToTheGameClient) {
    w.cc.setNetMsgListen(msg::cNotifyAvatarChange, false);
    platform::LogCapture log;
    W bad = change(7, {num(net_fabao, 9)});
    bad.b(1);
    ByteArray b(bad.bytes());
    w.cc.handleMessage(b);
    EXPECT_FALSE(b.reported());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(player().attr(net_fabao), 0);
}

// Statuses on the main role raise callback 32 once per entry, in the order of the tail.
TEST_F(Tail, TheOwnRolesStatusesRaiseTheStatusCallbackInOrder) {
    const uint32_t me = w.cc.mainId();
    w.apply(change(me, {status(42, 3600, 3), status(26, 1800, 1), status(55, -4, 1)}));
    // Negative seconds reach the callback as 0 and leave no status behind: -4 for status 55 is
    // traced as "32:55,0,1", and getStatusInfo then finds nothing.
    EXPECT_EQ(w.take(), (std::vector<std::string>{"32:42,3600,3", "32:26,1800,1", "32:55,0,1"}));
    EXPECT_TRUE(w.cc.getStatusInfo(me, 42));
    EXPECT_FALSE(w.cc.getStatusInfo(me, 55));
    w.apply(change(me, {status(42, 0, 0)}));
    // Taking a status off is announced as well, with 0 seconds, and the other status, 26, stays
    // on.
    EXPECT_EQ(w.take(), std::vector<std::string>{"32:42,0,0"});
    EXPECT_FALSE(w.cc.getStatusInfo(me, 42));
    EXPECT_TRUE(w.cc.getStatusInfo(me, 26));
}

}  // namespace
