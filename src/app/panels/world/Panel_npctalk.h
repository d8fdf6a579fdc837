#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/manager/Panel.h"
#include "engine/Scheduler.h"
#include "platform/Json.h"

// An NPC's dialogue. A task talk (the dialogue text as a JSON object: desc, award, event,
// task_name, is_done) shows its rewards and an accept or finish button that presses itself after
// G_TASK_CD seconds; every close of the window then answers the NPC with the task's event.
class Panel_npctalk : public Panel {
public:
    static constexpr double kDefaultTaskCd = 10;

    struct TaskTalk {
        std::string desc;
        platform::Json award = platform::Json::array();
        std::string event;
        std::string taskName;
        bool done = false;
    };
    // The task talk of a dialogue text; nothing for a plain text.
    static std::optional<TaskTalk> parseTaskTalk(const std::string& text);

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onClose() override;

private:
    void showText(const std::string& markup);
    void pressTask();
    void closeSelf();

    uint32_t npcId_ = 0;
    std::string event_;
    bool accept_ = true;
    engine::TimerId timer_ = 0;
};
