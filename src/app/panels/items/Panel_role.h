#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "app/manager/Panel.h"
#include "app/ui/Com_tab.h"
#include "platform/Json.h"

// The role sheet: a frame of five tabs, each opening one page panel shown with it. A tab whose
// page the framework refuses (the function-opening gate) stays unselected.
class Panel_role : public Panel {
public:
    static constexpr std::array<std::string_view, 5> kPages{"Panel_avatar", "Panel_skill", "Panel_reborn",
                                                            "Panel_chenghao", "Panel_shizhuang"};

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void preClose() override;

    int selectedTab() const { return tabs_ ? tabs_->getSelected() : 0; }

private:
    bool selectTab(int index);

    std::unique_ptr<Com_tab> tabs_;
};

// The role page: the worn equipment, the paper doll, the header, fight power, HP and MP and the
// attributes, and the ways on to get-stronger, collection sets, zodiac and illusory outfits.
class Panel_avatar : public Panel {
public:
    static constexpr double kCellFade = 0.2;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;
    void preClose() override;

private:
    void showHeader();
    void showCells();
    void showDoll();
    engine::Node* dollSprite(const char* name) const;
    void showMainAttrs();
    void showSubAttrs();
    void bindButtons();
};
