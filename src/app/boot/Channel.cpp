#include "app/services/Channel.h"

#include "app/session/Session.h"
#include "app/manager/PlatformManager.h"

namespace services {

namespace {
struct BridgeReports final : ChannelReports {
    void reportRoleData(int kind) override {
        if (!shouldReportRoleData()) return;
        Session::current()->platformManager()->doQXSDKSubmitExtendDataExtend(kind);
    }
};
}  // namespace

ChannelReports& channelReports() {
    static BridgeReports bridge;
    if (ChannelReports* r = live<ChannelReports>()) return *r;
    return bridge;
}

}  // namespace services
