/*
 * Decodes guild packets into client state and announces the results through events.
 * registerNetArea_guild binds the handlers by message id. A handler that reads a packet collects
 * the fields in locals first and returns if the buffer went bad, so a truncated packet changes
 * nothing. Guild records live in GuildState and are matched by name through findGuild: several
 * packets each fill part of the same record. Red packets live in LastingState, where each change
 * has to be followed by redDot64 to keep the red dot in step with the list.
 */
#include <algorithm>

#include "app/services/Events.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/CharacterState.h"
#include "app/net/state/GuildState.h"
#include "app/net/state/LastingState.h"
#include "app/services/PanelFramework.h"

// Guild lists, guild details, member lists, notices, the guild depot and red packets.

namespace np = NetProtocol;
using native::ByteArray;
using platform::Json;

namespace {

// A new guild is listed only with a leader and members.
void addGuild(NetClientCore& n, NetGuild g) {
    auto& guild = stateOf<GuildState>(n);
    // The test applies to new entries only; callers update a guild that is already listed without
    // passing through here. A refused record is dropped without a log or an event.
    if (g.mLeader.empty() || g.mMemberNumber <= 0) return;
    guild.mGuildList.push_back(std::move(g));
}

// Starts a fresh listing. The counter is reset together with the list because onListItem adds to
// it for every record with a positive entering value; without the reset a second listing would
// count on top of the first.
void onListBegin(NetClientCore& n, ByteArray&) {
    auto& character = stateOf<CharacterState>(n);
    auto& guild = stateOf<GuildState>(n);
    guild.mGuildList.clear();
    character.mCharacter.num_enter = 0;
}

// Takes one guild per packet, between the begin and end notices. The reads follow the wire order,
// so moving one of them shifts every field after it.
void onListItem(NetClientCore& n, ByteArray& m) {
    auto& character = stateOf<CharacterState>(n);
    NetGuild g;
    g.mName = m.readString();
    g.mMemberNumber = m.readInt();
    g.mDesp = m.readString();
    g.mMasterLevel = m.readInt();
    g.entering = m.readInt();
    g.mLeader = m.readString();
    g.mLevelGuild = m.readInt();
    g.mGuildExp = m.readInt();
    g.mGuildMaxMember = m.readInt();
    // Checked before the counter and the list are touched, so a short packet affects neither.
    if (m.bad()) return;
    if (g.entering > 0) ++character.mCharacter.num_enter;
    // Fields are copied one by one instead of assigning the whole record: notice, seed id, points
    // and member lists come from other packets, and g holds only defaults for them.
    if (NetGuild* old = n.findGuild(g.mName)) {
        old->mMemberNumber = g.mMemberNumber;
        old->mDesp = g.mDesp;
        old->mMasterLevel = g.mMasterLevel;
        old->entering = g.entering;
        old->mLeader = g.mLeader;
        old->mLevelGuild = g.mLevelGuild;
        old->mGuildExp = g.mGuildExp;
        old->mGuildMaxMember = g.mGuildMaxMember;
    } else {
        addGuild(n, std::move(g));
    }
}

// Merges a batch of shorter records into the list without clearing it. Entering, guild level,
// experience and the member maximum are not part of this record, so a known guild keeps the values
// it had.
void onListGuild(NetClientCore& n, ByteArray& m) {
    // The argument is the smallest size of one entry: two ints of 4 bytes plus 4 bytes for each of
    // three strings make 20. It has to change when the entry format changes.
    const int count = m.readCount(20);
    // Entries are gathered here first, so a packet that breaks off at its third guild does not
    // leave the first two applied.
    std::vector<NetGuild> read;
    for (int i = 0; i < count && !m.bad(); ++i) {
        NetGuild g;
        g.mName = m.readString();
        g.mMemberNumber = m.readInt();
        g.mDesp = m.readString();
        g.mMasterLevel = m.readInt();
        g.mLeader = m.readString();
        read.push_back(std::move(g));
    }
    if (m.bad()) return;
    for (NetGuild& g : read) {
        if (NetGuild* old = n.findGuild(g.mName)) {
            old->mMemberNumber = g.mMemberNumber;
            old->mDesp = g.mDesp;
            old->mMasterLevel = g.mMasterLevel;
            old->mLeader = g.mLeader;
        } else {
            addGuild(n, std::move(g));
        }
    }
}

// Fills in the details of one guild. The packet carries neither mMasterLevel, entering nor the
// member lists, which is why the update below leaves those fields of a known guild alone.
void onGuildInfo(NetClientCore& n, ByteArray& m) {
    NetGuild g;
    g.mName = m.readString();
    g.mMemberNumber = m.readInt();
    g.mDesp = m.readString();
    g.mNotice = m.readString();
    g.mLeader = m.readString();
    g.mLevelGuild = m.readInt();
    g.mGuildExp = m.readInt();
    g.mGuildSeedId = m.readString();
    g.mGuildNeedExp = m.readInt();
    g.mGuildMaxMember = m.readInt();
    g.mGuildPt = m.readInt();
    if (m.bad()) return;
    if (NetGuild* old = n.findGuild(g.mName)) {
        old->mMemberNumber = g.mMemberNumber;
        old->mDesp = g.mDesp;
        old->mNotice = g.mNotice;
        old->mLeader = g.mLeader;
        old->mLevelGuild = g.mLevelGuild;
        old->mGuildExp = g.mGuildExp;
        old->mGuildSeedId = g.mGuildSeedId;
        old->mGuildNeedExp = g.mGuildNeedExp;
        old->mGuildMaxMember = g.mGuildMaxMember;
        old->mGuildPt = g.mGuildPt;
    } else {
        addGuild(n, std::move(g));
    }
    // Raised after the record is stored, so a listener reads the new values. It names no guild and
    // is also sent when addGuild refused the record.
    n.DispatchEvent(Notify::EVENT_GUILD_INFO);
}

void onGuildPt(NetClientCore& n, ByteArray& m) {
    const std::string name = m.readString();
    const int pt = m.readInt();
    if (m.bad()) return;
    // Points for a guild that is not in the list are dropped, and no event is raised in either
    // case.
    if (NetGuild* g = n.findGuild(name)) g->mGuildPt = pt;
}

Json memberJson(const GuildMember& g) {
    return Json{{"nick_name", g.nick_name}, {"title", g.title},     {"online", g.online},
                {"gender", g.gender},       {"job", g.job},         {"level", g.level},
                {"fight", g.fight},         {"guildpt", g.guildpt}, {"entertime", g.entertime},
                {"dailyspt", g.dailyspt}};
}

// Builds a detached copy for the event, with both member lists nested inside. Later changes to the
// NetGuild do not show up in it.
Json guildJson(const NetGuild& g) {
    // Both start as arrays, so a guild without members yields an empty array that a reader can
    // still loop over.
    Json real = Json::array(), entering = Json::array();
    for (const auto& x : g.mRealMembers) real.push_back(memberJson(x));
    for (const auto& x : g.mEnteringMembers) entering.push_back(memberJson(x));
    return Json{{"mName", g.mName},
                {"mMemberNumber", g.mMemberNumber},
                {"mDesp", g.mDesp},
                {"mMasterLevel", g.mMasterLevel},
                {"entering", g.entering},
                {"mLeader", g.mLeader},
                {"mLevelGuild", g.mLevelGuild},
                {"mGuildExp", g.mGuildExp},
                {"mGuildMaxMember", g.mGuildMaxMember},
                {"mNotice", g.mNotice},
                {"mGuildSeedId", g.mGuildSeedId},
                {"mGuildNeedExp", g.mGuildNeedExp},
                {"mGuildPt", g.mGuildPt},
                {"mRealMembers", std::move(real)},
                {"mEnteringMembers", std::move(entering)}};
}

void onMemberList(NetClientCore& n, ByteArray& m) {
    const std::string name = m.readString();
    const int type = m.readInt();
    // 30 is the smallest entry: 4 bytes for the string, five shorts (10 bytes) and four ints (16
    // bytes).
    const int count = m.readCount(30);
    std::vector<GuildMember> list;
    for (int i = 0; i < count && !m.bad(); ++i) {
        GuildMember g;
        g.nick_name = m.readString();
        g.title = m.readShort();
        g.online = m.readShort();
        g.gender = m.readShort();
        g.job = m.readShort();
        g.level = m.readShort();
        g.fight = m.readInt();
        g.guildpt = m.readInt();
        g.entertime = m.readInt();
        g.dailyspt = m.readInt();
        list.push_back(std::move(g));
    }
    if (m.bad()) return;
    NetGuild* g = n.findGuild(name);
    // The type selects which list is replaced as a whole: 101 the real members, 100 the entering
    // ones. It cannot equal both, so list is moved at most once. Another type changes neither
    // list.
    if (g && type == 101) g->mRealMembers = std::move(list);
    if (g && type == 100) g->mEnteringMembers = std::move(list);
    // Sent even if the guild is unknown; data is then a default Json value, so listeners must
    // expect it to lack the guild's keys.
    n.DispatchEvent(Notify::EVENT_GUILD_MEMBER, {{"data", g ? guildJson(*g) : Json()}});
}

void onGuildNotice(NetClientCore& n, ByteArray& m) {
    auto& guild = stateOf<GuildState>(n);
    std::string text = m.readString();
    const int type = m.readInt();
    if (m.bad()) return;
    // Adds to the notices of this type, whereas onGuildNotices replaces them all.
    guild.GuildNotices[type].push_back(std::move(text));
    n.DispatchEvent(Notify::EVENT_GUILD_NOTICE, {{"noticeType", type}});
}

void onGuildNotices(NetClientCore& n, ByteArray& m) {
    auto& guild = stateOf<GuildState>(n);
    const int type = m.readInt();
    const int count = m.readCount(4);
    std::vector<std::string> list;
    for (int i = 0; i < count && !m.bad(); ++i) list.push_back(m.readString());
    if (m.bad()) return;
    guild.GuildNotices[type] = std::move(list);
    n.DispatchEvent(Notify::EVENT_GUILD_NOTICE, {{"noticeType", type}});
}

// Depot contents are not kept in any state here; they exist only in the event's data.
void onDepot(NetClientCore& n, ByteArray& m) {
    const int count = m.readCount(8);
    Json list = Json::array();
    for (int i = 0; i < count && !m.bad(); ++i) {
        const int pos = m.readInt();
        const int type = m.readInt();
        list.push_back(Json{{"pos", pos}, {"typeID", type}});
    }
    if (m.bad()) return;
    n.DispatchEvent(Notify::EVENT_GUILD_REPERTORY, {{"data", std::move(list)}});
}

Json giftJson(const GuildGift& g) {
    return Json{{"gname", g.gname},       {"gdate", g.gdate},       {"gnumber", g.gnumber},
                {"gtotal", g.gtotal},     {"gremain", g.gremain},   {"grnumber", g.grnumber},
                {"nowdate", g.nowdate},   {"lifetime", g.lifetime}, {"picked", g.picked},
                {"jobgender", g.jobgender}, {"takers", g.takers}};
}

// Recomputes the dot from the list itself, so calling it again does no harm and it must run after
// the list has changed, not before.
void redDot64(NetClientCore& n) {
    auto& lasting = stateOf<LastingState>(n);
    n.DispatchEvent(services::events::EVENT_RED_DOT, {{"id", 64}, {"show", !lasting.guildGifts.empty()}});
}

// Announces a red packet, brings the kept list up to date, then offers a packet in a panel if none
// is showing.
void onGift(NetClientCore& n, ByteArray& m) {
    auto& lasting = stateOf<LastingState>(n);
    GuildGift g;
    g.gname = m.readString();
    g.gdate = m.readInt();
    g.gnumber = m.readInt();
    g.gtotal = m.readInt();
    g.gremain = m.readInt();
    g.grnumber = m.readInt();
    g.nowdate = m.readInt();
    g.lifetime = m.readInt();
    g.picked = m.readInt();
    g.jobgender = m.readInt();
    const int count = m.readCount(4);
    for (int i = 0; i < count && !m.bad(); ++i) g.takers.push_back(m.readString());
    if (m.bad()) return;
    // Goes out for every readable packet, including one that can no longer be taken and so will
    // not stay in the list.
    n.DispatchEvent(Notify::EVENT_GUILD_GIFT, {{"giftInfo", giftJson(g)}});
    auto& gifts = lasting.guildGifts;
    // Name and date together identify a packet, the same pair removeGuildGift uses.
    auto same = std::find_if(gifts.begin(), gifts.end(),
                             [&](const GuildGift& k) { return k.gname == g.gname && k.gdate == g.gdate; });
    // A packet that can no longer be taken leaves the list instead of staying as a dead entry.
    if (same != gifts.end()) {
        if (g.takeable())
            *same = g;
        else
            gifts.erase(same);
    } else if (g.takeable()) {
        gifts.push_back(g);
    }
    // Kept packets whose lifetime has run out by the server's time leave too.
    n.pruneGuildGifts(g.nowdate);
    services::PanelFramework* p = n.panels();
    // The list is tested after pruning, which may have emptied it; front() below needs at least
    // one entry. An open red packet panel or log is left undisturbed.
    if (!p || gifts.empty() || p->isOpen("Panel_hongbao") || p->isOpen("Panel_hongbaolog")) return;
    // Shows the head of the list, which can be a different packet from the one just received.
    p->open("Panel_hongbao", giftJson(gifts.front()));
}

}  // namespace

// Scans for an exact name and returns nullptr if there is none. The pointer leads into mGuildList,
// so use it at once: onListBegin clears that list and addGuild can make it grow.
NetGuild* NetClientCore::findGuild(std::string_view name) {
    auto& guild = stateOf<GuildState>(*this);
    for (auto& g : guild.mGuildList)
        if (g.mName == name) return &g;
    return nullptr;
}

// The dot is refreshed even when no entry matched.
void NetClientCore::removeGuildGift(const std::string& gname, int gdate) {
    auto& lasting = stateOf<LastingState>(*this);
    std::erase_if(lasting.guildGifts, [&](const GuildGift& g) { return g.gname == gname && g.gdate == gdate; });
    redDot64(*this);
}

void NetClientCore::pruneGuildGifts(int nowSec) {
    auto& lasting = stateOf<LastingState>(*this);
    std::erase_if(lasting.guildGifts, [&](const GuildGift& g) {
        // A packet goes once picked, once grnumber is used up, or at the end of its lifetime. With
        // gdate 1000 and lifetime 300 it stays at 1299 and leaves at 1300. The 64-bit subtraction
        // cannot overflow.
        return g.picked != 0 || g.grnumber <= 0 || int64_t{nowSec} - g.gdate >= g.lifetime;
    });
    redDot64(*this);
}

void registerNetArea_guild(NetClientCore& net) {
    net.setHandler(np::cNotifyListGuildBegin, onListBegin);
    net.setHandler(np::cNotifyListGuildItem, onListItem);
    // The end notice carries nothing to read; it tells listeners that the items sent since the
    // begin notice are in the list.
    net.setHandler(np::cNotifyListGuildEnd, [](NetClientCore& n, ByteArray&) { n.DispatchEvent(Notify::EVENT_GUILD_LIST); });
    net.setHandler(np::cResListGuild, onListGuild);
    net.setHandler(np::cResGetGuildInfo, onGuildInfo);
    net.setHandler(np::cResGuildPt, onGuildPt);
    net.setHandler(np::cResListGuildMember, onMemberList);
    net.setHandler(np::cNotifyGuildNotice, onGuildNotice);
    net.setHandler(np::cNotifyGuildNotices, onGuildNotices);
    net.setHandler(np::cResListGuildItem, onDepot);
    net.setHandler(np::cNotifyGiftGuildInfo, onGift);
}
