#pragma once

#include <string>

#include "app/manager/Panel.h"
#include "app/panels/growth/TabWindow.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// The demon-slaying window: the kill record (tab 1) and body refining (tab 2, hidden until the
// kill record's data says it is available).
class Panel_tumo : public TabWindow {
public:
    static constexpr const char* kEntry = "newgui.PanelTumo.onPanelData";
    Panel_tumo();
    engine::NodePtr init(const PanelEvent& event) override;
    void setTab2Visble(bool shown);
};

// The kill record: kinds of monsters with their kill counts and record levels.
class Panel_tumo_tmj : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    // The entry numbers of the rows as drawn.
    const std::vector<int>& rowIds() const { return rowIds_; }

private:
    void show(const platform::Json& d);
    std::vector<int> rowIds_;
};

// Body refining: the refining level and points, the bonuses now and next.
class Panel_tumo_lt : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;
};
