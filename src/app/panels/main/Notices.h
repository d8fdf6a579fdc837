#pragma once

#include <memory>
#include <string>

#include "app/manager/Panel.h"
#include "app/panels/main/AlertBox.h"
#include "app/panels/main/NoticeLists.h"
#include "platform/Json.h"

// The lower-middle notice list (units digit of a notice level).
class Center_notice : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onClose() override { list_.reset(); }
    void handleNotifyAlert(const platform::Json& params);
    notices::RisingList* list() const { return list_.get(); }

private:
    std::shared_ptr<notices::RisingList> list_;
};

// The top-middle list (thousands digit) and the top banner (ten-thousands digit).
class Top_notice : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onClose() override;
    void handleNotifyAlert(const platform::Json& params);
    notices::TopList* list() const { return list_.get(); }
    notices::Banner* banner() const { return banner_.get(); }

private:
    std::shared_ptr<notices::TopList> list_;
    std::shared_ptr<notices::Banner> banner_;
};

// The lower-left list (hundreds digit) and, on the same layer, the clickable alert box: requests
// that wait for the player's answer, one underlined line at a time.
class Bottom_notice : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onClose() override;
    // The "Bottom_notice" pushes: "alert" {params {mType, data}} and "close" {params {mType}}.
    void handlePanelData(const platform::Json& data) override;
    void handleNotifyAlert(const platform::Json& params);
    void handlePopAlert(const platform::Json& params);
    void popNextAlert();
    // Drops the first alert of that type (the mail screen calls it with "mail").
    void removeCurAlert(const std::string& type) { alerts_.removeCurAlert(type); }

    const alertbox::AlertQueues& alerts() const { return alerts_; }
    notices::RisingList* list() const { return list_.get(); }

private:
    void tapAlert();
    void runAction(const alertbox::PopAlert& alert);

    std::shared_ptr<notices::RisingList> list_;
    alertbox::AlertQueues alerts_;
};

namespace alertbox {
// The requester's information line of a team question.
std::string requesterLine(const platform::Json& data);
// The texts of the two large questions.
std::string marryQuestion(const std::string& proposer);
std::string divorceQuestion(const std::string& spouse);
}  // namespace alertbox
