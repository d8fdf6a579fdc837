#include <string>

#include "native/NetCC.h"
#include "app/services/Scenes.h"
#include "app/services/Exits.h"
#include "app/services/Channel.h"
#include "app/session/Session.h"
#include "app/core/Const.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/LastingState.h"
#include "app/net/state/MapState.h"
#include "engine/Director.h"
#include "platform/Log.h"

// The login conversation: the server's close notice, authentication, the visitor session id,
// the role list, creating, deleting and entering a role, and the minors' play-time limit.

namespace {

constexpr size_t kMaxRoles = 6;

// Back to login. Only the client of this login may lead there: a retired client's late timer
// does nothing, and so does a client without a session.
void exitToRelogin(const NetClientCore& n) {
    if (n.isSessionClient()) services::exits().exitToRelogin();
}
// One role-list entry: level, job, gender, online, name, role key, nine ints, role id.
constexpr std::string_view kNetCharFormat = "iiiizziiiiiiiiiz";

std::string createCharacterText(int result) {
    switch (result) {
        case 100: return "角色创建成功";
        case 101: return "角色创建失败,系统错误";
        case 102: return "角色创建失败,不能创建更多的人物了";
        case 103: return "角色创建失败,名称重复";
        case 104: return "角色创建失败, 名称中包含非法字符";
        // A code without a text of its own is still a failure.
        default: return "角色创建失败," + std::to_string(result);
    }
}

NetChar readNetChar(native::ByteArray& msg) {
    auto v = msg.getValues(kNetCharFormat);
    NetChar c;
    c.mLevel = v.integer(1);
    c.mJob = v.integer(2);
    c.mGender = v.integer(3);
    c.mOnline = v.integer(4);
    c.mName = v.text(5);
    c.mSeedName = v.text(6);
    c.mCloth = v.integer(7);
    c.mWeapon = v.integer(8);
    c.mFashionCloth = v.integer(9);
    c.mFashionWeapon = v.integer(10);
    c.mWing = v.integer(11);
    c.mCreatetime = v.integer(12);
    c.mLvChangeTime = v.integer(13);
    c.mVIP = v.integer(14);
    c.mFlag = v.integer(15);
    c.mSeedID = v.text(16);
    return c;
}

}  // namespace

bool NetClientCore::OneShot::pending() const { return id_ != 0 && engine::director().scheduler().isScheduled(id_); }

void NetClientCore::OneShot::start(double seconds, std::function<void()> fn) {
    cancel();
    // No owner node: the timer outlives the scene that runs when it starts.
    id_ = engine::director().scheduler().scheduleOnce(
        [this, fn = std::move(fn)] {
            id_ = 0;
            fn();
        },
        seconds);
}

void NetClientCore::OneShot::cancel() {
    if (id_ != 0) engine::director().scheduler().cancel(id_);
    id_ = 0;
}

void NetClientCore::onSessionClosed(native::ByteArray& msg) {
    std::optional<int64_t> bg, fg;
    if (Session* s = session()) std::tie(bg, fg) = std::pair{s->gameVars().timer_enter_bg, s->gameVars().timer_enter_fg};
    if (bg && fg && *fg > *bg) {
        // Back from the background in a later second: the player has been away, leave at once.
        sessionClosedTimer_.cancel();
        exitToRelogin(*this);
        return;
    }
    const std::string reason = msg.readString();
    if (msg.bad()) return;
    // One return to login however many notices arrive, and whatever scene runs meanwhile.
    if (sessionClosedTimer_.pending()) return;
    platform::log("net: session closed by the server ({}); back to login in {} s", reason, kSessionClosedDelay);
    sessionClosedTimer_.start(kSessionClosedDelay, [this] { exitToRelogin(*this); });
}

void NetClientCore::enterGameView() {
    Session* s = session();
    if (!s || s->mainIsInGame) return;
    services::channelReports().reportRoleData(Const::SDK_SUBMIT_QX_ENTER_GAMEVIEW);
    services::sceneSwitch().enterScene("MainScene");
}

void registerNetArea_login(NetClientCore& net) {
    net.setHandler(NetProtocol::cNotifySessionClosed,
                   [](NetClientCore& n, native::ByteArray& msg) { n.onSessionClosed(msg); });

    net.setHandler(NetProtocol::cResAuthenticate, [](NetClientCore& n, native::ByteArray& msg) {
        auto& lasting = stateOf<LastingState>(n);
        const int result = msg.readInt();
        if (msg.bad()) return;
        // After a cross-server stay the sign-in goes straight back into the world.
        if (result == 100 && lasting.kuaFuInfo) {
            Session* s = n.session();
            auto [name, seed] = s ? std::pair{s->gameVars().chrName, s->gameVars().seedName} : std::pair<std::string, std::string>{};
            n.EnterGame(name, seed);
        }
        n.DispatchEvent(Notify::EVENT_AUTHENTICATE, {{"result", result}});
    });

    net.setHandler(NetProtocol::cNotifyYouKeSessionID, [](NetClientCore& n, native::ByteArray& msg) {
        const std::string id = msg.readString();
        if (msg.bad()) return;
        n.DispatchEvent(Notify::EVENT_AUTHENTICATE, {{"result", id}});
    });

    net.setHandler(NetProtocol::cResListCharacter, [](NetClientCore& n, native::ByteArray& msg) {
        auto& lasting = stateOf<LastingState>(n);
        msg.readInt();  // the limit value: no screen reads it
        const int count = msg.readInt();
        std::vector<NetChar> roles;
        for (int k = 0; k < count && roles.size() < kMaxRoles && !msg.bad(); ++k) roles.push_back(readNetChar(msg));
        if (msg.bad()) return;
        if (!lasting._reqChar) {
            platform::log("net: a role list nobody asked for ignored");
            return;
        }
        lasting._netChars = std::move(roles);
        lasting._reqChar = false;
        n.DispatchEvent(Notify::EVENT_LOADCHAR_LIST);
    });

    net.setHandler(NetProtocol::cResCreateCharacter, [](NetClientCore& n, native::ByteArray& msg) {
        auto v = msg.getValues("iziiz");
        if (msg.bad()) return;
        const int result = v.integer(1);
        n.DispatchEvent(Notify::EVENT_CREATECHARACTOR, {{"result", result},
                                                        {"msg", createCharacterText(result)},
                                                        {"seedname", v.text(2)},
                                                        {"seedid", v.text(5)},
                                                        {"ctime", v.integer(3)}});
    });

    net.setHandler(NetProtocol::cResDeleteCharacter, [](NetClientCore& n, native::ByteArray& msg) {
        const int result = msg.readInt();
        if (msg.bad()) return;
        if (result == 100) n.ListCharacter();
    });

    net.setHandler(NetProtocol::cResEnterGame, [](NetClientCore& n, native::ByteArray& msg) {
        const int result = msg.readInt();
        if (msg.bad()) return;
        if (Session* s = n.session()) s->gameVars().gameStartTime = native::SocketManager::getSystemTime();
        n.DispatchEvent(Notify::EVENT_RES_ENTER_GAME, {{"result", result}});
    });

    net.setHandler(NetProtocol::cNotifyChinaLimitLv, [](NetClientCore& n, native::ByteArray& msg) {
        auto v = msg.getValues("iii");
        if (msg.bad()) return;
        const int level = v.integer(1), online = v.integer(2), id = v.integer(3);
        native::NetGhost* own = n.netCC() ? n.netCC()->getMainGhost() : nullptr;
        if (own) {
            own->setNetValue(Const::net_china_lv, int64_t{level});
            own->setNetValue(Const::net_china_id, int64_t{id});
            own->setNetValue(Const::net_china_online, int64_t{online});
        }
        n.DispatchEvent(Notify::EVENT_CHINA_LIMIT, {{"china_lv", level}, {"china_online", online}, {"china_id", id}});
    });

    // The map entry as far as the login road needs it: the current map's id and, on the first
    // entry, the switch into the game scene. The map area's own handler replaces this one.
    net.setHandler(NetProtocol::cNotifyMapEnter, [](NetClientCore& n, native::ByteArray& msg) {
        auto& map = stateOf<MapState>(n);
        auto v = msg.getValues("ziiiizzziii");
        if (msg.bad()) return;
        map.mNetMap.mLastMapID = map.mNetMap.mMapID;
        map.mNetMap.mMapID = v.text(1);
        n.enterGameView();
    });
}
