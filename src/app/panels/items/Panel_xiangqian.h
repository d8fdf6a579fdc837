#pragma once

#include <string>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// The gem inlay screen: the worn strip with a selected slot, that slot's gem slots (locked, a
// gem or empty) beside its big cell, the gem store, the sum of all inlaid gems on demand, the
// inlay button and the way to the gem tab of the synthesis screen.
class Panel_xiangqian : public Panel {
public:
    static constexpr double kTapGuard = 0.3, kMaskTime = 1.1;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;
    void onClose() override;

    int selectedCell() const { return equipIndex_; }
    int scrollIndex() const { return curIndex_; }

private:
    void loadEquip();
    void loadGemBag();
    void moveListEquip(const std::string& direction);
    void chooseCell(int cell);
    void showChoseEquip(int pos, int cell);
    void showGemInfo(const platform::Json& param);
    void showBigCell(int cell);
    void showAllGemAttr(const platform::Json& lines, const platform::Json& zlv);
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }

    int equipIndex_ = 1;
    int curIndex_ = 0;
};
