#pragma once

#include <memory>
#include <vector>

#include "engine/display/Sprite.h"

namespace engine {

// Shows part of a sprite by a percentage 0..100.
//
// BAR: the midpoint is where the bar grows from (0..1 each axis; x 0 grows left to right, x 1
// right to left, 0.5 from the middle out) and the bar change rate says which axes change
// ((1, 0) horizontal, (0, 1) vertical). RADIAL: a sweep around the midpoint starting at twelve
// o'clock, clockwise, or anticlockwise with the reverse direction on (radial only).
class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    ProgressTimer();
    static std::shared_ptr<ProgressTimer> create(const SpritePtr& sprite);

    std::string getDescription() const override { return "ProgressTimer"; }

    void setSprite(const SpritePtr& sprite);
    const SpritePtr& getSprite() const { return sprite_; }
    void setType(Type t) { type_ = t; dirty_ = true; }
    Type getType() const { return type_; }
    // Clamped to 0..100.
    void setPercentage(float p) override;
    float getPercentage() const override { return percentage_; }
    void setMidpoint(Vec2 m);
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r);
    Vec2 getBarChangeRate() const { return rate_; }
    void setReverseDirection(bool r) { reverse_ = r; dirty_ = true; }
    bool isReverseDirection() const { return reverse_; }

    // The visible triangles (node space, texture coordinates of the sprite's frame).
    const std::vector<TexVertex>& vertices();

    void draw(Renderer& renderer, const AffineTransform& world) override;
    NodePtr cloneSelf() const override;

private:
    void rebuild();
    TexVertex vertexAt(Vec2 unit) const;

    SpritePtr sprite_;
    Type type_ = Type::RADIAL;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    bool reverse_ = false;
    bool dirty_ = true;
    const SpriteFrame* builtFor_ = nullptr;
    bool builtFlipX_ = false, builtFlipY_ = false;
    std::vector<TexVertex> vertices_;
    std::vector<Vec2> ring_;  // radial outline, reused
};
using ProgressTimerPtr = std::shared_ptr<ProgressTimer>;

}  // namespace engine
