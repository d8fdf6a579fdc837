#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/SceneBase.h"
#include "platform/Json.h"

class LoginManager;
struct UpdateParams;
class ListenerGroup;

namespace util {
class EditBox;
}

class Com_tab;

namespace scenes {

// The hot update: on a phone it asks the centre server for the update information, runs the
// script and resource pass and, when one is named, the library pass, then reloads the client
// and enters the notice board (or asks for a restart). The desktop build goes straight to the
// reload and the notice board.
class SceneUpdate final : public SceneBase {
public:
    static constexpr const char* kInfoFailed = "获取更新信息失败，请联系管理员";
    static constexpr const char* kCheckFailed = "检测更新失败，请联系管理员";
    static constexpr const char* kUnpacking = "正在解压文件...";
    static constexpr const char* kRestart =
        "亲爱的玩家,本次更新需要重启游戏后进入(自动重启如果失败请手动重新启动游戏),现在是否重启？";

    explicit SceneUpdate(Session& session);
    ~SceneUpdate() override;
    void onEnter() override;
    void onExit() override;

    void checkUpdate();
    void doReDownLoad();
    void getUpdateVersion();
    void updateGame(const std::string& url, const std::string& platformid, const std::string& version,
                    const std::string& filename, const std::string& libversion, const std::string& libfilename);
    void updateAndroidSo(const std::string& url, const std::string& platformid, const std::string& version,
                         const std::string& filename);
    void progressCallBack(double percent, const std::string& text);
    void errorCallBack(const std::string& message);
    void successCallBack();
    void successCallBackUpdateSo(const std::string& fileName, const std::string& rootPath, const std::string& updateName);
    // Removes every "*.so" of the folder (one character at least before ".so") but filename.
    static void clearOldSoFile(const std::string& dir, const std::string& filename);
    // Replaces the file's content; nothing is written when it cannot be opened.
    static bool writeFile(const std::string& path, const std::string& text);
    void RestartApp();

    // Ends the engine and the process (tests replace it).
    static std::function<void()>& exitApp();
    // The request for the update information in flight (0 when none).
    uint64_t pendingRequest() const { return request_; }

private:
    // What both passes share: the address and file names, progress and errors while the scene lives.
    UpdateParams passParams(const std::string& url, const std::string& version, const std::string& filename);
    bool live() const { return alive_ != nullptr; }
    std::shared_ptr<int> alive_;  // reset when the scene leaves: late answers change nothing
    uint64_t request_ = 0;
    bool restartAfterLibrary_ = false;  // the script pass asked for a restart
};

// The notice board.
class SceneStart final : public SceneBase {
public:
    explicit SceneStart(Session& session);
    void onEnter() override;
    // Notices of an "annc.json" text: entries split at "###", title and content at "|||".
    static platform::Json readNotices(std::string text);
    void selectNotice(size_t index);
};

// The test account entry.
class SceneLogin final : public SceneBase {
public:
    explicit SceneLogin(Session& session);
    void onEnter() override;
    void onExit() override;
    util::EditBox* editBox() const { return edit_.get(); }
    void login();

private:
    std::shared_ptr<util::EditBox> edit_;
};

// Server choice and the login handshake.
class SceneSelectServer final : public SceneBase {
public:
    explicit SceneSelectServer(Session& session);
    ~SceneSelectServer() override;
    void onEnter() override;
    void onExit() override;
    LoginManager* loginManager() const { return login_.get(); }
    const platform::Json& selectedId() const { return selectedId_; }
    const std::string& selectedName() const { return selectedName_; }
    void showList();
    void selectArea(int area);
    void selectServer(const platform::Json& id, const std::string& name);
    void enter();
    int areaCount() const { return areas_; }

private:
    std::unique_ptr<LoginManager> login_;
    platform::Json selectedId_ = -1;
    std::string selectedName_ = "默认";
    int area_ = 0;
    int areas_ = 0;
    engine::ui::WidgetPtr areaModel_, rowModel_;
};

// Role choice; in relogin mode it connects and authenticates again first.
class SceneSelectRole final : public SceneBase, public services::SelectRoleView {
public:
    explicit SceneSelectRole(Session& session);
    void setRelogin(bool relogin) override { relogin_ = relogin; }
    bool relogin() const { return relogin_; }
    void onEnter() override;
    void showRoles();
    void selectSlot(int slot);
    void page(int delta);
    void deleteRole();
    void enterGame();
    int currentPage() const { return page_; }
    // List index (from 0) of the selected role, -1 when none.
    int selectedIndex() const { return selected_; }

    // The effect number of the selected role's look (0 before a selection).
    int effectId() const { return effect_; }

private:
    void fillSlots();
    void reconnect();
    void reconnectOnly();
    bool relogin_ = false;
    bool entering_ = false;  // an unattended enter is on its way
    int effect_ = 0;
    int page_ = 1;
    int selected_ = -1;
};

// Role creation.
class SceneCreateRole final : public SceneBase {
public:
    explicit SceneCreateRole(Session& session);
    ~SceneCreateRole() override;
    void onEnter() override;
    util::EditBox* editBox() const { return edit_.get(); }
    int job() const { return job_; }
    int gender() const { return gender_; }
    void setJob(int index);
    void setGender(int index);
    void randomName();
    void create();
    bool waitingForAnswer() const { return waiting_; }
    // The name as the box keeps it when editing ends: cut to whole characters within 21 bytes.
    static std::string cutName(const std::string& name);
    int effectId() const { return effect_; }

private:
    void refresh();
    void onAnswer(const platform::Json& e);
    std::shared_ptr<util::EditBox> edit_;
    std::unique_ptr<Com_tab> jobTabs_, genderTabs_;
    int job_ = 1, gender_ = 1;
    bool nameTaken_ = false;
    bool waiting_ = false;
    int effect_ = 0;
    int retries_ = 0;
    static constexpr int kUnattendedRetries = 50;
};

// The loading scene: one loading step per tick, then the enter-game request.
class SceneLoading final : public SceneBase {
public:
    explicit SceneLoading(Session& session);
    void onEnter() override;
    void onExit() override;
    void tick();
    int ticks() const { return ticks_; }
    int step() const { return step_; }
    std::string progressText() const;

private:
    void onEnterResult(int result);
    // One packed animation group, read by the session's native side.
    void loadBiz(int group, const char* file);
    int step_ = 0;
    double percentage_ = 0;
    int ticks_ = 0;
    uint64_t timer_ = 0;
    bool stopped_ = false;
};

// Shown while the phone's SDK logs in.
class SceneWaiting final : public SceneBase {
public:
    explicit SceneWaiting(Session& session);
};

// Enters a start-up scene by name through the application object.
void enter(const std::string& name);

}  // namespace scenes
