// The fixture's own reads and taps, on controls a test puts on the running scene.
#include "ScreenFixture.h"

#include "app/manager/LayerManager.h"

#include "app/net/NetClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using screentest::ScreenTest;

namespace {

// The reads go by control name. The box serves as a parent that can be hidden on its own, and one
// text stays off the scene so that a control outside the tree can be checked as well.
TEST_F(ScreenTest, ReadsTheDrawnColourVisibilityAndBrightness) {
    auto box = Layout::create();
    box->setName("box");
    scene->addChild(box);
    auto label = Text::create();
    label->setName("lbl");
    label->setString("九");
    label->setTextColor({255, 200, 0});
    box->addChild(label);
    auto off = Text::create();
    off->setName("off");  // never on the scene

    EXPECT_EQ(text("lbl"), "九");
    EXPECT_EQ(colour("lbl"), Color3B(255, 200, 0));
    label->setColor({128, 255, 0});
    // The colours multiply channel by channel: 255·128/255 = 128, 200·255/255 = 200, and 0 stays
    // 0.
    EXPECT_EQ(colour("lbl"), Color3B(128, 200, 0)) << "the node colour tints the text colour";
    EXPECT_EQ(colour("missing"), Color3B(0, 0, 0));
    EXPECT_EQ(text("missing"), "<none>");

    EXPECT_TRUE(shown("lbl"));
    box->setVisible(false);
    // The label's own flag is still true here, so the answer has to come from walking up its
    // parents.
    EXPECT_FALSE(shown("lbl")) << "a hidden parent hides it";
    box->setVisible(true);
    EXPECT_FALSE(shown("off"));

    EXPECT_TRUE(bright("lbl"));
    label->setBright(false);
    EXPECT_FALSE(bright("lbl"));
}

TEST_F(ScreenTest, TapsGoThroughTheTouchDispatchAndFindPrefersTheShallowerAndLaterControl) {
    // The listener keeps a reference to the log, so the log must outlive the buttons. The raw
    // pointer returned stays valid because the parent holds the button after addChild.
    auto make = [&](Node* parent, const char* name, Vec2 at, std::vector<std::string>& log) {
        auto b = Button::create();
        b->setName(name);
        b->setContentSize({80, 40});
        b->setPosition(at);
        // The x position goes into the entry because names repeat: the button at 300 logs
        // "btn_x300", its twin at 100 "btn_x100".
        b->addClickEventListener([&log, name, at](Widget*) { log.push_back(name + std::to_string(int(at.x))); });
        parent->addChild(b);
        return b.get();
    };
    std::vector<std::string> taps;
    auto panelA = Layout::create();
    auto panelB = Layout::create();
    // On the screens' layer: below the UI root lies the world, whose touches the joystick takes.
    panels().baseLayer(2)->addChild(panelA);
    panels().baseLayer(2)->addChild(panelB);
    make(panelA.get(), "btn_x", {100, 100}, taps);
    Button* later = make(panelB.get(), "btn_x", {300, 100}, taps);
    auto deep = Layout::create();
    panelB->addChild(deep);
    make(deep.get(), "btn_y", {300, 300}, taps);
    // One level below its panel, while the other btn_y sits two below; it wins although its panel
    // was added first.
    Button* shallow = make(panelA.get(), "btn_y", {100, 300}, taps);

    EXPECT_EQ(find("btn_x"), later) << "at one depth the later panel";
    EXPECT_EQ(find("btn_y"), shallow) << "the shallower control";
    tap("btn_x");
    EXPECT_EQ(taps, std::vector<std::string>{"btn_x300"});

    // A swallowing layer over the button takes the touch.
    auto cover = Layout::create();
    cover->setContentSize({2000, 2000});
    cover->setTouchEnabled(true);
    cover->setSwallowTouches(true);
    scene->addChild(cover, 100);
    tap(later);
    // The count stays at 1 only if the tap is dispatched as a touch; calling the button's listener
    // directly would have made it 2.
    EXPECT_EQ(taps.size(), 1u);
}

TEST_F(ScreenTest, RoleMoneyAndBagArriveThroughTheServersMessages) {
    setAttributes({900, 400});
    setLevel(35, 2);
    setMoney(1200, 300, 88, 9);
    defineItem(30001, "金创药", 20);
    setBagCell(3, 30001, 5);
    // Stops the test here if no attributes arrived, since the next lines dereference the optional.
    ASSERT_TRUE(net().state().mCharacter.attrs.has_value());
    EXPECT_EQ(net().state().mCharacter.attrs->mHpMax, 900);
    EXPECT_EQ(net().state().mCharacter.attrs->mMpMax, 400);
    EXPECT_EQ(net().state().mCharacter.mLevel, 35);
    EXPECT_EQ(net().state().mCharacter.zsLv, 2);
    EXPECT_EQ(net().state().mCharacter.mGameMoney, 1200);
    EXPECT_EQ(net().state().mCharacter.mGameMoneyBind, 300);
    EXPECT_EQ(net().state().mCharacter.mVCoin, 88);
    EXPECT_EQ(net().state().mCharacter.mVCoinBind, 9);
    const NetItem* cell = net().getNetItem(3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->mTypeID, 30001);
    EXPECT_EQ(cell->mNumber, 5);
    const ItemDef* def = net().getItemDefByID(30001);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->mName, "金创药");
    // The count by type sums the bag, where the single stack in cell 3 holds 5.
    EXPECT_EQ(net().getTypeItemNum(30001), 5);
}

}  // namespace
