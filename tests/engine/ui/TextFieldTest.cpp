#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>

#include "engine/EngineFixture.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/TextField.h"

using namespace engine;
using namespace engine::ui;

namespace {

class TextFieldTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        TextInput::instance().setImeHook([this](bool open) { ime.push_back(open); });
    }
    void TearDown() override {
        TextInput::instance().setImeHook(nullptr);
        EngineTest::TearDown();
    }
    std::vector<bool> ime;
};

}  // namespace

TEST_F(TextFieldTest, TapAttachesAndTypedUtf8IsLimitedInCharacters) {
    auto f = TextField::create("输入名字", "", 20);
    f->setContentSize({200, 30});
    f->setPosition(200, 200);
    f->setMaxLength(4);
    scene->addChild(f);
    std::vector<TextField::EventType> events;
    f->addEventListener([&](TextField*, TextField::EventType e) { events.push_back(e); });
    EXPECT_EQ(f->getShownText(), "输入名字");

    director().eventDispatcher().touchBegan(0, {200, 200});
    director().eventDispatcher().touchEnded(0, {200, 200});
    EXPECT_TRUE(f->isAttached());
    EXPECT_EQ(ime, (std::vector<bool>{true}));

    auto& in = TextInput::instance();
    in.insertText("龙a");
    in.insertText("门\n客栈");  // control characters are dropped; the limit cuts "栈"
    EXPECT_EQ(f->getString(), "龙a门客");
    EXPECT_EQ(f->getStringLength(), 4u);
    in.insertText("x");
    EXPECT_EQ(f->getString(), "龙a门客");
    in.deleteBackward();
    in.deleteBackward();
    EXPECT_EQ(f->getString(), "龙a");
    in.insertText(std::string("\xff\xfe") + "b");  // malformed bytes never reach the text
    EXPECT_EQ(f->getString(), "龙ab");

    f->setPasswordEnabled(true);
    EXPECT_EQ(f->getShownText(), "***");
    in.enter();
    EXPECT_FALSE(f->isAttached());
    EXPECT_EQ(ime, (std::vector<bool>{true, false}));
    using E = TextField::EventType;
    EXPECT_EQ(events, (std::vector<E>{E::ATTACH_WITH_IME, E::INSERT_TEXT, E::INSERT_TEXT, E::DELETE_BACKWARD,
                                      E::DELETE_BACKWARD, E::INSERT_TEXT, E::DETACH_WITH_IME}));
    // Input without an attached field goes nowhere.
    in.insertText("zz");
    EXPECT_EQ(f->getString(), "龙ab");
}

TEST_F(TextFieldTest, LeavingTheSceneOrDyingDetaches) {
    auto f = TextField::create();
    scene->addChild(f);
    f->attachWithIME();
    auto g = TextField::create();
    scene->addChild(g);
    g->attachWithIME();
    EXPECT_FALSE(f->isAttached()) << "one field at a time";
    EXPECT_TRUE(g->isAttached());
    g->removeFromParent();
    EXPECT_EQ(TextInput::instance().focused(), nullptr);
    {
        auto h = TextField::create();
        h->attachWithIME();
    }
    EXPECT_EQ(TextInput::instance().focused(), nullptr);
    EXPECT_EQ(ime, (std::vector<bool>{true, false, true, false, true, false}));
    TextInput::instance().insertText("safe");
}

TEST_F(TextFieldTest, DesktopLoopFeedsTypedTextToTheAttachedField) {
    DesktopOptions opt;
    opt.headless = true;
    DesktopLoop loop(opt);
    auto f = TextField::create();
    scene->addChild(f);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "侠客");
    loop.handleEvent(text);
    EXPECT_EQ(f->getString(), "") << "not attached: nothing typed";
    f->attachWithIME();
    loop.handleEvent(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    loop.handleEvent(key);
    EXPECT_EQ(f->getString(), "侠");
    key.key.keysym.sym = SDLK_RETURN;
    loop.handleEvent(key);
    EXPECT_FALSE(f->isAttached());
}
