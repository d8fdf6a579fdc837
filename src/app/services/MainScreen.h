#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/Geometry.h"
#include "platform/Json.h"

// The main-screen layers as the other layers and screens use them. Each layer is found at call
// time: the provided one (services::Provided), else by its registry key through the live panel
// framework (null while it is not loaded).
namespace services {

// A layer the bottom bar shows while folded and hides while unfolded (the skill wheel, the mini
// chat). `state` is "show" or "hide".
class FoldFollower {
public:
    virtual ~FoldFollower() = default;
    // Fades over `seconds` (sine-out).
    virtual void switchPanelState(double seconds, const std::string& state) = 0;
    // At once.
    virtual void setToState(const std::string& state) = 0;
};

// The right-centre bar's buttons as the bottom bar and the main role switch them.
class FightButtons {
public:
    virtual ~FightButtons() = default;
    // true: the auto-fight button, false: its cancel twin.
    virtual void switchGuajiBtn(bool isGuaji) = 0;
    virtual void setGuajiEffect(bool visible) = 0;
    // The revive-ring countdown of `seconds`.
    virtual void openTejieBuff(int seconds) = 0;
};

// The skill wheel "miniskill": a fold follower that forwards the fight buttons to the
// right-centre bar when that is loaded.
class SkillWheel : public FoldFollower, public FightButtons {
public:
    // Stores the slot values and leaves every slot hidden and untouchable until the next push.
    virtual void resetSkillPos(const platform::Json& ids) = 0;
};

// The bottom bar "minibottom".
class BottomBar {
public:
    virtual ~BottomBar() = default;
    // True while folded (the fight layout).
    virtual bool getPKState() const = 0;
    // The animated toggle: flag 1 unfolds, anything else folds (refused while a guide runs); no
    // flag: the current fold flag. `done` runs when the last button has moved.
    virtual void switchPanelState(std::optional<int> flag = std::nullopt, std::function<void()> done = {}) = 0;
    // "fold" or "unfold" at once.
    virtual void setToState(const std::string& state) = 0;
    // Before a guide points at a control of the bar: unfolds unless it is "btn_bag".
    virtual void checkGuideState(const std::string& nodeName) = 0;
    virtual void hideBoxDuanzaoSocial() = 0;
    virtual bool isRedNodeInLeft() = 0;
    virtual bool isRedNodeInRight() = 0;
    virtual bool isRunningExp() const = 0;
    // The point of the experience bar's track at its shown fill, in the bar's parent space.
    virtual engine::Vec2 getExpProgressPos() = 0;
};

// The top bar (minitop) as guides and flights prepare it: its box opened at once for a button.
class TopBar {
public:
    virtual ~TopBar() = default;
    virtual void setBoxVisibleByBtn(const std::string& name, bool visible) = 0;
};

// The experience banner "Panel_addexp" as the bottom bar waits for its celebration.
class ExpCelebration {
public:
    virtual ~ExpCelebration() = default;
    virtual bool isRunningExpAction() const = 0;
};

// The mini map "minimap" as the bottom bar asks it to offer the companion's summon and the
// automatic play asks whether the role stands in a safe zone.
class MiniMap {
public:
    virtual ~MiniMap() = default;
    virtual void genHeroOndead() = 0;
    virtual bool isInSafe() const = 0;
};

// The loaded layers (null while not loaded).
BottomBar* bottomBar();
TopBar* topBar();
// A provider in the live session (services::Provided) first, else the loaded layer.
SkillWheel* skillWheel();
FightButtons* rightCenter();
// The loaded layer of that registry key as a fold follower (the skill wheel, the mini chat).
FoldFollower* foldFollower(const std::string& key);
ExpCelebration* expCelebration();
MiniMap* miniMap();

}  // namespace services
