#pragma once

#include <string>

#include "app/manager/Panel.h"
#include "platform/Json.h"

// The teleporter NPC's destinations: safe places, dungeons and special places, one list each.
// The server opens it with the lists in the event's `result`; a tap asks the server to go there
// (the entry's 1-based place in its list) and the window stays open.
class Panel_chuan : public Panel {
public:
    static constexpr const char* kScript = "npc.chuansongyuan.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    // A destination's title: the place, and its note after "·" when there is one.
    static std::string entryTitle(const platform::Json& entry);

private:
    void fill(const char* list, const platform::Json& entries, int minRows, const char* action);
};
