/*
 * Shows item tips and plain description windows on one layer of its own, and closes them all when
 * a touch begins. init() builds that layer and its touch listener and must run first, because
 * addWindow() drops a window when there is no layer. showTips() replaces whatever is open with one
 * window, or with two side by side when a worn item can be compared; showDesp() adds a window and
 * closes nothing.
 */
#include "app/manager/TipsManager.h"

#include "app/game/ItemRules.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LiveInstance.h"
#include "app/manager/SoundManager.h"
#include "app/net/NetClient.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Layout.h"
#include "platform/Clock.h"
#include "platform/Log.h"

TipsManager::TipsManager(NetClient* net, LayerManager* panels, SoundManager* sound)
    : net_(net), panels_(panels), sound_(sound) {
    LiveInstances<TipsManager>::add(this);
}

TipsManager::~TipsManager() {
    dropContainer();
    LiveInstances<TipsManager>::remove(this);
}

void TipsManager::dropContainer() {
    // The listener goes before the layer it is tied to; its callback holds this, so it must not
    // outlive the manager.
    if (listener_) engine::director().eventDispatcher().removeListener(listener_);
    listener_ = 0;
    if (container_) container_->removeFromParent();
    container_.reset();
}

TipsManager* TipsManager::current() { return LiveInstances<TipsManager>::current(); }

void TipsManager::init() {
    close();
    dropContainer();
    desp_.clear();
    lastTipTime_ = 0;
    auto layer = engine::ui::Layout::create();
    layer->setName("TipsManager");
    layer->setContentSize(engine::director().getVisibleSize());
    layer->setTouchEnabled(false);
    // Reacts to the start of a touch only and never claims it: the touch goes on below.
    auto l = engine::TouchListener::create();
    l->setSwallowTouches(false);
    l->onTouchBegan = [this](const engine::Touch&) {
        close();
        return false;
    };
    listener_ = engine::director().eventDispatcher().addTouchListenerWithSceneGraphPriority(l, layer.get());
    container_ = layer;
    if (panels_)
        panels_->addToLayer(container_, "tips_layer");
    else
        platform::log("tips: no panel framework for the tips layer");
}

// Closes the windows still alive and forgets them all. lastTipTime_ stays, so a tip asked for
// right after a touch closed the last one is still throttled.
void TipsManager::close() {
    for (auto* w : {tips(), tips2()})
        if (w) w->closeTips();
    for (auto& d : desp_)
        if (auto w = d.lock()) w->closeTips();
    tips_.reset();
    tips2_.reset();
    desp_.clear();
}

void TipsManager::addWindow(Com_tips& window) {
    if (container_) container_->addChild(window.self());
}

// True only for equipment that is not another player's and not worn, whose slot already holds an
// item, in a cell with the compare flag at 1.
bool TipsManager::shouldCompare(const Com_item& cell) const {
    const NetItem* rec = cell.getNetItem();
    if (!rec || cell.isOtherPlayer() || cell.getTipsCompare() != 1) return false;
    if (!game::IsEquipment(rec->mTypeID) || game::IsPosInAvatar(rec->position)) return false;
    auto slot = game::getEquipPos(rec->mTypeID);
    return slot && kit::netItem(*slot) != nullptr;
}

void TipsManager::showTips(const platform::Json& idOrName) {
    auto cell = Com_itemById::create(idOrName);
    if (!cell) return;
    showTips(*cell);
}

void TipsManager::showTips(Com_item& cell) {
    const int64_t now = platform::clock().nowMs();
    if (lastTipTime_ != 0 && now - lastTipTime_ < kThrottleMs) return;
    if (sound_) sound_->playClickSound();
    if (!cell.getNetItem()) {
        // A definition only: shown once it has arrived (the lookup asks the server for it).
        auto id = cell.getItemID();
        // Returns before close() and before the time is stored, so open tips stay and the next try
        // is not throttled.
        if (!id || !kit::itemDefById(*id)) return;
    }
    close();
    lastTipTime_ = now;
    auto main = Com_tips::create();
    if (!main->show(&cell, 1)) return;
    tips_ = main;
    if (shouldCompare(cell)) {
        auto worn = Com_tips::create();
        // If the worn item can't be shown, control falls through and the main window is centred
        // alone.
        if (worn->show(&cell, 2)) {
            tips2_ = worn;
            worn->alignCompareLeft();
            main->alignCompareRight();
            addWindow(*worn);
            addWindow(*main);
            return;
        }
    }
    main->alignCenter();
    addWindow(*main);
}

// Builds a definition by hand, so no item is needed. Several such windows can be open together;
// desp_ tracks them for close().
void TipsManager::showDesp(const std::string& name, const std::string& desp, int pic) {
    ItemDef def;
    def.mName = name;
    def.mDesp = desp;
    def.mIconID = pic;
    def.mColor = 0xffffff;
    auto w = Com_tips::create();
    w->showDesp(def);
    w->alignCenter();
    addWindow(*w);
    desp_.push_back(w);
    if (sound_) sound_->playClickSound();
}
