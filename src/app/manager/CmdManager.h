#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/records/ItemDef.h"
#include "platform/Json.h"

class LayerManager;
class NetClient;
class PromptManager;
class Session;

namespace engine::ui {
class Widget;
}

// The actions behind the buttons of the item tips window: use, wear, take off, split, drop,
// destroy, store, fetch, trade, send to chat, synthesise and the like. Each asks for a
// confirmation or a number where needed, then sends its request. Holds no state of its own.
class CmdManager {
public:
    // Where "hecheng" leads: a screen with its tab and sub-tab (both 0 for a screen opened by name).
    struct SynthesisTab {
        std::string panel;
        int sel = 0;
        int sel_child = 0;
        bool operator==(const SynthesisTab&) const = default;
    };

    CmdManager(Session* session, NetClient* net, LayerManager* panels, PromptManager* prompts);
    ~CmdManager();
    static CmdManager* current();

    // Runs the action's operation with params, then callback. An action without an operation runs
    // nothing, not even the callback; false then.
    bool execute(const std::string& action, const platform::Json& params, const std::function<void()>& callback = {});
    // A click on the button runs preCall, then execute.
    void addEventListenerTo(engine::ui::Widget* sender, const std::string& action, const platform::Json& params,
                            std::function<void()> callback, std::function<void()> preCall = {});
    static bool hasOperation(const std::string& action);

    // The synthesis tab for a bag item of this type; nothing when the item has none.
    static std::optional<SynthesisTab> synthesisTab(int typeId, const ItemDef& def);
    // The lowest position from `begin` on, `count` of them, that holds no item.
    std::optional<int> firstFreeSlot(int begin, int count) const;
    // "<font color='#RRGGBB'>name</font>".
    static std::string colouredName(const ItemDef& def);

private:
    struct Item {
        int position = 0;
        int typeId = 0;
        int number = 0;
    };
    static std::optional<Item> itemOf(const platform::Json& p);
    const ItemDef* defOf(int typeId) const;
    void notice(const std::string& text, int flags = 0) const;
    void pushLua(const std::string& entry, const platform::Json& data) const;
    void confirm(const std::string& text, std::function<void()> ok) const;
    void askNumber(const std::string& text, int init, int min, int max, const std::string& okTitle,
                   std::function<void(int)> ok) const;
    int vipLevel() const;
    void run(const std::string& action, const platform::Json& p);
    // The screen's interface (services/ItemScreens.h): the provided one, else the open screen.
    template <class I>
    I* openScreen(const char* key) const;

    Session* session_;
    NetClient* net_;
    LayerManager* panels_;
    PromptManager* prompts_;
    // Delayed requests check it: none runs after the manager is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
