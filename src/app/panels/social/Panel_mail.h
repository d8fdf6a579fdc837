#pragma once

#include <cstdint>
#include <string>

#include "app/manager/Panel.h"

// The mailbox: the mail titles, the date, text and attachments of the selected mail, a button
// that claims the attachments (or deletes a claimed mail) and one that deletes the mail.
class Panel_mail : public Panel {
public:
    enum class Mode { Claim = 1, Delete = 2 };
    // A mail date (Unix seconds) in the device's local time.
    static std::string dateText(int64_t seconds);

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    // Rebuilds the list from the network client's mailbox and shows the selected mail.
    void refresh();
    // Shows the mail of a row (from 1).
    void showMail(int index);
    int curIndex() const { return curIndex_; }
    Mode mode() const { return mode_; }

private:
    void claimOrDelete();
    void deleteSelected();

    int curIndex_ = 1;
    Mode mode_ = Mode::Claim;
};
