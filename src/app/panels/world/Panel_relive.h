#pragma once

#include <cstdint>
#include <string>

#include "app/manager/Panel.h"
#include "engine/Scheduler.h"
#include "platform/Json.h"

// The death dialog: revive at the home point or in place (free revivals first, else ingots), with
// a countdown that revives at home when it runs out. The server opens it by name and then pushes
// "reliveopen" with the killer, the free revivals left and the price.
class Panel_relive : public Panel {
public:
    static constexpr int kCountDown = 20;
    static constexpr int kNeedVcoin = 200;
    static constexpr const char* kScript = "newgui.PanelRelive.onPanelData";
    static constexpr const char* kNotEnough = "复活次数或元宝不足!";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;
    void onClose() override;

    // The killer's name as shown: every decimal digit removed.
    static std::string shownEnemy(const std::string& name);

private:
    void tick();
    void reviveBack();
    void reviveLocal();
    void send(const char* action);
    void close();
    void setText(const std::string& name, const std::string& text);

    int countDown_ = kCountDown;
    int freeTimes_ = 0;
    int needVcoin_ = kNeedVcoin;
    engine::TimerId timer_ = 0;
    bool done_ = false;
};
