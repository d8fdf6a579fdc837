#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/net/EventBus.h"
#include "app/services/RedDots.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "platform/Json.h"

class LayerManager;

// A looping glow: an effect id of the packed effect group with its placement.
struct RedGlow {
    int id = 0;
    std::optional<float> scale, scaleX, scaleY;
    engine::Vec2 offset;
    std::optional<std::pair<int, int>> blend;
};

// One control on a red-dot path.
struct RedStep {
    std::string panel;      // panel or main-screen key
    platform::Json node;    // NodeSpec: a control name, or names and row numbers (from 1)
    engine::Vec2 offset;
    std::optional<engine::Vec2> mPos;  // fractions of the control's size
    std::string pic = "img_rednode.png";
    int mType = 1;           // 1: red dot; 2 and 3 are reserved and mark nothing
    bool useRedNode = false;  // a top-bar step with a dot instead of the bar's default glow
    std::optional<RedGlow> effect;

    // The glow that marks this step: its own, the top bar's default one, or none (a dot).
    std::optional<RedGlow> glow() const;
    // Where the dot sits, as fractions of the control's size.
    engine::Vec2 dotPos() const;
};

// One red-dot number: its path and its run-time state.
struct RedPath {
    std::vector<RedStep> steps;  // single steps in path order
    std::vector<RedStep> group;  // the alternatives of the last step; empty when it is single

    bool visible = false;            // flag form (no group)
    std::vector<bool> visibleList;   // list form: one flag per alternative
    bool _isOneTime = false;

    bool isList() const { return !group.empty(); }
    bool isOn() const;
    // All off, not one-time.
    void reset();
};

// The red-dot table: the paths by number and the named glows.
struct RedTable {
    std::map<int, RedPath> paths;
    std::map<std::string, RedGlow> glows;

    // Builds the table from its document; every entry or glow that fails the check is reported
    // (console and `errors`) and left out.
    static RedTable fromJson(const platform::Json& doc, std::vector<std::string>* errors = nullptr);
    // res/config/reddot.json through the asset paths; empty (with a console line) when missing.
    static RedTable load();

    RedPath* find(int id);
    const RedPath* find(int id) const;
    const RedGlow* glow(const std::string& name) const;
};

// The red-dot state of every number and the marks on screen: merges the server's and the
// client's switches, marks every control of a number's path that is on screen, marks a panel's
// controls again when it opens, counts the numbers through a control before its mark goes, and
// clears one-time dots when the player has closed a panel of their path. Screens use the direct
// operations for their own dots and glows. Controls and marks are only ever held weakly.
class RedNodeManager final : public services::RedDots {
public:
    static constexpr const char* kDotName = "__redNode__";
    static constexpr const char* kEffectPrefix = "__effect";
    static constexpr const char* kDefaultPic = "img_rednode.png";
    static constexpr int kBagFullId = 35;
    static constexpr double kFirstBagCheck = 5.0;
    static constexpr double kBagCheckDelay = 0.35;

    // The bag check reads the live session's `bagFullFlag` and the live network client's extra
    // bag slots; checkRed requests go through services::serverScript().
    RedNodeManager(EventBus* bus, LayerManager* layers, std::optional<RedTable> table = std::nullopt);
    ~RedNodeManager() override;
    RedNodeManager(const RedNodeManager&) = delete;
    RedNodeManager& operator=(const RedNodeManager&) = delete;

    // The live manager (the newest one still alive), or null.
    static RedNodeManager* current();

    // Ends an earlier start, subscribes, sets every entry off and starts the first bag check.
    void init();
    // Drops the subscriptions and the pending bag check.
    void dispose();

    // State. `state` is a flag, a list of flags or an object of flags keyed by alternative
    // position (from 1, as a number text); an absent number does nothing.
    void checkRedNode(int id, const platform::Json& state, bool oneTime = false) override;
    void setOneTimeRedNode(int id, const platform::Json& state) override { checkRedNode(id, state, true); }
    const RedPath* entry(int id) const { return table_.find(id); }
    const RedTable& table() const { return table_; }
    const RedGlow* glow(const std::string& name) const { return table_.glow(name); }
    // The live control of step `step` (from 1; the group is the step after the single ones) and,
    // for the group, alternative `alt` (from 1). Null when absent, closed or not found.
    engine::Node* getTargetNode(int id, size_t step, size_t alt = 0);

    // Asks the server to evaluate a panel's red dots again ("checkRed"); changes come as pushes.
    void requestCheck(const std::string& pName, int subIndex) override;

    // The panel life events (also reached through the bus).
    void onPanelOpened(const std::string& pName);
    void onPanelClosed(const std::string& pName);
    // A "RedNodeManager" push: {cmd: "redData" | "oneTimeRed", data: [{index, vis}, ...]}.
    void handlePanelData(const platform::Json& data);

    // The screens' own marks. Null (or nothing) when the control no longer exists.
    engine::Node* addRedNodeTo(const engine::NodeRef& control, const std::string& pic = kDefaultPic,
                               engine::Vec2 mPos = {0.98f, 0.93f}, engine::Vec2 offset = {}) override;
    void removeRedNodeFrom(const engine::NodeRef& control) override;
    engine::Node* hasRedNode(const engine::NodeRef& control) override;
    // Plays a named glow on the control, looping; null for a name that is not in the table.
    engine::Node* showBinEffect(const engine::NodeRef& control, const std::string& glowName,
                                std::function<void()> onEnd = {}) override;
    void removeBinEffectFrom(const engine::NodeRef& control) override;

private:
    void onItemChange(const platform::Json& e);
    void startBagCheck(double delay);
    void mergeFlag(RedPath& p, bool on, bool oneTime);
    void mergeList(RedPath& p, const std::map<size_t, bool>& incoming, bool oneTime);
    void apply(RedPath& p);
    void applyStep(const RedStep& s, bool on, bool alternative);
    void setMark(const RedStep& s, const engine::NodePtr& control, bool on, bool alternative);
    int references(const RedStep& s, const engine::Node* control);
    engine::Node* resolve(const RedStep& s);
    void checkBottomBar();
    static engine::Node* playGlow(engine::Node* control, const RedGlow& g, std::function<void()> onEnd);

    EventBus* bus_;
    LayerManager* layers_;
    RedTable table_;
    std::unique_ptr<ListenerGroup> listeners_;
    uint64_t bagTimer_ = 0;
};
