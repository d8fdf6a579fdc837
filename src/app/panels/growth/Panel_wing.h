#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/growth/TabWindow.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Com_tab;
class UIRichText;

// The wing window: advancement (tab 1) and blessing (tab 2). The guides' `btn_jinjie` of the
// window is the advancement screen's stage button while that tab is open.
class Panel_wing : public TabWindow {
public:
    Panel_wing();

private:
    void pageOpened(int index) override;
};

// Wing advancement: stars and stages, cultivation by hand or automatically with feathers.
class Panel_wing_jinjie : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelWing.onPanelData";
    static constexpr double kAutoDelay = 0.5;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;
    void onClose() override;

    bool autoRunning() const;
    bool stepWaiting() const { return autoTimer_ != 0; }

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    void send(const char* cmd, bool withAutoBuy) const;
    bool autoBuy() const;
    // One cultivation with the feather check; false when nothing was sent.
    bool cultivateOnce();
    void lacking() const;
    void setAuto(bool running);
    void scheduleStep();
    void cancelStep();
    void wireStageButton(bool activation);
    void showLevel(const platform::Json& info);
    void showCultivation(const platform::Json& d);

    std::optional<platform::Json> cultivation_;  // the last "getPeiyangData"
    uint64_t autoTimer_ = 0;
    std::string stageTitle_;  // the stage button's title of the layout
    bool stageBright_ = true;  // the stage button's light from the latest level reply
};

// Wing blessing: four parts with their levels, the chosen part's bonus and cost, and the
// whole-body thresholds.
class Panel_wing_shenyou : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelWing.onPanelData";

    Panel_wing_shenyou();
    ~Panel_wing_shenyou() override;
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    int selectedPart() const;
    UIRichText* thresholdLine() const { return threshold_.get(); }
    UIRichText* summary() const { return summary_.get(); }

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    void showBase(const platform::Json& d);
    void showPart(const platform::Json& d);

    std::unique_ptr<Com_tab> parts_;
    std::shared_ptr<UIRichText> threshold_, summary_;
    float thresholdX_ = 0;
};
