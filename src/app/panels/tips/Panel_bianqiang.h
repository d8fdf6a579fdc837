#pragma once

#include "app/panels/framework/ScreenControls.h"
#include "app/panels/tips/Panel_item_source.h"
#include "platform/Json.h"

// The get-stronger screen: categories on one side, the ways of the chosen one rated with up to
// five stars on the other, each with a go button. Shows whatever lists the server pushes.
class Panel_bianqiang : public Panel {
public:
    static constexpr int kStars = 5;
    static constexpr int64_t kChooseGapMs = 250;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

private:
    void showTypes(const platform::Json& titles);
    void showWays(const platform::Json& ways);
    void choose(int index);
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }

    int tab_ = 1;
    int64_t lastChoice_ = -1;
};
