#pragma once

#include <memory>

#include "app/manager/AIManager.h"
#include "app/manager/BufferManager.h"
#include "app/manager/CmdManager.h"
#include "app/manager/EffectManager.h"
#include "app/manager/EnterMapManager.h"
#include "app/manager/FunManager.h"
#include "app/manager/GuideManager.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/manager/RedNodeManager.h"
#include "app/manager/SoundManager.h"
#include "app/manager/TipsManager.h"
#include "app/services/PanelFramework.h"

class Session;

// The panel framework as one reloadable module of the session: the panel manager and the
// managers that set themselves up when the client code loads (sound, effects, prompts, the data
// cache, red dots, the function gate, the guides). The game scene calls layers().init() when it is entered.
class FrameworkModule final : public services::PanelFramework {
public:
    explicit FrameworkModule(Session& s);
    ~FrameworkModule() override;

    static FrameworkModule* current();

    LayerManager& layers() { return *layers_; }
    SoundManager& sound() { return *sound_; }
    EffectManager& effects() { return *effects_; }
    PromptManager& prompts() { return *prompts_; }
    BufferManager& buffers() { return *buffers_; }
    EnterMapManager& maps() { return *maps_; }
    RedNodeManager& redDots() { return *redDots_; }
    CmdManager& cmds() { return *cmds_; }
    TipsManager& tips() { return *tips_; }
    FunManager& funs() { return *funs_; }
    GuideManager& guides() { return *guides_; }
    AIManager& ai() { return *ai_; }

    void dispose() override;
    void open(const std::string& name, const platform::Json& event) override { layers_->open(name, event); }
    void close(const std::string& name, bool noSound) override { layers_->close(name, noSound); }
    bool isOpen(const std::string& name) override { return layers_->isPanelOpened(name); }
    void setPanelData(const std::string& name, const platform::Json& actions) override {
        layers_->setPanelData(name, actions);
    }
    // The network client's sounds and prompts.
    void playSound(const std::string& name) override { sound_->play(name); }
    void playInjury(int cloth) override { sound_->playInjury(cloth); }
    void playDie(int cloth) override { sound_->playDie(cloth); }
    void showPrompt(const std::string& text) override { prompts_->showPrompt(text); }
    services::RedDots* redDotService() override { return redDots_.get(); }
    services::FunctionGate* functionGate() override { return funs_.get(); }
    services::Guides* guideService() override { return guides_.get(); }

private:
    std::unique_ptr<EventBus> ownBus_;  // when the session has no network client
    std::unique_ptr<SoundManager> sound_;
    std::unique_ptr<LayerManager> layers_;
    std::unique_ptr<EffectManager> effects_;
    std::unique_ptr<BufferManager> buffers_;
    std::unique_ptr<PromptManager> prompts_;
    std::unique_ptr<EnterMapManager> maps_;
    std::unique_ptr<RedNodeManager> redDots_;
    std::unique_ptr<CmdManager> cmds_;
    std::unique_ptr<TipsManager> tips_;
    std::unique_ptr<FunManager> funs_;
    std::unique_ptr<GuideManager> guides_;
    std::unique_ptr<AIManager> ai_;
};
