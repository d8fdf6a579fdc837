/*
 * Checks setting a picture on display nodes and building an edit box from options. The fixture
 * offers two picture sources, a 6x4 file on disk and a 10x8 frame in the shared cache, so the
 * resulting size tells which one was used. The edit box test then drives the box through the text
 * input singleton and records the events its listener receives.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/util/EditBox.h"
#include "app/util/Widget.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrame.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/display/Texture.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/TextField.h"
#include "platform/TempDir.h"

namespace {

using engine::Size;

// A small picture file on disk and a loaded sprite frame of another name.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir / "pic.bmp";
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 6, 4, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(SDL_SaveBMP(s, file.c_str()), 0);
        SDL_FreeSurface(s);
        auto tex = engine::Texture::makePlaceholder("sheet");
        frame = std::make_shared<engine::SpriteFrame>("btn_ok.png", tex, engine::Rect(0, 0, 10, 8));
        engine::SpriteFrameCache::instance().addSpriteFrame(frame, "btn_ok.png");
    }
    // The frame cache is a singleton that outlives the test, so the frame is taken out again and
    // cannot answer lookups in later tests.
    void TearDown() override { engine::SpriteFrameCache::instance().removeSpriteFrameByName("btn_ok.png"); }

    platform_test::TempDir dir;
    std::string file;
    engine::SpriteFramePtr frame;
};

TEST_F(Pictures, LoadTextureTakesAFrameThenAFile) {
    auto sprite = engine::Sprite::create();
    util::loadTexture(sprite, "btn_ok.png");
    EXPECT_EQ(sprite->getSpriteFrame(), frame);
    util::loadTexture(sprite, file);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_FALSE(sprite->getTexture()->isPlaceholder());
    // The sprite takes the size of the file, 6x4, in place of the 10x8 frame it showed before.
    EXPECT_EQ(sprite->getContentSize(), Size(6, 4));
    // Neither a frame nor a file: the picture stays.
    util::loadTexture(sprite, "missing.png");
    EXPECT_EQ(sprite->getContentSize(), Size(6, 4));
    EXPECT_FALSE(sprite->getTexture()->isPlaceholder());

    auto image = engine::ui::ImageView::create();
    util::loadTexture(image, "btn_ok.png");
    EXPECT_EQ(image->getVirtualRendererSize(), Size(10, 8));
    util::loadTexture(image, file);
    EXPECT_EQ(image->getVirtualRendererSize(), Size(6, 4));
    util::loadTexture(image, "missing.png");
    EXPECT_EQ(image->getVirtualRendererSize(), Size(6, 4));

    // Other kinds and destroyed views: nothing.
    auto plain = engine::Node::create();
    // A plain node has no picture to set. Nothing is compared here: the call only has to return.
    util::loadTexture(plain, "btn_ok.png");
    engine::NodeRef gone;
    {
        // The sprite is owned inside this block alone, so the reference kept outside it is expired
        // when the block ends.
        auto s = engine::Sprite::create();
        gone = s;
    }
    util::loadTexture(gone, "btn_ok.png");
}

TEST_F(Pictures, NewEditBoxFromOptions) {
    std::vector<util::EditBox::Event> events;
    util::EditBoxOptions o;
    // The name after the # is the one SetUp registered in the frame cache, and it becomes the
    // background.
    o.image = "#btn_ok.png";
    o.size = {200, 40};
    o.color = 0xFF0000;
    o.x = 100;
    o.y = 50;
    o.placeHolder = "请输入名字";
    o.placeHolderColor = 0x808080;
    o.fontSize = 22;
    o.listener = [&](util::EditBox::Event e, util::EditBox* box) {
        events.push_back(e);
        EXPECT_NE(box, nullptr);
    };
    auto box = util::newEditBox(o);
    EXPECT_EQ(box->getDescription(), "EditBox");
    EXPECT_EQ(box->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(box->getPosition(), engine::Vec2(100, 50));
    EXPECT_EQ(box->getContentSize(), Size(200, 40));
    ASSERT_NE(box->background(), nullptr);
    EXPECT_TRUE(box->background()->isScale9Enabled());
    // The background is stretched to the size of the box, 200x40, and does not keep the 10x8 of
    // its frame.
    EXPECT_EQ(box->background()->getContentSize(), Size(200, 40));
    auto* field = box->textField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceHolder(), "请输入名字");
    // The packed colour is split by bytes, so 0x808080 gives 0x80 for red, green and blue.
    EXPECT_EQ(field->getPlaceHolderColor(), engine::Color3B(0x80, 0x80, 0x80));
    EXPECT_EQ(field->getFontSize(), 22);

    // The field has to be attached first, since the input calls below name no field and reach the
    // attached one.
    field->attachWithIME();
    engine::ui::TextInput::instance().insertText("战神");
    engine::ui::TextInput::instance().deleteBackward();
    engine::ui::TextInput::instance().enter();
    using E = util::EditBox::Event;
    // Attaching gives Began, the insert and the delete give one Changed each, and enter gives
    // Ended before Return.
    EXPECT_EQ(events, (std::vector<E>{E::Began, E::Changed, E::Changed, E::Ended, E::Return}));
    // One backward delete removes a whole character, here three bytes, not a single byte.
    EXPECT_EQ(box->getText(), "战");
    box->setString("法师");
    EXPECT_EQ(box->getText(), "法师");

    util::EditBoxOptions bare;
    bare.size = {50, 20};
    auto plainBox = util::newEditBox(bare);
    // Without an image no background node is made, so callers must expect null here.
    EXPECT_EQ(plainBox->background(), nullptr);
    EXPECT_EQ(plainBox->getPosition(), engine::Vec2(0, 0));
}

}  // namespace
