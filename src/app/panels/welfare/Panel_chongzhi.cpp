// The recharge screen: six tiers of yuanbao paid through the platform's payment, and the VIP
// level with the recharge still needed for the next one.
#include <cstdint>
#include <memory>
#include <string>

#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PlatformManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/welfare/PayRules.h"
#include "app/panels/welfare/PayScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "platform/Clock.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace {

// The payment of one tier. The callback is the bridge's one slot: it outlives the screen, so it
// reaches the network client only when it runs.
void startPayment(const pay::Tier& tier) {
    PlatformManager* pm = screen::ctx().platformBridge();
    if (!pm || !pm->present()) {
        platform::log("{}", pay::desktopPayLine(tier));
        return;
    }
    pm->setSDKPayCallBack([] {
        if (auto net = screen::ctx().net()) net->notices().alert(pay::kPaidNoticeLevel, 0, std::string(pay::kPaidNotice));
    });
    const game::Vars* v = screen::ctx().vars();
    if (!v) return;
    pm->doSdkPay(pay::goodsName(tier), std::to_string(tier.price), "1", v->seedName, v->mAccount);
}

}  // namespace

class Panel_chongzhi : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        engine::NodePtr w = LayerManager::LoadWidget("uilayout/UI_chongzhi.csb");
        if (!w) return w;
        const kit::Controls ctl(w.get(), panelName());
        for (size_t n = 1; n <= pay::tiers().size(); ++n) {
            const pay::Tier tier = pay::tiers()[n - 1];
            Widget* box = ctl.get("box_item" + std::to_string(n));
            auto* buy = box ? ctl.under(box, box->getName()).get<Button>("btn_buy") : nullptr;
            if (!buy) continue;
            buy->setTitleText(pay::tierTitle(tier));
            // A second tap within the pause starts no second payment. The button keeps taking its
            // touches, so a quick second tap never falls through to the screen's background.
            auto last = std::make_shared<int64_t>(-1);
            buy->addClickEventListener([tier, last](Widget*) {
                const int64_t now = platform::clock().nowMs();
                if (*last >= 0 && now - *last < int64_t(pay::kBuyPause * 1000)) return;
                *last = now;
                startPayment(tier);
            });
        }
        return w;
    }

    void onOpen(const PanelEvent&) override {
        if (auto* b = pay::find<Button>(*this, "btn_openvip"))
            b->addClickEventListener([this](Widget*) { pay::switchTo(*this, "Panel_vip", "Panel_chongzhi"); });
        activity::send(pay::kVipScript, {{"cmd", "reqCurVipInfo"}});
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object() || d.value("cmd", std::string()) != "resCurVipInfo") return;
        const Json r = d.value("result", Json());
        if (!r.is_object()) return;
        pay::setImage(pay::find(*this, "img_vip"), "img_cz_umb_" + items::shownValue(r.value("curlv", Json(0))) + ".png");
        pay::showProgress(*this, "img_barvip", "txt_slider", r);
        pay::setText(pay::find(*this, "txt_desp"), "再充值" + items::shownValue(r.value("needmoney", Json(0))) + "元升级到V" +
                                                       items::shownValue(r.value("nextlv", Json(0))));
    }
};

CLIENT_REGISTER_PANEL(Panel_chongzhi)
