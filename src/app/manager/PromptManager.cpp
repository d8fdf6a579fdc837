#include "app/manager/PromptManager.h"
#include "app/manager/LiveInstance.h"

#include "app/GlobalDef.h"
#include "app/manager/LayerManager.h"
#include "engine/Director.h"
#include "platform/Clock.h"
#include "app/net/Notify.h"
#include "platform/Log.h"

#include <cstdlib>

namespace {
bool dialogNumber(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}
constexpr const char* kNextPromptFunc = "PromptManager.checkNextPrompt";
const char* kBagFullText = "背包已满，请整理背包";
}  // namespace

PromptManager::PromptManager(EventBus* bus, LayerManager* panels, Hooks hooks)
    : bus_(bus), panels_(panels), hooks_(std::move(hooks)) {
    LiveInstances<PromptManager>::add(this);
    init();
}

PromptManager::~PromptManager() {
    dispose();
    LiveInstances<PromptManager>::remove(this);
}

PromptManager* PromptManager::current() { return LiveInstances<PromptManager>::current(); }

void PromptManager::init() {
    dispose();
    if (panels_) panels_->registerPanelFunc(kNextPromptFunc, [this](const platform::Json&) { checkNextPrompt(); });
    if (!bus_) return;
    listeners_ = std::make_unique<ListenerGroup>(*bus_);
    listeners_->addEventListener(Notify::EVENT_PUSH_PANEL_DATA, [this](Event& e) {
        if (e.data.value("type", std::string()) != "PromptManager") return;
        const auto& d = e.data.contains("data") ? e.data["data"] : platform::Json();
        if (!d.is_object() || d.value("cmd", std::string()) != "prompt") return;
        if (!d.contains("params") || !d["params"].is_object()) return;
        const auto& p = d["params"];
        std::string msg = p.contains("msg") && p["msg"].is_string() ? p["msg"].get<std::string>() : "";
        showPrompt(msg, {}, {}, p);
    });
    listeners_->addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event& e) { onItemChange(e.data); });
    listeners_->addEventListener(Notify::EVENT_LEVEL_CHANGE, [this](Event&) { checkBetterEquip(); });
    listeners_->addEventListener(Notify::EVENT_ATTRIBUTE_ADD, [this](Event& e) { onAttributeAdd(e.data); });
    equipStartTimer_ = engine::director().scheduler().scheduleOnce(
        [this] {
            equipStartTimer_ = 0;
            checkBetterEquip();
        },
        5.0);
    listeners_->addEventListener(Notify::EVENT_PANEL_ON_ALERT, [this](Event& e) {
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

bool PromptManager::fits(const Hooks::UseDef& d) const {
    if (d.mMAC <= 0) return false;
    const Hooks::Role r = hooks_.role ? hooks_.role() : Hooks::Role{};
    if (d.mJob > 0 && d.mJob != r.job) return false;
    if (d.mNeedParam > 0 && d.mNeedParam > r.level) return false;
    if (d.mNeedZsLevel > 0 && d.mNeedZsLevel > r.zsLevel) return false;
    return true;
}

void PromptManager::onAttributeAdd(const platform::Json& e) {
    if (!panels_ || e.value("mFlag", 0) == 1) return;
    const auto start = hooks_.gameStartTime ? hooks_.gameStartTime() : std::nullopt;
    if (!start || platform::nowMs() - *start < 4000) return;
    if (!e.contains("attrInfo")) return;
    panels_->close("Panel_attr");
    const platform::Json params = {{"attrInfo", e["attrInfo"]}, {"fight", e.value("fight", platform::Json())}};
    LayerManager* panels = panels_;
    if (toastTimer_) engine::director().scheduler().cancel(toastTimer_);
    toastTimer_ = engine::director().scheduler().scheduleOnce(
        [this, panels, params] {
            toastTimer_ = 0;
            panels->open("Panel_attr", PanelEvent(params));
        },
        0.1);
}

void PromptManager::onItemChange(const platform::Json& e) {
    const int pos = e.contains("pos") && e["pos"].is_number_integer() ? e["pos"].get<int>() : -1;
    // A worn piece changed while the equipment task runs: the task tracker refreshes.
    if (pos > -999 && pos < 0 && hooks_.taskInfo && bus_) {
        auto info = hooks_.taskInfo(1000);
        if (info && info->is_object() && info->value("target_type", std::string()) == "equip")
            bus_->dispatchEvent(Notify::EVENT_TASK_CHANGE, {{"cur_id", 1000}});
    }
    if (pos < 0 || pos >= 120 || !hooks_.useDef) return;
    const int nt = e.value("newType", 0), ot = e.value("oldType", 0);
    auto def = nt ? hooks_.useDef(nt) : std::nullopt;
    int type = nt;
    if (!def && ot) {
        def = hooks_.useDef(ot);
        type = ot;
    }
    if (!def) return;
    if (def->equipment) return checkBetterEquip();
    if (useCheckTimer_ || (panels_ && panels_->isPanelOpened("Panel_prompt_use"))) return;
    const Hooks::UseDef d = *def;
    useCheckTimer_ = engine::director().scheduler().scheduleOnce(
        [this, d, type] {
            useCheckTimer_ = 0;
            if (fits(d) && checkUseItem(type)) return;
            checkAllUseItem();
        },
        0.25);
}

void PromptManager::checkBetterEquip() {
    auto& sched = engine::director().scheduler();
    if (equipStartTimer_) sched.cancel(equipStartTimer_);
    equipStartTimer_ = 0;
    if (!panels_ || panels_->isPanelOpened("Panel_better_equip") || !hooks_.betterEquip) return;
    auto offer = hooks_.betterEquip();
    if (!offer) return;
    const Hooks::Offer o = *offer;
    if (equipOfferTimer_) sched.cancel(equipOfferTimer_);
    equipOfferTimer_ = sched.scheduleOnce(
        [this, o] {
            equipOfferTimer_ = 0;
            Hooks* hooks = &hooks_;
            showPrompt(
                "您获得了更好的装备，是否穿戴？",
                [hooks, o](double) {
                    if (hooks->wear) hooks->wear(o.pos, o.typeId);
                },
                {}, {{"mType", "item"}, {"item", o.typeId}, {"mPos", o.pos}});
        },
        0.25);
}

void PromptManager::alertChongZhi(std::optional<std::string> amount) {
    if (!panels_) return;
    const int vip = hooks_.vipLevel ? hooks_.vipLevel() : 0;
    LayerManager* panels = panels_;
    if (vip == 0)
        panels_->open("Panel_shouchong");
    else
        showPrompt("元宝不足，是否前往充值界面？", [panels](double) { panels->open("Panel_chongzhi"); });
    if (amount && dialogNumber(*amount) && hooks_.notice) hooks_.notice("元宝不足" + *amount);
}

bool PromptManager::checkUseItem(int typeId) {
    if (!hooks_.useDef || !panels_) return false;
    if (G().num("G_USE_FULL_" + std::to_string(typeId)) == 1) return false;
    auto def = hooks_.useDef(typeId);
    if (!def || def->equipment) return false;
    if (panels_->isPanelOpened("Panel_prompt_use") && lastOffered_ != typeId) return false;
    if (!fits(*def)) return false;
    int count = 0;
    if (hooks_.bagCount) count = hooks_.bagCount(typeId);
    if (count < def->mMAC) return false;
    const std::string okTitle = count > 1 && def->mACMax == 1 ? "批量使用" : "使用";
    lastOffered_ = typeId;
    Hooks* hooks = &hooks_;
    std::optional<int>* last = &lastOffered_;
    // The server's "useAllItem" takes no count: it uses every piece, so no count is offered.
    showPrompt(
        "恭喜您获得物品是否使用？",
        [hooks, last, typeId](double n) {
            if (n < 1) return;
            platform::Json req = {{"cmd", "useAllItem"}, {"src", "PromptManager"}, {"mTypeID", typeId}, {"mBagType", 1}};
            if (hooks->pushLuaTable) hooks->pushLuaTable("player.onPanelData", req.dump());
            last->reset();
        },
        {},
        {{"okTitle", okTitle}, {"mType", "use"}, {"init", count}, {"minInput", 1}, {"maxInput", count}, {"stepAdd", 1},
         {"mTypeID", typeId}, {"noCount", true}});
    return true;
}

void PromptManager::checkAllUseItem() {
    if (!panels_ || panels_->isPanelOpened("Panel_prompt_use") || !hooks_.bagTypes || !hooks_.useDef) return;
    for (int type : hooks_.bagTypes()) {
        auto def = hooks_.useDef(type);
        if (!def || def->equipment || !fits(*def)) continue;
        if (G().num("G_USE_FULL_" + std::to_string(type)) == 1) continue;
        if (checkUseItem(type)) return;
    }
}

void PromptManager::showServerAlert(const platform::Json& alert) {
    std::string text;
    for (const char* k : {"msg", "text", "content", "str"})
        if (alert.contains(k) && alert[k].is_string()) {
            text = alert[k].get<std::string>();
            break;
        }
    if (text.empty()) {
        platform::log("prompts: server alert without a text; not shown");
        return;
    }
    if (!alert.contains("path") || !alert["path"].is_string()) {
        showPrompt(text, {}, {}, {{"buttonNum", 1}});
        return;
    }
    const std::string path = alert["path"].get<std::string>();
    auto payload = [alert](const char* idField) {
        platform::Json p = platform::Json::object();
        if (alert.contains(idField)) p["actionid"] = alert[idField];
        if (alert.contains("param")) p["param"] = alert["param"];
        return p;
    };
    Hooks* hooks = &hooks_;
    auto ok = [hooks, path, payload](double num) {
        platform::Json p = payload("actionid");
        p["args"] = int64_t(num);
        if (hooks->pushLuaTable) hooks->pushLuaTable(path, p.dump());
    };
    auto cancel = [hooks, path, payload](std::optional<double>) {
        if (hooks->pushLuaTable) hooks->pushLuaTable(path, payload("cancelid").dump());
    };
    platform::Json params = platform::Json::object();
    for (const char* k : {"okTitle", "cancelTitle", "buttonNum", "big"})
        if (alert.contains(k)) params[k] = alert[k];
    showPrompt(text, ok, cancel, params);
}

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
        if (type == "item" && panels_->isPanelOpened(name)) return;
        panels_->open(name, ev);
        return;
    }
    if (panels_->isPanelOpened("Panel_prompt")) {
        for (auto& q : queue_)
            if (q.msg == msg && q.params == params) return;
        queue_.push_back({msg, std::move(ok), std::move(cancel), std::move(params)});
        return;
    }
    ev.data["big"] = params.value("big", false);
    panels_->open("Panel_prompt", ev);
}

void PromptManager::alert_normal(const std::string& text) { showPrompt(text, {}, {}, {{"buttonNum", 1}}); }

void PromptManager::checkNextPrompt() {
    if (queue_.empty() || !panels_) return;
    Queued q = std::move(queue_.front());
    queue_.pop_front();
    PanelEvent ev({{"msg", q.msg}, {"params", q.params}, {"big", q.params.value("big", false)}});
    ev.okFun = std::move(q.ok);
    ev.cancelFun = std::move(q.cancel);
    panels_->open("Panel_prompt", ev);
}
