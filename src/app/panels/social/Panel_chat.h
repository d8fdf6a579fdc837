#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/manager/VoiceManager.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/services/Chat.h"
#include "app/services/ItemScreens.h"
#include "app/manager/Panel.h"
#include "app/panels/social/ChatLine.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Com_tab;
class Com_listTable;
class PlayerMenu;
struct NetChat;

// The chat window: six channel tabs over the network client's history, the input line with its
// send button, the emoticon, position and equipment pickers, the voice button, the partner list of
// the private tab and the chat's player action menu.
class Panel_chat : public Panel, public services::ChatItemInput, public services::ChatPlayerMenu {
public:
    static constexpr int kMaxCharLen = 30;
    static constexpr int kEmojRow = 4, kEmojCol = 7, kEmojMax = 4;
    static constexpr int kFontSize = 21;
    static constexpr double kRefreshDelay = 0.1;
    // The worn positions of the equipment picker, in its order.
    static constexpr int kWornPositions[] = {-4, -8, -6, -14, -12, -13, -10, -11, -18, -20};

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onClose() override;

    // The open window, or null.
    static Panel_chat* live();

    void selectTab(int index);  // through the tab bar
    int shownTab() const { return tab_; }
    void privateChat();
    void openOperate(const std::string& name) override;
    void addEquipToMsg(int pos) override;
    void send();
    void appendEmoticon(int n);
    void insertPosition();
    // Rebuilds the message list after `delay` seconds (at once for 0); a waiting one is cancelled.
    void refresh(double delay = 0);
    // The markup of the rows the list shows now, oldest first.
    const std::vector<std::string>& rows() const { return rows_; }
    // How many times the list was rebuilt.
    int rebuilds() const { return rebuilds_; }

    // The rows of a tab over a history, oldest first; `voiceLines` gets the record addresses of the
    // voice lines among them.
    static std::vector<std::string> formatHistory(const std::deque<NetChat>& history, int tab,
                                                  const std::string& partner, const chatline::LineView& view,
                                                  std::vector<std::string>* voiceLines = nullptr);
    // The message list over `area`: a table of rich-text rows that reuses its rows, lays a row out
    // again only when its text changed, and shows the newest row.
    static void fillList(engine::ui::Widget* area, const std::vector<std::string>& rows, float rowHeight);

private:
    void onTab(int index);
    void onChatMsg(const platform::Json& event);
    void wireButtons();
    void showPartners();
    void setPlaceholder(const std::string& text);
    void setPrivateDot(bool on);
    void openEmoticons();
    void openEquipment();
    void showEquipmentTab(int index);
    void onVoiceTouch(int phase);
    void rebuild();
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }

    int tab_ = 1;
    int emojNum_ = 0;
    std::string posMark_, mapInfo_;
    std::vector<std::string> friendList_;
    std::vector<std::string> rows_;
    std::unique_ptr<Com_tab> tabs_, itemTabs_;
    std::shared_ptr<PlayerMenu> menu_;
    VoiceManager voice_;
    std::set<std::string> autoPlayed_;  // voice lines the guild tab played by themselves
    uint64_t pending_ = 0;
    int rebuilds_ = 0;
    float rowHeight_ = 24;
};
