#pragma once

#include <memory>
#include <string>

#include "app/manager/Panel.h"
#include "platform/Json.h"

class UIRichText;

// The multi-floor boss map entrance: the floors, the chosen floor's bosses with their alive
// marks, the chosen boss's look and drops, and the map's and floor's entry requirement. The
// enter button asks the server whatever the requirement line says.
class Panel_npc_showmon : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelNPC.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    int selectUp() const { return selectUp_; }
    int selectLeft() const { return selectLeft_; }
    const std::string& npcsrc() const { return npcsrc_; }
    // The requirement line's markup.
    std::string requirement() const;

private:
    void showBosses(const platform::Json& d);
    void showBoss(const platform::Json& d);
    void showRequirement(const std::string& line, bool met);

    int selectUp_ = 1, selectLeft_ = 1;
    std::string npcsrc_;
    std::string openKey_;
    std::shared_ptr<UIRichText> line_;
};
