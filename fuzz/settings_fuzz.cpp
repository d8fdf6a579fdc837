// The settings store as it is read back after a crash: input bit 0 of the first byte picks
// (0) the store's file itself, a database of any bytes, opened and read as the client reads it
// and then written; or (1) the settings record under the device key, given as stored (Base64 of
// the record's text) when bit 1 is set, else as the raw bytes, read by the per-role settings.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "ModeByte.h"
#include "ScratchDir.h"
#include "app/session/UserConfig.h"
#include "platform/Crypto.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::LogCapture quiet;
    const auto input = fuzzinput::moded(data, size);
    if (!input) return 0;
    const auto [mode, body] = *input;
    if ((mode & 1) == 0) {
        const std::string& root = fuzzscratch::root("settings");
        fuzzscratch::empty(root);
        const std::string path = root + "preferences.db";
        std::ofstream(path, std::ios::binary).write(body.data(), std::streamsize(body.size()));
        {
            platform::KeyValueStore store(path);
            store.getString(UserConfig::kDeviceKey);
            store.getInt("LastServerId");
            store.getDouble("LastLoginTime");
            store.getBool("MusicOn");
            store.contains("account");
            store.setString("account", "fuzz");
            store.flush();
        }
        fuzzscratch::empty(root);
        return 0;
    }
    static const bool inMemory = [] {
        platform::setUserDefaultPath(":memory:");
        return true;
    }();
    (void)inMemory;
    platform::userDefault().setString(UserConfig::kDeviceKey, (mode & 2) ? platform::base64Encode(body) : std::string(body));
    {
        UserConfig config;
        config.getConf("AutoDrugHp");
        config.save();
    }
    platform::userDefault().remove(UserConfig::kDeviceKey);
    return 0;
}
