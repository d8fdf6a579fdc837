#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {
class Sprite;
class SpriteFrame;
}

namespace native {

// Groups of the packed animation data.
enum AnimGroup : int { BIZ_GROUP_CLOTH = 0, BIZ_GROUP_WEAPON = 1, BIZ_GROUP_WEAPON1 = 2, BIZ_GROUP_FABAO = 3, BIZ_GROUP_EFFECT = 4 };

// One frame: a sprite-frame (or image) name and the offset of its anchor from the actor's feet.
struct AnimFrame {
    std::string image;
    int16_t offsetX = 0, offsetY = 0;
    // Height of the figure above its feet, for name plates and damage numbers.
    int16_t height = 0;
};

// The frames of one look in one action state, for the directions stored (8, or 5 with 5..7 drawn
// as mirrors of 3..1).
struct AnimClip {
    uint32_t key = 0;  // look id * 100 + state
    double frameSeconds = 0.055;
    std::vector<std::vector<AnimFrame>> dirs;
    // The frames of a direction and whether to draw them mirrored; empty when none.
    std::span<const AnimFrame> framesFor(int dir, bool& mirrored) const;
};

// The packed animation data (docs/animations.md), effects by id, and the placeholder figures
// drawn when data is absent.
class AnimationManager {
public:
    static constexpr double kFrameSeconds = 0.055;

    static AnimationManager& getInstance();

    // Reads one group's packed file (a resource name, found through the engine's asset paths);
    // false (with a console line) when it is missing or broken.
    bool loadGroup(int group, const std::string& name);
    // Parses a packed group from memory.
    bool loadGroupData(int group, std::span<const uint8_t> bytes, std::string* error = nullptr);
    bool hasGroup(int group) const { return groups_.count(group) > 0; }
    // The clip of look `lookId` in `state` (key lookId * 100 + state), or nullptr.
    const AnimClip* clip(int group, int lookId, int state) const;
    // The same clip, shared: it stays valid for its holder after the group is reloaded or dropped.
    std::shared_ptr<const AnimClip> clipRef(int group, int lookId, int state) const;
    // Drops every loaded animation.
    void dropAll();
    // The picture of a frame: a loaded sprite frame; else one of the sheet named by the frame's
    // folder ("anim/cloth/1000/0_4_1.png" is in the sheet "anim/cloth/1000.json", loaded on first
    // use); else the image file of that name; else the engine's labelled placeholder.
    std::shared_ptr<engine::SpriteFrame> framePicture(const std::string& image);
    // Releases the images no node uses any more; the number released.
    size_t releaseUnusedImages();

    static std::vector<uint8_t> encodeGroup(const std::vector<AnimClip>& clips);

private:
    std::map<int, std::map<uint32_t, std::shared_ptr<const AnimClip>>> groups_;
    // Sheets found missing, not looked for again until the data is dropped.
    std::map<std::string, bool> missingSheets_;
};

// An effect animation by id (group 4): plays its frames `loops` times (0: until removed), then
// calls its end callback and removes itself. Missing art draws a placeholder.
class EffectNode : public engine::Node {
public:
    using EndCallback = std::function<void()>;

    // nullptr when the effect cannot load (no such id): the end callback has then already run.
    static std::shared_ptr<EffectNode> create(int effectId, int loops, EndCallback onEnd = {},
                                              engine::BlendFunc blend = engine::BlendFunc::NORMAL,
                                              engine::Color3B tint = engine::Color3B::WHITE);
    std::string getDescription() const override { return "Effect"; }

    int effectId() const { return effectId_; }
    int framesShown() const { return shown_; }
    const engine::BlendFunc& blend() const { return blend_; }
    void draw(engine::Renderer& renderer, const engine::AffineTransform& world) override;
    // Advances the frames. On stage an effect steps itself every frame, unless its owner steps it
    // (the actor manager steps the effects of its views with the views).
    void step(double dt);
    void setManualStep(bool manual) { manual_ = manual; }
    void onEnter() override;
    void onExit() override;
    bool finished() const { return finished_; }
    // Called with the frame index and count each time a frame is shown.
    void setFrameHook(std::function<void(EffectNode&, int, int)> hook) { frameHook_ = std::move(hook); }

private:
    void showFrame(const AnimFrame& f);
    int effectId_ = 0;
    int loops_ = 1;
    int played_ = 0;
    int frame_ = 0;
    int shown_ = 1;
    double elapsed_ = 0;
    bool finished_ = false;
    std::shared_ptr<const AnimClip> clip_;
    engine::BlendFunc blend_;
    EndCallback onEnd_;
    std::function<void(EffectNode&, int, int)> frameHook_;
    std::shared_ptr<engine::Sprite> picture_;
    bool manual_ = false;
    uint64_t timer_ = 0;
};

}  // namespace native
