#pragma once

#include "app/manager/Panel.h"
#include "platform/Json.h"

// The splash of a newly opened function or skill: its icon with a glow for 2 s (or until "btn_ok"),
// then the icon flies to the function's button or the skill's slot and the gate serves its next
// show. The open events are the gate's queue entries.
class SplashPanel : public Panel {
public:
    static constexpr double kShowTime = 2.0;
    static constexpr const char* kGlow = "900019";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;
    void onClose() override;

protected:
    virtual const char* layout() const = 0;
    // The picture of the entry's icon.
    virtual std::string picture(const platform::Json& entry) const = 0;
    // Starts the icon's flight for the entry.
    virtual void fly(const platform::Json& entry) = 0;
    // A new image of the entry's picture at its natural size.
    engine::NodePtr iconImage(const platform::Json& entry) const;

private:
    platform::Json entry_;
};

class Panel_fun_open : public SplashPanel {
protected:
    const char* layout() const override { return "uilayout/UI_fun_open.csb"; }
    std::string picture(const platform::Json& entry) const override;
    void fly(const platform::Json& entry) override;
};

class Panel_skill_open : public SplashPanel {
protected:
    const char* layout() const override { return "uilayout/UI_skill_open.csb"; }
    std::string picture(const platform::Json& entry) const override;
    void fly(const platform::Json& entry) override;
};
