#pragma once

#include <string>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// Merit rank: the merit level of 10, the experience in the level and the attacks now and next.
class Panel_gongxun : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelGongxun.onPanelData";
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;
};

// The experience bottles: up to five kinds, drunk free or doubled, ten drinks a day.
class Panel_expbottle : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelExpbottle.onPanelData";
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    // The index (from 0) of the bottle at the left edge of the list, and of the rightmost in view.
    int leftmostInView() const;
    int rightmostInView() const;
    int bottleCount() const { return count_; }

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    void scrollTo(int leftmost);
    int count_ = 0;
};

// Experience refining: what one refining gives, the refinings left and their price.
class Panel_explianzhi : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelExpLianzhi.onPanelData";
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;
};
