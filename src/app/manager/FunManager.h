#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/net/EventBus.h"
#include "app/services/FunctionGate.h"
#include "platform/Json.h"

class LayerManager;
class SoundManager;

// One row of the function table, keyed by component key.
struct FuncEntry {
    std::string name;     // display name for the refusal notice
    int isOpen = 0;
    int needLv = 0;       // above 10000: level 80 and rebirth level needLv mod 10000
    std::string flyTo;    // button of "minibottom" (else "minitop") the icon flies to
    std::string icon;     // icon picture of the splash and the flight
    std::string mGuide;   // guide started once the icon has landed

    bool shows() const { return !flyTo.empty() && !icon.empty(); }
};

// A level requirement for a key that has no function-table row.
struct LevelRow {
    int needLv = 0;
    std::string name;
};

// One row of the skill-opening table.
struct SkillOpenEntry {
    std::string slot;  // the slot under "mini_skill" of the skill bar
    std::string icon;  // "skill" + skill id
};

// The function-opening gate: mirrors the server's table of open functions and level needs,
// refuses opens with a notice of what is missing, and serves the show queue of newly opened
// functions and skills one at a time before handing over to the guides.
class FunManager final : public services::FunctionGate {
public:
    static constexpr double kShowDelay = 0.2;
    static constexpr const char* kCheckShowFunc = "FunManager.checkShowFunOpen";
    static constexpr const char* kPushType = "FunManager";

    // The role's levels come from the live main role (services::mainRole()), a refusal's notice
    // goes through services::notices() with the click sound of `sound`, and the guides are the
    // session's (services::guides()).
    FunManager(EventBus* bus, LayerManager* panels, SoundManager* sound = nullptr);
    ~FunManager() override;
    static FunManager* current();

    // The tables at start: every listed function closed, no level rows, the queue empty.
    static std::map<std::string, FuncEntry> startFuncData();
    static const std::map<int, std::map<int, SkillOpenEntry>>& skillData();

    // Subscribes to the server's pushes (first disposing); dispose ends that and the timer.
    void init();
    void dispose();

    // services::FunctionGate
    bool isOpen(const std::string& pName, bool noAlert) override;
    std::string whyCannotOpen(const std::string& pName) override;
    bool isFunOpening() override;

    bool isLevelOk(const std::string& pName);
    struct NeedLv {
        std::optional<int> needLv, needZsLv, myLv, myZsLv;
    };
    NeedLv getNeedLv(const std::string& pName);

    // The server's pushes.
    void setOpenData(const platform::Json& data);
    void setLevelData(const platform::Json& data);
    void setOpenSkill(const platform::Json& data);
    void handlePush(const platform::Json& data);

    // Serves the next queued show, or lets the guides start their next one.
    void checkShowFunOpen();

    const std::map<std::string, FuncEntry>& funcData() const { return funcData_; }
    const std::map<std::string, LevelRow>& levelData() const { return levelData_; }
    // The open events of the queued shows, first to be shown first.
    const std::deque<platform::Json>& showQueue() const { return queue_; }
    bool showPending() const { return pendingTimer_ != 0; }

private:
    void openShow(platform::Json entry);
    bool overlayOpen();

    EventBus* bus_;
    LayerManager* panels_;
    SoundManager* sound_;
    std::unique_ptr<ListenerGroup> listeners_;
    std::map<std::string, FuncEntry> funcData_;
    std::map<std::string, LevelRow> levelData_;
    std::deque<platform::Json> queue_;
    uint64_t pendingTimer_ = 0;
};
