#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/net/EventBus.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"

// The lower-middle (level 1) notices the client gives while the log lives, in order.
class NoticeLog {
public:
    explicit NoticeLog(NetClient& net) : group_(std::make_unique<ListenerGroup>(net)) {
        group_->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            const platform::Json p = e.data.value("params", platform::Json::object());
            if (p.value("lv", 0) == 1) texts.push_back(p.value("msg", std::string()));
        });
    }
    std::vector<std::string> texts;

private:
    std::unique_ptr<ListenerGroup> group_;
};
