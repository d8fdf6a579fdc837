#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/ui/Widget.h"
#include "app/services/MainScreen.h"
#include "app/services/RedDots.h"

class Com_progressBar;
struct Event;

// One fill of the experience bar: from and to percent over seconds.
struct ExpRun {
    double from = 0, to = 0, seconds = 0;
};
// The runs of one experience change from the shown percent `shown` to the fraction `p` of level
// L, given the last level handled. Empty: set at once. `levelUp` ends the last run with the
// level-up effect.
struct ExpPlan {
    std::vector<ExpRun> runs;
    bool levelUp = false;
};
ExpPlan planExpRuns(double shown, double p, int level, std::optional<int> lastLevel);
// The fraction value / maximum clamped to [0, 1]; 0 for a maximum of 0 or less.
double barFraction(double value, double maximum);
// "E/M(P%)" of the experience text.
std::string expText(double e, double m, double p);

// The bottom bar "minibottom": globes, experience bar, walk / fight mark with the fly shoe, the
// feature buttons with their sub-boxes and the fold state that drives the skill wheel and the
// mini chat.
class Layer_minibottom : public Panel, public services::BottomBar, public services::RedDotSummary {
public:
    static constexpr double kMoveTime = 0.25;
    static constexpr const char* kFoldList[12] = {"btn_bag", "btn_role",  "btn_duanzao", "btn_wing",
                                                  "btn_huwei", "btn_social", "btn_huti", "btn_set",
                                                  "btn_qh",  "btn_hc",    "btn_guild",   "btn_chongzhi"};

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    // services::BottomBar
    bool getPKState() const override { return folded_; }
    void switchPanelState(std::optional<int> flag = std::nullopt, std::function<void()> done = {}) override;
    void setToState(const std::string& state) override;
    void checkGuideState(const std::string& nodeName) override;
    void hideBoxDuanzaoSocial() override;
    bool isRedNodeInLeft() override;
    bool isRedNodeInRight() override;
    bool isRunningExp() const override { return running_; }
    engine::Vec2 getExpProgressPos() override;
    // getExpProgressPos in world coordinates (where the banners' spark flies).
    engine::Vec2 expProgressWorldPos();
    // services::RedDotSummary
    void checkRedNode() override;

    void handleExpBarChange(bool noAnimation);
    void updateGlobes();
    void handleGuaji(Event& e);
    void showSubBox(const std::string& box, const std::string& other);
    double shownPercent() const;
    // The globes' fill, 0 to 100.
    double hpPercent() const;
    double mpPercent() const;

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    void bindButtons();
    void openFeature(const std::string& panel);
    void runExp(ExpPlan plan, size_t index);
    void placeSpark(double percent, double seconds);
    void endRun(bool levelUp);
    void playLevelUp();
    void walkMark(bool noFly);
    void fightMark();
    void afterStop();
    void heroState(const platform::Json& d);
    void arrows();
    void clearArrowDots();
    // The fold list's buttons to the folded or unfolded places, moving or at once.
    void placeButtons(bool fold, bool animated, std::function<void()> done);
    void tellFollowers(bool fold, bool animated);
    bool guideRunning() const;

    bool folded_ = true;
    bool running_ = false;
    bool pending_ = false;
    std::optional<int> lastLevel_;
    std::shared_ptr<Com_progressBar> expBar_, hpBar_, mpBar_;
    std::optional<std::array<double, 4>> globes_;
    std::map<std::string, engine::Vec2> initPos_;
    platform::Json flyParams_;
    bool flyBound_ = false;
    uint64_t levelUpTimer_ = 0;
};
