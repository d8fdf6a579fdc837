#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Node.h"
#include "native/AstarPath.h"
#include "native/NetGhost.h"
#include "native/anim/AnimationManager.h"

namespace engine {
class Label;
class Sprite;
}

namespace native {

class CCGhostManager;

// The drawn body of an actor: its clip frames when the packed data has the look, otherwise a
// placeholder figure (a box in the type's colour with a mark on the side it faces).
class FigureNode : public engine::Node {
public:
    FigureNode(int group, engine::Color3B color, engine::Size size);
    std::string getDescription() const override { return "Figure"; }
    void setLook(int lookId) { lookId_ = lookId; }
    int lookId() const { return lookId_; }
    void setPose(int state, int dir);
    void step(double dt);
    // The clip in use (nullptr: placeholder) and its current frame.
    const AnimClip* clip() const { return clip_.get(); }
    const AnimFrame* frame() const;
    int dir() const { return dir_; }
    // Where the figure is drawn in its own space: the current frame's picture without its
    // transparent border, else the placeholder box.
    engine::Rect drawnRect() const;
    void draw(engine::Renderer& renderer, const engine::AffineTransform& world) override;

private:
    int group_;
    int lookId_ = 0;
    int state_ = 0;
    int dir_ = 4;
    int frame_ = 0;
    double elapsed_ = 0;
    std::shared_ptr<const AnimClip> clip_;
    engine::Color3B color_;
    // The frame's picture, shown while a clip is in use.
    std::shared_ptr<engine::Sprite> image_;
    const AnimFrame* shownFrame_ = nullptr;
    void showFrame();
};

// The HP bar over an actor: a dark back and a fill by HP / max HP.
class BloodBar : public engine::Node {
public:
    BloodBar();
    std::string getDescription() const override { return "BloodBar"; }
    void setRatio(float r) { ratio_ = r < 0 ? 0 : (r > 1 ? 1 : r); }
    float ratio() const { return ratio_; }
    void draw(engine::Renderer& renderer, const engine::AffineTransform& world) override;

private:
    float ratio_ = 1;
};

// The view of one actor on the map layer: body, name plate and named effects. Its node space is
// the actor's feet; its position is in map pixels.
class PixesGhost : public engine::Node {
public:
    PixesGhost(CCGhostManager& manager, uint32_t id, int type);
    ~PixesGhost() override;
    std::string getDescription() const override { return "PixesGhost"; }

    uint32_t id() const { return id_; }
    int ghostType() const { return type_; }
    // The actor's attribute (zero or empty once the record is gone).
    NetValue NetAttr(int attr) const;
    // The fields the game client keeps on the view (`mX`, `mHp`, ...), kept for its lifetime.
    platform::Json& fields() { return userData(); }

    engine::Node* getSprite() { return this; }
    virtual engine::Node* getSprite2() { return nullptr; }
    engine::Node* getNameSprite() { return namePlate_.get(); }
    // The HP bar (monsters, players and the own role), or nothing.
    BloodBar* getBloodBar() { return blood_.get(); }
    // Redraws the HP bar from the record.
    void refreshBlood();
    engine::Node* getDressSprite(int part);
    const AnimFrame* getDressFrame(int part);
    bool isAttached() const { return getParent() != nullptr; }

    // Adds (or replaces) a named effect: `loop` plays until removed, otherwise once. Offsets are
    // from the feet; scales in percent. Nothing when the effect cannot load.
    engine::Node* addEffect(const std::string& name, int effectId, int z, engine::Vec2 offset, int unused = 0,
                            bool loop = false, float scaleX = 100, float scaleY = 100);
    void remEffect(const std::string& name);
    void remAllEffects();
    engine::Node* effect(const std::string& name) const;
    void setShowHide(bool show);
    virtual void handleAvatarChange();
    // Redraws the name plate from the record.
    void updateName();

    // --- position and movement (tiles; the view glides between tile centres) ---
    TilePos tile() const { return tile_; }
    int dir() const { return dir_; }
    int state() const { return state_; }
    bool moving() const { return moveLeft_ > 0; }
    void placeAt(TilePos tile, int dir);
    // Glides to the tile in `seconds`, in the walk or run state; a glide under way is finished first.
    void moveTo(TilePos tile, int dir, int state, double seconds);
    // Plays an action in place (attack, magic, injury) for `seconds`, then stands idle.
    void playAction(int state, int dir, double seconds);
    void setDirection(int dir);
    virtual void update(double dt);

    // Where the figure can be touched, in map-layer space: where its body is drawn now.
    engine::Rect hitRect() const;
    // Height of the figure above its feet.
    float figureHeight() const;

protected:
    engine::Vec2 tileCenter(TilePos t) const;
    void placePlates();
    void setState(int state);
    void refreshZ();

    CCGhostManager& manager_;
    uint32_t id_;
    int type_;
    TilePos tile_{};
    int dir_ = 4;
    int state_ = 0;
    engine::Vec2 moveFrom_, moveTo_;
    double moveLeft_ = 0, moveTotal_ = 0;
    double actionLeft_ = 0;
    std::shared_ptr<FigureNode> body_;
    std::shared_ptr<engine::Node> namePlate_;
    std::shared_ptr<engine::Label> nameLabel_;
    std::shared_ptr<BloodBar> blood_;
    float plateHeight_ = 0;  // the figure height the plate and bar were placed for
    std::map<std::string, std::shared_ptr<engine::Node>> effects_;
};

// An actor drawn with body parts: clothes, weapon and wing.
class PixesAvatar : public PixesGhost {
public:
    PixesAvatar(CCGhostManager& manager, uint32_t id, int type);
    std::string getDescription() const override { return "PixesAvatar"; }
    engine::Node* getSprite2() override { return body_.get(); }
    void handleAvatarChange() override;
    FigureNode* weapon() const { return weapon_.get(); }
    FigureNode* wing() const { return wing_.get(); }
    // Shows a wing look that the actor's records do not carry (0 or less: none), until the next
    // avatar change.
    void showWing(int look);
    void update(double dt) override;

protected:
    void placeLayers();
    std::shared_ptr<FigureNode> weapon_, wing_;
};

// The own figure: the action cycle, automatic walks, joystick steering and the requests of
// walking, running, turning and attacking.
class PixesMainAvatar : public PixesAvatar {
public:
    static constexpr double kWalkSeconds = 0.6;  // one tile
    static constexpr double kRunSeconds = 0.6;   // two tiles
    static constexpr double kAttackSeconds = 0.8;
    static constexpr double kMagicSeconds = 0.8;
    static constexpr double kIdleCheckSeconds = 0.25;
    static constexpr double kGateWaitSeconds = 3.0;

    PixesMainAvatar(CCGhostManager& manager, uint32_t id);
    std::string getDescription() const override { return "PixesMainAvatar"; }

    int PAttr(int id) const;
    void setPAttr(int id, int value);

    // Plans a path and walks it; false (after callback 22 at once) when there is no route or the
    // avatar stands on the tile already. Right after the call the path finder's step list is
    // this walk.
    bool startAutoMoveToPos(int x, int y, int kind = move_to_pos);
    bool autoMoving() const { return autoMoving_; }
    const std::deque<TilePos>& autoSteps() const { return autoSteps_; }
    void clearAutoMove();
    // One step toward the tile at the next action, in place of a step asked for before it.
    bool autoMoveOneStep(TilePos tile);
    // A free tile within `range` of the target (the nearest to the avatar), its own tile when it
    // stands within range already; nothing when the target is gone or has no free tile about it.
    std::optional<TilePos> findAttackPosition(uint32_t targetId, int range = 1);
    // Queued actions.
    void attack(int dir, uint32_t targetId);
    void castMagic(int dir);
    void turn(int dir);
    void remAllAction();
    size_t queuedActions() const { return queue_.size(); }
    // Starts the next action cycle (which begins with callback 43) at the next frame.
    void nextAction();
    void setIdleCheck(int on);
    void findingTouchMove(engine::Vec2 mapPoint);
    void findingTouchEnd(engine::Vec2 mapPoint);
    bool steering() const { return steering_; }

    void update(double dt) override;
    // The server refused a step: back to its tile, the walk ends.
    void onStepAnswer(bool accepted, int x, int y);
    // A map entry arrived: a walk waiting on an exit ends at the next frame.
    void onMapChanged();

private:
    struct Action {
        int state;
        int dir;
        uint32_t target = 0;
    };
    void runCycle(double dt);
    bool startNext();
    bool beginStep(int dir, bool run);
    void beginAction(const Action& a);
    void finishAction();
    void endAutoMove();
    bool tryStep(int dir);

    std::array<int, avatar_attr_max> pattr_{};
    std::deque<Action> queue_;
    bool busy_ = false;
    int busyState_ = 0;
    double busyLeft_ = 0;
    bool cycleDue_ = true;
    double idleWait_ = 0;
    bool idleCheck_ = true;
    bool autoMoving_ = false;
    int autoKind_ = 0;
    TilePos autoTarget_{};
    std::deque<TilePos> autoSteps_;
    // An end report raised from inside the handler of another is held to the next frame, so a
    // handler that keeps asking for walks without a route cannot recurse without end.
    bool inEndReport_ = false;
    bool heldEndReport_ = false;
    void reportEnd();
    uint32_t walkId_ = 0;         // counts the walks started
    uint32_t gateWalkId_ = 0;     // the walk whose step onto an exit waits for the map change
    bool waitGate_ = false;
    double gateLeft_ = 0;
    bool gateDone_ = false;
    bool steering_ = false;
    int steerDir_ = -1;
    TilePos steerGoal_{};
};

}  // namespace native
