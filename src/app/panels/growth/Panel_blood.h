#pragma once

#include <string>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/growth/LineRules.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// The HP line (血石) and the defence line (圣盾): stars filled by progress, stages, the values now
// and next, and one button that always asks the server ("btnJinjie"), which decides the action.
class StarLinePanel : public Panel {
public:
    static constexpr const char* kForgeEntry = "newgui.PanelDuanzao.handlePanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;
    void onClose() override;

    int maxJie() const { return maxJie_; }

protected:
    struct Member {
        lines::Line line;
        const char* layout;
        const char* entry;
        const char* openRequest;
        const char* reply;
        bool takesMaxJie;
        bool dimsOnTap;
    };
    explicit StarLinePanel(const Member& m) : m_(m) {}
    virtual void showValues(const platform::Json& params) = 0;
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }

private:
    void send(const char* action) const;
    Member m_;
    int maxJie_ = lines::kLineMaxJie;
    bool bright_ = true;  // the button's light from the latest reply
};

class Panel_blood : public StarLinePanel {
public:
    static constexpr const char* kEntry = "newgui.PanelBlood.onPanelData";
    Panel_blood();

private:
    void showValues(const platform::Json& params) override;
};

class Panel_dun : public StarLinePanel {
public:
    static constexpr const char* kEntry = "newgui.PanelDun.onPanelData";
    Panel_dun();

private:
    void showValues(const platform::Json& params) override;
};
