#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Geometry.h"
#include "platform/Json.h"

class Session;
namespace services {
class Avatar;
}

// The login-wide session state: the account, the chosen server, the current role, clock marks
// and shared flags, with the functions every part uses for time, colours, texts, directions and
// main-role values, and the two exits from the game world. The fields live in one struct owned
// by the session object; game::vars() reaches them.
namespace game {

struct Vars {
    // Account and chosen server: survive initVar.
    std::string mAccount;
    std::string mToken;
    std::string mServerID;
    std::string mServerName;
    std::string mServerIP;
    std::string mServerPort;
    std::string mGiftUrl;
    std::string mRenameUrl;
    std::string mLoginUrl;
    std::string mCenterUrl;  // the centre server's address with a "/" at the end (phones)
    std::optional<int> mServerIndex;
    std::optional<std::string> mTicket;

    // Current role: reset by initVar.
    std::string chrName;
    std::string seedName;
    std::string seedId;
    int roleLevel = 1;
    int64_t roleCreateTime = 0;
    int64_t roleLevelUpTime = 0;
    int viplevel = 0;

    // Clock marks: survive initVar.
    std::optional<int64_t> initTime;        // ms, last successful connect
    std::optional<int64_t> gameStartTime;   // ms, enter-game answer
    std::optional<int64_t> timer_enter_bg;  // wall-clock s
    std::optional<int64_t> timer_enter_fg;  // wall-clock s
    uint64_t ClockTick = 0;                 // frames in game; never reset

    // Shared flags and counters.
    bool bagFullFlag = false;
    bool panelTradeOpen = false;
    bool wifiOK = false;
    bool downLoading = false;
    bool downloadAll = false;
    int needLoadNum = 0;
    int isGetLoadAwarded = 0;
    bool isKwSDKLogin = false;                 // survives
    std::string kwLoginKey;                    // survives; server, account and role of that login
    std::optional<bool> mFirstLogin;           // survives
    platform::Json annc;                       // survives; notice list of the start scene
    uint64_t scheduler_check_better_equip = 0;  // engine timer ids, 0 none; survive
    uint64_t scheduler_checkRed_lottery = 0;

    // Product code and the receipt/rename request module.
    std::string sku = "vrem";
    std::string gameUserid;
    std::string gameKey;
    std::optional<std::string> giftUrl;
    std::optional<std::string> renameUrl;
    bool applePaying = false;
};

// The live session's fields (a standalone table when no session exists).
Vars& vars();

// ---- Life cycle ----
void initVar();
// The clean-up and the two exits of that session; the forms without one act on the live
// session (the exits' fallback, reached from screens and native callbacks) and do nothing
// without one.
void cleanGame(Session& session);
void ExitToRelogin(Session& session);
void ExitToReSelect(Session& session);
void cleanGame();
void ExitToRelogin();
void ExitToReSelect();
void ShowExit();

// ---- Clock ----
// Milliseconds of the client clock.
int64_t getTime();
// 0 until a connection has succeeded; then getTime() - initTime.
int64_t getSkipTime();

// ---- Colours ----
engine::Color3B getColor(uint32_t color);
engine::Color4B getColor4(uint32_t color);

// ---- Texts ----
// The text without tags and stray angle brackets, and the number of tags removed.
std::pair<std::string, int> clearHtmlText(std::string_view text);
// The text without decimal digits.
std::string clearNumStr(std::string_view text);

// ---- Directions ----
// Degrees counter-clockwise from +x in [0, 360); none for equal points.
std::optional<double> getAngle(engine::Vec2 from, engine::Vec2 to);
// Map direction for tile coordinates (y down).
int getLogicDirection(engine::Vec2 from, engine::Vec2 to);
// Map direction for screen coordinates (y up).
int getPixesDirection(engine::Vec2 from, engine::Vec2 to);
// The tile n steps from (x, y) in direction dir; (x, y) for an unknown direction.
std::pair<int, int> getDirectionPoint(int dir, int n, int x, int y);

// ---- Main role ----
services::Avatar* GetMainRole();
int GetRoleLevel();
std::string GetRoleName();
int GetWeapon();
std::string GetGuildName();
int GetHP();
int GetMaxHP();
int GetMP();
int GetMaxMP();
int64_t GetFightPoint();
bool MainRoleLevelHigherThen(int level);
int GetClothSrcID();
// The resource id and the rebirth level of the worn weapon.
std::pair<int, int> GetWeaponSrcID();
int GetFashionClothSrcID();
int GetFashionWeaponSrcID();

// ---- Other ----
bool checkMainTaskPaused();
bool checkMainTaskUsable();
void printSDKSubmitInfo(int kind);
bool isBanShu();

}  // namespace game
