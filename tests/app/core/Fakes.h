#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/boot/MyApp.h"
#include "app/session/Session.h"

namespace apptest {

// Every fake appends what it was asked to one shared journal, so tests can check order.
using Journal = std::shared_ptr<std::vector<std::string>>;

// Only requests that act on the network, and item look lookups, are journaled. Plain reads such as
// fightPoint, itemTypeAt and taskState leave no entry, so tests can compare the whole journal
// without them.
class FakeNetwork final : public services::Network {
public:
    explicit FakeNetwork(Journal j) : j_(std::move(j)) {}
    void disconnect() override {
        j_->push_back("net.disconnect");
        // Runs after the entry is written, so whatever the callback journals follows
        // "net.disconnect". An empty function is skipped.
        if (onDisconnect) onDisconnect();
    }
    void reset() override { j_->push_back("net.reset"); }
    void updateTicket() override { j_->push_back("net.UpdateTicket"); }
    void dispatch(std::string_view name, platform::Json fields) override {
        j_->push_back("dispatch " + std::string(name) + " " + fields.dump());
    }
    int64_t fightPoint() const override { return fight; }
    std::optional<int> itemTypeAt(int position) const override {
        auto it = worn.find(position);
        if (it == worn.end()) return std::nullopt;
        return it->second;
    }
    std::optional<ItemLook> itemLook(int typeId) override {
        // Written before the search, so a miss is journaled too and a test can see that the look
        // was asked for.
        j_->push_back("net.itemLook " + std::to_string(typeId));
        auto it = defs.find(typeId);
        if (it == defs.end()) return std::nullopt;
        return it->second;
    }
    std::optional<int> taskState(int taskId) const override {
        auto it = tasks.find(taskId);
        if (it == tasks.end()) return std::nullopt;
        return it->second;
    }

    std::function<void()> onDisconnect;
    int64_t fight = 0;
    // Maps an item position to a type id, which is in turn the key into defs. A position with no
    // entry counts as nothing worn.
    std::map<int, int> worn;
    std::map<int, ItemLook> defs;
    // Maps a task id to its state. A missing id gives nullopt, which differs from a stored state
    // of 0.
    std::map<int, int> tasks;

private:
    Journal j_;
};

// Has no stored configuration: every getConf answers nullopt, so callers run on whatever they do
// without one.
class FakeSettings final : public services::Settings {
public:
    explicit FakeSettings(Journal j) : j_(std::move(j)) {}
    std::optional<platform::Json> getConf(std::string_view) const override { return std::nullopt; }
    void save() override { j_->push_back("settings.save"); }

private:
    Journal j_;
};

class FakePanels final : public services::PanelFramework {
public:
    explicit FakePanels(Journal j) : j_(std::move(j)) {}
    void dispose() override { j_->push_back("panels.dispose"); }

private:
    Journal j_;
};

// Attributes that were not set read as 0 or as empty text, so a test fills in only the ids it
// cares about.
class FakeAvatar final : public services::Avatar {
public:
    double numAttr(int id) const override {
        auto it = nums.find(id);
        return it == nums.end() ? 0 : it->second;
    }
    std::string textAttr(int id) const override {
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    std::map<int, double> nums;
    std::map<int, std::string> texts;
};

class FakeMainRole final : public services::MainRole {
public:
    explicit FakeMainRole(Journal j) : j_(std::move(j)) {}
    void initVar() override { j_->push_back("role.initVar"); }
    // Null until a test assigns avatar, which stands for a role not yet in the world. The caller
    // gets a plain pointer, and ownership stays with the shared_ptr.
    services::Avatar* getMainRole() override { return avatar.get(); }
    std::shared_ptr<FakeAvatar> avatar;

private:
    Journal j_;
};

class FakeNative final : public services::Native {
public:
    explicit FakeNative(Journal j) : j_(std::move(j)) {}
    void remAllAnimate() override { j_->push_back("native.remAllAnimate"); }
    // Reports success for every file without loading anything; the journal entry is the only
    // effect.
    bool loadBiz(int group, const std::string& file) override {
        j_->push_back("native.loadBiz " + std::to_string(group) + " " + file);
        return true;
    }
    void releaseUnused(bool all) override {
        j_->push_back(std::string("native.releaseUnused ") + (all ? "true" : "false"));
    }
    void initClient() override { j_->push_back("native.initClient"); }
    // Both native objects are absent, so code run against this fake has to cope with null here.
    native::NetCC* netCC() override { return nullptr; }
    native::CCGhostManager* ghosts() override { return nullptr; }

private:
    Journal j_;
};

// Session options whose every module is a fake writing to the journal.
inline Session::Options fakeOptions(const Journal& j, Platform p = Platform::Desktop) {
    Session::Options o;
    o.platform = p;
    // Built right away, while the modules below are built only when the session calls their
    // factories. Until then they cannot write to the journal.
    o.native = std::make_shared<FakeNative>(j);
    o.factories.netClient = [j](Session&) { return std::make_unique<FakeNetwork>(j); };
    o.factories.userConfig = [j](Session&) { return std::make_unique<FakeSettings>(j); };
    o.factories.layerManager = [j](Session&) { return std::make_unique<FakePanels>(j); };
    o.factories.mainRole = [j](Session&) { return std::make_unique<FakeMainRole>(j); };
    return o;
}

// Records every scene entered through the registry, in the journal, as "scene NAME".
void recordScenes(const Journal& j);

}  // namespace apptest

#include <gtest/gtest.h>
#include <unistd.h>

namespace apptest {
// A scratch folder of its own for the running test (tests run as parallel processes).
inline std::string scratchDir(std::string_view prefix) {
    // Null outside a running test, so call this from a test body or a fixture, not from a static
    // initialiser. The suite name is not part of the path: equal test names with equal prefixes
    // share a folder within one process. The folder is only named here, not created.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + std::string(prefix) + "_" + info->name() + "_" +
           std::to_string(::getpid()) + "/";
}
}  // namespace apptest
