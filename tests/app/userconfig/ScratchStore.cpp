#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/KeyValueStore.h"

namespace {

// Every process of the app suite keeps the client's preference store in a scratch file of its
// own: sessions built by tests load and save the settings store, which must never reach the
// developer's real store (and parallel test processes must not share one).
class ScratchStoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("app-prefs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        platform::setUserDefaultPath((dir_ / "preferences.db").string());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::filesystem::path dir_;
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new ScratchStoreEnvironment);

}  // namespace
