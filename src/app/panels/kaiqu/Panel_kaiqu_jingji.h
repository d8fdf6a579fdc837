#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/panels/kaiqu/KaiquPage.h"
#include "app/panels/kaiqu/KaiquRules.h"
#include "engine/Geometry.h"

// The seven-day race: seven day cards (`box_1` and six copies) in a carousel of seven slots
// around the current day, turned by a tap on a card or a swipe over `box_touch`. Cards are kept
// by slot number; moves take 0.4 s under veils and refuse taps while any card moves.
class Panel_kaiqu_jingji : public KaiquPage {
public:
    void onOpen(const PanelEvent& event) override;

    // The slot (1..7) a card (1..7) stands in or moves to; 0 before the cards exist.
    int slotOfCard(int card) const { return card >= 1 && card <= kaiqu::kCards ? slot_[size_t(card - 1)] : 0; }
    bool moving() const { return moving_ > 0; }
    // A tap on the card of day v (the swipe's action too).
    void tapCard(int v);

protected:
    std::string layoutName() const override { return "UI_kaiqu_jingji"; }
    int pageIndex() const override { return 2; }
    std::string mainKey() const override { return "jingji"; }
    void draw(const platform::Json& result) override;

private:
    void makeCards();
    engine::ui::Widget* card(int n) const;
    void placeDot(int n);
    void drawDay(int k, const platform::Json& entry);
    bool swipeBegan(engine::Vec2 p);
    void swipeEnded(engine::Vec2 p);

    std::array<engine::NodeRef, kaiqu::kCards> cards_{};
    std::array<int, kaiqu::kCards> slot_{};
    std::array<bool, kaiqu::kCards> dotted_{};
    float centreX_ = 0;
    int svrday_ = 0;  // 0 before the first data: every card can be viewed
    int moving_ = 0;
    std::string firstTitle_, allTitle_;
    engine::Vec2 swipeBegin_{};
    std::shared_ptr<int> live_ = std::make_shared<int>(0);
};
