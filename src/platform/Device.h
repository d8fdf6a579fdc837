#pragma once

#include <string>

namespace platform {

// Network type codes as the phone bridges report them; 0 means not known yet.
inline constexpr int kNetworkUnknown = 0;
inline constexpr int kNetworkWifi = 1;  // Android and iOS alike
inline constexpr int kNetwork2G = 2;    // Android
inline constexpr int kNetwork3G = 3;    // Android
inline constexpr int kNetwork4G = 4;    // Android
inline constexpr int kNetworkIosWwan = 5;  // iOS mobile data

// Platform names the game compares against.
inline constexpr const char* kPlatformDesktop = "windows";  // the desktop build, whatever its OS
inline constexpr const char* kPlatformAndroid = "android";
inline constexpr const char* kPlatformIos = "ios";

// What the client knows of the device it runs on.
struct DeviceInfo {
    std::string platform;      // kPlatformDesktop, kPlatformAndroid or kPlatformIos
    std::string deviceOs;      // e.g. "Linux 6.1"
    std::string deviceVendor;  // maker of the device
    std::string deviceId;      // stable for one user on one machine
    std::string deviceType;    // "desktop", or the phone's model
    int networkType = kNetworkUnknown;
    int batteryLevel = 0;      // percent; 0 when not known
};

// The answers of this build: on the desktop platform "windows", Wi-Fi, a full battery.
const DeviceInfo& deviceInfo();
// deviceInfo().platform.
const std::string& platformName();
// True on the desktop build (no phone bridge).
bool isDesktop();

}  // namespace platform
