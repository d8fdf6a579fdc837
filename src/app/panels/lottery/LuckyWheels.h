#pragma once

// The lucky wheels: the 8-sector wheel (an arrow over eight prize cells) in its three pages and
// the 16-cell wheel (a highlight running round sixteen cells). The server names the prize; the
// page animates it, says when the animation ended and keeps one log re-poll pending.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/panels/activity/ActivityPage.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "platform/Json.h"

namespace lottery {

// The log list and the spins left of a wheel, with its one pending re-poll 10 s after the last
// log shown. `repoll` sends the log request.
class WheelLog {
public:
    static constexpr double kRepoll = 10;
    // False for a reply without `logs` (nothing changes).
    bool show(engine::Node* root, const platform::Json& reply, std::string_view wording, std::function<void()> repoll);
    bool pending() const { return timer_ != 0; }

private:
    uint64_t timer_ = 0;
};

// How an 8-sector page talks to its server.
struct WheelKind {
    std::string layout;
    std::string script;       // empty: the hub row's script
    std::string key = "cmd";  // "cmd" or "actionid"
    bool kaiqu = false;       // the server-opening page: its data request, texts, box and short turn
    bool merged = false;      // the merged-server page: merged-day time label
};

}  // namespace lottery

// The 8-sector wheel page (the activity-hub type; the other two differ by their kind).
class Wheel8Page : public Panel {
public:
    static constexpr int kSpinTag = 7301;
    explicit Wheel8Page(lottery::WheelKind kind) : kind_(std::move(kind)) {}

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& d) override;

    bool spinning() const { return spinning_; }
    double arrowAngle() const;

private:
    void send(const std::string& op, platform::Json fields = platform::Json::object(), bool src = true) const;
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }
    void draw(const platform::Json& data);
    void spin(int rInd, bool full);
    void tapStart(engine::ui::Widget* b);

    lottery::WheelKind kind_;
    std::string script_;
    lottery::WheelLog log_;
    bool spinning_ = false;
};

// The 16-cell wheel of the activity hub.
class Panel_module_zhuanpan : public ActivityPage {
public:
    static constexpr double kStep = 0.07, kClearDelay = 0.18;
    // The random whole number lo..hi of the first cell and the extra laps; tests fix it.
    using Random = std::function<int(int lo, int hi)>;
    static void setRandom(Random random);

    void onOpen(const PanelEvent& event) override;
    bool busy() const { return running_ || clearsPending_ > 0; }
    int current() const { return current_; }
    const std::set<int>& lit() const { return lit_; }

protected:
    std::string layoutName() const override { return "UI_module_zhuanpan"; }
    int placeholderRows() const override { return 0; }
    void draw(const platform::Json& data) override;
    void onCommand(const std::string& cmd, const platform::Json& push) override;

private:
    engine::ui::Widget* cell(int k) const;
    void light(int k);
    void unlight(int k);
    void onlyLit(int k);
    void run(int rInd);

    lottery::WheelLog log_;
    int current_ = 0;  // the last result, 0 before the first spin
    bool running_ = false;
    int clearsPending_ = 0;
    uint64_t runTimer_ = 0;
    std::set<int> lit_;
};
