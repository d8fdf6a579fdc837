#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/manager/Panel.h"
#include "app/services/Chat.h"
#include "app/services/MainScreen.h"
#include "platform/Json.h"

struct NetChat;
class PlayerMenu;

// The mini chat: the network client's chat history, all channels mixed, newest at the bottom;
// a red dot on the talk button for unread private lines; voice icons and sender names as links.
class Layer_minichat : public Panel, public services::FoldFollower, public services::ChatPlayerMenu {
public:
    static constexpr int kFontSize = 16;
    static constexpr double kRebuildDelay = 0.1;
    static constexpr double kFadeTime = 0.2;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    bool getMiniChatRed() const { return hasPrivate_; }
    void setMiniChatRed(bool value);
    void switchPanelState(double actTime, const std::string& cState) override;
    void setToState(const std::string& cState) override;
    void updateMsgs(double delay = 0);
    void handleNewChatMsg(const platform::Json& event);
    std::string changeModel(const NetChat& chat) const;
    void openOperate(const std::string& name) override;

    static Layer_minichat* live();

private:
    std::shared_ptr<PlayerMenu> menu_;  // the player action menu on "box_operate"
    void rebuild();
    void removeTalkDot();

    bool hasPrivate_ = false;
    float minRowHeight_ = 20;
    uint64_t pending_ = 0;
};
