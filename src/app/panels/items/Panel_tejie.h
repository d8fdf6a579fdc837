#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/manager/Panel.h"
#include "engine/ui/Widget.h"

class Com_itemById;
class Com_tab;
struct ItemDef;

// The special rings' fixed tables and texts.
namespace tejie {

inline constexpr int kKinds = 3, kTiers = 5;
inline constexpr int kFragmentsNeeded = 10, kRingsNeeded = 2;

struct Chain {
    int fragment;
    std::array<int, kTiers + 1> stages;  // stage 0 (the base ring) to stage 5
};
// By kind 1 to 3: paralysis, revival, protection.
inline constexpr std::array<Chain, kKinds> kChains{{
    {10187, {150901, 150921, 150941, 150961, 150981, 150984}},
    {10188, {150902, 150922, 150942, 150962, 150982, 150985}},
    {10189, {150903, 150923, 150943, 150963, 150983, 150986}},
}};
inline constexpr std::array<const char*, kTiers> kTierLabels{"无极特戒", "神遗特戒", "诛仙特戒", "灭神特戒", "虚空特戒"};

inline const Chain& chain(int kind) { return kChains[size_t(kind < 1 ? 0 : kind > kKinds ? kKinds - 1 : kind - 1)]; }
// The index of an upgrade request: kind + 3 (tier - 1), 1 to 15.
inline int upIndex(int kind, int tier) { return kind + kKinds * (tier - 1); }
// A value in hundredths shown as a plain number: 1500 -> "15", 1550 -> "15.5".
std::string hundredths(int value);
// Milliseconds as plain seconds: 2000 -> "2", 1500 -> "1.5".
std::string seconds(int ms);
// The effect text of a ring of a kind, in the client's markup.
std::string effectText(int kind, const ItemDef& ring);
// An attack row's value: minimum "-" maximum; "无" when the ring gives none.
std::string attackText(int lo, int hi);

}  // namespace tejie

// Special rings: merging ten fragments into a base ring and two rings of one stage into the next,
// through five tiers, for the three kinds.
class Panel_tejie : public Panel {
public:
    static constexpr const char* kScript = "newgui.PanelDuanzao.handlePanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    bool selectTab(int index);
    void showHechengInfo();
    void showUpInfo();
    bool isAutoBuy() const;
    int kind() const { return mIndex; }
    int tier() const { return mChose; }

private:
    void showTejieAttr(const ItemDef& target, int have, int need);
    void showNeed(int typeId, int have, int need);
    void showMerge(bool merge);
    void toggleChooser();
    void showListTejie();
    void disableBtns(double seconds);
    Com_itemById* cellIn(const char* holder);

    int mIndex = 1;
    int mChose = 1;
    float tsbgHeight_ = 0;  // the chooser background's height as made
    std::unique_ptr<Com_tab> tabs_;
};
