/*
 * Gathers what the desktop build says about its device, partly from the system and partly as fixed
 * values. The result is built on the first call and then shared, so later changes to the host name
 * or environment do not show.
 */
#include "platform/Device.h"

#include "platform/Crypto.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

DeviceInfo desktopInfo() {
    DeviceInfo info;
    info.platform = kPlatformDesktop;
    utsname u{};
    if (uname(&u) == 0) {
        info.deviceOs = std::string(u.sysname) + " " + u.release;
        info.deviceType = std::string("desktop ") + u.machine;
    } else {
        info.deviceOs = "unknown";
        info.deviceType = "desktop";
    }
    info.deviceVendor = "pc";
    // A digest, so the host and user names themselves never leave the machine.
    char host[256] = {};
    // One byte less than the buffer, so a cut name still ends in the zero set above.
    gethostname(host, sizeof host - 1);
    const char* user = std::getenv("USER");
    info.deviceId = md5Hex(std::string(host) + "/" + (user ? user : "") + "/" + std::to_string(getuid()));
    info.networkType = kNetworkWifi;
    info.batteryLevel = 100;
    return info;
}

}  // namespace

const DeviceInfo& deviceInfo() {
    static const DeviceInfo info = desktopInfo();
    return info;
}

const std::string& platformName() { return deviceInfo().platform; }

bool isDesktop() { return platformName() == kPlatformDesktop; }

}  // namespace platform
