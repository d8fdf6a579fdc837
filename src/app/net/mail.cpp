/*
 * Decodes packets for mail, game parameters, enhancement and suit values, cross-server sign-in,
 * ornaments and marriage. Handlers read the fields in wire order and stop on a bad buffer before
 * changing anything. The mailbox and the cross-server ticket go to LastingState, other stored
 * values to MailState or onto the player ghosts, and some data only travels in an event. Mail
 * works as a pull: short notices trigger getMails, and onMails replaces the whole box with the
 * answer.
 */
#include <algorithm>

#include "app/services/Settings.h"
#include "app/services/Events.h"
#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/LastingState.h"
#include "app/net/state/MailState.h"
#include "app/services/ActorViews.h"
#include "app/util/Mail.h"
#include "native/NetCC.h"
#include "platform/Log.h"

// The mailbox, game parameters, enhancement values and suit bonuses, the cross-server ticket,
// ornaments, and marriage.

namespace np = NetProtocol;
using native::ByteArray;
using platform::Json;

namespace {

void onMails(NetClientCore& n, ByteArray& m) {
    auto& lasting = stateOf<LastingState>(n);
    // 28 is the smallest mail: three strings at 4 bytes each, three ints and the item count.
    const int count = m.readCount(28);
    std::vector<NetMail> box;
    for (int i = 0; i < count && !m.bad(); ++i) {
        NetMail mail;
        mail.seed = m.readString();
        mail.title = m.readString();
        mail.content = m.readString();
        mail.date = m.readInt();
        mail.isOpen = m.readInt();
        mail.isReceive = m.readInt();
        // The attachments follow directly after their count, so they must be read here before the
        // next mail begins.
        mail.itemCount = m.readCount(8);
        for (int k = 0; k < mail.itemCount && !m.bad(); ++k) {
            const int id = m.readInt();
            const int num = m.readInt();
            mail.item.push_back(Json{{"id", id}, {"count", num}});
        }
        // Inserting at the front reverses the packet's order: mails sent as A, B, C end up as C,
        // B, A.
        box.insert(box.begin(), std::move(mail));
    }
    if (m.bad()) return;
    // Moves priority 1 to the front and keeps the order inside both groups. If A and C have
    // priority, C, B, A becomes C, A, B. The test of the first mail below relies on this.
    std::stable_partition(box.begin(), box.end(), [](const NetMail& x) { return util::checkMailPriority(x) == 1; });
    // Only a mail that needs attention (priority 1) raises the notice and the red dot.
    const bool attention = !box.empty() && util::checkMailPriority(box.front()) == 1;
    // The box is moved away here, so attention has to be worked out beforehand.
    lasting.mails = std::move(box);
    if (attention) {
        n.DispatchEvent(services::events::EVENT_RED_DOT, {{"id", 53}, {"show", true}});
        n.DispatchEvent(Notify::EVENT_POP_ALERT, {{"params", {{"mType", "mail"}}}});
    }
    // Sent for every readable answer, an empty box included, so a listener can also clear its
    // view.
    n.DispatchEvent(Notify::EVENT_GET_MAILS);
}

void onGameParam(NetClientCore& n, ByteArray& m) {
    auto& mail = stateOf<MailState>(n);
    GameParam p;
    // The list of pointers sets the wire order. Values go into a local first, so the shared
    // parameters are replaced all together or not at all.
    for (int* f : {&p.mWalkSpeedWarriorClientParam, &p.mStandRelivePrice, &p.mChartOpenLimitLevel, &p.mAddDepotPrice,
                   &p.mDieDropBagProb, &p.mDieDropLoadProb, &p.mProtectItemPrice, &p.mProtectItemProbMax,
                   &p.mProtectItemProb, &p.mProtectItemAdd, &p.mPKConfirm, &p.mGuildMemberMax,
                   &p.mTotalAttrLevelLimit})
        *f = m.readInt();
    if (m.bad()) return;
    mail.mGameParam = p;
}

// These totals are not stored; listeners get them only through the event.
void onQiangHuaAll(NetClientCore& n, ByteArray& m) {
    Json data = Json::object();
    // The keys serve as both the wire order and the names in the event, so renaming one affects
    // listeners and moving one breaks the reading.
    for (const char* k : {"acMin", "acMax", "mcMin", "mcMax", "scMin", "scMax", "defMin", "defMax", "mdefMin",
                          "mdefMax", "hp", "mp", "monHurt", "countLev"})
        data[k] = m.readInt();
    if (m.bad()) return;
    n.DispatchEvent(Notify::EVENT_QIANGHUA_CHANGE_VALUE, {{"data", std::move(data)}});
}

void onQiangHuaEquip(NetClientCore& n, ByteArray& m) {
    auto& mail = stateOf<MailState>(n);
    QiangHuaEquip q;
    for (int* f : {&q.position, &q.acMin, &q.acMax, &q.mcMin, &q.mcMax, &q.scMin, &q.scMax, &q.defMin, &q.defMax,
                   &q.mdefMin, &q.mdefMax, &q.hp, &q.mp, &q.addPer})
        *f = m.readInt();
    if (m.bad()) return;
    // Only negative positions are stored, the sign that equipment positions carry. A later packet
    // for the same position replaces the earlier one.
    if (q.position < 0) mail.mEquipItems[q.position] = q;
}

void onSuit(NetClientCore& n, ByteArray& m) {
    auto& mail = stateOf<MailState>(n);
    SuitAttr s;
    for (int* f : {&s.mTzid, &s.mAC, &s.mACMax, &s.mMAC, &s.mMACMax, &s.mDC, &s.mDCMax, &s.mMC, &s.mMCMax, &s.mSC,
                   &s.mSCMax, &s.mHppres_zs, &s.mHppres_fs, &s.mHppres_ds, &s.mProtect})
        *f = m.readInt();
    if (m.bad()) return;
    // Keyed by mTzid, so a repeated packet for one suit overwrites its entry.
    mail.mTaozhuangAttr[s.mTzid] = s;
}

void onKuafuInfo(NetClientCore& n, ByteArray& m) {
    auto& lasting = stateOf<LastingState>(n);
    KuafuInfo k;
    k.ticket = m.readString();
    k.loginid = m.readString();
    k.charname = m.readString();
    k.kuafuip = m.readString();
    k.kuafuport = m.readString();
    k.kuafuparam = m.readString();
    // The one int among strings; even the ports are sent as text.
    k.ticketseed = m.readInt();
    k.localip = m.readString();
    k.localport = m.readString();
    k.localPTID = m.readString();
    k.localServerID = m.readString();
    k.localArea = m.readString();
    if (m.bad()) return;
    // Having this record is itself a signal: while it is set, a successful authentication in the
    // login area enters the game directly, and onKuafuAuth takes the character name from it.
    lasting.kuaFuInfo = std::move(k);
}

void onKuafuAuth(NetClientCore& n, ByteArray& m) {
    auto& lasting = stateOf<LastingState>(n);
    const int result = m.readInt();
    if (m.bad() || result != 100) return;
    // The ticket packet must have arrived first, because the name to enter with comes from it.
    if (!lasting.kuaFuInfo) {
        platform::log("net: cross-server sign-in answered without a ticket record; nothing entered");
        return;
    }
    // The character name is the ticket's, but the seed name is the one kept in the game variables.
    n.EnterGame(lasting.kuaFuInfo->charname, game::vars().seedName);
}

void onKuafuEnterMain(NetClientCore& n, ByteArray& m) {
    const std::string ticket = m.readString();
    const std::string result = m.readString();
    if (m.bad()) return;
    n.DispatchEvent(Notify::EVENT_KUAFU_ENTER_MAIN_SERVER, {{"data", {{"ticket", ticket}, {"result", result}}}});
}

// Finds a ghost by id and accepts it only if it is a player. Returns nullptr when there is no
// NetCC, no such ghost, or one of another type, so callers need a single test.
native::NetGhost* shownPlayer(NetClientCore& n, uint32_t id) {
    native::NetCC* cc = n.netCC();
    native::NetGhost* g = cc ? cc->getGhostByID(id) : nullptr;
    return g && g->type() == Const::GHOST_PLAYER ? g : nullptr;
}

void onOrnament(NetClientCore& n, ByteArray& m) {
    const uint32_t id = m.readUInt();
    const uint32_t aura = m.readUInt();
    const uint32_t shield = m.readUInt();
    if (m.bad() || !shownPlayer(n, id)) return;
    // Both attributes are set before the event, which carries only the id and leaves the listener
    // to read the values.
    n.setNetAttr(id, Const::net_huti, aura);
    n.setNetAttr(id, Const::net_dun, shield);
    n.DispatchEvent(services::events::EVENT_AVATAR_ORNAMENT, {{"srcid", id}});
}

void onMarryInvite(NetClientCore& n, ByteArray& m) {
    auto& mail = stateOf<MailState>(n);
    const std::string inviter = m.readString();
    const std::string text = m.readString();
    if (m.bad()) return;
    // Remembered even if the setting below turns the invitation down.
    mail.mMarryInviter = inviter;
    // A setting of 0 shows the invitation; another value answers the inviter with a private
    // refusal and shows nothing.
    if (services::settingInt("RefuseMarry") == 0)
        n.DispatchEvent(Notify::EVENT_POP_ALERT,
                        {{"params", {{"mType", "marry"}, {"data", {{"mInviter", inviter}, {"desp", text}}}}}});
    else
        n.PrivateChat(inviter, "我已拒绝结婚，请不要再烦我！");
}

void onDivorceInvite(NetClientCore& n, ByteArray& m) {
    const std::string inviter = m.readString();
    // An invitation that names the player's own character is ignored.
    if (m.bad() || inviter == game::vars().chrName) return;
    n.DispatchEvent(Notify::EVENT_POP_ALERT, {{"params", {{"mType", "divorce"}, {"data", {{"mInviter", inviter}}}}}});
}

// Only the fifth field, the map name, is used. The others are still read, since each read moves
// the buffer on to the next field, and the last one lets the check cover the whole packet.
void onMarrySuc(NetClientCore& n, ByteArray& m) {
    auto& mail = stateOf<MailState>(n);
    (void)m.readInt();
    (void)m.readInt();
    (void)m.readString();
    (void)m.readString();
    std::string mapName = m.readString();
    (void)m.readString();
    if (m.bad()) return;
    mail.mLoverMapName = std::move(mapName);
    // Read back from the state because mapName was moved out one line earlier.
    n.DispatchEvent(Notify::EVENT_COUPLE_INFO, {{"params", {{"mLoverMapName", mail.mLoverMapName}}}});
}

void onCoupleName(NetClientCore& n, ByteArray& m) {
    const uint32_t id = uint32_t(m.readInt());
    const uint32_t partner = uint32_t(m.readInt());
    (void)m.readInt();
    (void)m.readInt();
    const std::string love = m.readString();
    const std::string partnerLove = m.readString();
    if (m.bad()) return;
    // Either partner may be out of sight, so each name is set independently of the other.
    native::NetGhost* a = shownPlayer(n, id);
    if (a) a->setNetValue(Const::net_love_name, love);
    if (native::NetGhost* b = shownPlayer(n, partner)) b->setNetValue(Const::net_love_name, partnerLove);
    services::ActorViews* views = services::actorViews();
    // Without views the names are already on the ghosts; only the redraw is skipped.
    if (!views) return;
    if (a) views->showPlayerTitle(id);
    // Redraws the titles of all near players, which covers the partner when that player is among
    // them.
    for (uint32_t p : views->nearPlayers()) views->showPlayerTitle(p);
}

}  // namespace

void registerNetArea_mail(NetClientCore& net) {
    net.setHandler(np::cResGetMails, onMails);
    // The number only decides whether to fetch; the mails themselves arrive in onMails.
    net.setHandler(np::cNotifyMailNum, [](NetClientCore& n, ByteArray& m) {
        const int count = m.readInt();
        if (!m.bad() && count > 0) n.getMails();
    });
    net.setHandler(np::cNotifyMailReceiveSuccess, [](NetClientCore& n, ByteArray& m) {
        (void)m.readInt();
        // Fetches the box again instead of marking one mail locally, so the shown state is the
        // server's.
        if (!m.bad()) n.getMails();
    });
    net.setHandler(np::cNotifyGameParam, onGameParam);
    net.setHandler(np::cNotifyQiangHuaAllValue, onQiangHuaAll);
    net.setHandler(np::cNotifyQiangHuaEquip, onQiangHuaEquip);
    net.setHandler(np::cNotifyTaozhuangAttr, onSuit);
    net.setHandler(np::cNotifyKuafuInfo, onKuafuInfo);
    net.setHandler(np::cResKuafuAuth, onKuafuAuth);
    net.setHandler(np::cNotifyKuafuEnterMainServer, onKuafuEnterMain);
    net.setHandler(np::cNotifyOrnamentChange, onOrnament);
    net.setHandler(np::cNotifyMarryInvite, onMarryInvite);
    net.setHandler(np::cNotifyDivorceInvite, onDivorceInvite);
    net.setHandler(np::cNotifyMarrySuc, onMarrySuc);
    net.setHandler(np::cNotifyCoupleName, onCoupleName);
}
