/*
 * Draws actors and runs their moves, timed actions and effects, and for the own figure decides
 * what it does next. A FigureNode turns look, state and direction into a picture or a coloured
 * box; PixesGhost adds plates and timers to one, and PixesAvatar adds weapon and wing layers that
 * copy the body's pose. PixesMainAvatar works in a cycle: update counts down the action under way,
 * finishAction reports its end, and runCycle starts the next from the queue, the automatic walk or
 * steering, in that order. busy_ allows one action at a time, and requests made meanwhile wait.
 */
#include "native/ghost/PixesGhost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/display/Label.h"
#include "engine/display/Sprite.h"
#include "native/NetIds.h"
#include "native/ghost/GhostManager.h"
#include "native/net/ByteArray.h"
#include "native/NameBounds.h"
#include "native/net/EventRegistry.h"
#include "platform/Checked.h"

namespace native {

namespace {

engine::Color3B colorFor(int type) {
    switch (type) {
        case GHOST_THIS: return {60, 200, 80};
        case GHOST_PLAYER:
        case GHOST_ROBOT: return {70, 120, 230};
        case GHOST_MONSTER: return {210, 60, 50};
        case GHOST_NPC:
        case GHOST_MONNPC: return {230, 200, 60};
        case GHOST_ITEM: return {170, 170, 170};
        default: return {200, 130, 220};
    }
}

// The size of the box drawn without frames; figureHeight() and drawnRect() also fall back on it.
engine::Size sizeFor(int type) {
    if (type == GHOST_ITEM) return {28, 20};
    if (type == GHOST_MONSTER) return {48, 56};
    return {40, 76};
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// --- FigureNode ---

FigureNode::FigureNode(int group, engine::Color3B color, engine::Size size) : group_(group), color_(color) {
    setContentSize(size);
    setAnchorPoint({0.5f, 0});
}

void FigureNode::setPose(int state, int dir) {
    // Only a new state restarts the frames. A turn keeps the frame index, so a walking figure does
    // not jump back in its stride, and PixesAvatar::update can set the same pose on every update.
    if (state != state_) {
        frame_ = 0;
        elapsed_ = 0;
    }
    state_ = state;
    dir_ = dir & 7;
    // Fetched on each call, so a changed look or a reloaded group takes effect with the next pose.
    clip_ = AnimationManager::getInstance().clipRef(group_, lookId_, state_);
    showFrame();
}

void FigureNode::showFrame() {
    const AnimFrame* f = frame();
    if (!f) {
        if (image_) image_->setVisible(false);
        // Forgotten, so that the next frame found sets its picture again.
        shownFrame_ = nullptr;
        return;
    }
    if (!image_) {
        image_ = engine::Sprite::create();
        image_->setAnchorPoint({0.5f, 0});
        addChild(image_, 0, "frame");
    }
    bool mirrored = false;
    clip_->framesFor(dir_, mirrored);
    // The look-up by name is skipped while the same frame stays; layers pass here on every update.
    if (f != shownFrame_) {
        image_->setSpriteFrame(AnimationManager::getInstance().framePicture(f->image));
        shownFrame_ = f;
    }
    const engine::Size s = getContentSize();
    image_->setFlippedX(mirrored);
    // The offset is mirrored with the picture: on a body 40 wide, offsetX 6 gives x 26, or 14 when
    // mirrored.
    image_->setPosition(s.width / 2 + float(mirrored ? -f->offsetX : f->offsetX), float(f->offsetY));
    image_->setVisible(true);
}

engine::Rect FigureNode::drawnRect() const {
    const engine::Size s = getContentSize();
    if (!image_ || !image_->isVisible() || !image_->getSpriteFrame()) return {0, 0, s.width, s.height};
    // The picture's stored region inside its sprite, mirrored with it, then moved by the sprite's
    // place (anchored at its bottom centre).
    engine::Rect r = image_->getSpriteFrame()->drawRect();
    const engine::Size full = image_->getContentSize();
    // In a sprite 100 wide, a region from 10 to 40 starts at 100 - 40 = 60 once mirrored.
    if (image_->isFlippedX()) r.origin.x = full.width - r.maxX();
    const engine::Vec2 at = image_->getPosition();
    r.origin.x += at.x - full.width * image_->getAnchorPoint().x;
    r.origin.y += at.y - full.height * image_->getAnchorPoint().y;
    return r;
}

void FigureNode::step(double dt) {
    if (!clip_) return;
    bool mirrored = false;
    auto frames = clip_->framesFor(dir_, mirrored);
    if (frames.empty()) return;
    elapsed_ += dt;
    bool changed = false;
    while (elapsed_ >= clip_->frameSeconds) {
        elapsed_ -= clip_->frameSeconds;
        // A death ends lying on its last frame; every other state loops.
        if (state_ == STATE_DIE && frame_ + 1 >= int(frames.size())) {
            // Dropped, so no time piles up while the dead figure lies there.
            elapsed_ = 0;
            break;
        }
        frame_ = (frame_ + 1) % int(frames.size());
        changed = true;
    }
    // One call for the final frame is enough, however many frames a long dt has passed.
    if (changed) showFrame();
}

const AnimFrame* FigureNode::frame() const {
    if (!clip_) return nullptr;
    bool mirrored = false;
    auto frames = clip_->framesFor(dir_, mirrored);
    if (frames.empty()) return nullptr;
    // frame_ may come from a clip or direction with more frames; the modulo brings it into range,
    // so index 7 in a list of 4 gives frame 3.
    return &frames[size_t(frame_) % frames.size()];
}

void FigureNode::draw(engine::Renderer& renderer, const engine::AffineTransform& world) {
    if (clip_ && frame()) return;  // the frame's picture is drawn by its sprite
    const engine::Size s = getContentSize();
    renderer.fillRect(world, engine::Rect(0, 0, s.width, s.height), engine::Color4B(color_, getDisplayedOpacity()));
    // The direction mark: a small square toward the facing side (screen y is up, tile y down).
    float cx = s.width / 2 + float(kDirDX[dir_]) * s.width * 0.35f;
    float cy = s.height / 2 - float(kDirDY[dir_]) * s.height * 0.35f;
    renderer.fillRect(world, engine::Rect(cx - 4, cy - 4, 8, 8), engine::Color4B(20, 20, 20, getDisplayedOpacity()));
}

// --- BloodBar ---

BloodBar::BloodBar() {
    setContentSize(40, 5);
    setAnchorPoint({0.5f, 0});
}

void BloodBar::draw(engine::Renderer& renderer, const engine::AffineTransform& world) {
    const engine::Size s = getContentSize();
    renderer.fillRect(world, engine::Rect(0, 0, s.width, s.height), engine::Color4B(30, 10, 10, getDisplayedOpacity()));
    // Drawn second, over the dark ground: at ratio_ 0.25 it covers the left 10 of 40 units.
    renderer.fillRect(world, engine::Rect(0, 0, s.width * ratio_, s.height), engine::Color4B(220, 30, 30, getDisplayedOpacity()));
}

// --- PixesGhost ---

PixesGhost::PixesGhost(CCGhostManager& manager, uint32_t id, int type) : manager_(manager), id_(id), type_(type) {
    setName("ghost_" + std::to_string(id));
    body_ = std::make_shared<FigureNode>(BIZ_GROUP_CLOTH, colorFor(type), sizeFor(type));
    addChild(body_, 0, "body");
    namePlate_ = engine::Node::create();
    // No clip is set yet, so this is the box height: 56 for a monster, with its name at 68 and its
    // bar at 60. placePlates() compares with it later.
    plateHeight_ = figureHeight();
    namePlate_->setPosition(0, figureHeight() + 12);
    addChild(namePlate_, 10, "name");
    // Other types have no bar, so blood_ must be tested before use.
    if (type == GHOST_MONSTER || type == GHOST_PLAYER || type == GHOST_THIS || type == GHOST_ROBOT) {
        blood_ = std::make_shared<BloodBar>();
        blood_->setPosition(0, figureHeight() + 4);
        addChild(blood_, 9, "blood");
        // The game client may place the bar itself (height above the feet, the bar).
        manager.events().call("set_blood_pos", {double(figureHeight() + 4), static_cast<engine::Node*>(blood_.get())});
    }
}

void PixesGhost::refreshBlood() {
    if (!blood_) return;
    int64_t hp = asInt(NetAttr(net_hp)), maxHp = asInt(NetAttr(net_maxhp));
    // A maximum of 0, which is also what NetAttr gives when the record is gone, shows a full bar
    // instead of dividing by zero.
    blood_->setRatio(maxHp > 0 ? float(double(hp) / double(maxHp)) : 1.f);
}

PixesGhost::~PixesGhost() = default;

// A view can outlast its record; an empty text or 0 of the fitting kind then lets callers go on
// without a test.
NetValue PixesGhost::NetAttr(int attr) const {
    if (const NetGhost* g = manager_.client().getGhostByID(id_)) return g->NetAttr(attr);
    return isTextAttr(attr) ? NetValue(std::string()) : NetValue(int64_t(0));
}

engine::Node* PixesGhost::getDressSprite(int part) { return part == 0 ? body_.get() : nullptr; }

const AnimFrame* PixesGhost::getDressFrame(int part) { return part == 0 ? body_->frame() : nullptr; }

engine::Node* PixesGhost::addEffect(const std::string& name, int effectId, int z, engine::Vec2 offset, int,
                                    bool loop, float scaleX, float scaleY) {
    // A name holds one effect at a time, so the new one replaces the old.
    remEffect(name);
    // The callbacks hold the actor by a reference that must be locked, so an effect does not keep
    // its actor alive.
    engine::NodeRef self(this);
    std::string key = name;
    // If the effect cannot load, this callback runs inside create(), when the name has no entry,
    // and the erase does nothing.
    auto node = EffectNode::create(effectId, loop ? 0 : 1, [self, key] {
        if (auto v = std::static_pointer_cast<PixesGhost>(self.lock())) v->effects_.erase(key);
    });
    if (!node) return nullptr;
    // Before addChild, because update() steps the effect; its own timer must not start.
    node->setManualStep(true);
    node->setFrameHook([self](EffectNode& e, int frame, int count) {
        if (auto v = std::static_pointer_cast<PixesGhost>(self.lock()))
            v->manager_.events().raise(Callback::PIXES_EFFECT, {int64_t(e.effectId()), static_cast<engine::Node*>(&e),
                                                               int64_t(frame), int64_t(count), int64_t(0)});
    });
    node->setPosition(offset);
    // The scales are percentages, 100 being full size.
    node->setScale(scaleX / 100.f, scaleY / 100.f);
    addChild(node, z, name);
    effects_[name] = node;
    return node.get();
}

// Removing a node does not run its end callback, so the entry is erased here. The local pointer
// keeps the node alive until it has left its parent.
void PixesGhost::remEffect(const std::string& name) {
    auto it = effects_.find(name);
    if (it == effects_.end()) return;
    auto node = it->second;
    effects_.erase(it);
    node->removeFromParent();
}

void PixesGhost::remAllEffects() {
    auto all = std::move(effects_);
    effects_.clear();
    for (auto& [name, node] : all) node->removeFromParent();
}

engine::Node* PixesGhost::effect(const std::string& name) const {
    auto it = effects_.find(name);
    return it == effects_.end() ? nullptr : it->second.get();
}

void PixesGhost::setShowHide(bool show) { setVisible(show); }

void PixesGhost::handleAvatarChange() {
    // The look goes first because setPose picks the clip by it, and the plates come last because
    // their height depends on the frame then shown.
    body_->setLook(int(asInt(NetAttr(net_cloth))));
    body_->setPose(state_, dir_);
    placePlates();
}

void PixesGhost::placePlates() {
    // The name plate and the HP bar sit above the figure of the look now worn.
    const float h = figureHeight();
    // Stops here at an unchanged height, so the game client is called only when something moves.
    if (h == plateHeight_) return;
    plateHeight_ = h;
    namePlate_->setPosition(0, h + 12);
    if (blood_) {
        blood_->setPosition(0, h + 4);
        manager_.events().call("set_blood_pos", {double(h + 4), static_cast<engine::Node*>(blood_.get())});
    }
    // A player's plate is arranged by the game client again.
    if (nameLabel_ && nameLabel_->isVisible() && (type_ == GHOST_PLAYER || type_ == GHOST_THIS))
        manager_.events().call("show_player_title", {int64_t(id_), static_cast<engine::Node*>(namePlate_.get())});
}

void PixesGhost::updateName() {
    const std::string name(platform::utf8Head(asText(NetAttr(net_name)), kMaxShownNameBytes));
    // The names switch affects GHOST_PLAYER alone; the own figure, monsters and items keep their
    // names.
    bool show = !name.empty() && (manager_.showNames() || type_ != GHOST_PLAYER);
    if (!show) {
        if (nameLabel_) nameLabel_->setVisible(false);
        return;
    }
    if (!nameLabel_) {
        nameLabel_ = engine::Label::createWithSystemFont(name, "", 16);
        nameLabel_->setAnchorPoint({0.5f, 0});
        namePlate_->addChild(nameLabel_, 0, "mNameLabel");
        // Players carry a guild line above the name, filled by the game client, which stacks the
        // plate's rows on centred lines.
        if (type_ == GHOST_PLAYER || type_ == GHOST_THIS) {
            nameLabel_->setAnchorPoint({0.5f, 0.5f});
            auto guild = engine::Label::createWithSystemFont("", "", 16);
            guild->setAnchorPoint({0.5f, 0.5f});
            guild->setPosition(0, 20);
            namePlate_->addChild(guild, 0, "mGuildLabel");
        }
    } else if (nameLabel_->getString() != name) {
        nameLabel_->setString(name);
    }
    nameLabel_->setVisible(true);
    // The game client draws titles, guild lines and item colours into the plate by name.
    if (type_ == GHOST_PLAYER || type_ == GHOST_THIS)
        manager_.events().call("show_player_title", {int64_t(id_), static_cast<engine::Node*>(namePlate_.get())});
    else if (type_ == GHOST_ITEM)
        manager_.events().call("set_item_name", {int64_t(id_), static_cast<engine::Node*>(nameLabel_.get())});
}

engine::Vec2 PixesGhost::tileCenter(TilePos t) const {
    if (const LogicMap* m = manager_.map()) return {m->tileCenterX(t.x), m->tileCenterY(t.y)};
    // Without a map, tiles are taken as 48 by 32 with rows going down: tile (2, 3) is centred at
    // (120, -112).
    return {(float(t.x) + 0.5f) * 48.f, -(float(t.y) + 0.5f) * 32.f};
}

void PixesGhost::setState(int state) {
    // A repeated state raises no event; moveTo() and playAction() set state_ to -1 beforehand to
    // get past this test.
    if (state_ == state) return;
    state_ = state;
    body_->setPose(state_, dir_);
    // Callback 20 hands over the view and the state of the action it starts.
    manager_.events().raise(Callback::DO_ACTION, {static_cast<engine::Node*>(this), int64_t(state)});
}

void PixesGhost::refreshZ() {
    // Tiles come from the server: a far-off row must not overflow the order.
    const int64_t z = int64_t{tile_.y} * 4 + (type_ == GHOST_ITEM ? 0 : 2);
    setLocalZOrder(static_cast<int>(std::clamp<int64_t>(z, INT32_MIN, INT32_MAX)));
}

void PixesGhost::placeAt(TilePos tile, int dir) {
    tile_ = tile;
    dir_ = dir & 7;
    // Ends a move under way, or the next update() would pull the view back onto its old line.
    moveLeft_ = 0;
    setPosition(tileCenter(tile));
    body_->setPose(state_, dir_);
    refreshZ();
}

void PixesGhost::moveTo(TilePos tile, int dir, int state, double seconds) {
    // An unfinished move is completed in one jump, so the new one starts from the tile reached and
    // delays do not add up.
    if (moveLeft_ > 0) setPosition(moveTo_);
    moveFrom_ = getPosition();
    moveTo_ = tileCenter(tile);
    // The tile changes at once while the picture glides after it; code that reads tile_ already
    // sees the goal.
    tile_ = tile;
    dir_ = dir & 7;
    // At least a millisecond, so moveLeft_ above 0 marks a move and update() never divides by
    // zero.
    moveTotal_ = moveLeft_ = std::max(seconds, 1e-3);
    actionLeft_ = 0;
    // No state equals -1, so a second step in the same state still raises DO_ACTION.
    state_ = -1;
    setState(state);
    refreshZ();
}

void PixesGhost::playAction(int state, int dir, double seconds) {
    dir_ = dir & 7;
    state_ = -1;
    setState(state);
    // With 0 there is no countdown, and the state stays until another call changes it.
    actionLeft_ = seconds;
}

void PixesGhost::setDirection(int dir) {
    dir_ = dir & 7;
    body_->setPose(state_, dir_);
}

void PixesGhost::update(double dt) {
    if (moveLeft_ > 0) {
        moveLeft_ -= dt;
        if (moveLeft_ <= 0) {
            moveLeft_ = 0;
            setPosition(moveTo_);
            // An action begun during the move has replaced the walking state and must not be cut
            // to idle here.
            if (state_ == STATE_WALK || state_ == STATE_RUN) setState(STATE_IDLE);
        } else {
            // The share of the way done: 0.1 s left of 0.4 s gives t = 0.75.
            float t = float(1.0 - moveLeft_ / moveTotal_);
            setPosition(moveFrom_ + (moveTo_ - moveFrom_) * t);
        }
    } else if (actionLeft_ > 0) {
        // Counted only when no move is left, so an action begun during a move keeps its full time
        // afterwards.
        actionLeft_ -= dt;
        if (actionLeft_ <= 0 && state_ != STATE_DIE) setState(STATE_IDLE);
    }
    body_->step(dt);
    for (auto it = effects_.begin(); it != effects_.end();) {
        // This pointer keeps the node alive when step() makes it erase its own entry.
        auto node = std::static_pointer_cast<EffectNode>(it->second);
        ++it;  // a finished effect erases its own entry
        node->step(dt);
    }
}

engine::Rect PixesGhost::hitRect() const {
    // The body node is anchored at its bottom centre on the feet; the view is not scaled apart
    // from the actor scale, which the rectangle follows.
    const engine::Rect d = body_->drawnRect();
    const engine::Size s = body_->getContentSize();
    const engine::Vec2 p = getPosition();
    const float sx = getScaleX(), sy = getScaleY();
    // Converts from the body's left edge to the feet: a box 40 wide at p.x 100 and scale 1 spans
    // 80 to 120.
    const engine::Vec2 corner{(d.origin.x - s.width / 2) * sx, d.origin.y * sy};
    engine::Rect r{p.x + corner.x, p.y + corner.y, d.size.width * sx, d.size.height * sy};
    // A negative x scale gives a negative width; the rectangle is turned round so that it starts
    // at its left edge again.
    if (r.size.width < 0) r = {r.origin.x + r.size.width, r.origin.y, -r.size.width, r.size.height};
    return r;
}

float PixesGhost::figureHeight() const {
    if (const AnimFrame* f = body_->frame(); f && f->height > 0) return f->height;
    return body_->getContentSize().height;
}

// --- PixesAvatar ---

PixesAvatar::PixesAvatar(CCGhostManager& manager, uint32_t id, int type) : PixesGhost(manager, id, type) {
    weapon_ = std::make_shared<FigureNode>(BIZ_GROUP_WEAPON, engine::Color3B(120, 120, 120), engine::Size(8, 40));
    weapon_->setPosition(16, 20);
    addChild(weapon_, 1, "weapon");
    wing_ = std::make_shared<FigureNode>(BIZ_GROUP_FABAO, engine::Color3B(240, 240, 255), engine::Size(52, 30));
    wing_->setPosition(0, 36);
    addChild(wing_, -1, "wing");
    // Needs both layers, so it stands after their creation; the base constructor cannot reach this
    // class's version.
    handleAvatarChange();
}

void PixesAvatar::handleAvatarChange() {
    PixesGhost::handleAvatarChange();
    int weapon = int(asInt(NetAttr(net_weapon)));
    int wing = int(asInt(NetAttr(net_wing)));
    weapon_->setLook(weapon);
    // A look of 0 or less means that nothing is worn.
    weapon_->setVisible(weapon > 0);
    weapon_->setPose(state_, dir_);
    wing_->setLook(wing);
    wing_->setVisible(wing > 0);
    wing_->setPose(state_, dir_);
    placeLayers();
}

// Changes the picture only: the next handleAvatarChange() takes the wing from net_wing again.
void PixesAvatar::showWing(int look) {
    wing_->setLook(look);
    wing_->setVisible(look > 0);
    wing_->setPose(state_, dir_);
    placeLayers();
}

void PixesAvatar::placeLayers() {
    // Layer frames are drawn from the actor's feet, like the body's; the boxes drawn without
    // frames sit by the hand and on the back.
    weapon_->setPosition(weapon_->clip() ? engine::Vec2(0, 0) : engine::Vec2(16, 20));
    wing_->setPosition(wing_->clip() ? engine::Vec2(0, 0) : engine::Vec2(0, 36));
}

void PixesAvatar::update(double dt) {
    PixesGhost::update(dt);
    // setState() poses the body alone, so the layers copy state and direction here. It follows the
    // base update, which may just have changed the state, and each pose may bring or lose a clip,
    // hence placeLayers().
    weapon_->setPose(state_, dir_);
    wing_->setPose(state_, dir_);
    placeLayers();
    weapon_->step(dt);
    wing_->step(dt);
}

// --- PixesMainAvatar ---

PixesMainAvatar::PixesMainAvatar(CCGhostManager& manager, uint32_t id) : PixesAvatar(manager, id, GHOST_THIS) {
    pattr_[avatar_id] = int(id);
    pattr_[avatar_type] = GHOST_THIS;
}

int PixesMainAvatar::PAttr(int id) const {
    switch (id) {
        // Waiting on an exit tile still reads as walking, since the end of that step has not been
        // reported.
        case avatar_state: return busy_ ? busyState_ : (waitGate_ ? STATE_WALK : STATE_IDLE);
        case avatar_x: return tile_.x;
        case avatar_y: return tile_.y;
        case avatar_dir: return dir_;
        case avatar_target_x: return autoMoving_ ? autoTarget_.x : tile_.x;
        case avatar_target_y: return autoMoving_ ? autoTarget_.y : tile_.y;
        default: return id >= 0 && id < avatar_attr_max ? pattr_[size_t(id)] : 0;
    }
}

void PixesMainAvatar::setPAttr(int id, int value) {
    if (id < 0 || id >= avatar_attr_max) return;
    if (id == avatar_dir) {
        // Turns the view only; turn() also writes the record and tells the server.
        setDirection(value);
        return;
    }
    // Values stored under the state, tile and target ids are not read back, as PAttr computes
    // those.
    pattr_[size_t(id)] = value;
}

bool PixesMainAvatar::startAutoMoveToPos(int x, int y, int kind) {
    autoMoving_ = false;
    autoSteps_.clear();
    autoKind_ = kind;
    autoTarget_ = {x, y};
    // Counts every order, even one that fails, so a wait at an exit can tell whether the walk that
    // led there is still the current one.
    ++walkId_;
    LogicMap* map = manager_.client().getMap();
    bool found = map && !(tile_ == TilePos{x, y}) && map->pathFinder().findPath(tile_, {x, y});
    if (!found) {
        if (map) map->pathFinder().findPath(tile_, tile_);  // the step list describes no walk
        // A walk that cannot start, or is already at its goal, also reports its end, so a caller
        // waiting for AUTOMOVE_END is not left hanging.
        reportEnd();
        return false;
    }
    const auto& steps = map->pathFinder().steps();
    // Copied because the map's path finder is shared: the next findPath, for instance in
    // findAttackPosition, replaces its step list.
    autoSteps_.assign(steps.begin(), steps.end());
    autoMoving_ = true;
    // Wakes the cycle only when idle; a running action makes it due itself when it ends.
    if (!busy_) cycleDue_ = true;
    return true;
}

// Stops the walk silently, whereas endAutoMove() raises AUTOMOVE_END. A step under way is still
// completed.
void PixesMainAvatar::clearAutoMove() {
    autoMoving_ = false;
    autoSteps_.clear();
}

bool PixesMainAvatar::autoMoveOneStep(TilePos target) {
    LogicMap* map = manager_.client().getMap();
    if (!map || tile_ == target) return false;
    int dir = -1;
    if (map->pathFinder().findPath(tile_, target) && !map->pathFinder().steps().empty()) {
        TilePos s = map->pathFinder().steps()[0];
        dir = dirOf(s.x - tile_.x, s.y - tile_.y);
    } else {
        // With no path it heads straight for the target: from (5, 5) to (9, 3) the signs are 1 and
        // -1. beginStep() still checks the tile.
        dir = dirOf(sign(target.x - tile_.x), sign(target.y - tile_.y));
    }
    if (dir < 0) return false;
    // The newest plan stands for the next step: a step asked for earlier and not yet taken is
    // dropped, or steps toward tiles left behind pile up and are walked later.
    std::erase_if(queue_, [](const Action& a) { return a.state == STATE_WALK; });
    queue_.push_back({STATE_WALK, dir});
    if (!busy_) cycleDue_ = true;
    return true;
}

std::optional<TilePos> PixesMainAvatar::findAttackPosition(uint32_t targetId, int range) {
    NetGhost* target = manager_.client().getGhostByID(targetId);
    LogicMap* map = manager_.client().getMap();
    if (!target || !map) return std::nullopt;
    range = std::max(1, range);
    auto cheb = [](TilePos a, TilePos b) {
        // The larger of the two distances, so a diagonal step counts as one. The 64-bit difference
        // cannot overflow for far-off tiles.
        return std::max(std::abs(int64_t{a.x} - b.x), std::abs(int64_t{a.y} - b.y));
    };
    TilePos t{target->x(), target->y()};
    // Already in range, so no walk is needed, unless both stand on one tile.
    if (cheb(tile_, t) <= range && !(tile_ == t)) return tile_;
    // Free tiles about the target, nearest first; the first one a walk reaches wins, so a tile
    // behind a wall is passed over.
    std::vector<std::pair<int, TilePos>> candidates;
    for (int dy = -range; dy <= range; ++dy) {
        for (int dx = -range; dx <= range; ++dx) {
            TilePos c{t.x + dx, t.y + dy};
            if ((dx == 0 && dy == 0) || map->getLogicBlock(c.x, c.y)) continue;
            if (!manager_.client().getGhostAtPos(c.x, c.y, 0).empty() && !(c == tile_)) continue;
            candidates.push_back({AstarPath::octile(tile_, c), c});
        }
    }
    // A stable sort keeps the scan order among equal distances, which makes the choice repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, c] : candidates)
        if (map->pathFinder().findPath(tile_, c)) return c;
    return std::nullopt;
}

void PixesMainAvatar::attack(int dir, uint32_t targetId) {
    // Queued, so it waits for the action under way, yet it comes before the remaining steps of an
    // automatic walk.
    queue_.push_back({STATE_ATTACK, dir & 7, targetId});
    if (!busy_) cycleDue_ = true;
}

void PixesMainAvatar::castMagic(int dir) {
    queue_.push_back({STATE_MAGIC, dir & 7});
    if (!busy_) cycleDue_ = true;
}

void PixesMainAvatar::turn(int dir) {
    // A turn takes no time and bypasses the queue: view, record and server are told at once.
    setDirection(dir);
    if (NetGhost* me = manager_.client().getGhostByID(id_)) me->setNetValue(net_dir, int64_t(dir & 7));
    manager_.request(msg::cReqTurn).writeInt(dir & 7);
    manager_.send();
}

void PixesMainAvatar::remAllAction() { queue_.clear(); }

void PixesMainAvatar::nextAction() {
    if (!busy_) cycleDue_ = true;
}

void PixesMainAvatar::setIdleCheck(int on) {
    // While on, runCycle raises PRECHECK_USESKILL at intervals even when nothing has made the
    // cycle due.
    idleCheck_ = on != 0;
    if (idleCheck_ && !busy_) cycleDue_ = true;
}

void PixesMainAvatar::findingTouchMove(engine::Vec2 mapPoint) {
    engine::Vec2 d = mapPoint - getPosition();
    // Too near the figure, the direction would swing with the smallest movement.
    if (d.length() < 8) {
        steering_ = false;
        return;
    }
    // Screen y is up, tile y down; 8 sectors of 45 degrees, 0 pointing up.
    double angle = std::atan2(double(d.x), double(d.y));
    int dir = int(std::lround(angle / (M_PI / 4))) & 7;
    steerDir_ = dir;
    steering_ = true;
    if (!busy_) cycleDue_ = true;
}

void PixesMainAvatar::findingTouchEnd(engine::Vec2) {
    steering_ = false;
    steerDir_ = -1;
}

void PixesMainAvatar::update(double dt) {
    // The view moves first. A step's moveLeft_ and busyLeft_ start equal, so the figure has
    // arrived when the end of the step is reported.
    PixesAvatar::update(dt);
    if (heldEndReport_) {
        heldEndReport_ = false;
        reportEnd();
    }
    if (busy_) {
        busyLeft_ -= dt;
        if (busyLeft_ > 0) return;
        finishAction();
        // A step that ended on an exit has just begun its wait, which counts from the next update.
        if (busy_ || waitGate_) return;
    }
    if (waitGate_) {
        gateLeft_ -= dt;
        if (!gateDone_ && gateLeft_ > 0) return;
        // The map change (or the end of the wait) came: now the walk reports its end.
        waitGate_ = gateDone_ = false;
        manager_.events().raise(Callback::MAINROLE_ACTIONEND, {static_cast<engine::Node*>(this)});
        // A walk the game client started on the new map meanwhile goes on; the old one ends.
        if (autoMoving_ && walkId_ == gateWalkId_) endAutoMove();
        cycleDue_ = true;
    }
    runCycle(dt);
}

void PixesMainAvatar::runCycle(double dt) {
    if (busy_) return;
    if (!cycleDue_) {
        if (!idleCheck_) return;
        idleWait_ -= dt;
        if (idleWait_ > 0) return;
    }
    // Cleared before the event, as a handler may queue something and make the cycle due again;
    // clearing it afterwards would lose that.
    cycleDue_ = false;
    idleWait_ = kIdleCheckSeconds;
    manager_.events().raise(Callback::PRECHECK_USESKILL, {static_cast<engine::Node*>(this)});
    if (busy_) return;  // a callback may have started something through the queue already
    // Whatever the handlers have just queued can start in this same update.
    startNext();
}

bool PixesMainAvatar::startNext() {
    while (!queue_.empty()) {
        Action a = queue_.front();
        queue_.pop_front();
        if (a.state == STATE_WALK || a.state == STATE_RUN) {
            if (beginStep(a.dir, a.state == STATE_RUN)) return true;
            // A blocked step is dropped and the next entry gets its turn.
            continue;
        }
        beginAction(a);
        return true;
    }
    if (autoMoving_) {
        // onStepAnswer and onMapChanged empty the steps but leave autoMoving_ set; the end of such
        // a walk is reported from here if not earlier.
        if (autoSteps_.empty()) {
            endAutoMove();
            return false;
        }
        TilePos next = autoSteps_.front();
        int dir = dirOf(next.x - tile_.x, next.y - tile_.y);
        // A run covers two tiles, so it needs an even kind, no ban on running and two steps in one
        // line. The tile between must not be an exit, or the figure would pass over it.
        bool canRun = autoKind_ % 2 == 0 && pattr_[avatar_disable_run] == 0 && autoSteps_.size() >= 2 &&
                      dirOf(autoSteps_[1].x - next.x, autoSteps_[1].y - next.y) == dir &&
                      !(manager_.map() && manager_.map()->gateAt(next.x, next.y));
        if (dir < 0 || !beginStep(dir, canRun)) {
            // The path no longer fits the map (a block changed): the walk ends here.
            endAutoMove();
            return false;
        }
        autoSteps_.pop_front();
        if (canRun) autoSteps_.pop_front();
        return true;
    }
    if (steering_ && steerDir_ >= 0) {
        // The wanted direction first, then its neighbours, so the figure slides along an obstacle.
        // For steerDir_ 0 these are 0, 1 and 7; adding 8 keeps the sum from going negative.
        for (int turn : {0, 1, -1}) {
            if (tryStep((steerDir_ + turn + 8) & 7)) return true;
        }
    }
    return false;
}

bool PixesMainAvatar::tryStep(int dir) { return beginStep(dir, false); }

bool PixesMainAvatar::beginStep(int dir, bool run) {
    LogicMap* map = manager_.client().getMap();
    if (!map || dir < 0) return false;
    AstarPath& rules = map->pathFinder();
    TilePos one{tile_.x + kDirDX[dir], tile_.y + kDirDY[dir]};
    // Nothing has changed up to here, so a refused step leaves no trace and the caller may try
    // another direction.
    if (!rules.canStep(tile_, one)) return false;
    TilePos to = one;
    if (run) {
        TilePos two{one.x + kDirDX[dir], one.y + kDirDY[dir]};
        if (rules.canStep(one, two)) to = two;
        else run = false;
    }
    busy_ = true;
    busyState_ = run ? STATE_RUN : STATE_WALK;
    busyLeft_ = run ? kRunSeconds : kWalkSeconds;
    // Handlers of this event still see the old tile; those of WALK_UPDATE see the new one.
    manager_.events().raise(Callback::MAINROLE_ACTIONSTART, {static_cast<engine::Node*>(this)});
    // The step is taken at once on this side; a refusal puts the avatar back.
    ByteArray& req = manager_.request(run ? msg::cReqRun : msg::cReqWalk);
    req.writeInt(to.x);
    req.writeInt(to.y);
    req.writeInt(dir);
    manager_.send();
    if (NetGhost* me = manager_.client().getGhostByID(id_)) {
        me->setNetValue(net_x, int64_t(to.x));
        me->setNetValue(net_y, int64_t(to.y));
        me->setNetValue(net_dir, int64_t(dir));
    }
    moveTo(to, dir, busyState_, busyLeft_);
    manager_.events().raise(Callback::WALK_UPDATE, {int64_t(run ? 2 : 1)});
    return true;
}

void PixesMainAvatar::beginAction(const Action& a) {
    busy_ = true;
    busyState_ = a.state;
    busyLeft_ = a.state == STATE_MAGIC ? kMagicSeconds : kAttackSeconds;
    manager_.events().raise(Callback::MAINROLE_ACTIONSTART, {static_cast<engine::Node*>(this)});
    playAction(a.state, a.dir, busyLeft_);
    if (NetGhost* me = manager_.client().getGhostByID(id_)) me->setNetValue(net_dir, int64_t(a.dir));
    // Only an attack sends a request; a cast merely plays its pose here.
    if (a.state == STATE_ATTACK) {
        ByteArray& req = manager_.request(msg::cReqAttack);
        req.writeInt(a.dir);
        req.writeUInt(a.target);
        manager_.send();
    }
}

void PixesMainAvatar::finishAction() {
    bool step = busyState_ == STATE_WALK || busyState_ == STATE_RUN;
    // Cleared before the events, so that a request made by a handler can make the cycle due.
    busy_ = false;
    busyLeft_ = 0;
    const LogicMap* map = manager_.map();
    if (step && map && map->gateAt(tile_.x, tile_.y)) {
        // On an exit the server changes the map: the end of this step (and of the walk) is
        // reported only after that change has arrived, or after a wait without one.
        waitGate_ = true;
        gateDone_ = false;
        gateLeft_ = kGateWaitSeconds;
        gateWalkId_ = walkId_;
        return;
    }
    manager_.events().raise(Callback::MAINROLE_ACTIONEND, {static_cast<engine::Node*>(this)});
    // Tested after the event: if a handler has begun a new walk, its steps are not empty and it
    // goes on.
    if (step && autoMoving_ && autoSteps_.empty()) endAutoMove();
    cycleDue_ = true;
}

void PixesMainAvatar::endAutoMove() {
    // Cleared before the report, so a walk started by its handler is not wiped out.
    autoMoving_ = false;
    autoSteps_.clear();
    reportEnd();
}

void PixesMainAvatar::reportEnd() {
    // A handler may order a walk that fails at once and would report from within this report. That
    // end is held for the next update(), which prevents endless recursion; several held ends
    // become one.
    if (inEndReport_) {
        heldEndReport_ = true;
        return;
    }
    inEndReport_ = true;
    manager_.events().raise(Callback::AUTOMOVE_END, {int64_t(tile_.x), int64_t(tile_.y), int64_t(autoKind_)});
    inEndReport_ = false;
}

void PixesMainAvatar::onStepAnswer(bool accepted, int x, int y) {
    if (accepted) return;
    placeAt({x, y}, dir_);
    if (NetGhost* me = manager_.client().getGhostByID(id_)) {
        me->setNetValue(net_x, int64_t(x));
        me->setNetValue(net_y, int64_t(y));
    }
    // Queued actions were planned from a tile the figure is not on, so they are dropped.
    queue_.clear();
    // Lets the next update() end the step through finishAction(), so its end is still reported. An
    // attack or cast keeps its time.
    if (busy_ && (busyState_ == STATE_WALK || busyState_ == STATE_RUN)) busyLeft_ = 0;
    if (autoMoving_) autoSteps_.clear();
}

void PixesMainAvatar::onMapChanged() {
    // Placed on the new map by the caller; a walk's remaining steps belonged to the old one.
    autoSteps_.clear();
    queue_.clear();
    // A step cut off by the map change skips finishAction() and takes the path of the exit wait
    // instead, so the next update() reports its end and that of its walk.
    if (busy_ && (busyState_ == STATE_WALK || busyState_ == STATE_RUN)) {
        busy_ = false;
        waitGate_ = true;
        gateLeft_ = kGateWaitSeconds;
        gateWalkId_ = walkId_;
    }
    // Outside the block above, so a wait begun earlier by finishAction() ends as well.
    if (waitGate_) gateDone_ = true;
}

}  // namespace native
