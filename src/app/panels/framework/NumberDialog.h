#pragma once

#include <optional>
#include <string>

#include "app/manager/Panel.h"
#include "engine/ui/TextField.h"

// The number-entry dialog and, with useItem set, the use-item dialog: a number between bounds in
// a text field, minus and plus buttons, OK and cancel.
class NumberDialog : public Panel {
public:
    explicit NumberDialog(bool useItem) : useItem_(useItem) {}
    engine::NodePtr init(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;

    static constexpr double kDefaultMax = 1000000000;
    static constexpr double kHoldDelay = 0.8;
    static constexpr double kHoldGap = 0.11;

    double minimum() const { return min_; }
    double maximum() const { return max_; }

protected:
    engine::ui::TextField* field() const;
    std::optional<double> value() const;
    void show(double v);
    void onOk();
    void onCancel();
    void onMinus();
    void onPlusPressed();
    void onPlusReleased();
    void onPlusTapped();
    void onTyped();
    void stopHold();
    // Use-item: the bag count of the dialog's item type.
    void followBag();
    void closeSelf();

    bool useItem_;
    double min_ = 1;
    double max_ = kDefaultMax;
    double step_ = 1;
    double holdValue_ = 0;
    uint64_t holdTimer_ = 0;
    std::optional<int> typeId_;
    bool noCount_ = false;
    PanelEvent event_;
};
