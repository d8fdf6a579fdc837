#pragma once

#include <string>

#include "app/manager/Panel.h"
#include "platform/Json.h"

// Another player's worn equipment and looks: the summary (name, guild, level, job, power), a
// still doll of clothes, weapon and wing, and one item cell per worn position.
class Panel_other_avatar : public Panel {
public:
    static constexpr int kMaleBody = 1000, kFemaleBody = 1001;
    static constexpr float kFemaleShift = 3;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;

    const std::string& avatarName() const { return name_; }

private:
    void request(const std::string& name);
    void onInfo(const platform::Json& event);
    void drawSummary();
    void drawCloth();
    void drawWeapon();
    void drawWing();
    void close();

    std::string name_;
    platform::Json info_;  // the summary received, null before
    float clothX_ = 0;
};
