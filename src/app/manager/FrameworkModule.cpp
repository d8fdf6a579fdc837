/*
 * Builds the panel framework's managers for a session, wires them to one event bus and to each
 * other by raw pointers, and takes them down in an order that respects those pointers.
 */
#include "app/manager/FrameworkModule.h"

#include "app/manager/LiveInstance.h"

#include "app/session/Session.h"

#include <map>
#include "app/game/ItemRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "app/net/NetClient.h"

FrameworkModule::FrameworkModule(Session& s) {
    LiveInstances<FrameworkModule>::add(this);
    EventBus* bus = s.netClient();
    if (!bus) {
        // Without a network client the managers share a private bus. It is the first member
        // declared, so it is destroyed after the managers that listen on it.
        ownBus_ = std::make_unique<EventBus>();
        bus = ownBus_.get();
    }
    NetClient* net = s.netClient();
    // Order matters: the later managers are handed raw pointers to sound_, layers_ and prompts_,
    // which must exist by then.
    sound_ = std::make_unique<SoundManager>(bus);
    layers_ = std::make_unique<LayerManager>(*bus, &s);
    layers_->setSoundManager(sound_.get());
    effects_ = std::make_unique<EffectManager>(bus, layers_.get());
    buffers_ = std::make_unique<BufferManager>(bus);
    prompts_ = std::make_unique<PromptManager>(bus, layers_.get());
    maps_ = std::make_unique<EnterMapManager>(bus, layers_.get());
    redDots_ = std::make_unique<RedNodeManager>(bus, layers_.get());
    cmds_ = std::make_unique<CmdManager>(&s, net, layers_.get(), prompts_.get());
    tips_ = std::make_unique<TipsManager>(net, layers_.get(), sound_.get());
    funs_ = std::make_unique<FunManager>(bus, layers_.get(), sound_.get());
    guides_ = std::make_unique<GuideManager>(bus, layers_.get());
    ai_ = std::make_unique<AIManager>(bus);
}

// Users go before what they point to: layers_ outlives the managers holding it, and sound_ goes
// last because layers_ refers to it.
FrameworkModule::~FrameworkModule() {
    guides_.reset();
    funs_.reset();
    ai_.reset();
    tips_.reset();
    cmds_.reset();
    redDots_.reset();
    maps_.reset();
    prompts_.reset();
    buffers_.reset();
    effects_.reset();
    layers_.reset();
    sound_.reset();
    LiveInstances<FrameworkModule>::remove(this);
}

FrameworkModule* FrameworkModule::current() { return LiveInstances<FrameworkModule>::current(); }

// Disposes the panel manager alone; the managers themselves live on until the destructor, so the
// accessors stay valid.
void FrameworkModule::dispose() { layers_->dispose(); }
