#pragma once

#include <string>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// The war-god companion: its tier, figure, bonus and skill, its attributes and what it adds to
// the role, the material for the next tier, summon and recall, and from tier 3 its meridians.
class Panel_hero : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    int summonValue() const { return summon_; }
    int currentTier() const { return tier_; }

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    void send(const platform::Json& request) const;
    void bindButtons();
    // Sends, sounds and locks a button; then hands over to the awakening screen during a guide.
    void guidedTap(engine::ui::Widget* button, const char* action, const char* guide, bool withSummon);
    void setSummon(const platform::Json& herostate);
    void showMaterial(const platform::Json& d);
    void showData(const platform::Json& d);
    void showMeridians(const platform::Json& d);
    void fillLines(const char* list, const platform::Json& lvfo, const platform::Json& upinfo, bool player);

    int summon_ = 1;
    int tier_ = 0;
    float bonusY_ = 0, slashY_ = 0;
};
