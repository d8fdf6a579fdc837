/*
 * Declares actions that apply one change to a node in a single update() call instead of spreading
 * it over time. The static create() functions return shared pointers, and clone() builds a fresh
 * action from the stored arguments. reverse() yields the opposite where there is one, as with Show
 * and Hide; toggling, removal and the function calls return another action of the same kind.
 */
#pragma once

#include <functional>
#include <memory>

#include "engine/Action.h"
#include "engine/Geometry.h"

namespace engine {

class Show : public ActionInstant {
public:
    static std::shared_ptr<Show> create() { return std::make_shared<Show>(); }
    void update(double) override;
    ActionPtr clone() const override { return create(); }
    ActionPtr reverse() const override;
};

class Hide : public ActionInstant {
public:
    static std::shared_ptr<Hide> create() { return std::make_shared<Hide>(); }
    void update(double) override;
    ActionPtr clone() const override { return create(); }
    ActionPtr reverse() const override { return Show::create(); }
};

// A second toggle undoes the first, which is why reverse() is simply another toggle. For the same
// reason a repeated update() would cancel itself out.
class ToggleVisibility : public ActionInstant {
public:
    static std::shared_ptr<ToggleVisibility> create() { return std::make_shared<ToggleVisibility>(); }
    void update(double) override;
    ActionPtr clone() const override { return create(); }
    ActionPtr reverse() const override { return create(); }
};

// Removes the target from its parent (with cleanup).
class RemoveSelf : public ActionInstant {
public:
    static std::shared_ptr<RemoveSelf> create() { return std::make_shared<RemoveSelf>(); }
    void update(double) override;
    ActionPtr clone() const override { return create(); }
    // The reverse removes the target too; it doesn't put it back.
    ActionPtr reverse() const override { return create(); }
};

class FlipX : public ActionInstant {
public:
    explicit FlipX(bool f) : flip_(f) {}
    static std::shared_ptr<FlipX> create(bool f) { return std::make_shared<FlipX>(f); }
    void update(double) override;
    ActionPtr clone() const override { return create(flip_); }
    // Sets the opposite flag, not the state the node had before: FlipX(true) on a node that was
    // already flipped reverses to unflipped.
    ActionPtr reverse() const override { return create(!flip_); }

private:
    bool flip_;
};

class FlipY : public ActionInstant {
public:
    explicit FlipY(bool f) : flip_(f) {}
    static std::shared_ptr<FlipY> create(bool f) { return std::make_shared<FlipY>(f); }
    void update(double) override;
    ActionPtr clone() const override { return create(flip_); }
    ActionPtr reverse() const override { return create(!flip_); }

private:
    bool flip_;
};

// Holds an absolute position and doesn't record the old one, so it has nothing to build a reverse
// from.
class Place : public ActionInstant {
public:
    explicit Place(Vec2 p) : pos_(p) {}
    static std::shared_ptr<Place> create(Vec2 p) { return std::make_shared<Place>(p); }
    void update(double) override;
    ActionPtr clone() const override { return create(pos_); }

private:
    Vec2 pos_;
};

// Calls a function. create() gives nullptr for an empty function.
class CallFunc : public ActionInstant {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    static std::shared_ptr<CallFunc> create(std::function<void()> fn);
    void update(double) override;
    ActionPtr clone() const override { return create(fn_); }
    // The reversed action runs the same function again; undoing its effect is up to the caller.
    ActionPtr reverse() const override { return clone(); }

private:
    std::function<void()> fn_;
};

// Calls a function with the target. create() gives nullptr for an empty function.
class CallFuncN : public ActionInstant {
public:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    static std::shared_ptr<CallFuncN> create(std::function<void(Node*)> fn);
    void update(double) override;
    ActionPtr clone() const override { return create(fn_); }
    ActionPtr reverse() const override { return clone(); }

private:
    // Called with target_ exactly as it is, with no null check on the way.
    std::function<void(Node*)> fn_;
};

}  // namespace engine
