#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/services/MainScreen.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// The top activity bar: the server-chosen activity buttons in two right-aligned rows inside one
// box, and a fold button beside it. The box shares the top of the screen with the target frame.
class Layer_minitop : public Panel, public services::TopBar {
public:
    static constexpr const char* kEntry = "newgui.MinitopManager.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    void hideButtonByPanel(const platform::Json& names);
    void showButtonByPanel(const platform::Json& names);
    void showButtonCount(const std::string& name, double seconds);
    void changeBoxVisible();
    void hideBox();
    void showBox();
    bool isMinitopVisible() const { return boxVisible_ == 1; }
    bool isRedNodeInTops();
    void setBoxVisible(bool visible);
    void setBoxVisibleByBtn(const std::string& name, bool visible) override;
    // Lays the rows out again (after each push).
    void layoutRows();

    // The live layer, or null.
    static Layer_minitop* live();

private:
    template <class T = engine::ui::Widget>
    T* button(std::string_view name) const { return panels::control<T>(*this, name); }
    void setFoldPicture(bool open);
    void showFrameLater();
    void cancelFrameCheck();

    int boxVisible_ = 1;
    uint64_t frameCheck_ = 0;  // the pending 0.8 s or 8 s check of the target frame
    float anchorX_ = 0;
    std::map<std::string, float> widths_;
};
