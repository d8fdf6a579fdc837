/*
 * Opens, updates and closes the screens on five stacked layers, driven by a registry with one row
 * per panel. Opening makes the row's module, lets it build its widget, places that on a layer and
 * runs the module's open callbacks; closing unlists the module at once and removes its widget in a
 * later step. The row's state and the list of live modules are shared by all of this and have to
 * change together. A generation number on the row tells late timers that the panel has been loaded
 * again. Panels open only between init and dispose.
 */
#include "app/manager/LayerManager.h"

#include "app/manager/LiveInstance.h"
#include "app/manager/PanelShade.h"

#include "app/core/GlobalDef.h"
#include "app/session/Session.h"
#include "app/manager/SoundManager.h"
#include "app/net/Notify.h"
#include "app/manager/ScreensToBuild.h"
#include "app/services/FunctionGate.h"
#include "app/services/GameWorld.h"
#include "app/services/Native.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/display/SpriteFrameCache.h"
#include "app/ui/WidgetKit.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Layout.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace {
// Relies on the declaration order of PSTATE; both end states are excluded.
bool inOpenRange(PSTATE s) { return s > PSTATE::ToOpen && s < PSTATE::ToClose; }
// The visible area need not start at zero: with origin (0, 40) and size 640 by 1136 the centre is
// (320, 608).
engine::Vec2 screenCentre() {
    auto o = engine::director().getVisibleOrigin();
    auto s = engine::director().getVisibleSize();
    return {o.x + s.width / 2, o.y + s.height / 2};
}
}  // namespace

// No panel can open yet, because rows are not found until init has set started_.
LayerManager::LayerManager(EventBus& bus, Session* session) : session_(session), bus_(bus) {
    LiveInstances<LayerManager>::add(this);
    linkRegisteredPanels();
}

LayerManager::~LayerManager() {
    dispose();
    LiveInstances<LayerManager>::remove(this);
}

LayerManager* LayerManager::current() { return LiveInstances<LayerManager>::current(); }

engine::Node* LayerManager::sharedShade() const { return shade_.get(); }

// Builds the layers and returns their root, which the caller has to put into the scene. A second
// call disposes the first set-up, and a registry passed in is used instead of the loaded one.
engine::NodePtr LayerManager::init(std::optional<PanelRegistry> registry) {
    if (started_) dispose();
    panel_list_.clear();
    registry_ = registry ? std::move(*registry) : PanelRegistry::load();
    root_ = engine::Node::create();
    root_->setName("UI_LAYER");
    const auto size = engine::director().getVisibleSize();
    for (int lv = 0; lv < 5; ++lv) {
        auto layer = engine::ui::Widget::create();
        layer->setName(kLayerNames[lv]);
        layer->setTouchEnabled(false);
        layer->setAnchorPoint({0, 0});
        if (lv == 2) layer->setContentSize(size);
        layers_[lv] = layer;
    }
    bgWidget_ = LoadWidget("uilayout/UI_background.csb");
    if (bgWidget_) bgWidget_->setAnchorPoint({0.5f, 0.5f});
    auto& files = platform::fileUtils();
    files.addSearchPath("res/incrementalpic");
    files.addSearchPath(files.writablePath() + "res/incrementalpic");
    // The level is also the z order, so a higher level covers a lower one.
    for (int lv = 0; lv < 5; ++lv) root_->addChild(layers_[lv], lv);

    // The shared shade: a tap outside ordinary panels closes them all.
    auto shade = engine::ui::Layout::create();
    shade->setName("layer_shade");
    shade->setBackgroundColorType(engine::ui::Layout::BackgroundColorType::SOLID);
    shade->setBackgroundColor({0, 0, 0});
    shade->setBackgroundColorOpacity(BgShadeOpacity);
    shade->setContentSize(size);
    shade->setAnchorPoint({0.5f, 0.5f});
    shade->setPosition(screenCentre());
    shade->setVisible(false);
    shade->setTouchEnabled(false);
    shade->addClickEventListener([this](engine::ui::Widget*) { onSharedShadeTapped(); });
    shade_ = shade;
    layers_[2]->addChild(shade_, 0);

    // Has to be set before showBottomUI: getComponentByName answers null until then and the
    // main-screen layers would not open.
    started_ = true;
    listeners_ = std::make_unique<ListenerGroup>(bus_);
    listeners_->addEventListener(Notify::EVENT_OPEN_PANEL, [this](Event& e) {
        if (!e.data.contains("str") || !e.data["str"].is_string()) return;
        // The screen's open data is a copy of the event without target and tag; str and all other
        // fields stay in it.
        platform::Json params = e.data;
        params.erase("target");
        params.erase("tag");
        open(e.data["str"].get<std::string>(), PanelEvent(params));
    });
    listeners_->addEventListener(Notify::EVENT_CLOSE_PANEL, [this](Event& e) {
        if (e.data.contains("str") && e.data["str"].is_string()) close(e.data["str"].get<std::string>(), false);
    });
    listeners_->addEventListener(Notify::EVENT_CALL_PANEL_FUNC, [this](Event& e) { callPanelFunc(e.data); });
    // Server data goes to the listed panels whose module name is the push's type; a main-screen
    // layer (layer level 0) also takes the pushes typed with its registry key ("minitop").
    listeners_->addEventListener(Notify::EVENT_PUSH_PANEL_DATA, [this](Event& e) {
        if (!e.data.contains("type") || !e.data["type"].is_string()) return;
        const std::string type = e.data["type"].get<std::string>();
        // The targets are collected first because handlePanelData may open or close panels, which
        // would upset a loop over panel_list_. The copied pointers keep the modules alive
        // meanwhile.
        std::vector<PanelPtr> targets;
        for (auto& [k, p] : panel_list_) {
            if (!p->getWidget()) continue;
            const PanelComponent* row = p->name() == type ? nullptr : getComponentByName(k);
            if (p->name() == type || (k == type && row && row->layerLv == 0)) targets.push_back(p);
        }
        const platform::Json data = e.data.value("data", platform::Json());
        for (auto& p : targets) p->handlePanelData(data);
    });
    showBottomUI();
    // The callback uses this manager, so dispose has to cancel the timer by the id kept here.
    releaseTimer_ = engine::director().scheduler().scheduleRepeat([this](double) { autoReleaseUnusedFrames(); },
                                                                   ReleaseGap);
    return root_;
}

engine::Node* LayerManager::baseLayer(int level) const {
    if (level < 0 || level > 4) return nullptr;
    return layers_[level].get();
}

// The row found may have a key other than pName. The pointer leads into the registry, which init
// and dispose replace, so look the row up again after running panel callbacks or events.
PanelComponent* LayerManager::getComponentByName(const std::string& pName) {
    if (!started_) return nullptr;
    return registry_.find(pName);
}

std::optional<int> LayerManager::getPanelLv(const std::string& pName) {
    auto* row = getComponentByName(pName);
    if (!row) return std::nullopt;
    return row->layerLv;
}

// A layer key that matches none of the five leaves the node unattached, without a message.
void LayerManager::addToLayer(engine::NodePtr node, const std::string& layerKey, std::optional<int> z) {
    if (!node || !started_) return;
    for (int lv = 0; lv < 5; ++lv) {
        if (layerKey != kLayerKeys[lv]) continue;
        if (z)
            layers_[lv]->addChild(node, *z);
        else
            layers_[lv]->addChild(node);
        return;
    }
}

engine::NodePtr LayerManager::LoadWidget(const std::string& file, bool) { return engine::layout::LoadWidget(file); }

// A module whose widget is gone does not count as open, even while it is still listed.
bool LayerManager::listedLive(const std::string& key) {
    auto it = panel_list_.find(key);
    return it != panel_list_.end() && it->second->getWidget() != nullptr;
}

// Loads a panel, or updates it if it is already listed. Null means that the name is unknown, the
// open was refused, the panel is just closing, its class is missing, or it did not survive being
// created or updated.
Panel* LayerManager::open(const std::string& pName, const PanelEvent& event) {
    PanelComponent* row = getComponentByName(pName);
    if (!row) {
        if (!started_)
            platform::log("panels: cannot open '{}': the panel framework is not started", pName);
        else if (const panels::ScreenToBuild* later = panels::screenToBuild(pName))
            platform::log("panels: cannot open '{}': a screen still to build ({})", pName, later->owner);
        else
            platform::log("panels: cannot open '{}': no registry row of that name", pName);
        return nullptr;
    }
    const std::string key = row->key;
    // A row with mFlag refuses while an open is under way, not only in the instant of ToOpen.
    if (row->mFlag == 1 &&
        (row->curState == PSTATE::ToOpen || row->curState == PSTATE::Loading || row->curState == PSTATE::Creating))
        return nullptr;
    if (!started_) return nullptr;
    // Asked before the row's state changes, so a refused panel's row stays as it was. The false
    // lets the gate tell the player why.
    if (services::FunctionGate* gate = services::functionGate(); gate && !gate->isOpen(key, false)) return nullptr;
    // A panel that is closing cannot be opened until its close has ended. States further along the
    // opening keep their value: a listed panel is then updated, an unlisted one loaded.
    switch (row->curState) {
        case PSTATE::Init:
        case PSTATE::ToOpen:
        case PSTATE::Closed:
        case PSTATE::Cleaned: row->curState = PSTATE::ToOpen; break;
        case PSTATE::ToClose:
        case PSTATE::Closing: return nullptr;
        default: break;
    }
    PanelPtr listed;
    // A listed module that has lost its widget is dropped and loaded from scratch.
    if (auto it = panel_list_.find(key); it != panel_list_.end()) {
        listed = it->second;
        if (!listed->getWidget()) {
            panel_list_.erase(it);
            listed.reset();
            if (inOpenRange(row->curState)) row->curState = PSTATE::ToOpen;
        }
    }
    // Forgets the opener of an earlier open, which this panel's close would otherwise bring back.
    row->openedFrom.clear();
    Panel* answer = nullptr;
    if (!listed) {
        const bool silent = (event.data.is_object() && event.data.value("noSound", false) == true) ||
                            (event.data.contains("noSound") && event.data["noSound"].is_number() &&
                             event.data["noSound"].get<double>() != 0);
        if (sound_) {
            // An openNoSound of 0 plays the sound even against the event's wish for silence. When
            // it is unset, only panels of level 2 and up are heard, and only if the event is not
            // silent. Any other value mutes the panel.
            if (row->openNoSound == 0)
                sound_->playPanelOpenSound(key);
            else if (!row->openNoSound && row->layerLv >= 2 && !silent)
                sound_->playPanelOpenSound(key);
        }
        row->curState = PSTATE::Loading;
        // The opener is kept so that close can bring it back. The panel's own name is ignored, or
        // closing it would open it again.
        if (event.given && event.data.contains("openedFrom") && event.data["openedFrom"].is_string()) {
            auto from = event.data["openedFrom"].get<std::string>();
            if (from != key && from != pName) row->openedFrom = from;
        }
        PanelPtr panel(PanelClasses::instance().make(row->className).release());
        if (!panel) {
            // Stays in Loading: the next open tries again.
            platform::log("panels: no screen class '{}' for '{}'", row->className, key);
            return nullptr;
        }
        answer = panel.get();
        create(*row, panel, event);
        // A failed create leaves the module unlisted; the answer is still the module made.
        if (!panel_list_.count(key)) answer = nullptr;
    } else {
        auto* w = listed->getWidget();
        // onUpdate may close the panel, so the widget is read again afterwards; the local pointer
        // keeps the module alive until then.
        listed->onUpdate(event);
        if ((w = listed->getWidget())) {
            w->setVisible(true);
            if (row->layerLv == BgShadeLv) handleLayerShade();
            raiseOpened(key, w);
            answer = listed.get();
        } else {
            panel_list_.erase(key);
            row->curState = PSTATE::Init;
        }
    }
    // Raised last, so that the guide's first step can find a control inside the panel just opened.
    if (event.has("guide")) bus_.dispatchEvent(Notify::EVENT_NEXT_GUIDE, {{"guide", event.data["guide"]}});
    return answer;
}

// Any other value, null included, opens the panel without data.
void LayerManager::open(const std::string& name, const platform::Json& event) {
    // A record, or a list (the boss-list NPC's bosses), is the screen's open data.
    if (event.is_object() || event.is_array())
        open(name, PanelEvent(event));
    else
        open(name, PanelEvent{});
}

// Turns a new module into a listed panel on its layer. It works only from Loading, the state open
// sets just before the call.
void LayerManager::create(PanelComponent& row, PanelPtr panel, const PanelEvent& event) {
    if (row.curState != PSTATE::Loading) return;
    const std::string key = row.key;
    // The frames must be in the cache before init below, where the module builds its widget from
    // them.
    if (!row.plist.empty()) engine::SpriteFrameCache::instance().addSpriteFramesWithFile("images/" + row.plist + ".plist");
    row.curState = PSTATE::Creating;
    // Every load gets its own number. Close steps left over from load 4 that run after load 5 see
    // 5 instead of 4 and leave the row alone.
    row.generation++;
    const uint64_t gen = row.generation;
    // Set before init, so the module can already use its manager and bus while it builds its
    // widget.
    panel->manager_ = this;
    panel->bus_ = &bus_;
    panel->panelName_ = key;
    // A main-screen layer (level 0) takes the pushes of its registry key; a screen those of its class.
    if (panel->name_.empty()) panel->name_ = row.layerLv == 0 ? key : row.className;
    // The panel is not listed until init returns, so isPanelOpened is still false inside it.
    engine::NodePtr widget = panel->init(event);
    panel_list_[key] = panel;
    // init can run any code, even a dispose, so the row is looked up again before it is used.
    // Without a widget the row goes back to Init and the next open starts over.
    PanelComponent* again = getComponentByName(key);
    if (!again || !widget) {
        panel_list_.erase(key);
        if (again) again->curState = PSTATE::Init;
        return;
    }
    panel->widget_ = widget;
    // A child named btn_close is wired to close the panel without help from the module. The
    // handler keeps the key and not the row, which a new registry would replace.
    if (auto* btn = dynamic_cast<engine::ui::Widget*>(widget->getChildByName("btn_close"))) {
        btn->addClickEventListener([this, key](engine::ui::Widget*) { close(key); });
        panel->setVar("btn_close", btn);
    }
    widget->setName(key);
    kit::markScreen(widget.get(), key);
    placeWidget(widget.get(), row, event);
    widget->setVisible(true);
    layers_[row.layerLv]->addChild(widget, row.z());
    if ((row.layerLv == 2 || row.layerLv == 3) && !row.noBgWidget) addBgFrame(widget.get(), row, *panel);
    if (row.layerLv == BgShadeLv) handleLayerShade();
    row.curState = PSTATE::Updating;

    const bool scale = row.openAnimation == "Scale";
    const bool rightIn = row.openAnimation == "RightIn";
    // Without an animation onOpen has already run when open returns; with one it runs on the next
    // frame, so a caller cannot count on either.
    if (!scale && !rightIn) {
        runOpenSteps(key, gen, event);
        return;
    }
    // A Scale opening of 0.35 s grows to 1.06 in 0.25 s and settles at 1.0 in the last 0.1 s. The
    // max below keeps the first part from going negative when the row sets less than 0.1 s.
    const double t = row.animateTime.value_or(scale ? 0.35 : 0.45);
    if (scale) {
        // Makes the fade reach the widget's children as well.
        widget->setCascadeOpacityEnabled(true);
        widget->setOpacity(50);
        widget->setScale(0);
        widget->runAction(engine::FadeTo::create(t, 255));
        widget->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(std::max(0.0, t - 0.1), 1.06f), engine::ScaleTo::create(0.1, 1.0f)}));
    } else {
        // Starts one width to the right of its place and slides back: a panel 400 wide placed at x
        // 320 starts at 720.
        const float w = widget->getContentSize().width;
        widget->setPosition(widget->getPosition().x + w, widget->getPosition().y);
        widget->runAction(engine::MoveBy::create(t, {-w, 0}));
    }
    // The open steps run at the animation's first tick.
    PanelEvent copy = event;
    engine::director().scheduler().nextFrame([this, key, gen, copy] { runOpenSteps(key, gen, copy); }, widget.get());
}

// Does nothing if the panel was closed or loaded again since the call was scheduled. onUpdate
// follows onOpen only when the open came with data.
void LayerManager::runOpenSteps(const std::string& key, uint64_t gen, const PanelEvent& event) {
    PanelComponent* row = getComponentByName(key);
    auto it = panel_list_.find(key);
    if (!row || row->generation != gen || it == panel_list_.end()) return;
    PanelPtr panel = it->second;
    panel->onOpen(event);
    if (event.given) panel->onUpdate(event);
    // The callbacks may have ended the widget; then there is nothing left to shade, shift or
    // announce.
    engine::Node* w = panel->getWidget();
    if (!w) return;
    if (row->shade) addOwnShade(w, *row, event);
    applyNotch(w, *row);
    row->curState = PSTATE::Opened;
    raiseOpened(key, w);
}

// Announces the panel at once and asks for a red point check 2 s later. The timer hangs on the
// widget and so ends with it, and the life token covers a bus that is gone by then.
void LayerManager::raiseOpened(const std::string& key, engine::Node* widget) {
    bus_.dispatchEvent(Notify::EVENT_PANEL_OPENED, {{"pName", key}});
    EventBus* bus = &bus_;
    auto life = bus_.lifeToken();
    engine::director().scheduler().scheduleOnce(
        [bus, life, key] {
            if (!life.expired()) bus->dispatchEvent(Notify::EVENT_CHECK_REDPOINT, {{"pName", key}});
        },
        2.0, widget);
}

// An align in the event replaces the row's as a whole and is not merged with it. If it gives only
// x as 100, the panel gets the screen's centre for y and the middle anchor, whatever the row says.
void LayerManager::placeWidget(engine::Node* w, const PanelComponent& row, const PanelEvent& event) {
    PanelAlign al;
    if (row.align) al = *row.align;
    if (event.has("align") && event.data["align"].is_object()) {
        const auto& a = event.data["align"];
        PanelAlign given;
        if (a.contains("anchor") && a["anchor"].is_object())
            given.anchor = engine::Vec2{a["anchor"].value("x", 0.5f), a["anchor"].value("y", 0.5f)};
        else if (a.contains("anchor") && a["anchor"].is_array() && a["anchor"].size() == 2)
            given.anchor = engine::Vec2{a["anchor"][0].get<float>(), a["anchor"][1].get<float>()};
        if (a.contains("x") && a["x"].is_number()) given.x = a["x"].get<float>();
        if (a.contains("y") && a["y"].is_number()) given.y = a["y"].get<float>();
        al = given;
    }
    const auto c = screenCentre();
    w->setAnchorPoint(al.anchor.value_or(engine::Vec2{0.5f, 0.5f}));
    w->setPosition(al.x.value_or(c.x), al.y.value_or(c.y));
}

// Each decimal digit of needAdapt switches one side: ones left, tens right, hundreds top,
// thousands bottom. With 101, a left offset of 44 and a top offset of 34, the panel moves 44 to
// the right and 34 down.
void LayerManager::applyNotch(engine::Node* w, const PanelComponent& row) {
    if (row.needAdapt <= 0) return;
    auto offset = [](const char* name) -> float { return G().has(name) ? float(G().num(name)) : 0.f; };
    const int m = row.needAdapt;
    auto p = w->getPosition();
    if (m % 10 == 1) p.x += offset("G_Adapt_Left");
    if (m / 10 % 10 == 1) p.x -= offset("G_Adapt_Right");
    if (m / 100 % 10 == 1) p.y -= offset("G_Adapt_Top");
    if (m / 1000 % 10 == 1) p.y += offset("G_Adapt_Bottom");
    w->setPosition(p);
}

// Gives the panel a dark backdrop of its own, inside its widget, so it goes away with the panel.
// An opacity in the event goes before the row's.
void LayerManager::addOwnShade(engine::Node* w, const PanelComponent& row, const PanelEvent& event) {
    int opacity = row.bgOpacity;
    if (event.has("bgOpacity") && event.data["bgOpacity"].is_number()) opacity = platform::jsonInt<int>(event.data["bgOpacity"]).value_or(opacity);
    auto shade = engine::ui::Layout::create();
    shade->setName("panel_shade");
    shade->setBackgroundColorType(engine::ui::Layout::BackgroundColorType::SOLID);
    shade->setBackgroundColor({0, 0, 0});
    // Clamped before the cast, because 300 would otherwise wrap round to 44.
    shade->setBackgroundColorOpacity(uint8_t(std::clamp(opacity, 0, 255)));
    shade->setContentSize(engine::director().getVisibleSize());
    shade->setAnchorPoint({0.5f, 0.5f});
    // Takes touches whatever the shade value is, so taps do not reach what lies below. Only the
    // value 1 makes a tap close the panel.
    shade->setTouchEnabled(true);
    if (*row.shade == 1) {
        const std::string key = row.key;
        shade->addClickEventListener([this, key](engine::ui::Widget*) { close(key); });
    }
    // Lies one step below the background frame, which is added at -100.
    w->addChild(shade, -101);
    centrePanelShade(w);
}

void centrePanelShade(engine::Node* w) {
    engine::Node* shade = w ? w->getChildByName("panel_shade") : nullptr;
    if (!shade) return;
    // The opening animation scales the panel from 0: its current transform cannot be inverted, so
    // the centre is taken in the parent's space and moved into the unscaled panel.
    engine::Node* parent = w->getParent();
    const engine::Vec2 c = parent ? parent->convertToNodeSpace(screenCentre()) : screenCentre();
    // With the centre at (320, 568), the panel at (320, 500) and its anchor at (200, 150) inside
    // it, the shade goes to (200, 218) in the panel's own coordinates.
    shade->setPosition(c - w->getPosition() + w->getAnchorPointInPoints());
}

// Has to run after the widget is on its layer and before the opening animation sets its scale to
// 0, because the centre is converted through the widget's transform.
void LayerManager::addBgFrame(engine::Node* w, const PanelComponent& row, Panel& panel) {
    if (!bgWidget_) return;
    auto frame = bgWidget_->clone();
    frame->setPosition(w->convertToNodeSpace(screenCentre() + engine::Vec2{0, -2}));
    frame->setScaleX(row.bgWidgetScale.x);
    frame->setScaleY(row.bgWidgetScale.y);
    w->addChild(frame, -100);
    if (auto* btn = dynamic_cast<engine::ui::Widget*>(frame->getChildByName("btn_close"))) {
        const std::string key = row.key;
        btn->addClickEventListener([this, key](engine::ui::Widget*) { close(key); });
        panel.setVar("btn_close", btn);
    }
}

// Unlists and hides the panel at once, so isPanelOpened is false right away, and leaves the
// removal of the widget and onClose to closingSteps.
void LayerManager::close(const std::string& pName, bool noSound) {
    PanelComponent* row = getComponentByName(pName);
    if (!row) return;
    const std::string key = row->key;
    // A panel with no live widget only has its row set back to Init; no sound is played and no
    // event raised.
    if (!listedLive(key)) {
        panel_list_.erase(key);
        row->curState = PSTATE::Init;
        return;
    }
    if (row->curState == PSTATE::Cleaned) return;
    if (row->curState != PSTATE::Closing && row->curState != PSTATE::Closed) row->curState = PSTATE::ToClose;
    // Taken before the erase: this pointer and the copies in the timers keep the module alive
    // until its close steps have run.
    PanelPtr panel = panel_list_[key];
    panel_list_.erase(key);
    engine::NodePtr widget = panel->widgetPtr();
    const uint64_t gen = row->generation;
    // Safety: when the widget is somehow still there after 3 s, end it; its close steps run
    // first when they have not (the screen must never be freed with its callbacks registered).
    auto stepsRun = std::make_shared<bool>(false);
    engine::NodeRef wref(widget);
    engine::director().scheduler().scheduleOnce(
        [this, key, gen, wref, panel, stepsRun] {
            if (!*stepsRun) {
                *stepsRun = true;
                closingSteps(key, gen, panel);
            }
            auto w = wref.lock();
            if (!w) return;
            if (panel->listeners_) panel->listeners_->removeAllEventListeners();
            w->removeFromParent();
            PanelComponent* r = getComponentByName(key);
            if (r && r->generation == gen) {
                auto it = panel_list_.find(key);
                if (it != panel_list_.end() && it->second == panel) panel_list_.erase(it);
                r->curState = PSTATE::Init;
            }
        },
        3.0, widget.get());
    row->curState = PSTATE::Closing;
    if (!noSound && row->openNoSound != 1 && sound_) sound_->playPanelCloseSound(key);
    // The opener comes back while this panel is already unlisted. The field is cleared first so
    // that a nested close of this panel cannot open it a second time.
    if (!row->openedFrom.empty()) {
        const std::string from = row->openedFrom;
        row->openedFrom.clear();
        open(from, PanelEvent{});
    }
    // From here on bus events no longer reach the closing panel, not even during preClose.
    if (panel->listeners_) panel->listeners_->removeAllEventListeners();
    widget->setVisible(false);
    // The panel is unlisted by now, so the shade goes unless another panel on that level still
    // needs it.
    handleLayerShade();
    panel->preClose();
    // preClose may run any code, so the row is looked up again.
    row = getComponentByName(key);
    // While disposing, the steps run at once: the widgets' timers end with the root.
    if (row && (row->closeNoDelay || disposing_)) {
        *stepsRun = true;
        closingSteps(key, gen, panel);
    } else {
        // The short delay lets the running callback return first, for instance the click on this
        // panel's own btn_close, before the widget is removed.
        engine::director().scheduler().scheduleOnce(
            [this, key, gen, panel, stepsRun] {
                if (*stepsRun) return;
                *stepsRun = true;
                closingSteps(key, gen, panel);
            },
            0.001, widget.get());
    }
}

// The second half of close. It runs once per close, guarded there by stepsRun, and calls onClose
// even for a module whose row has since been loaded again.
void LayerManager::closingSteps(const std::string& key, uint64_t gen, PanelPtr panel) {
    if (auto w = panel->widgetPtr()) w->removeFromParent();
    PanelComponent* row = getComponentByName(key);
    // Steps left from an earlier load's close end that load's module only; a newer load keeps
    // its own state and events.
    const bool current = row && row->generation == gen && !panel_list_.count(key);
    if (current) row->curState = PSTATE::Closed;
    panel->onClose();
    if (!current) return;
    row = getComponentByName(key);
    if (!row) return;
    const int lv = row->layerLv;
    // The panel is no longer listed, so the guides' check for visible panels of level 2 and 3 does
    // not count it any more.
    if (lv == 2 || lv == 3) bus_.dispatchEvent(Notify::EVENT_NEXT_GUIDE);
    bus_.dispatchEvent(Notify::EVENT_PANEL_CLOSED, {{"pName", key}});
    // Listeners may have opened the panel again or disposed the manager. The rest applies only if
    // the row is still there and still Closed.
    row = getComponentByName(key);
    if (!row) return;
    // Starts the waiting time after which autoReleaseUnusedFrames may free this panel's pictures.
    row->loadFrameTime = platform::nowMs();
    if (row->curState == PSTATE::Closed) {
        // This row is still Closed and not yet Cleaned, so the call can free the frames of other
        // rows but not its own.
        autoReleaseUnusedFrames();
        row = getComponentByName(key);
        if (row && row->curState == PSTATE::Closed) row->curState = PSTATE::Cleaned;
    }
}

void LayerManager::closeAll() {
    // The keys are copied because each close erases from the list.
    std::vector<std::string> keys;
    for (auto& [k, p] : panel_list_) keys.push_back(k);
    for (auto& k : keys) close(k, true);
    panel_list_.clear();
}

void LayerManager::closePanelsByLv(int layerLv) {
    std::vector<std::pair<std::string, PanelPtr>> listed;
    for (auto& [k, p] : panel_list_)
        if (auto* r = getComponentByName(k); r && r->layerLv == layerLv) listed.emplace_back(k, p);
    for (auto& [k, p] : listed) {
        // Only the module listed when the call began: one reopened by an earlier close stays.
        auto it = panel_list_.find(k);
        if (it == panel_list_.end() || it->second != p) continue;
        close(k, false);
    }
}

// Hidden panels do not count here, whereas isPanelOpened counts them.
bool LayerManager::hasOpenedAndVisiblePanels(int layerLv) {
    for (auto& [k, p] : panel_list_) {
        auto* r = getComponentByName(k);
        auto* w = p->getWidget();
        if (r && r->layerLv == layerLv && w && w->isVisible()) return true;
    }
    return false;
}

bool LayerManager::anyVisibleAtLevels23() { return hasOpenedAndVisiblePanels(2) || hasOpenedAndVisiblePanels(3); }

bool LayerManager::isPanelOpened(const std::string& pName) {
    if (!started_) return false;
    return listedLive(registry_.resolve(pName));
}

// May return a module whose widget is gone, so check getWidget before using it.
Panel* LayerManager::getPanelByName(const std::string& pName) {
    auto it = panel_list_.find(registry_.resolve(pName));
    return it == panel_list_.end() ? nullptr : it->second.get();
}

engine::Node* LayerManager::getWidgetByName(const std::string& pName) {
    auto* p = getPanelByName(pName);
    return p ? p->getWidget() : nullptr;
}

// An unknown name reads as Init, just like a panel that was never opened.
PSTATE LayerManager::getPanelState(const std::string& pName) {
    auto* r = getComponentByName(pName);
    return r ? r->curState : PSTATE::Init;
}

// Only sets the state and runs none of the steps of open or close. Unknown panel or state names
// are ignored.
void LayerManager::setPanelState(const std::string& pName, const std::string& stateName) {
    auto* r = getComponentByName(pName);
    auto s = pstateByName(stateName);
    if (r && s) r->curState = *s;
}

bool LayerManager::isMainScreenLayer(const std::string& key) {
    for (const char* n : kMainScreenLayers)
        if (key == n) return true;
    return false;
}

void LayerManager::showBottomUI() {
    for (const char* n : kMainScreenLayers) open(n, PanelEvent{});
    if (session_) {
        auto& first = session_->gameVars().mFirstLogin;
        if (first.value_or(false)) {
            // Cleared before the panel opens, so that a later init in the same session does not
            // show it again.
            first = false;
            open("Panel_helloworld", PanelEvent{});
        }
    }
}

// Sets the shared shade from what is visible now. Touch is switched together with visibility, so a
// hidden shade does not swallow taps.
void LayerManager::handleLayerShade() {
    if (!shade_) return;
    const bool on = hasOpenedAndVisiblePanels(BgShadeLv);
    shade_->setVisible(on);
    shade_->setOpacity(BgShadeOpacity);
    shade_->setTouchEnabled(on);
}

void LayerManager::onSharedShadeTapped() {
    const int64_t now = platform::nowMs();
    // Taps within 350 ms of the last accepted one are ignored: after one at 1000, a tap at 1200 is
    // dropped and one at 1350 counts.
    if (now - lastShadeTap_ < 350) return;
    lastShadeTap_ = now;
    closePanelsByLv(BgShadeLv);
    if (shade_) {
        shade_->setVisible(false);
        shade_->setTouchEnabled(false);
    }
}

// Frees pictures in two ways. While the role is busy there is only a general release, at most once
// in six ReleaseGap periods; while it is idle, the frames of panels closed for at least one period
// are removed. Nothing happens while the role's state is unknown, and nothing is freed while a
// panel of level 2 or 3 is visible.
void LayerManager::autoReleaseUnusedFrames() {
    if (!started_) return;
    services::MainRole* role = services::mainRole();
    const std::optional<bool> idle = role ? role->avatarIdle() : std::nullopt;
    if (!idle) return;
    auto releaseAll = [this] {
        if (services::Native* n = session_ ? session_->native() : nullptr)
            n->releaseUnused(false);
        else
            engine::SpriteFrameCache::instance().removeUnusedSpriteFrames();
        lastReleaseTime_ = platform::nowMs();
    };
    const int64_t now = platform::nowMs();
    if (!*idle) {
        if ((!lastReleaseTime_ || now - *lastReleaseTime_ >= int64_t(ReleaseGap * 6 * 1000)) && !anyVisibleAtLevels23())
            releaseAll();
        return;
    }
    bool removed = false;
    for (auto& [k, row] : registry_.rows) {
        // loadFrameTime is set by a close and cleared by the release below, so a row comes up only
        // once after each close.
        if (row.layerLv < 2 || row.plist.empty() || !row.loadFrameTime) continue;
        if (row.curState != PSTATE::Init && row.curState != PSTATE::Cleaned) continue;
        if (now - *row.loadFrameTime < int64_t(ReleaseGap * 1000)) continue;
        // Rows can share a plist; removing it would take the pictures from another panel that is
        // still listed.
        bool shared = false;
        for (auto& [lk, p] : panel_list_)
            if (auto* r = registry_.find(lk); r && lk != k && r->plist == row.plist) shared = true;
        if (shared || anyVisibleAtLevels23()) continue;
        engine::SpriteFrameCache::instance().removeSpriteFramesFromFile("images/" + row.plist + ".plist");
        row.loadFrameTime.reset();
        removed = true;
    }
    // One general release follows after all rows, not one per row.
    if (removed) releaseAll();
}

// Calls a registered function by name; unknown names are ignored. An array in params is the
// argument list itself and any other value becomes its only entry: 5 turns into [5], and missing
// params into an empty list.
void LayerManager::callPanelFunc(const platform::Json& event) {
    if (!event.is_object() || !event.contains("func") || !event["func"].is_string()) return;
    auto it = funcs_.find(event["func"].get<std::string>());
    if (it == funcs_.end()) return;
    platform::Json args = platform::Json::array();
    if (event.contains("params")) {
        const auto& p = event["params"];
        if (p.is_array())
            args = p;
        else
            args.push_back(p);
    }
    // A copy, so the function may change its own entry in the table while it runs.
    auto fn = it->second;
    fn(args);
}

// The panels close first, while rows and listeners still exist, because close finds no row once
// started_ is false. The flag makes their close steps run at once instead of on timers that would
// end with the root.
void LayerManager::dispose() {
    if (!started_ && !root_) return;
    disposing_ = true;
    closeAll();
    disposing_ = false;
    if (listeners_) listeners_->removeAllEventListeners();
    listeners_.reset();
    if (releaseTimer_) engine::director().scheduler().cancel(releaseTimer_);
    releaseTimer_ = 0;
    bgWidget_.reset();
    started_ = false;
    registry_ = {};
    panel_list_.clear();
    // The call table stays: the managers that registered in it live on with the module.
    if (root_) root_->removeFromParent();
    root_.reset();
    for (auto& l : layers_) l.reset();
    shade_.reset();
}

namespace LayoutManager {
// A side left out counts as 0. The values are read when a panel opens, so panels already open do
// not move.
void setGloabParam(std::optional<float> left, std::optional<float> right, std::optional<float> top,
                   std::optional<float> bottom) {
    G().set("G_Adapt_Left", double(left.value_or(0)));
    G().set("G_Adapt_Right", double(right.value_or(0)));
    G().set("G_Adapt_Top", double(top.value_or(0)));
    G().set("G_Adapt_Bottom", double(bottom.value_or(0)));
}
// Any other device type leaves the current offsets as they are.
void setLayoutParam(const std::string& deviceType) {
    if (deviceType == "iPhone_X") setGloabParam(44, 44, 34, 0);
}
void clear() {
    // Zero is "unset": no shift on that side.
    setGloabParam(0, 0, 0, 0);
}
}  // namespace LayoutManager
