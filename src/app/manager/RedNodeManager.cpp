/*
 * Keeps an on/off state for each numbered red-dot path and brings the marks on the controls into
 * line with it. Bus events, server pushes and a delayed bag check all end in checkRedNode, which
 * first merges the new state into the path and then applies it to the path's controls. The merge
 * has to come first, because removing a mark counts the paths that are still on. Controls are
 * looked up afresh through the layer manager each time, so a closed panel costs nothing and gets
 * its marks from the stored state when it opens.
 */
#include "app/manager/RedNodeManager.h"

#include <cmath>
#include <cstdlib>

#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LiveInstance.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/services/ServerScript.h"
#include "app/session/Live.h"
#include "app/services/RedDots.h"
#include "app/ui/MyUtil.h"
#include "engine/Director.h"
#include "engine/ui/ImageView.h"
#include "platform/Log.h"

namespace {

using J = platform::Json;

constexpr const char* kBottomBar = "minibottom";
// Bag positions count from 0, so without extra slots the last one that matters is 79.
constexpr int kBagSlots = 80;

// A position key of a list state: an integer or a text that reads as one.
std::optional<long> positionKey(const std::string& key) {
    if (key.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(key.c_str(), &end);
    // The whole text has to be a finite number: "2x" and "inf" give nothing. A fraction is rounded
    // down, so "2.7" names position 2, and "0.5" becomes 0, which listState then drops.
    if (end == key.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return long(std::floor(v));
}

// An incoming list state as flags by position (from 1); positions outside the group and values
// that are not flags are dropped with a console line.
std::map<size_t, bool> listState(int id, const J& state, size_t size) {
    // Only positions that were named and valid get an entry. A missing position therefore means
    // "no change" to mergeList, not "off".
    std::map<size_t, bool> out;
    auto put = [&](long pos, const J& v, const std::string& key) {
        if (!v.is_boolean()) {
            platform::log("reddot: state of {} at '{}' is not a flag; dropped", id, key);
            return;
        }
        // The test for pos < 1 comes first, so a negative position is never turned into a huge
        // unsigned one.
        if (pos < 1 || size_t(pos) > size) {
            platform::log("reddot: state of {} names alternative '{}' of {}; dropped", id, key, size);
            return;
        }
        out[size_t(pos)] = v.get<bool>();
    };
    if (state.is_array()) {
        // Array elements count from 0 and positions from 1, so [false, true] gives {1: off, 2:
        // on}.
        for (size_t i = 0; i < state.size(); ++i) put(long(i) + 1, state[i], std::to_string(i + 1));
    } else {
        for (auto& [key, v] : state.items()) {
            auto pos = positionKey(key);
            if (!pos)
                platform::log("reddot: state of {} has the key '{}', which is no position; dropped", id, key);
            else
                put(*pos, v, key);
        }
    }
    return out;
}

bool anyOn(const std::map<size_t, bool>& m) {
    for (auto& [pos, on] : m)
        if (on) return true;
    return false;
}

bool sameSpec(const J& a, const J& b) { return a == b; }

}  // namespace

// Without a given table the configured one is loaded. The manager owns its table, and the run-time
// state of the paths lives inside it.
RedNodeManager::RedNodeManager(EventBus* bus, LayerManager* layers, std::optional<RedTable> table)
    : bus_(bus), layers_(layers), table_(table ? std::move(*table) : RedTable::load()) {
    LiveInstances<RedNodeManager>::add(this);
    init();
}

RedNodeManager::~RedNodeManager() {
    // The listeners and the bag timer capture this object, so they go before anything else is torn
    // down.
    dispose();
    LiveInstances<RedNodeManager>::remove(this);
}

RedNodeManager* RedNodeManager::current() { return LiveInstances<RedNodeManager>::current(); }

void RedNodeManager::init() {
    // Clearing first lets init run again without subscribing twice or leaving a second bag timer
    // behind.
    dispose();
    // Besides switching everything off, this sizes each visibleList to its group. mergeList and
    // apply index that list without a check, so it must be done before any state arrives, also for
    // a table handed in by the caller.
    for (auto& [id, p] : table_.paths) p.reset();
    if (bus_) {
        listeners_ = std::make_unique<ListenerGroup>(*bus_);
        auto pName = [](const Event& e) {
            return e.data.contains("pName") && e.data["pName"].is_string() ? e.data["pName"].get<std::string>()
                                                                           : std::string();
        };
        listeners_->addEventListener(Notify::EVENT_PUSH_PANEL_DATA, [this](Event& e) {
            // The same event carries pushes for other receivers, so the type decides whether this
            // one is for the red dots.
            if (e.data.value("type", std::string()) != "RedNodeManager") return;
            handlePanelData(e.data.contains("data") ? e.data["data"] : J());
        });
        listeners_->addEventListener(Notify::EVENT_PANEL_OPENED, [this, pName](Event& e) { onPanelOpened(pName(e)); });
        // A check request is treated like an opening panel: the stored state is put on the
        // controls again, and nothing is asked of the server.
        listeners_->addEventListener(Notify::EVENT_CHECK_REDPOINT, [this, pName](Event& e) { onPanelOpened(pName(e)); });
        listeners_->addEventListener(Notify::EVENT_PANEL_CLOSED, [this, pName](Event& e) { onPanelClosed(pName(e)); });
        listeners_->addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event& e) { onItemChange(e.data); });
        // The network client's and the game scene's own numbers (mail, guild red packets).
        listeners_->addEventListener("EVENT_RED_DOT", [this](Event& e) {
            if (!e.data.contains("id") || !e.data["id"].is_number_integer() || !e.data.contains("show")) return;
            checkRedNode(e.data["id"].get<int>(), e.data["show"]);
        });
    }
    startBagCheck(kFirstBagCheck);
}

void RedNodeManager::dispose() {
    listeners_.reset();
    if (bagTimer_) engine::director().scheduler().cancel(bagTimer_);
    bagTimer_ = 0;
}

// ---- bag-full number ----

void RedNodeManager::onItemChange(const J& e) {
    if (!e.contains("pos") || !e["pos"].is_number_integer()) return;
    const long long pos = e["pos"].get<long long>();
    NetClient* net = util::live::netClient();
    // Without a network client only the base slots count. With 10 extra slots, positions 0 to 89
    // start a check and 90 is ignored.
    const int extra = net ? net->state().mBagSlotAdd : 0;
    if (pos < 0 || pos >= kBagSlots + extra) return;
    startBagCheck(kBagCheckDelay);
}

void RedNodeManager::startBagCheck(double delay) {
    auto& sched = engine::director().scheduler();
    // A new request replaces the waiting one, so a burst of changes leads to a single check.
    // Changes at 0, 0.1 and 0.2 s give one check at 0.55 s. An item change during the first five
    // seconds also replaces the initial check.
    if (bagTimer_) sched.cancel(bagTimer_);
    bagTimer_ = sched.scheduleOnce(
        [this] {
            // The timer has fired, so its id is forgotten before the check; a later cancel then
            // has nothing stale to act on. The bag flag is read now, not when the check was
            // scheduled.
            bagTimer_ = 0;
            checkRedNode(kBagFullId, game::vars().bagFullFlag);
        },
        delay);
}

// ---- state ----

void RedNodeManager::checkRedNode(int id, const J& state, bool oneTime) {
    RedPath* p = table_.find(id);
    if (!p) return;
    // A path without a group holds one flag, so a list state is reduced to "is anything on". The
    // list has no upper bound to respect here: an object may use any position from 1, and an empty
    // list counts as off.
    if (!p->isList()) {
        if (state.is_boolean())
            mergeFlag(*p, state.get<bool>(), oneTime);
        else if (state.is_array() || state.is_object())
            mergeFlag(*p, anyOn(listState(id, state, state.is_array() ? state.size() : SIZE_MAX)), oneTime);
        else
            platform::log("reddot: state of {} is neither a flag nor a list; applied as it was", id);
    } else {
        // A plain flag sent to a path with a group switches all of its alternatives alike.
        if (state.is_boolean()) {
            std::map<size_t, bool> all;
            for (size_t i = 1; i <= p->group.size(); ++i) all[i] = state.get<bool>();
            mergeList(*p, all, oneTime);
        } else if (state.is_array() || state.is_object()) {
            mergeList(*p, listState(id, state, p->group.size()), oneTime);
        } else {
            platform::log("reddot: state of {} is neither a flag nor a list; applied as it was", id);
        }
    }
    // This also runs when the state was unusable or the merge changed nothing, so the marks are
    // brought back in line with the stored state either way.
    apply(*p);
}

// Persistent and one-time switches share one flag, and _isOneTime records which kind lit it. A
// persistent on takes over a one-time dot, which then no longer goes when a panel closes. For
// example, one-time on, persistent on, one-time off leaves the dot visible.
void RedNodeManager::mergeFlag(RedPath& p, bool on, bool oneTime) {
    if (!oneTime) {
        if (on) {
            p.visible = true;
            p._isOneTime = false;
        } else if (!(p.visible && p._isOneTime)) {  // a persistent off leaves a one-time dot
            p.visible = false;
            p._isOneTime = false;
        }
        return;
    }
    if (on) {
        // A dot that is already on keeps its kind, so a one-time on cannot turn a persistent dot
        // into a one-time one.
        if (!p.visible) {
            p.visible = true;
            p._isOneTime = true;
        }
    } else if (!p.visible) {
        p._isOneTime = false;
    } else if (p._isOneTime) {  // a one-time off leaves a persistent dot
        p.visible = false;
        p._isOneTime = false;
    }
}

// The same rules as mergeFlag, with "on" meaning that at least one alternative is on. The whole
// incoming list is taken or ignored; there is one _isOneTime for the path, not one per
// alternative.
void RedNodeManager::mergeList(RedPath& p, const std::map<size_t, bool>& incoming, bool oneTime) {
    const bool in = anyOn(incoming);
    const bool cur = p.isOn();
    auto merge = [&] {
        // Positions that were not sent keep their flags: [on, off] merged with {2: on} becomes
        // [on, on]. Positions start at 1 and were held to the group size by the caller, so pos - 1
        // is within the list.
        for (auto& [pos, on] : incoming) p.visibleList[pos - 1] = on;
    };
    if (!oneTime) {
        // Anything on is taken over and makes the path persistent. All off is taken too, unless a
        // one-time dot is showing.
        if (in || !(cur && p._isOneTime)) {
            merge();
            p._isOneTime = false;
        }
        return;
    }
    if (in) {
        if (!cur) {
            merge();
            p._isOneTime = true;
        }
    } else if (!cur) {
        p._isOneTime = false;
    } else if (p._isOneTime) {
        merge();
        p._isOneTime = false;
    }
}

// ---- marks ----

engine::Node* RedNodeManager::resolve(const RedStep& s) {
    if (!layers_ || s.panel.empty()) return nullptr;
    return layers_->getTargetNode(s.panel, s.node);
}

engine::Node* RedNodeManager::getTargetNode(int id, size_t step, size_t alt) {
    const RedPath* p = table_.find(id);
    if (!p || step == 0) return nullptr;
    // With two single steps and a group of three, steps 1 and 2 give the single controls, and step
    // 3 with alt 1 to 3 gives the alternatives. A path without a group has nothing at step 3.
    if (step <= p->steps.size()) return resolve(p->steps[step - 1]);
    if (step == p->steps.size() + 1 && alt >= 1 && alt <= p->group.size()) return resolve(p->group[alt - 1]);
    return nullptr;
}

void RedNodeManager::apply(RedPath& p) {
    for (const RedStep& s : p.steps) applyStep(s, p.isOn(), false);
    for (size_t i = 0; i < p.group.size(); ++i) applyStep(p.group[i], p.visibleList[i], true);
}

void RedNodeManager::applyStep(const RedStep& s, bool on, bool alternative) {
    // The control is held strongly only while it is being marked. The weak reference then tells
    // whether it still exists before the bottom bar is asked to bring its own summary up to date.
    engine::NodeRef ref(resolve(s));
    if (auto control = ref.lock()) setMark(s, control, on, alternative);
    if (ref.alive() && s.panel == kBottomBar) checkBottomBar();
}

// Brings one control to the wanted state. The mark is found by its child name, so a glow and a dot
// are told apart, and two glows with different ids as well.
void RedNodeManager::setMark(const RedStep& s, const engine::NodePtr& control, bool on, bool alternative) {
    const auto glow = s.glow();
    const std::string markName = glow ? kEffectPrefix + std::to_string(glow->id) : kDotName;
    engine::NodeRef mark(control->getChildByName(markName));
    if (!mark.alive()) {
        if (!on) return;
        if (glow)
            playGlow(control.get(), *glow, {});
        else if (s.mType == 1)
            addRedNodeTo(control, s.pic, s.dotPos(), s.offset);
        return;
    }
    if (on) return;  // an existing mark is not moved
    // Several paths can run through one control, such as a menu button. A single step's mark stays
    // while another lit path still needs it; an alternative's mark goes without this count. The
    // path being switched off is not counted, because its state has already changed.
    if (!alternative && references(s, control.get()) > 0) return;
    if (auto m = mark.lock()) m->removeFromParent();
}

// Counts the lit steps and alternatives that lead to this control, over all paths.
int RedNodeManager::references(const RedStep& s, const engine::Node* control) {
    auto same = [&](const RedStep& o) {
        if (o.panel != s.panel) return false;
        // Equal specs settle it without a lookup. Different specs can still name the same control,
        // so those are resolved and compared by address.
        return sameSpec(o.node, s.node) || resolve(o) == control;
    };
    int n = 0;
    for (const auto& [id, p] : table_.paths) {
        if (!p.isOn()) continue;
        for (const RedStep& o : p.steps) n += same(o);
        for (size_t i = 0; i < p.group.size(); ++i) n += p.visibleList[i] && same(p.group[i]);
    }
    return n;
}

void RedNodeManager::checkBottomBar() {
    if (!layers_) return;
    // A panel that is closed or does not offer the summary interface is passed over.
    if (auto* bar = dynamic_cast<services::RedDotSummary*>(layers_->getPanelByName(kBottomBar))) bar->checkRedNode();
}

// ---- panel life ----

void RedNodeManager::onPanelOpened(const std::string& pName) {
    if (pName.empty()) return;
    for (auto& [id, p] : table_.paths) {
        // Paths that are off are skipped, so opening a panel only restores marks for lit paths.
        if (!p.isOn()) continue;
        for (const RedStep& s : p.steps)
            if (s.panel == pName) applyStep(s, p.isOn(), false);
        bool groupHere = false;
        for (const RedStep& a : p.group) groupHere = groupHere || a.panel == pName;
        // One alternative in the panel is enough to apply the whole group, including alternatives
        // that are off and those in other panels.
        if (groupHere)
            for (size_t i = 0; i < p.group.size(); ++i) applyStep(p.group[i], p.visibleList[i], true);
    }
}

void RedNodeManager::onPanelClosed(const std::string& pName) {
    if (pName.empty()) return;
    for (auto& [id, p] : table_.paths) {
        if (!p._isOneTime) continue;
        for (const RedStep& s : p.steps) {
            if (s.panel != pName) continue;
            // The state is cleared before the marks, otherwise the path would count itself in
            // references and keep its own dots. One matching step clears the whole path, so the
            // loop ends here.
            p.reset();
            apply(p);
            break;
        }
    }
}

// ---- server ----

void RedNodeManager::handlePanelData(const J& d) {
    if (!d.is_object() || !d.contains("cmd") || !d["cmd"].is_string()) {
        platform::log("reddot: a push without a command; dropped");
        return;
    }
    const std::string cmd = d["cmd"].get<std::string>();
    if (cmd != "redData" && cmd != "oneTimeRed") {
        platform::log("reddot: unknown push command '{}'; dropped", cmd);
        return;
    }
    if (!d.contains("data") || d["data"].is_null()) return;
    if (!d["data"].is_array()) {
        platform::log("reddot: {} data is not a list; dropped", cmd);
        return;
    }
    const bool oneTime = cmd == "oneTimeRed";
    // A faulty element is skipped by itself; the ones after it are still handled.
    for (const J& el : d["data"]) {
        if (!el.is_object() || !el.contains("index") || !el["index"].is_number_integer()) {
            platform::log("reddot: {} element without an integer index; dropped", cmd);
            continue;
        }
        const long long id = el["index"].get<long long>();
        // The range is tested on the wide integer, before it is narrowed to int.
        if (id < 1 || id > 91) continue;  // names no entry
        // An element without "vis" passes a null state, which changes no flag and only applies the
        // stored one again.
        checkRedNode(int(id), el.contains("vis") ? el["vis"] : J(), oneTime);
    }
}

void RedNodeManager::requestCheck(const std::string& pName, int subIndex) {
    const J req = {{"cmd", "checkRed"}, {"pName", pName}, {"subIndex", subIndex}};
    services::ServerScript* script = services::serverScript();
    // Without a connection the request is logged and given up; it is not kept for later.
    if (!script) {
        platform::log("reddot: no server connection for checkRed of {}", pName);
        return;
    }
    script->pushLuaTable("RedNodeManager", req.dump());
}

// ---- the screens' own marks ----

engine::Node* RedNodeManager::addRedNodeTo(const engine::NodeRef& control, const std::string& pic, engine::Vec2 mPos,
                                           engine::Vec2 offset) {
    auto c = control.lock();
    if (!c) return nullptr;
    // A control carries at most one dot from here. An existing one is returned as it is, and the
    // picture and position asked for are ignored.
    if (engine::Node* dot = c->getChildByName(kDotName)) return dot;
    auto img = engine::ui::ImageView::create();
    img->setName(kDotName);
    MyUtil::loadTextureToVirutalSize(img.get(), pic.empty() ? kDefaultPic : pic);
    img->setAnchorPoint({0.5f, 0.5f});
    const auto size = c->getContentSize();
    // The fractions are scaled by the control's size and the offset is added in plain units. On a
    // control of 100 by 50 the default {0.98, 0.93} puts the dot's centre at (98, 46.5).
    img->setPosition({mPos.x * size.width + offset.x, mPos.y * size.height + offset.y});
    c->addChild(img);
    return img.get();
}

void RedNodeManager::removeRedNodeFrom(const engine::NodeRef& control) {
    auto c = control.lock();
    if (!c) return;
    engine::NodeRef dot(c->getChildByName(kDotName));
    if (auto d = dot.lock()) d->removeFromParent();
}

engine::Node* RedNodeManager::hasRedNode(const engine::NodeRef& control) {
    auto c = control.lock();
    return c ? c->getChildByName(kDotName) : nullptr;
}

engine::Node* RedNodeManager::playGlow(engine::Node* control, const RedGlow& g, std::function<void()> onEnd) {
    MyUtil::BinEffectOptions o;
    o.scale = g.scale;
    o.scaleX = g.scaleX;
    o.scaleY = g.scaleY;
    // An offset of (0, 0) counts as none given, so the effect options keep their own default.
    if (g.offset.x != 0 || g.offset.y != 0) o.offset = g.offset;
    o.blend = g.blend;
    o.loop = 0;
    return MyUtil::showBinEffect(std::to_string(g.id), control, o, std::move(onEnd));
}

engine::Node* RedNodeManager::showBinEffect(const engine::NodeRef& control, const std::string& glowName,
                                            std::function<void()> onEnd) {
    // The pointer leads into this manager's table, and an unknown name ends the call without
    // playing anything or calling onEnd.
    const RedGlow* g = table_.glow(glowName);
    auto c = control.lock();
    if (!g || !c) return nullptr;
    return playGlow(c.get(), *g, std::move(onEnd));
}

void RedNodeManager::removeBinEffectFrom(const engine::NodeRef& control) {
    if (auto c = control.lock()) MyUtil::removeBinEffectFrom(c.get());
}
