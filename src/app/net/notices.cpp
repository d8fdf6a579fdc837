/*
 * Marks up short notices and routes them to the screen, the chat history or a waiting queue, and
 * answers questions about bag, item definitions, attributes and tasks from the client's stored
 * state. Definition lookups do not wait: a miss returns null, asks the server if no recent request
 * is pending, and succeeds on a later call once the definition has arrived. Colouring item names
 * in an alert uses the same lookups, so showing a line can itself send requests. The bag questions
 * rely on the items being ordered by position and walk a range that starts at 0.
 */
#include "app/net/ChatMarkup.h"
#include "app/session/Live.h"
#include "app/util/Text.h"
#include "app/services/Settings.h"
#include "platform/Checked.h"
#include "platform/CheckedText.h"
#include "platform/Log.h"
#include <cctype>
#include <charconv>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/game/ItemRules.h"
#include "app/net/ChatMarkup.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/CharacterState.h"
#include "app/net/state/CombatState.h"
#include "app/net/state/FriendsState.h"
#include "app/net/state/GuildState.h"
#include "app/net/state/ItemsState.h"
#include "app/net/state/LastingState.h"
#include "app/net/state/MailState.h"
#include "app/net/state/NoticeState.h"
#include "native/ghost/GhostManager.h"
#include "platform/Clock.h"

// Local questions about the client-side state (bag, definitions, tasks, parameters) and the
// routing of every short notice to the places of the main screen.

namespace {

constexpr std::string_view kGreenOpen = "<font color='#00FF00'>";
constexpr std::string_view kGreenClose = "</font>";

// A plain range test also suits UTF-8 text, whose bytes may be negative as char and would then be
// undefined input for std::isdigit.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Every run of decimal digits wrapped in the green font.
std::string wrapDigitRuns(std::string_view msg) {
    std::string out;
    // One wrapped run adds 29 bytes of tags, so the spare 32 cover a message with a single number
    // without a second allocation.
    out.reserve(msg.size() + 32);
    size_t i = 0;
    while (i < msg.size()) {
        if (!isDigit(msg[i])) {
            out += msg[i++];
            continue;
        }
        size_t j = i;
        while (j < msg.size() && isDigit(msg[j])) ++j;
        out += kGreenOpen;
        out.append(msg.substr(i, j - i));
        out += kGreenClose;
        i = j;
    }
    return out;
}

// The final run of digits wrapped, when the text ends with one.
std::string wrapFinalDigitRun(std::string msg) {
    // Matters for text that came with its own markup, which alert does not pass through
    // wrapDigitRuns. After that pass a trailing number already ends in a closing tag, so nothing
    // is wrapped twice.
    size_t j = msg.size();
    while (j > 0 && isDigit(msg[j - 1])) --j;
    if (j == msg.size()) return msg;
    std::string run = msg.substr(j);
    msg.resize(j);
    msg += kGreenOpen;
    msg += run;
    msg += kGreenClose;
    return msg;
}

// A number from a JSON value: an integer, or a text that is one whole decimal integer.
std::optional<int> toNumber(const platform::Json& v) {
    if (v.is_number()) {
        // A whole number in int's range; the text form below fails the same way.
        const auto n = platform::jsonInt<int>(v);
        // Comparing as double refuses a fraction such as 3.5, whose integer form would differ from
        // it.
        if (n && double(*n) == v.get<double>()) return n;
        return std::nullopt;
    }
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        int out = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // The whole text must be used up: "12" and "-5" pass, while "12a", "+5", " 5" and a value
        // beyond int give no number.
        if (ec == std::errc() && ptr == s.data() + s.size() && !s.empty()) return out;
    }
    return std::nullopt;
}

}  // namespace

NetClientCore::AlertPlaces NetClientCore::alertPlaces(int lv) {
    // Each decimal digit of the level switches one place, and only the digit 1 switches it on.
    // Level 101 gives the first and third places; level 20 gives none, as its tens digit is 2.
    auto digit = [lv](int place) { return (lv / place) % 10 == 1; };
    return {digit(1), digit(10), digit(100), digit(1000), digit(10000)};
}

void NetClientCore::alert(std::optional<int> lv, int flags, std::optional<std::string> msgIn) {
    auto& friends = stateOf<FriendsState>(*this);
    if (!lv || !msgIn || msgIn->empty()) return;
    std::string msg = std::move(*msgIn);
    // A notice is as long as a chat line at most, before the digits and items are marked up.
    platform::cutUtf8(msg, ChatMarkup::kMaxLineBytes);
    // Text that already holds tags is left alone here, because digits inside an attribute such as
    // a colour code would be wrapped too and break the tag.
    if (msg.find("<font") == std::string::npos && msg.find("<a") == std::string::npos) msg = wrapDigitRuns(msg);
    msg = wrapFinalDigitRun(std::move(msg));
    // Names are looked up only in the session's own client, as the kit does: a client outside the
    // session asks the server nothing for a line it shows.
    msg = ChatMarkup::colourItemNames(msg, [this](const std::string& piece) -> const ItemDef* {
        if (!util::live::netClient() || !isSessionClient()) return nullptr;
        // A piece that reads as an integer is looked up as an item id, anything else as a name.
        const auto id = platform::textInt<int>(piece);
        return id ? getItemDefByID(*id) : getItemDefByName(piece);
    });
    DispatchEvent(Notify::EVENT_NOTIFY_ALERT, {{"params", {{"lv", *lv}, {"flags", flags}, {"msg", msg}}}});
    // Only a level with 1 as its tens digit goes on to the friend handling and the chat history:
    // 110 does, 100 and 1 stop here.
    if ((*lv / 10) % 10 != 1) return;
    if (msg.find("加你为好友") != std::string::npos) {
        const std::string name = msg.substr(0, msg.find(' '));
        bool isFriend = false;
        for (const auto& [key, f] : friends.mFriends)
            if (f.title == 100 && f.name == name) isFriend = true;
        // A request from an existing friend needs no answer: it is shown once more, at level 1.
        if (isFriend) {
            DispatchEvent(Notify::EVENT_NOTIFY_ALERT, {{"params", {{"lv", 1}, {"flags", 0}, {"msg", msg}}}});
        } else if (services::settingInt("autoAgreeFriend") == 1) {
            // The 100 sent here is the same title value that marks an entry of mFriends as a
            // friend in the test above.
            FriendChange(name, 100);
        } else {
            DispatchEvent(Notify::EVENT_POP_ALERT, {{"params", {{"mType", "friend"}, {"data", name}}}});
        }
    }
    NetChat line;
    line.m_strType = std::string(CString::str_chat_system);
    line.m_uSrcId = 0;
    line.m_strMsg = msg;
    addToMsgHistory(std::move(line));
}


// Queues a notice for one place of the screen and announces it by event. An unknown kind is logged
// and dropped.
void NetClientCore::alertLocalMsg(const std::string& msg, const std::string& kind, std::optional<platform::Json> param,
                              bool firstInQueue) {
    // This kind has no queue. It is shown at level 1, so it never enters the chat history, and
    // param and firstInQueue are not used.
    if (kind == "alert") {
        alert(1, 0, msg);
        return;
    }
    std::deque<NoticeMsg>* queue = nullptr;
    // The table holds pointers to members, not queues, so one static copy serves every client and
    // the queue is picked from this client's own state.
    static const std::pair<const char*, std::deque<NoticeMsg> NoticeState::*> kQueues[] = {
        {"mid", &NoticeState::m_alertListMid},
        {"bottom", &NoticeState::m_alertListBottom},
        {"post", &NoticeState::m_alertListPost},
        {"right", &NoticeState::m_alertListRight},
        {"centerEXP", &NoticeState::m_alertListCenterEXP},
        {"centerMoney", &NoticeState::m_alertListCenterMoney},
        {"centerInnerPower", &NoticeState::m_alertListCenterInnerPower},
        {"map", &NoticeState::m_alertListMap},
    };
    for (const auto& [name, member] : kQueues)
        if (kind == name) queue = &(stateOf<NoticeState>(*this).*member);
    if (!queue) {
        platform::log("alert: no notice queue of kind \"{}\"; notice dropped", kind);
        return;
    }
    queue->push_back({msg, 0});
    // Anything but an object is replaced by an empty one, since a key is written into it next. The
    // caller's value is copied and stays unchanged.
    platform::Json p = param && param->is_object() ? *param : platform::Json::object();
    // The wish to come first only travels with the event; the queue itself is always extended at
    // its back.
    p["firstInQueue"] = firstInQueue;
    DispatchEvent(Notify::EVENT_ADD_ALERT, {{"msg", msg}, {"type", kind}, {"param", p}});
}

void NetClientCore::dispatchChangeAlertMsg(std::string_view gain, std::string_view loss, double change) {
    if (change == 0) return;
    const double amount = change < 0 ? -change : change;
    std::string text(change > 0 ? gain : loss);
    // The sign is carried by the chosen wording and the number is printed without decimals: a
    // change of -250 gives the loss text followed by 250. Level 100 keeps these lines out of the
    // chat history.
    text += fmt::format("{:.0f}", amount);
    alert(100, 0, text);
}

// The pointer leads into the live item table, so it must not be kept across changes to the items.
// Null means the cell is empty.
const NetItem* NetClientCore::getNetItem(int pos) const {
    auto& items = stateOf<ItemsState>(*this);
    auto it = items.mItems.find(pos);
    return it == items.mItems.end() ? nullptr : &it->second;
}

const QiangHuaEquip* NetClientCore::getQiangHuaItem(int pos) const {
    auto& mail = stateOf<MailState>(*this);
    auto it = mail.mEquipItems.find(pos);
    return it == mail.mEquipItems.end() ? nullptr : &it->second;
}

int NetClientCore::getItemPosByType(const platform::Json& typeId) {
    auto& items = stateOf<ItemsState>(*this);
    std::optional<int> type;
    // A text is tried as an item name first and as a number second, so even "1001" goes through
    // the name lookup and may send a request.
    if (typeId.is_string()) {
        if (const ItemDef* def = getItemDefByName(typeId.get<std::string>())) type = def->mTypeID;
    }
    if (!type) type = toNumber(typeId);
    if (!type) return -999;
    // Items are ordered by position, so the lowest matching cell is returned. Negative positions
    // are skipped, and -999 stands for not found.
    for (auto it = items.mItems.lower_bound(0); it != items.mItems.end() && it->first < Const::ITEM_BAG_END; ++it)
        if (it->second.mTypeID == *type) return it->first;
    return -999;
}

std::optional<int> NetClientCore::getNetItemById(int typeId) const {
    auto& items = stateOf<ItemsState>(*this);
    // The end includes bought cells, unlike getItemPosByType, which stops at the fixed
    // ITEM_BAG_END.
    const int end = Const::ITEM_BAG_SIZE + items.mBagSlotAdd;
    for (auto it = items.mItems.lower_bound(0); it != items.mItems.end() && it->first < end; ++it)
        if (it->second.mTypeID == typeId) return it->first;
    return std::nullopt;
}

int64_t NetClientCore::getTypeItemNum(const platform::Json& typeId) {
    auto& items = stateOf<ItemsState>(*this);
    if (typeId.is_null()) return 0;
    std::optional<int> type;
    // A name whose definition is not here yet counts as 0 for now, and the lookup has asked for
    // it. A text of digits goes on to be taken as a type id.
    if (typeId.is_string()) {
        if (const ItemDef* def = getItemDefByName(typeId.get<std::string>())) type = def->mTypeID;
        else if (!toNumber(typeId)) return 0;
    }
    if (!type) type = toNumber(typeId);
    if (!type) return 0;
    int64_t total = 0;
    const int end = Const::ITEM_BAG_SIZE + items.mBagSlotAdd;
    // Adds up the pieces, not the cells: stacks of 5 and 3 give 8.
    for (auto it = items.mItems.lower_bound(0); it != items.mItems.end() && it->first < end; ++it)
        if (it->second.mTypeID == *type) total += it->second.mNumber;
    return total;
}

int64_t NetClientCore::getGemNumByType(int typeId) const {
    auto& items = stateOf<ItemsState>(*this);
    int64_t total = 0;
    // Gems lie in a position range of their own, outside the bag count; the end is one past its
    // last cell.
    const int end = Const::ITEM_XUANJING_BEGIN + Const::ITEM_XUANJING_SIZE;
    for (auto it = items.mItems.lower_bound(Const::ITEM_XUANJING_BEGIN); it != items.mItems.end() && it->first < end; ++it)
        if (it->second.mTypeID == typeId) total += it->second.mNumber;
    return total;
}

int NetClientCore::getBagCount() const {
    auto& items = stateOf<ItemsState>(*this);
    const int end = Const::ITEM_BAG_SIZE + items.mBagSlotAdd;
    int n = 0;
    // Counts occupied cells whatever their stack size, which is what the free-cell calculations
    // need.
    for (auto it = items.mItems.lower_bound(0); it != items.mItems.end() && it->first < end; ++it) ++n;
    return n;
}

// The bag's size with its bought cells.
static int bagSize(const NetClientCore& net) { return Const::ITEM_BAG_SIZE + stateOf<ItemsState>(net).mBagSlotAdd; }
bool NetClientCore::isBagFull() const { return getBagCount() >= bagSize(*this); }
bool NetClientCore::isPosInBag(int pos) const { return pos >= 0 && pos < bagSize(*this); }
int NetClientCore::getLeftBagNum() const { return bagSize(*this) - getBagCount(); }

void NetClientCore::checkBagFull(int) {
    const int left = getLeftBagNum();
    // No free cell raises the full-bag panel, one to three raise the milder pop-up, and four or
    // more raise nothing.
    if (left < 1) {
        DispatchEvent(Notify::EVENT_PANEL_ON_ALERT, {{"panel", "bagfull"}, {"visible", true}});
    } else if (left < 4) {
        DispatchEvent(Notify::EVENT_POP_ALERT, {{"params", {{"mType", "bagFull"}}}});
    }
}

// One request per key while an earlier one is unanswered; a lost answer is asked for again
// after kDefRequestRetryMs.
template <typename Map, typename Key>
static bool requestDue(Map& inFlight, const Key& key) {
    const int64_t now = platform::nowMs();
    auto it = inFlight.find(key);
    if (it != inFlight.end() && now - it->second < NetClientCore::kDefRequestRetryMs) return false;
    // A true answer also stamps the key with the present time, so the caller must send the request
    // at once; otherwise the key stays blocked until the retry time has passed.
    if (it != inFlight.end()) it->second = now;
    else inFlight.emplace(key, now);
    return true;
}

bool NetClientCore::defRequestDue(std::map<int, int64_t>& inFlight, int key) { return requestDue(inFlight, key); }

const ItemDef* NetClientCore::getItemDefByID(const platform::Json& typeId) {
    auto& items = stateOf<ItemsState>(*this);
    const auto id = toNumber(typeId);
    if (!id) return nullptr;
    auto it = items.mItemDesp.find(*id);
    if (it != items.mItemDesp.end()) return &it->second;
    if (defRequestDue(items.defRequestsById_, *id)) GetItemDesp(*id, std::string_view{});
    return nullptr;
}

const ItemDef* NetClientCore::getItemDefByName(std::optional<std::string_view> name) {
    auto& items = stateOf<ItemsState>(*this);
    if (!name) return nullptr;
    auto it = items.mItemDespNames.find(*name);
    if (it != items.mItemDespNames.end()) {
        // The name index stores only an id, so the definition itself is looked up again; if it is
        // absent, the name is requested like an unknown one.
        auto def = items.mItemDesp.find(it->second);
        if (def != items.mItemDesp.end()) return &def->second;
    }
    // The key is an owned string because the caller's view may not outlive the call. The id -1
    // accompanies a request made by name.
    if (requestDue(items.defRequestsByName_, std::string(*name))) GetItemDesp(-1, *name);
    return nullptr;
}

const ItemDef* NetClientCore::getItemDef(const platform::Json& nameOrId) {
    // Id first, then name. An unknown "1001" can therefore send two requests, one by id and one by
    // name, while a text that is no number sends only the second.
    if (const ItemDef* def = getItemDefByID(nameOrId)) return def;
    if (nameOrId.is_string()) return getItemDefByName(nameOrId.get<std::string>());
    if (nameOrId.is_number_integer()) return getItemDefByName(std::to_string(nameOrId.get<int64_t>()));
    return nullptr;
}

std::string NetClientCore::getServerParam(int index) const {
    auto& character = stateOf<CharacterState>(*this);
    auto role = character.mParam.find(mainRoleId());
    // An unknown role and an unknown index both read as "0", so callers cannot tell a missing
    // parameter from a zero one.
    if (role == character.mParam.end()) return "0";
    auto it = role->second.find(index);
    return it == role->second.end() ? "0" : it->second;
}

const NetGuild* NetClientCore::getGuildByName(std::string_view name) const {
    auto& guild = stateOf<GuildState>(*this);
    for (const auto& g : guild.mGuildList)
        if (g.mName == name) return &g;
    return nullptr;
}

void NetClientCore::setNetAttr(uint32_t srcid, std::optional<int> k, int64_t v) {
    auto& lasting = stateOf<LastingState>(*this);
    auto* gm = ghosts();
    // Attributes are kept only for actors the ghost manager knows. For any other id, leftovers are
    // erased, so the table does not grow with actors out of view.
    if (!gm || !gm->getPixesGhostByID(srcid)) {
        clearNetAttr(srcid);
        return;
    }
    auto& entry = lasting._netAttrs[srcid];
    if (k) entry.values[*k] = v;
}

int64_t NetClientCore::getNetAttr(uint32_t srcid, int k) const {
    auto& lasting = stateOf<LastingState>(*this);
    auto it = lasting._netAttrs.find(srcid);
    // A missing actor or key reads as 0, the same as a stored 0.
    if (it == lasting._netAttrs.end()) return 0;
    auto v = it->second.values.find(k);
    return v == it->second.values.end() ? 0 : v->second;
}

void NetClientCore::clearNetAttr(uint32_t srcid) { stateOf<LastingState>(*this)._netAttrs.erase(srcid); }

std::optional<std::pair<int, int>> NetClientCore::checkTaskState(int taskId) const {
    auto& combat = stateOf<CombatState>(*this);
    auto it = combat.mTasks.find(taskId);
    if (it == combat.mTasks.end()) return std::nullopt;
    // The state packs two numbers in decimal: 42 gives 4 and 2. An unknown task gives no pair at
    // all.
    const int s = it->second.mState;
    int q = s / 10;
    int r = s % 10;
    // Floor division, the remainder taking the sign of the state.
    if (r != 0 && s < 0) --q;
    return std::make_pair(q, r);
}

void NetClientCore::stopWaBao() {
    auto& character = stateOf<CharacterState>(*this);
    // Only announces the stop; m_IsWaBao is not changed here.
    if (character.m_IsWaBao) DispatchEvent(Notify::EVENT_STOP_PROGRESS);
}

void NetClientCore::onChangeTroopModel(int model, bool isLeader) {
    DispatchEvent(Notify::EVENT_VOICE_MODEL_CHANGE, {{"model", model}, {"isLeader", isLeader}});
}

void NetClientCore::setExtendState(const std::string& name, int state) { stateOf<CharacterState>(*this).mExtendState[name] = state; }
