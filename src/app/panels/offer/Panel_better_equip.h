#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "app/manager/Panel.h"

struct ItemDef;

// The better-equipment offer: the bag piece with the attributes it brings; OK wears it. Roles of
// level 75 or lower get it worn by itself after a 5 s countdown; higher roles may dismiss it.
// While open it closes itself when the piece leaves its bag slot or stops being better.
class Panel_better_equip : public Panel {
public:
    static constexpr int kAutoWearLevel = 75;
    static constexpr int kCountdown = 5;
    static constexpr double kStartDelay = 0.1;
    static constexpr double kWatchGap = 0.5;
    static constexpr double kRecheckDelay = 0.3;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onClose() override;

private:
    void setup();
    void buildList();
    bool stillOffered() const;
    const ItemDef* definition() const;
    void wear();
    void showCountdown();

    std::function<void(double)> okFun_;
    platform::Json item_;
    std::optional<int> pos_;
    int countdown_ = kCountdown;
    bool dismissed_ = false;
    bool done_ = false;
    bool listBuilt_ = false;
};
