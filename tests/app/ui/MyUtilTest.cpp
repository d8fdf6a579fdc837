/*
 * Exercises the helpers of MyUtil one at a time against the fixture's scene, clock and host. Time
 * passes only when a test moves it, so click gaps, countdowns, number runs and waits for item
 * definitions can be checked on both sides of a limit. The host records flights and effect plays
 * instead of showing them, and keeps the end callbacks so that a test can run them by hand. The
 * animation tests share the AnimationManager singleton and the last one shares the global G()
 * table, so they set the state they need first and clear it before they leave.
 */
#include "KitFixture.h"

#include "app/core/GlobalDef.h"
#include "app/session/UserConfig.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "native/anim/AnimationManager.h"
#include "native/map/LogicMap.h"

namespace ui = engine::ui;

// The gap of 350 ms counts from the last accepted call. The refusals at 100 and 349 do not extend
// it, or the call at 350, one millisecond after a refusal, would fail too. The function takes no
// argument, so one time stamp serves every caller.
TEST_F(UiKitTest, CheckCanClickHoldsEveryCallerForTheGap) {
    std::vector<std::pair<int64_t, bool>> taps{{0, true}, {100, false}, {349, false}, {350, true}, {700, true}};
    int64_t start = platform::nowMs();
    for (auto [at, expected] : taps) {
        // The offsets in taps are counted from start, so the clock gets just the distance still to
        // go: from 100 to 349 it moves 249 ms.
        clock->advance(start + at - platform::nowMs());
        EXPECT_EQ(MyUtil::checkCanClick(), expected) << "at " << at << " ms";
    }
    // The second guard keeps its own time stamp and a 500 ms default.
    EXPECT_TRUE(MyUtil::checkCanClick2());
    // The refused call at 499 ms leaves the stamp alone, so one more millisecond completes the
    // 500.
    clock->advance(499);
    EXPECT_FALSE(MyUtil::checkCanClick2());
    clock->advance(1);
    EXPECT_TRUE(MyUtil::checkCanClick2());
}

// A second call replaces the pending wake-up of the first. If both stayed pending, the earlier one
// could enable the button while the later pause still runs.
TEST_F(UiKitTest, DelayEnabledRestartsFromTheLastCall) {
    auto b = ui::Button::create();
    b->setTouchEnabled(true);
    scene->addChild(b);
    MyUtil::delayEnabled(b.get());
    EXPECT_FALSE(b->isTouchEnabled());
    EXPECT_FALSE(b->isBright());
    advance(200);
    MyUtil::delayEnabled(b.get(), 0.3, true);
    // This is 490 ms after the first call and 10 ms short of the second call's end at 200 + 300 =
    // 500 ms. The next 20 ms step past it.
    advance(290);
    EXPECT_FALSE(b->isTouchEnabled());
    advance(20);
    EXPECT_TRUE(b->isTouchEnabled());
    // The second call asked for no grey: the first call's dim is not undone by it.
    EXPECT_FALSE(b->isBright());
    // A call with the default look both dims the button and brightens it at its end, which also
    // clears the dim left over from the first call.
    MyUtil::delayEnabled(b.get());
    advance(310);
    EXPECT_TRUE(b->isBright());
}

// The start value is formatted at once and 0 is formatted too, so a countdown from 3 makes four
// calls in three seconds. The end callback runs with the 0.
TEST_F(UiKitTest, CountDownShowsEachSecondAndEndsOnce) {
    auto label = ui::Text::create();
    scene->addChild(label);
    std::vector<std::pair<int64_t, std::string>> seen;
    int ends = 0;
    int64_t start = platform::nowMs();
    // Both lambdas capture locals by reference and run later from the clock, so seen, start and
    // ends have to outlive the countdown. The text the formatter returns is what the label shows.
    MyUtil::showCountDown(
        label.get(), 3, [&](double v) { seen.push_back({platform::nowMs() - start, kit::numberText(v)}); return kit::numberText(v); },
        [&] { ++ends; }, {.posX = 7, .posY = std::nullopt});
    advance(3500);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (std::pair<int64_t, std::string>{0, "3"}));
    EXPECT_EQ(seen[1], (std::pair<int64_t, std::string>{1000, "2"}));
    EXPECT_EQ(seen[2], (std::pair<int64_t, std::string>{2000, "1"}));
    EXPECT_EQ(seen[3], (std::pair<int64_t, std::string>{3000, "0"}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(label->getString(), "0");
    EXPECT_EQ(label->getPositionX(), 7);
    // Three more seconds after the 0 show that the countdown has stopped and does not run its end
    // callback again.
    advance(3000);
    EXPECT_EQ(ends, 1);

    // Zero or less shows 0 and ends after one second.
    MyUtil::showCountDown(label.get(), 0, {}, [&] { ++ends; });
    EXPECT_EQ(label->getString(), "0");
    // The first countdown left ends at 1. It must stay there at 990 ms and become 2 once the next
    // 20 ms cross the full second.
    advance(990);
    EXPECT_EQ(ends, 1);
    advance(20);
    EXPECT_EQ(ends, 2);
}

// The step carries the sign of the direction, and the tick count is the distance divided by the
// step's size, rounded up: 1000 / 19 is 52.6, so 53 ticks, and 100 / 3 is 33.3, so 34.
TEST_F(UiKitTest, RunNumberStepsAreOddAndStopAtTheEnd) {
    struct Case {
        int64_t from, to, step, ticks;
    };
    for (auto c : {Case{0, 100, 1, 100}, Case{0, 1000, 19, 53}, Case{100, 0, -3, 34}, Case{0, 5, 1, 5}}) {
        auto [step, ticks] = MyUtil::runNumberSteps(c.from, c.to);
        EXPECT_EQ(step, c.step) << c.from << "->" << c.to;
        EXPECT_EQ(ticks, c.ticks) << c.from << "->" << c.to;
    }
    auto label = ui::Text::create();
    scene->addChild(label);
    std::vector<std::string> shown;
    auto rec = [&](double v) {
        shown.push_back(kit::numberText(v));
        return kit::numberText(v);
    };
    // With equal ends there is nothing to run: the value is formatted once, during the call
    // itself.
    MyUtil::runNumber(label.get(), 5, 5, 1, 49, rec);
    EXPECT_EQ(shown, std::vector<std::string>{"5"});
    shown.clear();
    // The start value is formatted before the first tick, so shown[k] is the value after k ticks.
    // After 52 ticks it is 52 * 19 = 988; one more step would give 1007, so the last tick is held
    // at 1000.
    MyUtil::runNumber(label.get(), 0, 1000, 1, 49, rec);
    advance(1500);
    ASSERT_EQ(shown.size(), 54u);  // the start and 53 ticks
    EXPECT_EQ(shown[1], "19");
    EXPECT_EQ(shown[52], "988");
    EXPECT_EQ(shown[53], "1000");
    shown.clear();
    // Downward the end is held in the same way: 100 - 33 * 3 = 1, and the 34th tick shows 0
    // instead of -2.
    MyUtil::runNumber(label.get(), 100, 0, 1, 49, rec);
    advance(1500);
    ASSERT_EQ(shown.size(), 35u);
    EXPECT_EQ(shown[1], "97");
    EXPECT_EQ(shown[33], "1");
    EXPECT_EQ(shown[34], "0");
    // Not a number: nothing.
    shown.clear();
    MyUtil::runNumber(label.get(), "a", 3, 1, 49, rec);
    EXPECT_TRUE(shown.empty());
}

// From 10000 the value is divided by 10000 and marked 万, from 100000000 it is divided by that and
// marked 亿. Digits are cut, not rounded: 99999999 is 9999.9999万 and must show 9999万, since
// rounding would show 10000万. Text holding a number is read as one, while other text and null give
// an empty string.
TEST_F(UiKitTest, FormatNumCutsNeverRaises) {
    struct Case {
        platform::Json value;
        // Digits kept after the point in the shortened form: 12.3456万 becomes 12万 with 0 and 12.3万
        // with 1.
        int p;
        // Held as JSON because the result changes type: a value that is not shortened comes back
        // as a number, a shortened one as text.
        platform::Json expected;
    };
    for (auto& c : std::vector<Case>{{9999, 0, 9999},
                                     {10000, 0, "1万"},
                                     {123456, 0, "12万"},
                                     {123456, 1, "12.3万"},
                                     {99999999, 0, "9999万"},
                                     {123456789, 0, "1亿"},
                                     {-50000, 0, -50000},
                                     {"20000", 0, "2万"},
                                     {"abc", 0, ""},
                                     {nullptr, 0, ""}}) {
        EXPECT_EQ(MyUtil::formatNum(c.value, c.p), c.expected) << c.value.dump();
    }
}

// Each visible widget starts where the previous visible one ends plus the gap. From 10 the next is
// at 10 + 40 + 5 = 55, because the hidden one takes neither width nor gap, and the last is at 55 +
// 60 + 5 = 120.
TEST_F(UiKitTest, RowsLayOutVisibleWidgetsOnly) {
    std::vector<std::shared_ptr<ui::Widget>> ws;
    for (float w : {40.f, 30.f, 60.f, 20.f}) {
        auto n = ui::Widget::create();
        n->setContentSize({w, 10});
        // A height other than 0 lets the check below see that arranging in a row changes x and
        // leaves y alone.
        n->setPosition({0, 33});
        ws.push_back(n);
    }
    ws[1]->setVisible(false);
    MyUtil::arrangeInRow({ws[0].get(), ws[1].get(), ws[2].get(), ws[3].get()}, 5, {.startX = 10});
    EXPECT_EQ(ws[0]->getPositionX(), 10);
    EXPECT_EQ(ws[2]->getPositionX(), 55);
    EXPECT_EQ(ws[3]->getPositionX(), 120);
    EXPECT_EQ(ws[3]->getPositionY(), 33);

    auto model = ui::Widget::create();
    model->setContentSize({70, 70});
    // Cells are 70 wide with a gap of 10, so they stand 80 apart from the start offset: 5, 85,
    // 165. The row's own width counts cells and gaps only, 3 * 70 + 2 * 10 = 230, without the
    // offset.
    auto [row, cells] = MyUtil::createOneRow(model.get(), 3, 10, 5);
    EXPECT_EQ(row->getContentSize(), engine::Size(230, 70));
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->getPositionX(), 5);
    EXPECT_EQ(cells[1]->getPositionX(), 85);
    EXPECT_EQ(cells[2]->getPositionX(), 165);
    EXPECT_FALSE(row->isTouchEnabled());
}

// The colour of a definition is printed as six uppercase hex digits, so 0xff0000 becomes #FF0000.
TEST_F(UiKitTest, ItemNamesAreColouredOutsideTagsLongestFirst) {
    def(1001, "屠龙", 0xff0000);
    def(1002, "屠龙刀", 0x00ff00);
    // A known piece is coloured also where it stands inside a longer word.
    EXPECT_EQ(MyUtil::checkItemColorInMsg(std::string("屠龙 得到屠龙")),
              "<font color='#FF0000'>屠龙</font> 得到<font color='#FF0000'>屠龙</font>");
    // The longer name wins where both match, and markup already in the text is left whole.
    std::string msg = "<font color='#FFFF00'>张三</font> 获得 屠龙刀,屠龙";
    // Were the shorter name tried first, 屠龙刀 would get a red 屠龙 and leave 刀 uncoloured behind it.
    EXPECT_EQ(MyUtil::checkItemColorInMsg(msg),
              "<font color='#FFFF00'>张三</font> 获得 <font color='#00FF00'>屠龙刀</font>,<font color='#FF0000'>屠龙</font>");
    // A name that is also a tag's attribute text is not touched inside the tag.
    def(1003, "color", 0x0000ff);
    EXPECT_EQ(MyUtil::checkItemColorInMsg(std::string("<font color='#FFFFFF'>x</font>")), "<font color='#FFFFFF'>x</font>");
    // JSON that is not text gives nullopt, which a caller can tell apart from an empty message.
    EXPECT_EQ(MyUtil::checkItemColorInMsg(platform::Json(3)), std::nullopt);
}

TEST_F(UiKitTest, ChatItemMarkersBecomeIconAndLink) {
    def(2001, "金条");
    // The ## marks split the text into pieces that are plain and marked by turns: 买, 金条, 和, 无名, 了.
    // So 和 stays plain text although it also stands between two marks. A marked name without a
    // definition disappears together with its marks.
    EXPECT_EQ(MyUtil::execItemString("买##金条##和##无名##了", 18, 18),
              "买<img w='18' h='18' cue='item_金条' /><a href='tips_金条'> 金条 </a>和了");
}

// A known definition is returned and also handed to the callback before the call returns. An
// unknown one returns null and leaves the callback waiting, so callers must accept both an
// immediate and a later run.
TEST_F(UiKitTest, GetItemDefAnswersAtOnceOrWithinHalfASecond) {
    def(3001, "药");
    int calls = 0;
    EXPECT_NE(MyUtil::getItemDef(3001, [&](const ItemDef& d) { calls += d.mTypeID == 3001; }), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(MyUtil::getItemDef(3002, [&](const ItemDef&) { ++calls; }), nullptr);
    EXPECT_EQ(MyUtil::getItemDef(3003, [&](const ItemDef&) { ++calls; }), nullptr);
    advance(300);
    def(3002, "符");
    // At 300 ms both callbacks are still waiting, but an arrival wakes only those for its own id,
    // so calls goes from 1 to 2.
    defArrived(3002);
    EXPECT_EQ(calls, 2);
    advance(300);
    def(3003, "晚");
    defArrived(3003);  // 0.6 s later: nothing
    EXPECT_EQ(calls, 2);
}

// The cell is looked up among the parent's children before one is made, so refreshing a slot does
// not stack cells. Given a cell instead of a parent, the call returns that cell rather than
// nesting another inside it.
TEST_F(UiKitTest, ShowItemReusesOneCell) {
    auto parent = ui::Widget::create();
    scene->addChild(parent);
    Com_item* a = MyUtil::showItem(parent.get());
    Com_item* b = MyUtil::showItem(parent.get());
    EXPECT_EQ(a, b);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(MyUtil::showItem(a), a);
}

TEST_F(UiKitTest, FlightsGoToTheBagButtonWithGrowingTimes) {
    auto bag = ui::Widget::create();
    scene->addChild(bag);
    host->bag = bag.get();
    def(4001, "甲");
    // src shares ownership of the cells, while cells holds the plain pointers that the call takes.
    std::vector<Com_itemById::Ptr> src;
    std::vector<Com_item*> cells;
    for (int i = 0; i < 3; ++i) {
        src.push_back(Com_itemById::create(4001));
        scene->addChild(src.back());
        cells.push_back(src.back().get());
    }
    MyUtil::flyItemsToBag(cells, 1);
    ASSERT_EQ(host->flights.size(), 3u);
    // Each further flight takes 0.09 s longer, 0.84 + 2 * 0.09 = 1.02 for the third, so the items
    // reach the bag one after another.
    EXPECT_NEAR(host->flights[0].flyTime, 0.84, 1e-9);
    EXPECT_NEAR(host->flights[1].flyTime, 0.93, 1e-9);
    EXPECT_NEAR(host->flights[2].flyTime, 1.02, 1e-9);
    EXPECT_EQ(host->flights[0].startNode.lock().get(), cells[2]);  // order 1: the last first
    host->bag = nullptr;
    MyUtil::flyItemsToBag(cells);
    EXPECT_EQ(host->flights.size(), 3u);  // the bottom bar is closed: nothing flies
}

// The sprite is found again by its name, "__effect" plus the effect id, so one widget can hold
// several effects but only one sprite for each id.
TEST_F(UiKitTest, BinEffectsReuseTheirSpriteAndEndCountedPlays) {
    auto w = ui::Widget::create();
    w->setContentSize({100, 50});
    scene->addChild(w);
    int ends = 0;
    MyUtil::BinEffectOptions moved;
    moved.offset = engine::Vec2{5, 0};
    auto loops = [](int n) {
        MyUtil::BinEffectOptions o;
        o.loop = n;
        return o;
    };
    engine::Node* s1 = MyUtil::showBinEffect("88020", w.get(), moved);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->getName(), "__effect88020");
    // The widget's centre (50, 25) plus the offset (5, 0). The offset of a repeated call is added
    // to the sprite's present position, which gives 60 below.
    EXPECT_EQ(s1->getPosition(), engine::Vec2(55, 25));
    engine::Node* s2 = MyUtil::showBinEffect("88020", w.get(), moved);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(s2->getPosition(), engine::Vec2(60, 25));  // a repeated call moves it again
    ASSERT_EQ(host->plays.size(), 2u);
    EXPECT_EQ(host->plays[0].group, 4);
    EXPECT_EQ(MyUtil::hasBinEffect(w.get()), true);

    // A counted play removes its sprite at the end; one that cannot play ends at once.
    MyUtil::showBinEffect("7", w.get(), loops(1), [&] { ++ends; });
    EXPECT_NE(w->getChildByName("__effect7"), nullptr);
    // Runs the end callback the host stored for the latest play, as if the effect had just
    // finished.
    host->ends.back()();
    EXPECT_EQ(w->getChildByName("__effect7"), nullptr);
    EXPECT_EQ(ends, 1);
    host->canPlay = false;
    // The end callback has already run when null comes back, so code waiting for the end goes on
    // even though nothing was shown.
    EXPECT_EQ(MyUtil::showBinEffect("8", w.get(), loops(2), [&] { ++ends; }), nullptr);
    EXPECT_EQ(ends, 2);
    MyUtil::removeBinEffectFrom(w.get());
    EXPECT_EQ(MyUtil::hasBinEffect(w.get()), false);
    // Without a widget there is no yes or no to give, hence nullopt instead of false.
    EXPECT_EQ(MyUtil::hasBinEffect(nullptr), std::nullopt);
}

namespace {
// A look whose state has three frames in 5 directions, each frame a picture of its own size.
void loadLook(int group, int look, int state, const std::string& prefix = "look_") {
    native::AnimClip c;
    // The clip key joins look and state: look 3001 in state 4 gives 300104. A state of 100 or more
    // would run into the keys of the next look.
    c.key = uint32_t(look) * 100u + uint32_t(state);
    for (int d = 0; d < 5; ++d) {
        std::vector<native::AnimFrame> frames;
        // The name tells direction and frame, and the x offset grows with the frame, 4, 5, 6, so a
        // test can see from the position which frame placed the sprite.
        for (int f = 0; f < 3; ++f) frames.push_back({prefix + std::to_string(d) + "_" + std::to_string(f), int16_t(4 + f), -10, 80});
        c.dirs.push_back(frames);
    }
    // ASSERT macros need a function returning void, and a failure here leaves only this helper;
    // the calling test goes on.
    ASSERT_TRUE(native::AnimationManager::getInstance().loadGroupData(group, native::AnimationManager::encodeGroup({c})));
}
}  // namespace

// The preview sprite cycles the look's frames from its home; with onCycleEnd it plays once.
TEST_F(UiKitTest, BinClothPlaysTheLookFromItsHome) {
    auto& anims = native::AnimationManager::getInstance();
    // The manager is a singleton, so clips loaded by one test would still be there in the next.
    // They are dropped before loading and again at the end.
    anims.dropAll();
    loadLook(native::BIZ_GROUP_CLOTH, 3001, 4);
    auto w = ui::Widget::create();
    w->setContentSize({200, 100});
    scene->addChild(w);
    int ends = 0;
    MyUtil::BinClothOptions attack;
    attack.state = 4;
    attack.delay = 0.1;
    attack.offX = 10;
    engine::Node* s = MyUtil::showBinCloth(w.get(), 3001, attack, [&] { ++ends; });
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getName(), "__ClothSprite__");
    // Home is the middle of the 200 wide widget. It is kept in the sprite's user data so that
    // later calls can place the sprite from there again.
    EXPECT_EQ(s->userData()["_x"], 100);
    auto* sprite = dynamic_cast<engine::Sprite*>(s);
    ASSERT_NE(sprite, nullptr);
    std::vector<std::string> shown;
    auto frameName = [&] { return sprite->getSpriteFrame() ? sprite->getSpriteFrame()->name() : ""; };
    // Samples fall at 1, 101, 201 and 301 ms, just after each change of a 0.1 s frame. The fourth
    // finds the last picture still standing and is not recorded twice.
    for (int i = 0; i < 4; ++i) {
        advance(1);
        if (shown.empty() || shown.back() != frameName()) shown.push_back(frameName());
        advance(99);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"look_4_0", "look_4_1", "look_4_2"}));
    EXPECT_EQ(ends, 1) << "one full cycle";
    // Placed from home + offX: the picture's centre from the feet, plus the tile centre.
    const float h = sprite->getContentSize().height;
    // The 6 is the x offset of the last frame, 4 + 2, on which the single cycle stops, so x is
    // 148.
    EXPECT_FLOAT_EQ(s->getPositionX(), 100 + 10 + 6 + 32);
    EXPECT_FLOAT_EQ(s->getPositionY(), 50 + (-10 + h / 2) - 21.5f);

    // Again, looping, mirrored toward the left, at scale 2: restarted from home.
    MyUtil::BinClothOptions left;
    left.state = 4;
    // Only directions 0 to 4 have pictures. Direction 6 borrows those of 8 - 6 = 2 and flips them,
    // which is why the names below begin with look_2_.
    left.dir = 6;
    left.scale = 2;
    EXPECT_EQ(MyUtil::showBinCloth(w.get(), 3001, left), s);
    advance(400);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_EQ(frameName().substr(0, 7), "look_2_");
    EXPECT_EQ(s->getScaleX(), 2);
    EXPECT_EQ(ends, 1);
    EXPECT_GT(s->getNumberOfRunningActions(), 0u) << "without onCycleEnd it loops";

    // A look without frames is only placed and scaled; onCycleEnd never runs.
    MyUtil::BinClothOptions none;
    none.scale = 0.5f;
    MyUtil::showBinCloth(w.get(), 4242, none, [&] { ++ends; });
    advance(500);
    // The place is worked out anew from the stored home, so neither the 148 of the first call nor
    // the frames of the second are left in it.
    EXPECT_EQ(s->getPosition(), engine::Vec2(100, 50));
    EXPECT_EQ(s->getScaleX(), 0.5f);
    // The loop started by the previous call has to be stopped as well, or its frames would keep
    // changing a sprite that should now stand still.
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(MyUtil::showBinCloth(nullptr, 3001), nullptr);
    anims.dropAll();
}

TEST_F(UiKitTest, WingsAnimateFromTheWingFramesOfTheirStage) {
    auto& anims = native::AnimationManager::getInstance();
    anims.dropAll();
    // The same look number is loaded into both groups under different prefixes, so the frame name
    // proves which group was read. Stage 3 leads to look 1003.
    loadLook(native::BIZ_GROUP_FABAO, 1003, 0, "wing_");
    loadLook(native::BIZ_GROUP_CLOTH, 1003, 0, "body_");
    auto sprite = engine::Sprite::create();
    sprite->setPosition(40, 40);
    scene->addChild(sprite);
    MyUtil::showWing(sprite.get(), std::nullopt);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u) << "no stage: nothing";
    MyUtil::showWing(sprite.get(), 3);
    EXPECT_GT(sprite->getNumberOfRunningActions(), 0u);
    advance(1);
    EXPECT_EQ(sprite->getSpriteFrame()->name(), "wing_4_0");
    EXPECT_EQ(sprite->userData()["_x"], 40) << "a sprite is its own preview";
    // The cloth look takes over the same sprite. Were the wing's animation still running, the two
    // would write frames by turns.
    MyUtil::showBinCloth(sprite.get(), 1003);
    advance(1);
    EXPECT_EQ(sprite->getSpriteFrame()->name(), "body_4_0");
    anims.dropAll();
}

// Maps where players stay anonymous hide wings whatever the setting; elsewhere the setting holds.
TEST_F(UiKitTest, NoInteractionMapsHideWings) {
    UserConfig settings;
    settings.setConf("ShieldWing", 0);
    native::LogicMap anonymous("v9", 10, 10, 64, 32), open("v1", 10, 10, 64, 32);
    anonymous.setSwitch(native::map_nointeract, 1);
    G().set(GKey::G_ShieldWing, 0.0);
    MyUtil::checkShenMiRen(nullptr);
    EXPECT_EQ(G().num(GKey::G_ShieldWing), 0) << "no map: nothing changes";
    MyUtil::checkShenMiRen(&anonymous);
    // The map's switch wins over the setting, which is still 0 here.
    EXPECT_EQ(G().num(GKey::G_ShieldWing), 1);
    MyUtil::checkShenMiRen(&open);
    // Entering an open map writes the setting back, so the 1 forced by the earlier map does not
    // stick.
    EXPECT_EQ(G().num(GKey::G_ShieldWing), 0);
    settings.setConf("ShieldWing", 1);
    MyUtil::checkShenMiRen(&open);
    EXPECT_EQ(G().num(GKey::G_ShieldWing), 1);
    // G() is shared by the whole process, so the value is put back for the tests that follow.
    G().set(GKey::G_ShieldWing, 0.0);
}
