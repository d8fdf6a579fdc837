/*
 * Decodes packed animation groups into shared, unchanging clips and plays effect clips as nodes
 * that remove themselves. Bytes go from loadGroup to loadGroupData, which replaces a group only
 * after the whole input has parsed; clipRef then hands out shared pointers, so a playing node
 * keeps its clip across a reload. Frames carry picture names, and framePicture turns a name into a
 * picture when the frame is shown. An EffectNode comes from create, is stepped by its own timer or
 * by its owner, and leaves its parent before its end callback runs.
 */
#include "native/anim/AnimationManager.h"

#include <fstream>
#include <iterator>

#include "engine/display/AssetPaths.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrame.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"
#include "platform/Log.h"

namespace native {

namespace {

// FNV-1a over the bytes in order; the uint32_t product wraps modulo 2^32 on purpose. encodeGroup
// and loadGroupData must feed it the same range, everything before the last four bytes.
uint32_t fnv1a(std::span<const uint8_t> bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

// Little-endian reader whose failure sticks: once a read would pass the end, ok turns false and
// later reads give 0 or an empty string. The parser can so read several fields and test ok once.
struct In {
    std::span<const uint8_t> b;
    size_t pos = 0;
    bool ok = true;
    uint32_t u(int n) {
        if (!ok || pos + size_t(n) > b.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        // Lowest byte first: 0x34 0x12 gives 0x1234. n may be at most 4, as a shift by 32 or more
        // is undefined.
        for (int i = 0; i < n; ++i) v |= uint32_t(b[pos + size_t(i)]) << (8 * i);
        pos += size_t(n);
        return v;
    }
    std::string s() {
        uint32_t n = u(2);
        if (!ok || pos + n > b.size()) {
            ok = false;
            return {};
        }
        std::string out(reinterpret_cast<const char*>(b.data() + pos), n);
        pos += n;
        return out;
    }
};

struct Out {
    std::vector<uint8_t> b;
    void u(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(uint8_t((v >> (8 * i)) & 0xFF));
    }
    void s(const std::string& t) {
        // The length is capped to fit its two-byte prefix, and the text is cut at the same byte so
        // that both agree.
        u(uint32_t(std::min<size_t>(t.size(), 0xFFFF)), 2);
        b.insert(b.end(), t.begin(), t.begin() + std::ptrdiff_t(std::min<size_t>(t.size(), 0xFFFF)));
    }
};

constexpr char kMagic[4] = {'B', 'I', 'Z', '1'};

}  // namespace

// The span points into this clip and is valid only while the clip lives.
std::span<const AnimFrame> AnimClip::framesFor(int dir, bool& mirrored) const {
    mirrored = false;
    // Wraps any value into 0..7, so -1 becomes 7 and 8 becomes 0.
    dir &= 7;
    if (dirs.empty()) return {};
    if (dirs.size() >= 8) return dirs[size_t(dir)];
    if (dirs.size() >= 5) {
        if (dir <= 4) return dirs[size_t(dir)];
        mirrored = true;
        // With five stored lists, dir 6 takes dirs[8 - 6], list 2, mirrored.
        return dirs[size_t(8 - dir)];
    }
    return dirs[0];
}

AnimationManager& AnimationManager::getInstance() {
    static AnimationManager instance;
    return instance;
}

std::vector<uint8_t> AnimationManager::encodeGroup(const std::vector<AnimClip>& clips) {
    Out o;
    for (char c : kMagic) o.b.push_back(uint8_t(c));
    o.u(uint32_t(clips.size()), 4);
    for (const AnimClip& c : clips) {
        o.u(c.key, 4);
        // Whole milliseconds, rounded. A stored 0 is read back as kFrameSeconds.
        o.u(uint32_t(c.frameSeconds * 1000 + 0.5), 2);
        o.u(uint32_t(c.dirs.size()), 1);
        for (const auto& frames : c.dirs) {
            o.u(uint32_t(frames.size()), 2);
            for (const AnimFrame& f : frames) {
                o.s(f.image);
                // The cast keeps the two's complement bits: -3 is written as 0xFFFD and the
                // reader's int16_t cast restores -3.
                o.u(uint16_t(f.offsetX), 2);
                o.u(uint16_t(f.offsetY), 2);
                o.u(uint16_t(f.height), 2);
            }
        }
    }
    // The sum covers all bytes written so far, the magic included, so it has to be appended last.
    o.u(fnv1a(o.b), 4);
    return o.b;
}

// Parses into a local map first, so a failure leaves the group's earlier clips in place. error is
// written only on failure.
bool AnimationManager::loadGroupData(int group, std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // 12 is the least possible size: magic, clip count and checksum at 4 bytes each. The size test
    // comes first because the code after it reads four bytes and subtracts 4 from the size.
    if (bytes.size() < 12 || !std::equal(kMagic, kMagic + 4, bytes.begin())) return fail("not a packed animation group");
    In tail{bytes.subspan(bytes.size() - 4)};
    if (tail.u(4) != fnv1a(bytes.first(bytes.size() - 4))) return fail("checksum mismatch");
    In in{bytes.first(bytes.size() - 4), 4};
    uint32_t count = in.u(4);
    // Every clip takes at least 8 bytes; a count that cannot fit is a broken file.
    if (!in.ok || count > bytes.size() / 8) return fail("bad clip count");
    std::map<uint32_t, std::shared_ptr<const AnimClip>> clips;
    for (uint32_t i = 0; i < count; ++i) {
        AnimClip c;
        c.key = in.u(4);
        uint32_t ms = in.u(2);
        // 0 selects the default, which also keeps frameSeconds above zero; the stepping loops
        // subtract it and would not end otherwise.
        c.frameSeconds = ms ? ms / 1000.0 : kFrameSeconds;
        uint32_t dirs = in.u(1);
        if (dirs != 1 && dirs != 5 && dirs != 8) return fail("bad direction count");
        for (uint32_t d = 0; d < dirs && in.ok; ++d) {
            uint32_t frames = in.u(2);
            // A frame takes at least 8 bytes, a 2-byte name length and three 2-byte values. With
            // 40 bytes left, a count above 5 is refused before the loop.
            if (frames > (in.b.size() - in.pos) / 8) return fail("bad frame count");
            std::vector<AnimFrame> list;
            for (uint32_t f = 0; f < frames && in.ok; ++f) {
                AnimFrame fr;
                fr.image = in.s();
                fr.offsetX = int16_t(in.u(2));
                fr.offsetY = int16_t(in.u(2));
                fr.height = int16_t(in.u(2));
                list.push_back(std::move(fr));
            }
            c.dirs.push_back(std::move(list));
        }
        if (!in.ok) return fail("short clip");
        // The right side of an assignment is evaluated first, so the key is taken before c is
        // moved from. A repeated key replaces the earlier clip.
        const uint32_t key = c.key;
        clips[key] = std::make_shared<const AnimClip>(std::move(c));
    }
    if (in.pos != in.b.size()) return fail("trailing bytes");
    groups_[group] = std::move(clips);
    return true;
}

bool AnimationManager::loadGroup(int group, const std::string& name) {
    const std::string path = engine::resolveAsset(name);
    std::ifstream f(path, std::ios::binary);
    if (path.empty() || !f) {
        platform::log("anim: no packed animation group {} at {}", group, name);
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string error;
    if (!loadGroupData(group, bytes, &error)) {
        platform::log("anim: broken packed animation group {} at {}: {}", group, path, error);
        return false;
    }
    return true;
}

// The pointer is borrowed: it lasts only while groups_ or another holder keeps the clip.
const AnimClip* AnimationManager::clip(int group, int lookId, int state) const { return clipRef(group, lookId, state).get(); }

std::shared_ptr<const AnimClip> AnimationManager::clipRef(int group, int lookId, int state) const {
    auto g = groups_.find(group);
    if (g == groups_.end() || lookId < 0 || state < 0) return nullptr;
    // Look 12 in state 3 has key 1203. States must stay below 100, or they run into the keys of
    // the next look.
    auto c = g->second.find(uint32_t(lookId) * 100u + uint32_t(state));
    return c == g->second.end() ? nullptr : c->second;
}

void AnimationManager::dropAll() {
    groups_.clear();
    missingSheets_.clear();
}

std::shared_ptr<engine::SpriteFrame> AnimationManager::framePicture(const std::string& image) {
    auto& frames = engine::SpriteFrameCache::instance();
    if (auto f = frames.getSpriteFrameByName(image)) return f;
    if (size_t slash = image.rfind('/'); slash != std::string::npos && slash > 0) {
        const std::string sheet = image.substr(0, slash) + ".json";
        if (!missingSheets_.count(sheet) && !frames.isSheetLoaded(sheet)) {
            if (engine::resolveAsset(sheet).empty() || !frames.addSpriteFramesWithFile(sheet)) missingSheets_[sheet] = true;
            if (auto f = frames.getSpriteFrameByName(image)) return f;
        }
    }
    if (!engine::resolveAsset(image).empty())
        if (auto t = engine::TextureCache::instance().addImage(image)) return engine::SpriteFrame::fromTexture(t);
    return frames.frameOrPlaceholder(image);
}

size_t AnimationManager::releaseUnusedImages() {
    auto& cache = engine::TextureCache::instance();
    size_t before = cache.size();
    cache.removeUnusedTextures();
    return before - cache.size();
}

std::shared_ptr<EffectNode> EffectNode::create(int effectId, int loops, EndCallback onEnd, engine::BlendFunc blend,
                                               engine::Color3B tint) {
    auto clip = AnimationManager::getInstance().clipRef(BIZ_GROUP_EFFECT, effectId, 0);
    bool mirrored = false;
    if (!clip || clip->framesFor(0, mirrored).empty()) {
        if (onEnd) onEnd();
        return nullptr;
    }
    auto node = std::make_shared<EffectNode>();
    node->effectId_ = effectId;
    node->loops_ = std::max(0, loops);
    node->clip_ = clip;
    node->blend_ = blend;
    node->onEnd_ = std::move(onEnd);
    node->setColor(tint);
    node->setName("effect_" + std::to_string(effectId));
    node->picture_ = engine::Sprite::create();
    // Frame 0 is shown here, before a hook can be set; this is why shown_ starts at 1.
    node->showFrame(clip->framesFor(0, mirrored)[0]);
    node->picture_->setBlendFunc(blend);
    node->picture_->setColor(tint);
    node->addChild(node->picture_, 0, "frame");
    return node;
}

void EffectNode::onEnter() {
    engine::Node::onEnter();
    // setManualStep must come before the node enters the stage, or the timer and the owner would
    // both step it.
    if (!manual_ && !timer_) timer_ = schedule([this](double dt) { step(dt); }, 0);
}

void EffectNode::onExit() {
    if (timer_) unschedule(timer_);
    timer_ = 0;
    engine::Node::onExit();
}

void EffectNode::step(double dt) {
    if (finished_ || !clip_) return;
    bool mirrored = false;
    auto frames = clip_->framesFor(0, mirrored);
    elapsed_ += dt;
    // Left-over time is carried on: at 0.055 s a frame, a dt of 0.12 advances two frames and
    // leaves 0.01 s.
    while (elapsed_ >= clip_->frameSeconds && !finished_) {
        elapsed_ -= clip_->frameSeconds;
        if (++frame_ >= int(frames.size())) {
            frame_ = 0;
            // With 3 frames and loops_ 2, the sixth advance ends the effect. The break skips
            // showFrame, so the last frame stays and frame 0 does not flash up.
            if (loops_ > 0 && ++played_ >= loops_) {
                finished_ = true;
                break;
            }
        }
        ++shown_;
        showFrame(frames[size_t(frame_)]);
        if (frameHook_) frameHook_(*this, frame_, int(frames.size()));
    }
    if (finished_) {
        auto onEnd = std::move(onEnd_);
        auto keep = weak_from_this().lock();  // the callback may drop the last owner
        removeFromParent();
        if (onEnd) onEnd();
    }
}

void EffectNode::showFrame(const AnimFrame& f) {
    if (!picture_) return;
    picture_->setSpriteFrame(AnimationManager::getInstance().framePicture(f.image));
    // The offset places the picture's centre.
    picture_->setPosition(f.offsetX, f.offsetY);
}

void EffectNode::draw(engine::Renderer&, const engine::AffineTransform&) {
    // The frame's picture is its sprite child; a missing picture is the sprite's placeholder.
}

}  // namespace native
