#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/world/MainRole.h"
#include "app/net/NetRecords.h"
#include "app/manager/Panel.h"

// The main role's active statuses: icons with their remaining time, and a description box with
// the status's attributes (or a built-in text) on a tap.
class Panel_buff : public Panel {
public:
    // The statuses 71 to 90 are the pieces of the illustration set: one entry between them.
    static constexpr int kSetFirst = 71, kSetLast = 90;

    struct Entry {
        int id = 0;         // 71 for the illustration set
        RoleStatus status;  // the time values shown (the set's: its lowest id present)
    };
    struct Description {
        std::string title;
        std::vector<std::pair<std::string, std::string>> lines;
    };

    // The icon's name (without "buff/" and ".png").
    static std::string iconName(int id, int param);
    // The listed entries: statuses with a param above 0, the set merged, by id.
    static std::vector<Entry> entries(const std::map<int, RoleStatus>& statuses);
    // The attribute lines of a status definition, each only when its first value is above 0.
    static std::vector<std::pair<std::string, std::string>> attrLines(const StatusDesp& d);
    // What a tap on the entry shows; nothing leaves the box as it was.
    static std::optional<Description> describe(int id, const std::map<int, RoleStatus>& statuses,
                                               const std::map<int, StatusDesp>& defs);

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

private:
    void showDescription(int id);
};
