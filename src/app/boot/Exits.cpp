/*
 * Supplies the default ways out of the game and the default message box, each giving way to a
 * provided one.
 */
#include "app/services/Exits.h"

#include "app/game/game.h"
#include "app/manager/PromptManager.h"
#include "app/services/Provided.h"

namespace services {

namespace {
struct GameExits final : Exits {
    void exitToRelogin() override { game::ExitToRelogin(); }
    void exitToReSelect() override { game::ExitToReSelect(); }
};

struct ManagerPrompts final : Prompts {
    void ask(const std::string& text, std::function<void()> ok) override {
        // The manager is looked up again here; if it has gone since prompts() returned, nothing is
        // shown and ok never runs.
        if (PromptManager* pm = PromptManager::current())
            pm->showPrompt(text, [ok = std::move(ok)](double) {
                if (ok) ok();
            });
    }
};
}  // namespace

Exits& exits() {
    static GameExits game;
    if (Exits* e = live<Exits>()) return *e;
    return game;
}

Prompts* prompts() {
    static ManagerPrompts manager;
    if (Prompts* p = live<Prompts>()) return p;
    // Null tells the caller that no prompt can be shown.
    return PromptManager::current() ? &manager : nullptr;
}

}  // namespace services
