#pragma once

#include "app/manager/Panel.h"

// The welcome screen of a newly created role's first entry: closes on its button or after 5 s,
// and each close continues the main task.
class Panel_helloworld : public Panel {
public:
    static constexpr double kLifetime = 5.0;
    static constexpr int kMainTask = 1000;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onClose() override;
};
