#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// The enhancement screen: the worn strip of fourteen slots with their levels, the slot the next
// enhancement raises, its attribute rows, costs and chance, the whole-body totals, single and
// automatic enhancement, and the promotion that opens at every tenth level.
class Panel_qianghua : public Panel {
public:
    static constexpr double kAutoDelay = 0.5, kTapGuard = 0.3, kTipsTime = 10, kDoneHide = 1;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;
    void onClose() override;

    int scrollIndex() const { return curIndex_; }
    int64_t currentLevel() const { return curQianghuaLv_; }
    bool autoRunning() const;
    bool promotionArmed() const { return armed_; }

private:
    void loadEquip();
    void moveListEquip(const std::string& direction);
    void showEquipUpAttr(const platform::Json& params);
    void showChoseEquip(const std::vector<platform::Json>& levels, int cell, int64_t promotion);
    void showAttrRows(const platform::Json& now, const platform::Json& next);
    void showCosts(const platform::Json& next, const platform::Json& have, const platform::Json& stone);
    void showTotals(const platform::Json& seven);
    void showEquipJinjieAttr(const platform::Json& params);
    void freshMoney(const platform::Json& d);
    void bindButtons();
    void toggleTips();
    void setAuto(bool running);
    void scheduleAuto();
    void cancelAuto();
    void sendForge(const char* actionid, bool withAutoBuy);
    bool isAutoBuy() const;
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }

    std::string name_ = "Panel_qianghua";
    int64_t curQianghuaLv_ = 0;
    int curIndex_ = 0;
    std::vector<engine::NodeRef> equip_info_;  // the strip's item cells, in strip order
    bool armed_ = false;
    uint64_t autoTimer_ = 0, tipsTimer_ = 0;
};
