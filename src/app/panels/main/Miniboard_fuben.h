#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/Geometry.h"
#include "platform/Json.h"

#include "engine/ui/Widget.h"

namespace engine::ui {
class Text;
}  // namespace engine::ui

// The board's rules without widgets.
namespace fubenboard {

inline constexpr engine::Color3B kGrey{191, 191, 191};
inline constexpr engine::Color3B kComplete{7, 236, 7};
inline constexpr engine::Color3B kEnough{0, 255, 0};
inline constexpr engine::Color3B kShort{255, 0, 0};
inline constexpr engine::Vec2 kSingleButtonPlace{105, 100};
inline constexpr double kHighlightDelay = 10;
inline constexpr int kIngotLine = 100;
inline constexpr int kLoginDaysLine = 2;

// A counter's `num` read as "a/b" (both numbers); nothing otherwise.
std::optional<std::pair<double, double>> readCount(const platform::Json& num);

struct Counters {
    double remaining = 0;  // what is still missing over the complete counters' totals
    double total = 0;
    bool complete() const { return total > 0 && remaining == 0; }
};
// The sums of a counter list (entries {name, num}).
Counters sumCounters(const platform::Json& nums);

// Which shown buttons get the highlight once every counter is complete.
struct Highlight {
    bool one = false, two = false, exit = false;
};
Highlight highlightFor(bool oneShown, bool twoShown, bool exitShown, int ingots, int loginDays);

// The vertical positions of the visible sections, top down: the first 25 below the title, each
// next one below the previous one's bottom with a gap of 3. Input: the heights of the visible
// sections in order.
std::vector<float> stackPositions(float titleY, const std::vector<float>& heights);

// A value shown as text: a text as it is, a whole number without decimals.
std::string textOf(const platform::Json& v);
std::optional<double> numberOf(const platform::Json& v);

}  // namespace fubenboard

// The information board of dungeons and similar maps, opened and filled by the server: title,
// required amount, count-down, tip, counters, rewards and up to three buttons that ask the board's
// server script.
class Miniboard_fuben : public Panel {
public:
    static constexpr const char* kScript = "newgui.MiniBoardFuben.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& d) override;

    // Applies board data (`noCountDown`: a re-application that starts no count-down).
    void showBaseData(const platform::Json& data, bool noCountDown = false);
    void showCountDown(double seconds);
    void showAward(const platform::Json& awards);
    void showNums(const platform::Json& nums);
    void onReposition();
    // "one": the first button; any other name does nothing.
    void showCompSingle(const std::string& part);
    void hideCompSingle(const std::string& part);

    const platform::Json& data() const { return data_; }

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    engine::ui::Text* label(const std::string& name) const;
    void show(const std::string& name, bool visible = true);
    void removeButtonEffects();
    void highlight();
    void bindButton(const char* name, const char* action);

    platform::Json data_ = platform::Json::object();
    engine::ui::WidgetPtr numRow_, awardRow_;
    float numRowHeight_ = 26;
};
