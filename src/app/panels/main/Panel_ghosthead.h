#pragma once

#include <memory>

#include <cstdint>
#include <string>

#include "app/manager/Panel.h"
#include "app/world/NativeHandlers.h"
#include "platform/Json.h"

namespace engine::ui {
class LoadingBar;
}

// The target frame: the aimed player (portrait, HP, lock, close, action menu) or boss (HP in
// stacked layers of one million with lag bars, layer counter, drop owner and drops).
class PlayerMenu;

class Panel_ghosthead : public Panel, public world::HpMpListener {
public:
    static constexpr double kLagPerPoint = 0.08;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;
    // However the frame goes (its close button, the target gone or dead, a map change), the top
    // activity box it folded opens again.
    void onClose() override;
    void freshHpMpChange(uint32_t id, int64_t hp, int64_t maxHp) override;
    void handleMonsterAttack(const platform::Json& event);

    uint32_t targetId() const { return targetId_; }
    const std::string& ghostType() const { return ghostType_; }

private:
    // The player box or the boss box.
    void showFace(bool player);
    void buildPlayer();
    void buildBoss();
    void drawBossHp(int64_t hp, int64_t maxHp, bool first);
    void showOwner();
    void showDrops(bool touchFlag);
    void closeFrame();
    engine::ui::LoadingBar* bar(int colour, bool lag) const;
    engine::Node* box(const char* name) const;

    uint32_t targetId_ = 0;
    std::shared_ptr<PlayerMenu> menu_;  // the player action menu on "box_operate"
    std::string ghostType_;
    uint32_t atker_ = 0;
    std::string dropItems_;
    bool hasDrops_ = false;
    int bossId_ = 0;
    bool itemFlag_ = false;
    bool built_ = false;
};
