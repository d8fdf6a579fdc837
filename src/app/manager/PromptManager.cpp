#include "app/manager/PromptManager.h"

#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "platform/Log.h"

namespace {
PromptManager*& currentPrompts() {
    static PromptManager* m = nullptr;
    return m;
}
constexpr const char* kNextPromptFunc = "PromptManager.checkNextPrompt";
const char* kBagFullText = "背包已满，请整理背包";
}  // namespace

PromptManager::PromptManager(EventBus* bus, LayerManager* panels, Hooks hooks)
    : bus_(bus), panels_(panels), hooks_(std::move(hooks)) {
    previous_ = currentPrompts();
    currentPrompts() = this;
    init();
}

PromptManager::~PromptManager() {
    dispose();
    if (currentPrompts() == this) currentPrompts() = previous_;
}

PromptManager* PromptManager::current() { return currentPrompts(); }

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
    listeners_.reset();
    queue_.clear();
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
        p["args"] = num;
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
