/*
 * Drives text fields through the TextInput singleton, and through SDL events handed to a desktop
 * loop, and checks text, caret, selection, composition and reported events. TextInput knows one
 * focused field at a time: attaching a field makes it the target of typed text, deletes and enter,
 * and detaching leaves no target. The fixture's hook writes each opening and closing of the input
 * method to ime, so a test can compare the whole sequence. Lengths and caret positions count
 * characters, not bytes, which the Chinese strings bring out.
 */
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
        // The lambda holds this and the singleton outlives the fixture, so the hook has to go
        // before the fixture does.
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
    // One call removes one whole character: 客 and then 门, each three bytes long in UTF-8.
    in.deleteBackward();
    in.deleteBackward();
    EXPECT_EQ(f->getString(), "龙a");
    in.insertText(std::string("\xff\xfe") + "b");  // malformed bytes never reach the text
    EXPECT_EQ(f->getString(), "龙ab");

    f->setPasswordEnabled(true);
    // One bullet stands for one character: "龙ab" is five bytes but shows three.
    EXPECT_EQ(f->getShownText(), "***");
    in.enter();
    EXPECT_FALSE(f->isAttached());
    EXPECT_EQ(ime, (std::vector<bool>{true, false}));
    using E = TextField::EventType;
    // Four insertText calls gave three INSERT_TEXT events, because the "x" typed into a full field
    // changed nothing and was not reported. Switching to password mode reports nothing either.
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
        // This field is never put in the scene, so the end of the block destroys it while it is
        // attached. Its destruction must clear the focus, or the insertText below would go to a
        // dead object.
        auto h = TextField::create();
        h->attachWithIME();
    }
    EXPECT_EQ(TextInput::instance().focused(), nullptr);
    // The pairs are f opened and closed when g takes over, g opened and closed on leaving the
    // scene, h opened and closed on its destruction.
    EXPECT_EQ(ime, (std::vector<bool>{true, false, true, false, true, false}));
    // There is nothing to compare here; the call only has to return with no field focused.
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
    // SDL keeps the text in a fixed array inside the event, so snprintf bounds the copy and ends
    // it with a zero.
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "侠客");
    loop.handleEvent(text);
    EXPECT_EQ(f->getString(), "") << "not attached: nothing typed";
    f->attachWithIME();
    loop.handleEvent(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    loop.handleEvent(key);
    // The event typed "侠客" once the field was attached, and backspace then took off 客.
    EXPECT_EQ(f->getString(), "侠");
    key.key.keysym.sym = SDLK_RETURN;
    loop.handleEvent(key);
    EXPECT_FALSE(f->isAttached());
}

namespace {

SDL_Event keyEvent(SDL_Keycode sym, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// SDL_Event is a union, so the type decides which member is filled: edit for a composition, text
// for committed input. The start value is the cursor inside the composition and is ignored for
// committed text.
SDL_Event textEvent(Uint32 type, const char* text, int start = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_TEXTEDITING) {
        std::snprintf(e.edit.text, sizeof(e.edit.text), "%s", text);
        e.edit.start = start;
    } else {
        std::snprintf(e.text.text, sizeof(e.text.text), "%s", text);
    }
    return e;
}

}  // namespace

// Editing keys act at the caret; typed text replaces the selection within the length limit.
TEST_F(TextFieldTest, EditingKeysWorkAtTheCaretAndTypingReplacesTheSelection) {
    DesktopOptions opt;
    opt.headless = true;
    DesktopLoop loop(opt);
    auto f = TextField::create();
    scene->addChild(f);
    f->attachWithIME();
    // Holds one event and the state expected after it. The rows share one field and run in order,
    // so each starts from the result of the row before, and adding or moving one changes what
    // later rows must expect. The selection is given lower end first, whichever way it was made,
    // and both ends equal the caret when nothing is selected.
    struct Case {
        SDL_Event event;
        std::string text;
        size_t caret;
        std::pair<size_t, size_t> selection;
    };
    // For example, two shifted lefts from caret 3 in "ab侠cd" select 1 to 3, "b侠". Typing "X"
    // replaces both characters, which gives "aXcd" with the caret at 2.
    const Case cases[] = {
        {textEvent(SDL_TEXTINPUT, "abcd"), "abcd", 4, {4, 4}},
        {keyEvent(SDLK_LEFT), "abcd", 3, {3, 3}},
        {keyEvent(SDLK_LEFT), "abcd", 2, {2, 2}},
        {textEvent(SDL_TEXTINPUT, "侠"), "ab侠cd", 3, {3, 3}},
        {keyEvent(SDLK_LEFT, KMOD_LSHIFT), "ab侠cd", 2, {2, 3}},
        {keyEvent(SDLK_LEFT, KMOD_LSHIFT), "ab侠cd", 1, {1, 3}},
        {textEvent(SDL_TEXTINPUT, "X"), "aXcd", 2, {2, 2}},
        {keyEvent(SDLK_DELETE), "aXd", 2, {2, 2}},
        {keyEvent(SDLK_HOME), "aXd", 0, {0, 0}},
        {keyEvent(SDLK_BACKSPACE), "aXd", 0, {0, 0}},  // nothing before the caret
        {keyEvent(SDLK_END, KMOD_LSHIFT), "aXd", 3, {0, 3}},
        {keyEvent(SDLK_RIGHT), "aXd", 3, {3, 3}},      // a selection collapses to its end
        {keyEvent(SDLK_RIGHT), "aXd", 3, {3, 3}},      // the end holds
        {keyEvent(SDLK_a, KMOD_LCTRL), "aXd", 3, {0, 3}},
        {keyEvent(SDLK_BACKSPACE), "", 0, {0, 0}},
    };
    int row = 0;
    for (const Case& c : cases) {
        loop.handleEvent(c.event);
        EXPECT_EQ(f->getString(), c.text) << "row " << row;
        EXPECT_EQ(f->getCaret(), c.caret) << "row " << row;
        EXPECT_EQ(f->getSelection(), c.selection) << "row " << row;
        ++row;
    }
    // With a limit, the selected room is given back before the new text is cut to it.
    f->setMaxLength(4);
    f->setString("abcd");
    f->setCaret(1);
    f->setCaret(3, true);
    // Taking out "bc" leaves two of the four places free, so "xyz" is cut to "xy" and the caret
    // ends at 1 + 2 = 3.
    TextInput::instance().insertText("xyz");
    EXPECT_EQ(f->getString(), "axyd");
    EXPECT_EQ(f->getCaret(), 3u);
    // Text that cannot go in leaves the selection as it was.
    f->setCaret(0);
    f->setCaret(2, true);
    // The newline is dropped as a control character and nothing is left to insert, so the selected
    // text must not be removed first.
    TextInput::instance().insertText("\n");
    EXPECT_EQ(f->getString(), "axyd");
    EXPECT_EQ(f->getSelection(), (std::pair<size_t, size_t>{0, 2}));
}

// The input method's composition is shown at the caret but is not text until it is committed.
TEST_F(TextFieldTest, CompositionShowsAtTheCaretUntilCommitted) {
    DesktopOptions opt;
    opt.headless = true;
    DesktopLoop loop(opt);
    auto f = TextField::create("名字", "", 20);
    scene->addChild(f);
    std::vector<TextField::EventType> events;
    f->addEventListener([&](TextField*, TextField::EventType e) { events.push_back(e); });
    f->attachWithIME();
    f->setString("ab");
    f->setCaret(1);
    loop.handleEvent(textEvent(SDL_TEXTEDITING, "xia", 3));
    EXPECT_EQ(f->getString(), "ab");
    EXPECT_EQ(f->getShownText(), "axiab");
    EXPECT_EQ(f->getComposition(), "xia");
    // Keys belong to the input method while it composes.
    loop.handleEvent(keyEvent(SDLK_BACKSPACE));
    loop.handleEvent(keyEvent(SDLK_LEFT));
    EXPECT_EQ(f->getString(), "ab");
    EXPECT_EQ(f->getCaret(), 1u);
    // A new editing event replaces the composition as a whole: "侠" takes the place of "xia" and is
    // not added to it.
    loop.handleEvent(textEvent(SDL_TEXTEDITING, "侠", 1));
    EXPECT_EQ(f->getShownText(), "a侠b");
    // The commit ends the composition and inserts at the caret, which moves from 1 to 2.
    loop.handleEvent(textEvent(SDL_TEXTINPUT, "侠"));
    EXPECT_EQ(f->getString(), "a侠b");
    EXPECT_EQ(f->getComposition(), "");
    EXPECT_EQ(f->getCaret(), 2u);
    // An empty field composing shows the composition, not the placeholder; a detach drops it.
    f->setString("");
    loop.handleEvent(textEvent(SDL_TEXTEDITING, "ni", 2));
    EXPECT_EQ(f->getShownText(), "ni");
    f->detachWithIME();
    EXPECT_EQ(f->getComposition(), "");
    EXPECT_EQ(f->getShownText(), "名字");
    using E = TextField::EventType;
    // Only the commit counts as INSERT_TEXT. The setString calls, the editing events and the keys
    // pressed while composing report nothing.
    EXPECT_EQ(events, (std::vector<E>{E::ATTACH_WITH_IME, E::INSERT_TEXT, E::DETACH_WITH_IME}));
}
