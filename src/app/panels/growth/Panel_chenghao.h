#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/growth/GrowthRules.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class UIRichText;

// The titles tab of the role sheet: the titles of three kinds with the owned ones first, the
// chosen title's bonus, condition and duration, and showing or hiding an owned title.
class Panel_chenghao : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelChenghao.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    int selectedKind() const { return kind_; }
    int selectedIndex() const { return index_; }
    // The rows of the title list, as indices within the kind.
    const std::vector<int>& rows() const { return rows_; }

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    void selectKind(int kind);
    void showTitles(const platform::Json& result);
    void selectTitle(int index);
    void setButtons(const platform::Json& reply);
    void send(const char* cmd, bool withTitle);

    int kind_ = 1;
    int index_ = 1;
    int lastCode_ = 1;
    std::vector<bool> owned_;
    std::vector<int> rows_;
    // The kinds of the list requests not answered yet, oldest first.
    std::deque<int> pendingLists_;
    std::shared_ptr<UIRichText> condition_;
};
