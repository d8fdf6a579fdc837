#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/EventBus.h"
#include "app/manager/Panel.h"
#include "platform/Json.h"

class LayerManager;

// The one entry point for modal questions: message boxes (queued while one is shown), number
// entry, the use-item count. It also shows the server's "alert" questions and the bag-full
// warning.
class PromptManager {
public:
    // What the use offer reads of an item definition.
    struct UseDef {
        int mMAC = 0;
        int mACMax = 0;
        int mJob = 0;
        int mNeedParam = 0;
        int mNeedZsLevel = 0;
        bool equipment = false;
    };
    struct Queued {
        std::string msg;
        std::function<void(double)> ok;
        std::function<void(std::optional<double>)> cancel;
        platform::Json params;
    };

    // The bag and the item definitions come from services::bag(), the requests go through
    // services::serverScript(), the notices through services::notices(); the role's job and
    // levels, the VIP level, the enter-game time and the tasks are those of the live session and
    // its network client.
    PromptManager(EventBus* bus, LayerManager* panels);
    ~PromptManager();
    static PromptManager* current();
    void init();
    void dispose();

    void showPrompt(const std::string& msg, std::function<void(double)> ok = {},
                    std::function<void(std::optional<double>)> cancel = {},
                    platform::Json params = platform::Json::object());
    void alert_normal(const std::string& text);
    void checkNextPrompt();
    const std::deque<Queued>& queue() const { return queue_; }

    // The automatic use offer: offers one type when the bag holds enough of it.
    bool checkUseItem(int typeId);
    void checkAllUseItem();
    std::optional<int> lastOfferedType() const { return lastOffered_; }

    // Offers a better piece of equipment than the one worn, 0.25 s after the check.
    void checkBetterEquip();
    // Not enough ingots: the first-recharge screen below VIP 1, else a question leading to
    // recharging; a notice with the amount when one is given.
    void alertChongZhi(std::optional<std::string> amount = std::nullopt);

    // A server "alert" push: the question with confirm and cancel answered to its script.
    void showServerAlert(const platform::Json& alert);

    // Pieces of an item type in the bag.
    static int bagCount(int typeId);
    // An item's name and colour (0xRRGGBB) once its definition is held.
    static std::optional<std::pair<std::string, int>> itemName(int typeId);
    // The use offer's view of a definition; nothing while it is not held (it is then asked for).
    static std::optional<UseDef> useDef(int typeId);

private:
    EventBus* bus_;
    LayerManager* panels_;
    std::unique_ptr<ListenerGroup> listeners_;
    std::deque<Queued> queue_;
    std::optional<int> lastOffered_;
    uint64_t useCheckTimer_ = 0;
    uint64_t equipStartTimer_ = 0;
    uint64_t equipOfferTimer_ = 0;
    uint64_t toastTimer_ = 0;
    void onAttributeAdd(const platform::Json& e);
    void onItemChange(const platform::Json& e);
    static bool fits(const UseDef& d);
};
