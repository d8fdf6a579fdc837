#include "app/services/Channel.h"

#include "app/services/Provided.h"
#include "app/session/Live.h"
#include "app/manager/PlatformManager.h"

namespace services {

namespace {
struct BridgeReports final : ChannelReports {
    void reportRoleData(int kind) override {
        // Reached from the network client's handlers and the screens, outside any owner.
        ::reportRoleData(util::live::platformManager(), kind);
    }
};
}  // namespace

ChannelReports& channelReports() {
    static BridgeReports bridge;
    if (ChannelReports* r = live<ChannelReports>()) return *r;
    return bridge;
}

}  // namespace services
