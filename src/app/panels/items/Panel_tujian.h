#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/manager/Panel.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Com_tab;
struct ItemDef;

// The rules of the equipment collection sets without their widgets.
namespace tujian {

inline constexpr int kPictures = 8;

// The picture (1 to 8) of a piece by its class, type id / 10000; none for other classes.
std::optional<int> pictureOf(int typeId);
// The half (tab 1 weapon and armour, 2 jewellery) a picture belongs to.
inline int halfOf(int picture) { return picture == 3 || picture == 4 ? 1 : 2; }

// A piece is below the player without a rebirth requirement and with a lower level requirement,
// or with a rebirth requirement under the player's rebirth level.
bool isBelowPlayer(const ItemDef& def, int64_t level, int64_t zsLevel);

struct PutInChoice {
    bool prompt = false;       // some candidate is at or above the player, or not yet known
    std::vector<int> all;      // what confirming puts in
    std::vector<int> belowOnly;  // what declining puts in (and all, without a prompt)
};
// `below` by candidate picture: true below the player, false at or above, none while its
// definition has not arrived (which counts as at or above).
PutInChoice choosePutIn(const std::vector<std::pair<int, std::optional<bool>>>& candidates);

// The title base without any part from the first "(" to the last ")".
std::string stripTier(const std::string& base);
std::string nameTitle(const std::string& base, int tier);
std::string stateTitle(const std::string& base, int tier, int maxTier);

// Whether the red data marks a set: an array lists set k at k - 1, an object keys it by number.
bool marked(const platform::Json& redData, int ind);
// The tab the list's red data flags for the other half: sets 6, 8, .. 14 flag tab 1 and 7, 9,
// .. 15 tab 2; the dot goes on the tab that is not selected. None when nothing is due.
std::optional<int> otherTabDot(const platform::Json& redData, int selectedTab);

}  // namespace tujian

// Equipment collection sets: the list of sets, the pieces of the chosen set's half with what is
// handed in and needed, putting bag pieces in, submitting them and activating the next tier.
class Panel_tujian : public Panel {
public:
    static constexpr const char* kScript = "newgui.PanelTujian.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    int selectedTab() const;
    int selectedInd() const { return selectedInd_; }
    bool submitArmed() const;

private:
    struct Piece {
        int typeId = 0, num = 0, need = 0, bagCount = 0;
        bool visible = false, putIn = false;
    };

    void send(const std::string& cmd, platform::Json fields = platform::Json::object());
    bool changeTab(int tab);
    void showList(int half);
    void chooseRow(const platform::Json& entry);
    void showListRed(const platform::Json& redData);
    void checkTabRed();
    void showTaoZhuangInfo(const platform::Json& info);
    void showNeeds(const platform::Json& needs);
    void showAttr(const char* listName, const platform::Json& attrs);
    void putIn(engine::ui::Widget* button);
    void putNoCareGaojiEquip(const std::vector<int>& pictures);
    void submit(engine::ui::Widget* button);
    void activate(engine::ui::Widget* button);
    engine::ui::Widget* picture(int n) const;
    void dot(engine::ui::Widget* control, bool on, const std::string& pic = "img_rednode.png");
    bool hasDot(engine::ui::Widget* control) const;
    std::string suffix(int tab) const { return tab == 1 ? "武甲套装" : "首饰套装"; }

    int selectedInd_ = 1;
    platform::Json list_;     // null until "showList"
    platform::Json redData_;  // null until "getListRed"
    std::string setName_, titleBase_;
    std::array<Piece, tujian::kPictures> pieces_{};
    std::unique_ptr<Com_tab> tabs_;
};
