/*
 * Checks what UIRichText makes of a text: the markup it hands on, the elements and item cells
 * built from it, and the filter for lines written by other players. The filter is tested first on
 * single strings and then end to end, where the cleaned markup is parsed, each element's cue is
 * tapped through MyUtil::clickUrl, and counters placed in a Session show whether a request or a
 * panel came out of it.
 */
#include "KitFixture.h"

#include "app/ui/ActionLink.h"
#include "app/session/Session.h"
#include "app/services/PanelFramework.h"
#include "app/services/Provided.h"
#include "app/services/Requests.h"
#include "app/ui/UIRichText.h"

// Markup is built on every setString from the current params, so setParams changes the outline of
// the next text, while getString returns the text without tags.
TEST_F(UiKitTest, RichTextWrapsInAnOutlineAndUnderlinesScriptLinks) {
    auto rt = UIRichText::create();
    rt->setString("abc");
    EXPECT_EQ(rt->handedMarkup(), "<outline color='#000000' size='1'>abc</outline>");
    EXPECT_EQ(rt->getString(), "abc");
    rt->setParams({{"outline", "#1E1E1E"}, {"outlineSize", 2}});
    rt->setString("abc");
    EXPECT_EQ(rt->handedMarkup(), "<outline color='#1E1E1E' size='2'>abc</outline>");

    auto plain = UIRichText::create();
    plain->setString("x<a href='event:guild_龙'>龙</a>y");
    EXPECT_EQ(plain->handedMarkup(),
              "<outline color='#000000' size='1'>x<u><a href='event:guild_龙'>龙</a></u>y</outline>");
    // A text that brings its own u tag, even around another piece, is taken as already styled and
    // its script links get no underline.
    plain->setString("<u>u</u><a href='event:guild_龙'>龙</a>");
    EXPECT_EQ(plain->handedMarkup(), "<outline color='#000000' size='1'><u>u</u><a href='event:guild_龙'>龙</a></outline>");
    // Links to item tips get no u tag in the markup; their underline is set on the parsed element,
    // as the next test shows.
    plain->setString("<a href='tips_剑'>剑</a>");
    EXPECT_EQ(plain->handedMarkup(), "<outline color='#000000' size='1'><a href='tips_剑'>剑</a></outline>");

    platform::Json params = platform::Json::object();
    auto w = UIRichText::create(params);
    // The default outline is filled into the params the widget keeps, although the caller passed
    // an empty object.
    EXPECT_EQ(w->params().value("outline", std::string()), "#000000");
    w->setString("abc");
    EXPECT_TRUE(w->cloneText()->getString().empty());
}

TEST_F(UiKitTest, RichTextItemBoxesAndTipsLinks) {
    def(1234, "剑", 0xff0000);
    auto rt = UIRichText::create({{"width", 400}, {"height", 40}});
    scene->addChild(rt);
    rt->setString("<img w='27' h='27' cue='item_1234' /><a href='tips_剑'> 剑 </a>");
    Com_item* cell = nullptr;
    engine::ui::RichElement* link = nullptr;
    for (auto* e : rt->getElements()) {
        // The item cell hangs below the image element as a child named Com_item.
        if (e->getCueParam() == "item_1234") cell = asItemCell(e->getChildByName("Com_item"));
        if (e->getCueParam() == "tips_剑") link = e;
    }
    ASSERT_NE(cell, nullptr);
    // The cell is scaled from its own size of 70 to the 27 asked for by the tag, about 0.386 on
    // each axis.
    EXPECT_NEAR(cell->getScaleX(), 27.0 / 70, 1e-6);
    EXPECT_NEAR(cell->getScaleY(), 27.0 / 70, 1e-6);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isUnderlined());
    // The link names its item by text, and the colour comes from that item's definition, 0xff0000.
    EXPECT_EQ(link->getTextColor(), engine::Color3B(255, 0, 0));
}

TEST_F(UiKitTest, OtherPlayersLinesKeepOnlySafeLinks) {
    struct Case {
        const char* link;
        bool safe;
    };
    // The prefix counts as well as the kind: guild and chat links pass only with "event:" in
    // front, and a goto link needs the noFeiXie ending, so the same link without it is refused.
    for (auto c : {Case{"tips_剑", true}, Case{"item_1234", true}, Case{"voice_a/b.amr", true},
                   Case{"event:voice_a_3", true}, Case{"event:guild_龙", true}, Case{"event:local_func_chat_张三", true},
                   Case{"local_goto_m1_10_20_npc_noFeiXie", true}, Case{"event:local_goto_m1_10_20_noFeiXie", true},
                   Case{"local_goto_m1_10_20", false}, Case{"click_player.buy", false}, Case{"event:click_x", false},
                   Case{"fly_12", false}, Case{"open_{&qtpName&qt:&qtPanel_shop&qt}", false}, Case{"cue_{}", false},
                   Case{"guild_龙", false}, Case{"local_func_chat_x", false}}) {
        EXPECT_EQ(UIRichText::isSafeLink(c.link), c.safe) << c.link;
    }
    // A refused link loses its href and a refused attribute is dropped, but the tag and its words
    // stay. Tags outside the known set are turned into visible text instead, as the script line
    // below shows.
    EXPECT_EQ(UIRichText::sanitize("<a href='click_buy'>买</a><a href='tips_剑'>剑</a><b onclick='x'>b</b>"),
              "<a>买</a><a href='tips_剑'>剑</a><b>b</b>");
    EXPECT_EQ(UIRichText::sanitize("<img src='x.png' cue='fly_3' /><script>1<2</script>"),
              "<img src='x.png' />&lt;script&gt;1&lt;2&lt;/script&gt;");
    EXPECT_EQ(UIRichText::escape("<a href='x'>&"), "&lt;a href=&apos;x&apos;&gt;&amp;");

    // Tapping every element of a crafted line sends nothing to the server and opens nothing.
    int sent = 0;
    // One type answers both services, so whichever way a tap leads out it raises the same count.
    struct Counter final : services::Requests, services::PanelFramework {
        int& n;
        explicit Counter(int& count) : n(count) {}
        void pushLuaTable(const std::string&, const std::string&) override { ++n; }
        void serverScript(const std::string&) override { ++n; }
        void directFly(int) override { ++n; }
        void joinGuild(const std::string&, int) override { ++n; }
        void dispose() override {}
        void open(const std::string&, const platform::Json&) override { ++n; }
    };
    Session::Options o;
    o.native = nullptr;
    o.factories = {};
    // Panels reach a counter through the session's layer manager and requests reach a second one
    // through provide. Both refer to sent.
    o.factories.layerManager = [&sent](Session&) { return std::make_unique<Counter>(sent); };
    Session session(std::move(o));
    session.requireAll();
    Counter requests(sent);
    auto token = session.provided().provide<services::Requests>(&requests);
    auto rt = UIRichText::create({{"width", 400}});
    rt->setString(UIRichText::sanitize(
        "<a href='click_x'>a</a><a href='event:fly_3'>b</a><a href='open_{&qtpName&qt:&qtP&qt}'>c</a>"
        "<img w='10' h='10' cue='cue_{\"cue\":\"x\",\"data\":{}}' />"));
    for (auto* e : rt->getElements()) {
        EXPECT_TRUE(e->getCueParam().empty()) << e->getCueParam();
        MyUtil::clickUrl(e->getCueParam());
    }
    EXPECT_EQ(sent, 0);
    // The same links unsanitized would have reached both.
    for (const char* link : {"click_x", "event:fly_3", "open_{&qtpName&qt:&qtP&qt}", R"(cue_{"cue":"x","data":{}})"})
        MyUtil::clickUrl(link);
    // The counterpart to the zero above: each of the four raw links is counted once, which proves
    // that the counters are connected.
    EXPECT_EQ(sent, 4);
}
