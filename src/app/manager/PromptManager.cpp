/*
 * Decides which prompts and offers the player sees and opens the matching panels. init connects
 * the manager to the event bus; server alerts go to showPrompt, while bag, level and attribute
 * events first pass checks and short one-shot timers. showPrompt opens a panel at once or, while
 * Panel_prompt is up, queues the plain prompt, and checkNextPrompt, registered with the panel
 * layer by name, shows the next in line. Timer ids are kept in members where 0 means none pending,
 * and dispose cancels them because their callbacks use this object.
 */
#include "app/manager/PromptManager.h"
#include "app/manager/LiveInstance.h"

#include "app/core/GlobalDef.h"
#include "app/game/ItemRules.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/services/Bag.h"
#include "app/services/Notices.h"
#include "app/services/ServerScript.h"
#include "app/session/Live.h"
#include "engine/Director.h"
#include "platform/Clock.h"
#include "app/net/Notify.h"
#include "platform/Log.h"

#include <cstdlib>

namespace {
// strtod must stop exactly at the end of the text: "12.5" passes, "12a" and an empty text do not.
bool dialogNumber(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}
// A server-script request, dropped without a connection.
void pushLuaTable(const std::string& entry, const std::string& json) {
    if (services::ServerScript* s = services::serverScript()) s->pushLuaTable(entry, json);
}

// The role's job (its row among the account's roles), level and rebirth level.
struct RoleLevels {
    int job = 0;
    int level = 0;
    int zsLevel = 0;
};
// Without a connection all three stay 0, so fits then passes only items that ask for no job, level
// or rebirth. The job is found by matching the current role's name and stays 0 when no role
// matches.
RoleLevels roleLevels() {
    RoleLevels r;
    NetClient* net = util::live::netClient();
    if (!net) return r;
    r.level = net->state().mCharacter.mLevel.value_or(0);
    r.zsLevel = net->state().mCharacter.zsLv.value_or(0);
    for (auto& c : net->lasting()._netChars)
        if (c.mName == game::vars().chrName) r.job = c.mJob;
    return r;
}

// Registering and unregistering must use this same name, or dispose would leave a function behind
// that points at a dead manager.
constexpr const char* kNextPromptFunc = "PromptManager.checkNextPrompt";
const char* kBagFullText = "背包已满，请整理背包";
}  // namespace

PromptManager::PromptManager(EventBus* bus, LayerManager* panels) : bus_(bus), panels_(panels) {
    LiveInstances<PromptManager>::add(this);
    init();
}

PromptManager::~PromptManager() {
    dispose();
    LiveInstances<PromptManager>::remove(this);
}

PromptManager* PromptManager::current() { return LiveInstances<PromptManager>::current(); }

// Starts with dispose, so a second call doubles no listener or timer, though it also empties the
// prompt queue. Without a bus only the panel function is registered and no timer starts.
void PromptManager::init() {
    dispose();
    if (panels_) panels_->registerPanelFunc(kNextPromptFunc, [this](const platform::Json&) { checkNextPrompt(); });
    if (!bus_) return;
    listeners_ = std::make_unique<ListenerGroup>(*bus_);
    listeners_->addEventListener(Notify::EVENT_PUSH_PANEL_DATA, [this](Event& e) {
        // The event is shared by type, so anything not addressed to "PromptManager" with the
        // command "prompt" is left alone.
        if (e.data.value("type", std::string()) != "PromptManager") return;
        const auto& d = e.data.contains("data") ? e.data["data"] : platform::Json();
        if (!d.is_object() || d.value("cmd", std::string()) != "prompt") return;
        if (!d.contains("params") || !d["params"].is_object()) return;
        const auto& p = d["params"];
        std::string msg = p.contains("msg") && p["msg"].is_string() ? p["msg"].get<std::string>() : "";
        // The whole params object goes along, so its mType can choose the panel. A missing msg
        // arrives as empty text, which showPrompt drops.
        showPrompt(msg, {}, {}, p);
    });
    listeners_->addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event& e) { onItemChange(e.data); });
    listeners_->addEventListener(Notify::EVENT_LEVEL_CHANGE, [this](Event&) { checkBetterEquip(); });
    listeners_->addEventListener(Notify::EVENT_ATTRIBUTE_ADD, [this](Event& e) { onAttributeAdd(e.data); });
    // The first equipment check comes five seconds after init, unless a bag or level change calls
    // checkBetterEquip sooner; that call cancels this timer.
    equipStartTimer_ = engine::director().scheduler().scheduleOnce(
        [this] {
            equipStartTimer_ = 0;
            checkBetterEquip();
        },
        5.0);
    listeners_->addEventListener(Notify::EVENT_PANEL_ON_ALERT, [this](Event& e) {
        // Works on a copy, so erasing the two keys leaves the event itself unchanged.
        platform::Json data = e.data;
        data.erase("target");
        data.erase("tag");
        // The bag-full warning of the network client.
        if (data.value("panel", std::string()) == "bagfull") {
            if (data.value("visible", false)) showPrompt(kBagFullText, {}, {}, {{"buttonNum", 1}});
            return;
        }
        showServerAlert(data);
    });
}

// Also run by init and the destructor, so it has to work on a manager that holds no listeners,
// timers or queue yet.
void PromptManager::dispose() {
    if (panels_) panels_->unregisterPanelFunc(kNextPromptFunc);
    listeners_.reset();
    queue_.clear();
    for (uint64_t* t : {&useCheckTimer_, &equipStartTimer_, &equipOfferTimer_, &toastTimer_}) {
        if (*t) engine::director().scheduler().cancel(*t);
        *t = 0;
    }
    lastOffered_.reset();
}

int PromptManager::bagCount(int typeId) {
    services::Bag* bag = services::bag();
    if (!bag) return 0;
    int n = 0;
    // Adds up the stacks: 20 and 5 pieces of one type in two places give 25.
    for (const NetItem* item : bag->bagItems())
        if (item->mTypeID == typeId) n += item->mNumber;
    return n;
}

std::optional<std::pair<std::string, int>> PromptManager::itemName(int typeId) {
    services::Bag* bag = services::bag();
    const ItemDef* d = bag ? bag->itemDef(typeId, false) : nullptr;
    if (!d) return std::nullopt;
    return std::make_pair(d->mName, int(d->mColor));
}

std::optional<PromptManager::UseDef> PromptManager::useDef(int typeId) {
    services::Bag* bag = services::bag();
    // A definition not held yet is asked of the server; the next bag change checks again.
    const ItemDef* d = bag ? bag->itemDef(typeId, true) : nullptr;
    if (!d) return std::nullopt;
    return UseDef{d->mMAC, d->mACMax, d->mJob, d->mNeedParam, d->mNeedZsLevel, game::IsEquipment(typeId)};
}

// A job, level or rebirth requirement of 0 or less means none; a mNeedParam of 40 refuses a role
// of level 39. mMAC must be positive because checkUseItem takes it as the smallest count worth
// offering.
bool PromptManager::fits(const UseDef& d) {
    if (d.mMAC <= 0) return false;
    const RoleLevels r = roleLevels();
    if (d.mJob > 0 && d.mJob != r.job) return false;
    if (d.mNeedParam > 0 && d.mNeedParam > r.level) return false;
    if (d.mNeedZsLevel > 0 && d.mNeedZsLevel > r.zsLevel) return false;
    return true;
}

void PromptManager::onAttributeAdd(const platform::Json& e) {
    if (!panels_ || e.value("mFlag", 0) == 1) return;
    const std::optional<int64_t> start = game::vars().gameStartTime;
    // Gains in the first four seconds of the game are not shown: with a start at 10000 ms, one at
    // 13999 is dropped and one at 14000 goes on. No start time means no toast.
    if (!start || platform::nowMs() - *start < 4000) return;
    if (!e.contains("attrInfo")) return;
    panels_->close("Panel_attr");
    const platform::Json params = {{"attrInfo", e["attrInfo"]}, {"fight", e.value("fight", platform::Json())}};
    LayerManager* panels = panels_;
    // A new gain replaces one still waiting, so a burst within 0.1 seconds shows only its last
    // entry.
    if (toastTimer_) engine::director().scheduler().cancel(toastTimer_);
    toastTimer_ = engine::director().scheduler().scheduleOnce(
        [this, panels, params] {
            toastTimer_ = 0;
            panels->open("Panel_attr", PanelEvent(params));
        },
        0.1);
}

void PromptManager::onItemChange(const platform::Json& e) {
    // A missing position reads as -1, which lies in the range of worn pieces tested next.
    const int pos = e.contains("pos") && e["pos"].is_number_integer() ? e["pos"].get<int>() : -1;
    // A worn piece changed while the equipment task runs: the task tracker refreshes.
    if (NetClient* net = util::live::netClient(); net && bus_ && pos > -999 && pos < 0) {
        auto task = net->state().mTasks.find(1000);
        const platform::Json* info = task == net->state().mTasks.end() ? nullptr : &task->second.mInfo;
        if (info && info->is_object() && info->value("target_type", std::string()) == "equip")
            bus_->dispatchEvent(Notify::EVENT_TASK_CHANGE, {{"cur_id", 1000}});
    }
    // Only bag positions 0 to 119 can lead to an offer.
    if (pos < 0 || pos >= 120 || !services::bag()) return;
    const int nt = e.value("newType", 0), ot = e.value("oldType", 0);
    // The new item is looked at first. When the slot was emptied, or the new type has no
    // definition yet, the old type decides which check follows.
    auto def = nt ? useDef(nt) : std::nullopt;
    int type = nt;
    if (!def && ot) {
        def = useDef(ot);
        type = ot;
    }
    if (!def) return;
    if (def->equipment) return checkBetterEquip();
    // One check at a time: changes that come while the timer runs start no second one.
    if (useCheckTimer_ || (panels_ && panels_->isPanelOpened("Panel_prompt_use"))) return;
    const UseDef d = *def;
    useCheckTimer_ = engine::director().scheduler().scheduleOnce(
        [this, d, type] {
            useCheckTimer_ = 0;
            // The changed item gets the first chance, judged by the role's levels at this moment;
            // if it is not offered, the whole bag is searched.
            if (fits(d) && checkUseItem(type)) return;
            checkAllUseItem();
        },
        0.25);
}

// Can be called freely: it does nothing while an offer is open, and calls close together end in
// one offer.
void PromptManager::checkBetterEquip() {
    auto& sched = engine::director().scheduler();
    if (equipStartTimer_) sched.cancel(equipStartTimer_);
    equipStartTimer_ = 0;
    services::Bag* bag = services::bag();
    if (!panels_ || panels_->isPanelOpened("Panel_better_equip") || !bag) return;
    auto offer = bag->betterEquip();
    if (!offer) return;
    const services::Bag::Offer o = *offer;
    // Restarts the quarter second with the newest offer, so an older one still waiting is never
    // shown.
    if (equipOfferTimer_) sched.cancel(equipOfferTimer_);
    equipOfferTimer_ = sched.scheduleOnce(
        [this, o] {
            equipOfferTimer_ = 0;
            showPrompt(
                "您获得了更好的装备，是否穿戴？",
                [o](double) {
                    // The bag is looked up again because the player may answer long after the
                    // offer was made, when the service could be gone.
                    if (services::Bag* b = services::bag()) b->useItem(o.pos, o.typeId);
                },
                {}, {{"mType", "item"}, {"item", o.typeId}, {"mPos", o.pos}});
        },
        0.25);
}

void PromptManager::alertChongZhi(std::optional<std::string> amount) {
    if (!panels_) return;
    const int vip = game::vars().viplevel;
    LayerManager* panels = panels_;
    // At VIP level 0 Panel_shouchong opens straight away; other levels are asked first and reach
    // Panel_chongzhi only on OK.
    if (vip == 0)
        panels_->open("Panel_shouchong");
    else
        showPrompt("元宝不足，是否前往充值界面？", [panels](double) { panels->open("Panel_chongzhi"); });
    // The notice is separate from the prompt and appears only for an amount that reads as a
    // number.
    if (amount && dialogNumber(*amount))
        if (services::Notices* n = services::notices()) n->notice("元宝不足" + *amount);
}

// Returns true only once the offer has been handed to showPrompt; callers take false as leave to
// try another item.
bool PromptManager::checkUseItem(int typeId) {
    if (!services::bag() || !panels_) return false;
    // A per-type global set to 1 switches the offer off for that item type.
    if (G().num("G_USE_FULL_" + std::to_string(typeId)) == 1) return false;
    auto def = useDef(typeId);
    if (!def || def->equipment) return false;
    // An open use panel may be opened again only for the type it already offers, for instance to
    // update its count; another type must wait.
    if (panels_->isPanelOpened("Panel_prompt_use") && lastOffered_ != typeId) return false;
    if (!fits(*def)) return false;
    const int count = bagCount(typeId);
    // With mMAC 10, nine pieces bring no offer. As fits demands a positive mMAC, the count is at
    // least 1 from here on.
    if (count < def->mMAC) return false;
    // Three pieces with mACMax 1 give the batch title; one piece, or any other mACMax, gives the
    // plain one.
    const std::string okTitle = count > 1 && def->mACMax == 1 ? "批量使用" : "使用";
    lastOffered_ = typeId;
    // The OK callback clears the remembered type through this pointer, so the manager must still
    // exist when it runs.
    std::optional<int>* last = &lastOffered_;
    // The server's "useAllItem" takes no count: it uses every piece, so no count is offered.
    showPrompt(
        "恭喜您获得物品是否使用？",
        [last, typeId](double n) {
            // A count below 1 sends nothing and keeps the type remembered.
            if (n < 1) return;
            platform::Json req = {{"cmd", "useAllItem"}, {"src", "PromptManager"}, {"mTypeID", typeId}, {"mBagType", 1}};
            pushLuaTable("player.onPanelData", req.dump());
            last->reset();
        },
        {},
        {{"okTitle", okTitle}, {"mType", "use"}, {"init", count}, {"minInput", 1}, {"maxInput", count}, {"stepAdd", 1},
         {"mTypeID", typeId}, {"noCount", true}});
    return true;
}

void PromptManager::checkAllUseItem() {
    services::Bag* bag = services::bag();
    if (!panels_ || panels_->isPanelOpened("Panel_prompt_use") || !bag) return;
    // The types are copied out first, so the loop does not depend on the bag's list staying
    // unchanged during the checks. It ends at the first item offered, since one use panel is shown
    // at a time.
    std::vector<int> types;
    for (const NetItem* item : bag->bagItems()) types.push_back(item->mTypeID);
    for (int type : types) {
        auto def = useDef(type);
        if (!def || def->equipment || !fits(*def)) continue;
        if (G().num("G_USE_FULL_" + std::to_string(type)) == 1) continue;
        if (checkUseItem(type)) return;
    }
}

void PromptManager::showServerAlert(const platform::Json& alert) {
    std::string text;
    // The first of these keys that holds a string wins, in this order, even if that string is
    // empty.
    for (const char* k : {"msg", "text", "content", "str"})
        if (alert.contains(k) && alert[k].is_string()) {
            text = alert[k].get<std::string>();
            break;
        }
    if (text.empty()) {
        platform::log("prompts: server alert without a text; not shown");
        return;
    }
    // Without a path there is nobody to answer, so the alert gets a single button and no
    // callbacks.
    if (!alert.contains("path") || !alert["path"].is_string()) {
        showPrompt(text, {}, {}, {{"buttonNum", 1}});
        return;
    }
    const std::string path = alert["path"].get<std::string>();
    // Either id travels as "actionid": OK sends the alert's actionid, cancel its cancelid. The
    // alert is captured by value because the answer comes after this method has returned.
    auto payload = [alert](const char* idField) {
        platform::Json p = platform::Json::object();
        if (alert.contains(idField)) p["actionid"] = alert[idField];
        if (alert.contains("param")) p["param"] = alert["param"];
        return p;
    };
    auto ok = [path, payload](double num) {
        platform::Json p = payload("actionid");
        // The dialog's number loses its fraction: 2.9 is sent as 2.
        p["args"] = int64_t(num);
        pushLuaTable(path, p.dump());
    };
    auto cancel = [path, payload](std::optional<double>) { pushLuaTable(path, payload("cancelid").dump()); };
    platform::Json params = platform::Json::object();
    for (const char* k : {"okTitle", "cancelTitle", "buttonNum", "big"})
        if (alert.contains(k)) params[k] = alert[k];
    showPrompt(text, ok, cancel, params);
}

// mType picks the panel: "input", "use" and "item" have their own and never queue, anything else
// is a plain prompt for Panel_prompt. An empty message shows nothing.
void PromptManager::showPrompt(const std::string& msg, std::function<void(double)> ok,
                               std::function<void(std::optional<double>)> cancel, platform::Json params) {
    if (msg.empty() || !panels_) return;
    if (!params.is_object()) params = platform::Json::object();
    const std::string type = params.value("mType", std::string());
    PanelEvent ev({{"msg", msg}, {"params", params}});
    ev.okFun = ok;
    ev.cancelFun = cancel;
    if (type == "input" || type == "use" || type == "item") {
        const char* name = type == "input" ? "Panel_prompt_input" : type == "use" ? "Panel_prompt_use" : "Panel_better_equip";
        // A second equipment offer is dropped while one is open; the input and use panels are
        // opened again with the new event.
        if (type == "item" && panels_->isPanelOpened(name)) return;
        panels_->open(name, ev);
        return;
    }
    if (panels_->isPanelOpened("Panel_prompt")) {
        // A waiting prompt with the same text and parameters is not queued twice. The callbacks
        // are not compared, so those of the first one stay.
        for (auto& q : queue_)
            if (q.msg == msg && q.params == params) return;
        queue_.push_back({msg, std::move(ok), std::move(cancel), std::move(params)});
        return;
    }
    ev.data["big"] = params.value("big", false);
    panels_->open("Panel_prompt", ev);
}

void PromptManager::alert_normal(const std::string& text) { showPrompt(text, {}, {}, {{"buttonNum", 1}}); }

// Shows one waiting prompt per call, oldest first, and does not look whether Panel_prompt is still
// open, so it belongs after the previous prompt has ended.
void PromptManager::checkNextPrompt() {
    if (queue_.empty() || !panels_) return;
    // Taken off the queue before the panel opens, so a call made during open cannot show the same
    // prompt twice.
    Queued q = std::move(queue_.front());
    queue_.pop_front();
    // value() needs an object, which showPrompt ensured before queueing the parameters.
    PanelEvent ev({{"msg", q.msg}, {"params", q.params}, {"big", q.params.value("big", false)}});
    ev.okFun = std::move(q.ok);
    ev.cancelFun = std::move(q.cancel);
    panels_->open("Panel_prompt", ev);
}
