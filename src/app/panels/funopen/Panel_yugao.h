#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/manager/Panel.h"
#include "platform/Json.h"

class Com_progressBar;

// What the preview widget's bar follows toward the previewed function's requirement.
enum class YugaoGoal { None, Task, Rebirth, Level };

// The bar of a preview event: what it follows, the text under the icon, the value and the target.
struct YugaoBar {
    YugaoGoal goal = YugaoGoal::None;
    std::string text;
    double value = 0, target = 0;
};
// Nothing to show (goal None) without `ygData`.
YugaoBar yugaoBarOf(const platform::Json& event);

// The main screen's preview of the next function to open, with a bar toward its requirement; the
// server opens it and a tap on it asks for the presenting popup.
class Panel_yugao : public Panel {
public:
    static constexpr const char* kScript = "FunManager";
    static constexpr double kRunTime = 0.3;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;
    void onClose() override;

    YugaoGoal goal() const { return bar_.goal; }
    // The bar's percentage (0 to 100).
    double percent() const;
    // Animates the bar to 100 v / max unless it shows that already.
    void runPercent(double v, double max);

private:
    void setPercent(double v, double max);
    void writeProgress(double v, double max);

    std::shared_ptr<Com_progressBar> progress_;
    YugaoBar bar_;
    float effFullWidth_ = 0, effHeight_ = 0;
};

// The popup that presents a function: its pictures, attribute gains and a button that goes there.
class Panel_show_yugao : public Panel {
public:
    static constexpr double kCloseAfter = 6.0;
    static constexpr double kSummonAfter = 8.0;
    static constexpr const char* kNotOpenTail = "秒后自动关闭";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;
    void onClose() override;

    const platform::Json& shown() const { return event_; }

private:
    void tapGo();
    void showPictures(const platform::Json& yg, const std::string& pName);
    std::string guide(const char* key) const;

    platform::Json event_;
    bool forOpenFunction_ = false;
    uint64_t summon_ = 0;  // the companion's pending summon
};
