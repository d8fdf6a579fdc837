#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/ui/Widget.h"
#include "app/services/MainScreen.h"

class Com_progressBar;
namespace wheel {
class Gestures;
}

// What a wheel slot value holds.
enum class SlotKind { Empty, Skill, Reserved, Item };
// Missing, 0 or negative: empty; 1 to 999: a skill; 1000 to 10000: nothing the wheel can use;
// above 10000: an item type id.
SlotKind slotKind(std::optional<double> value);
// The basic skill of a job (100 warrior, 101 mage, 102 taoist); the warrior's for another job.
int basicSkillOf(int job);

// The skill wheel "miniskill": twelve slots on a ring, the basic attack and the pick-up button.
// The bottom bar shows it while folded; it forwards the fight buttons to the right-centre bar.
class Layer_miniskill : public Panel, public services::SkillWheel {
public:
    static constexpr int kSlots = 12;
    static constexpr int kOnePage = 4;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    // services::SkillWheel
    void switchPanelState(double seconds, const std::string& state) override;
    void setToState(const std::string& state) override;
    void switchGuajiBtn(bool isGuaji) override;
    void setGuajiEffect(bool visible) override;
    void openTejieBuff(int seconds) override;
    void resetSkillPos(const platform::Json& ids) override;

    void initTouch();
    void handleSkillCD(const platform::Json& event);
    // The slot's value (index 1 to 12), nothing when missing or not a number.
    std::optional<double> slotValue(int index) const;
    bool maskSweeps(int index) const;
    // The ring's page, turned by the gestures' swipes.
    int curPage() const;
    wheel::Gestures* gestures() const { return gestures_.get(); }
    bool autoQydf() const { return autoQydf_; }
    // The ring positions 1 to 12 (empty before the first drawing).
    const std::vector<engine::Vec2>& ringPositions() const { return imgInitPos_; }

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    engine::ui::Widget* slot(int index) const;
    // Every tap of the wheel: slots, basic attack and pick-up.
    void bindTaps();
    void tapSlot(int index);
    void tapBasicAttack();
    bool fightDecision();
    void sweep(int index, double seconds);

    platform::Json skillIds_ = platform::Json::array();
    std::vector<engine::Vec2> imgInitPos_;
    std::array<std::shared_ptr<Com_progressBar>, kSlots> masks_{};
    std::shared_ptr<wheel::Gestures> gestures_;
    bool autoQydf_ = false;
    int basicSkill_ = 100;
};
