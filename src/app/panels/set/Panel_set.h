#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/manager/Panel.h"
#include "app/ui/Com_tab.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

class UserConfig;

// The settings screen: the assist page (potions, escape item, pick-up, voice playback, striking
// back) and the display page (what to hide, what to refuse), and the two ways out of the world.
// Every change goes through the settings store at once; the record is written to the device when
// the screen closes, when the app goes to the background, and when the screen's widget leaves
// the scene with unsaved changes (every exit path).
class Panel_set : public Panel {
public:
    struct PickStep {
        std::string_view label;
        int value;
    };
    static const std::array<PickStep, 11>& pickSteps();
    static constexpr std::string_view kReloginText = "是否重新登录游戏？";
    static constexpr std::string_view kReSelectText = "是否返回人物选择界面？";

    ~Panel_set() override;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onClose() override;

    // State of one opening (the panel object is made fresh for each load).
    struct Var {
        std::string name = "Panel_set";
        engine::NodeRef widget;
        bool assistBuilt = false;
        bool displayBuilt = false;
        bool dirty = false;
        std::unique_ptr<Com_tab> pageTabs;
        std::unique_ptr<Com_tab> itemTabs;
    };
    const Var& var() const { return var_; }
    engine::ui::Widget* control(std::string_view name) const;

private:
    UserConfig* store() const;
    void setConf(std::string_view key, const platform::Json& value);
    void saveNow();
    void buildAssistPage();
    void buildDisplayPage();
    void bindCheckBox(std::string_view box, std::string_view key, bool drugUpdate);
    void stepPercent(std::string_view key, int fallback, int delta, std::string_view label, bool drugUpdate);
    void stepPick(int delta);
    void potionUpdate();

    // Callbacks left on widgets run only while this panel object lives.
    template <typename F>
    auto guarded(F fn) {
        std::weak_ptr<Panel_set*> life = life_;
        return [life, fn](auto&&... args) {
            if (life.lock()) fn(std::forward<decltype(args)>(args)...);
        };
    }

    Var var_;
    std::shared_ptr<Panel_set*> life_ = std::make_shared<Panel_set*>(this);
};
