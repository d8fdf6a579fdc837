#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/records/ItemDef.h"
#include "app/core/records/NetItem.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/services/ItemScreens.h"
#include "app/manager/Panel.h"
#include "app/panels/growth/FabaoRules.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Com_tab;
class LayerManager;

// The magic weapon: its attributes (own, boost bonus, enchant, total) with the weapon chooser,
// the boost view and the enchant view with the core chooser, as three tabs.
class Panel_fabao : public Panel, public services::MagicWeaponTabs {
public:
    static constexpr const char* kEntry = "newgui.PanelFabao.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    // Whether the tab may switch to `index`; tabs 2 and 3 ask the server for their view.
    bool selectTab(int index) override;

    void showAttrView();
    void showZengfu(const platform::Json& d);
    void showFumo(const platform::Json& zfjie, const platform::Json& fumo);

    // What the views last read of the worn weapon.
    const std::optional<NetItem>& worn() const { return worn_; }
    const std::optional<ItemDef>& wornDef() const { return def_; }
    const std::optional<fabao::Values>& boostValues() const { return boost_; }
    int selectedTab() const;
    // The bag positions the chooser of a slot (from 1) offers.
    std::vector<int> slotCandidates(int slot) const;

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    engine::ui::Widget* in(const char* box, const char* name) const;
    void showBox(const char* shown);
    // Reads the worn weapon (and its definition) into the state; false without a definition.
    bool readWorn();
    void playLook(int typeId);
    void fillBase(bool coloured);
    void fillRows(engine::ui::Widget* list, const std::vector<fabao::AttrRow>& rows, bool coloured);
    void fillEnchant(const std::vector<fabao::AttrRow>& rows);
    void openFabaoChooser();
    void openCoreChooser(int slot);
    void send(const platform::Json& request) const;
    int job() const;

    std::unique_ptr<Com_tab> tabs_;
    std::optional<NetItem> worn_;
    std::optional<ItemDef> def_;
    std::optional<fabao::Values> boost_;
    std::vector<std::vector<int>> slotCandidates_;
};
