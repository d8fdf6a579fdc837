#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/EventBus.h"
#include "app/panels/framework/Panel.h"
#include "platform/Json.h"

class LayerManager;

// The one entry point for modal questions: message boxes (queued while one is shown), number
// entry, the use-item count. It also shows the server's "alert" questions and the bag-full
// warning.
class PromptManager {
public:
    struct Hooks {
        // A server-script request (entry, JSON text).
        std::function<void(const std::string& entry, const std::string& json)> pushLuaTable;
        // A level-1 notice.
        std::function<void(const std::string& text)> notice;
        // Pieces of an item type in the bag (positions 0 to 80 + extra slots - 1).
        std::function<int(int typeId)> bagCount;
        // An item's name and colour (0xRRGGBB) once its definition is known.
        std::function<std::optional<std::pair<std::string, int>>(int typeId)> itemName;
        // What the use offer reads of an item definition; nothing while it is not known.
        struct UseDef {
            int mMAC = 0;
            int mACMax = 0;
            int mJob = 0;
            int mNeedParam = 0;
            int mNeedZsLevel = 0;
            bool equipment = false;
        };
        std::function<std::optional<UseDef>(int typeId)> useDef;
        // The role's job, level and rebirth level.
        struct Role {
            int job = 0;
            int level = 0;
            int zsLevel = 0;
        };
        std::function<Role()> role;
        // The type ids of the bag's items in position order (positions 0 to 80 + extra - 1).
        std::function<std::vector<int>()> bagTypes;
        // The bag piece to offer for wearing (its position and type id), one per check.
        struct Offer {
            int pos = 0;
            int typeId = 0;
        };
        std::function<std::optional<Offer>()> betterEquip;
        // Wears a bag piece (the bag use request).
        std::function<void(int pos, int typeId)> wear;
        // The role's VIP level.
        std::function<int()> vipLevel;
        // Client-clock time of the enter-game answer.
        std::function<std::optional<int64_t>()> gameStartTime;
        // The decoded description of a task the client holds.
        std::function<std::optional<platform::Json>(int taskId)> taskInfo;
    };
    struct Queued {
        std::string msg;
        std::function<void(double)> ok;
        std::function<void(std::optional<double>)> cancel;
        platform::Json params;
    };

    PromptManager(EventBus* bus, LayerManager* panels, Hooks hooks = {});
    ~PromptManager();
    static PromptManager* current();
    void init();
    void dispose();
    Hooks& hooks() { return hooks_; }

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

private:
    EventBus* bus_;
    LayerManager* panels_;
    Hooks hooks_;
    std::unique_ptr<ListenerGroup> listeners_;
    std::deque<Queued> queue_;
    std::optional<int> lastOffered_;
    uint64_t useCheckTimer_ = 0;
    uint64_t equipStartTimer_ = 0;
    uint64_t equipOfferTimer_ = 0;
    uint64_t toastTimer_ = 0;
    void onAttributeAdd(const platform::Json& e);
    void onItemChange(const platform::Json& e);
    bool fits(const Hooks::UseDef& d) const;
};
