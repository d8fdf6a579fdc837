#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Names.h"

namespace artgen {

// What a picture shows, chosen from its name.
enum class Kind {
    Background, Panel, Header, Button, Key, Tab, Close, Plus, Minus, Arrow, CheckBox, CheckMark,
    SliderBar, SliderBall, BarTrack, BarFill, BarLight, Globe, TextField, RedDot, Badge, Slot,
    LockedSlot, Lock, Highlight, Glow, Spinner, Logo, Portrait, EmptyRole, Marker, ItemIcon,
    SkillIcon, Coin, Ingot, Check, UpArrow, Tag, Emblem, Dot, ClickRing, Bubble, Blank, Shade,
    DollWeapon, Vignette, Banner, CoinPile, Joystick, JoystickKnob,
};

enum class State { Normal, Pressed, Disabled };

// Item classes of the generated icons.
enum class ItemClass { Sword, Armour, Helmet, Ring, Necklace, Boots, Potion, Gem, Scroll, Box, Material, None };

struct Look {
    Kind kind = Kind::Panel;
    State state = State::Normal;
    int width = 0, height = 0;
    uint32_t colour = 0;      // 0xRRGGBB: a tint (dots, bars, globes, tags)
    int number = 0;           // the id or frame number in the name
    int direction = 0;        // arrows: 0 up, 1 right, 2 down, 3 left
    int job = 0, gender = 1;  // portraits: 0 warrior, 1 mage, 2 taoist
    ItemClass item = ItemClass::None;
    int quality = 0;          // 0 white .. 5 red
    std::string text;         // a word drawn on tags and badges
    bool bare = false;        // portraits: without the weapon in hand (the doll's weapon is a picture of its own)
};

// The lower-case words of a picture's base name: "img_itemBg2.png" -> img, item, bg, 2.
std::vector<std::string> nameWords(std::string_view name);

// The look of a requested picture, or nothing when no rule covers the name.
std::optional<Look> lookFor(const Request& request);

// The frame colour of an item quality.
uint32_t qualityColour(int quality);

}  // namespace artgen
