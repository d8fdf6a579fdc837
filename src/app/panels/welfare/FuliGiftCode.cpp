// The gift-code page: a code the game server lists is redeemed over the script channel, any
// other goes to the chosen server's gift-code address, whose answer is shown as plain text.
#include <optional>
#include <string>

#include "app/game/game.h"
#include "app/manager/PlatformManager.h"
#include "app/manager/PromptManager.h"
#include "app/panels/welfare/FuliPage.h"
#include "app/panels/welfare/FuliRules.h"
#include "app/screen/ScreenContext.h"
#include "app/util/Http.h"
#include "app/util/Query.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextField.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace {

// Empty when the bridge is missing or not present; redeem passes that on to fuli::platformId,
// which settles the value for the address.
std::optional<int> bridgePlatformId() {
    PlatformManager* pm = screen::ctx().platformBridge();
    if (!pm || !pm->present()) return std::nullopt;
    return pm->getPlatformId();
}

void showAnswer(const platform::HttpResponse& r) {
    // A reply that failed although its status is 200 is passed on as 0, so it cannot be taken for
    // a success; a 404 stays 404. When giftAnswer returns no text, no prompt appears.
    const std::optional<std::string> text = fuli::giftAnswer(r.ok() ? 200 : r.status == 200 ? 0 : r.status, r.body);
    if (!text) return;
    if (PromptManager* prompts = PromptManager::current()) prompts->showPrompt(*text, {}, {}, {{"buttonNum", 1}});
}

}  // namespace

class Panel_fuli_jihuoma : public FuliPage {
protected:
    void draw(const Json& r) override {
        setText("txt_month_cz", activity::str(r, "month_cz") + "元宝");
        setText("txt_xianxia_jifen", activity::str(r, "month_jf") + "点");
        Button* b = button("btn_get");
        if (!b) return;
        // Copied into the handler, so a tap checks against the list of the answer that drew the
        // button.
        const Json codes = fuli::listOf(r, "jhdata");
        b->addClickEventListener([this, codes](Widget*) { redeem(codes); });
    }

private:
    // Empty input brings a notice, while input that is empty after trimming ends quietly. The
    // listed codes are tried before the web address.
    void redeem(const Json& codes) {
        auto* field = control<TextField>("txt_input");
        const std::string typed = field ? field->getString() : std::string();
        if (typed.empty()) {
            activity::notice("请输入激活码");
            fuli::click();
            return;
        }
        const std::string code = fuli::trimmed(typed);
        if (code.empty()) {
            fuli::click();
            return;
        }
        // A result above 0 means the code is listed, and the game server is sent that index
        // instead of the code.
        if (const int k = fuli::codeIndex(codes, code); k > 0) {
            send("reqJihuoLibao", {{"index", k}, {"pName", name()}});
            return;
        }
        const game::Vars& g = game::vars();
        const std::string url = util::giftCodeUrl(g.mGiftUrl, code, g.seedName, fuli::platformId(bridgePlatformId()));
        // showAnswer is a free function, so a reply that comes after the page has closed does not
        // touch the page.
        util::httpString(url, showAnswer);
        fuli::click();
    }
};
CLIENT_REGISTER_PANEL(Panel_fuli_jihuoma)
