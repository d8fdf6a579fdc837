#pragma once

#include <memory>
#include <string>

#include "app/manager/Panel.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Com_tab;
namespace engine::ui {
class ListView;
}

// The synthesis screen: eight tabs of sub-tabs (ordinary, divine and holy equipment, gems,
// materials, extra armour pieces, zodiac pieces, illusory outfit), each sub-tab one list of
// targets with its need, its have count and a merge button. The server merges; the screen gates
// tabs by rebirth level, asks for the lists and sends one request per tap.
class Panel_hecheng : public Panel {
public:
    static constexpr double kTapGuard = 0.3;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    bool selectTab(int index);
    int selectedTab() const { return tab_; }
    int selectedSubTab() const { return subTab_; }

private:
    bool selectSub(int tab, int k);
    void showEquipByLv(int levelCode);
    void ask(const char* actionid, int index);
    void showEquips(const platform::Json& result);
    void showGem(int cls);
    void showMeterial(const platform::Json& result);
    void showPieces(const platform::Json& result, bool zodiac);
    void showHuanzhuangData(const platform::Json& result);
    void processMerge(const char* kind, int typeId, const platform::Json& levelOrCount, const platform::Json& index);
    void bindMerge(engine::ui::Widget* row, const char* button, const char* kind, int typeId,
                   const platform::Json& levelOrCount, const platform::Json& index, bool all);
    void disableBtns(engine::ui::ListView* list, const char* button, double seconds);
    engine::ui::ListView* list(const char* name) const;

    std::string name_ = "Panel_hecheng";
    int defaultTab_ = 1, defaultSubTab_ = 1;
    int tab_ = 0, subTab_ = 0;
    int selectCl_ = 1;
    int equipLevel_ = 0;
    std::unique_ptr<Com_tab> tabs_, subTabs_;
};
