#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/Com_tips.h"
#include "engine/Node.h"
#include "platform/Json.h"

class Com_item;
class LayerManager;
class NetClient;
class SoundManager;

// The item tips host: opens the tips window of a tapped item (beside the worn piece of the same
// slot for unworn equipment), places the windows and closes them. The windows sit on a full-screen
// layer of the tips layer whose touch-begin closes them without claiming the touch.
class TipsManager {
public:
    static constexpr int64_t kThrottleMs = 400;

    TipsManager(NetClient* net, LayerManager* panels, SoundManager* sound);
    ~TipsManager();
    static TipsManager* current();

    // Builds the layer on the tips layer; clears the windows and the last-open time.
    void init();
    // A cell, or an item type id or name (a "tips_" link).
    void showTips(Com_item& cell);
    void showTips(const platform::Json& idOrName);
    // A window of a plain description with a picture.
    void showDesp(const std::string& name, const std::string& desp, int pic);
    void close();

    engine::Node* container() const { return container_.get(); }
    Com_tips* tips() const { return tips_.lock().get(); }
    Com_tips* tips2() const { return tips2_.lock().get(); }
    int64_t lastTipTime() const { return lastTipTime_; }

private:
    void addWindow(Com_tips& window);
    bool shouldCompare(const Com_item& cell) const;
    void dropContainer();

    NetClient* net_;
    LayerManager* panels_;
    SoundManager* sound_;
    engine::NodePtr container_;
    std::weak_ptr<Com_tips> tips_, tips2_;
    std::vector<std::weak_ptr<Com_tips>> desp_;
    int64_t lastTipTime_ = 0;
    uint64_t listener_ = 0;
};
