#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/net/NetRecords.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

namespace engine::ui {
class ListView;
}

// The main screen's task tracker and team list, on the left edge. The tracker lists the known
// tasks in their fixed priority with one line of what to do next, and pursues a task when its
// row is tapped; the team tab lists the own team, leader first.
class Layer_minitask : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    // The server's "minitask" pushes ("addTasks", "removeTasks").
    void handleMinitaskPush(const platform::Json& data);
    void handleTaskChange(const platform::Json& event);
    void freshGroupInfo();
    void switchTaskState(int index);
    void pkHideTask();
    void showTaskPanel();
    void handleContinueTask(const platform::Json& params);

    // Asks the tracker to pursue a task as if its row were tapped (1000 when none is given).
    static void continueTask(std::optional<int> taskId = std::nullopt);

    int btnIndex() const { return btn_index_; }

private:
    struct Row {
        NetTask task;
        uint64_t countDown = 0;  // the running monster count-down's timer, 0 when none
    };
    void showTask(engine::ui::Widget* row, const NetTask& task);
    void tapTask(engine::ui::Widget* row, bool realTap);
    void startCountDown(engine::ui::Widget* row, const std::string& targetName);
    void stopCountDown(engine::ui::Widget* row);
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    int wornCount(const platform::Json& info) const;

    int btn_index_ = 0;
    bool isHide_ = false;
    std::optional<long long> huolongCountDown_;
    float modelHeight_ = 0;
    engine::ui::WidgetPtr taskModel_;
    engine::ui::WidgetPtr memberModel_;
    std::map<engine::Node*, Row> rows_;
};
