#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/manager/PanelComponent.h"
#include "app/net/EventBus.h"
#include "app/manager/Panel.h"
#include "app/services/PanelFramework.h"
#include "engine/Node.h"
#include "engine/ui/WidgetFwd.h"

class SoundManager;
class Session;

// The panel manager: registry rows, the UI root with five base layers, and the life of every
// panel from open to close. It asks the live session at call time: every open passes the function
// gate (services::functionGate(); none: every function is open), the sheet release waits for the
// main avatar to stand idle (services::mainRole()) and frees through the session's native image
// cache (else the sprite-frame cache), and showBottomUI reads and clears `mFirstLogin` of game.
class LayerManager final : public services::PanelFramework {
public:
    static constexpr int BgShadeLv = 2;
    static constexpr int BgShadeOpacity = 120;
    static constexpr double ReleaseGap = 30.0;
    static constexpr const char* kLayerKeys[5] = {"bottom_layer", "board_layer", "center_layer", "top_layer",
                                                  "tips_layer"};
    static constexpr const char* kLayerNames[5] = {"UI_BOTTOM_LAYER", "UI_BOARD_LAYER", "UI_CENTER_LAYER",
                                                   "UI_TOP_LAYER", "UI_TIPS_LAYER"};
    // The main-screen components showBottomUI opens, in its order; they stay open for the whole
    // stay in the game scene, whatever their layer level.
    static constexpr const char* kMainScreenLayers[13] = {
        "Center_notice", "minitask",   "rightcenter", "minitop",    "minimap",       "miniskill",   "minibottom",
        "miniself",      "minirocker", "minichat",    "Top_notice", "Bottom_notice", "Panel_addexp"};
    static bool isMainScreenLayer(const std::string& key);

    // The session is the one whose panel framework this is (none: a manager of its own, as tests
    // build one); its screens reach the game through it (their screen context).
    explicit LayerManager(EventBus& bus, Session* session = nullptr);
    ~LayerManager() override;
    Session* session() const { return session_; }

    // The live manager (the one last built), or null.
    static LayerManager* current();

    // Builds the registry, the root "UI_LAYER" and its layers, subscribes, opens the main-screen
    // layers and starts the release timer. `registry` replaces the registry file (tests).
    engine::NodePtr init(std::optional<PanelRegistry> registry = std::nullopt);
    bool started() const { return started_; }
    engine::Node* root() const { return root_.get(); }
    engine::Node* baseLayer(int level) const;

    void setSoundManager(SoundManager* s) { sound_ = s; }

    // Registry.
    PanelComponent* getComponentByName(const std::string& pName);
    std::optional<int> getPanelLv(const std::string& pName);
    void addToLayer(engine::NodePtr node, const std::string& layerKey, std::optional<int> z = std::nullopt);
    // A fresh tree from a layout file ("uilayout/NAME.csb"); `save` has no effect.
    static engine::NodePtr LoadWidget(const std::string& file, bool save = false);

    // Open and close.
    Panel* open(const std::string& pName, const PanelEvent& event);
    Panel* open(const std::string& pName) { return open(pName, PanelEvent{}); }
    void close(const std::string& pName, bool noSound = false) override;
    void closeAll();
    void closePanelsByLv(int layerLv);
    bool hasOpenedAndVisiblePanels(int layerLv);
    bool isPanelOpened(const std::string& pName);
    Panel* getPanelByName(const std::string& pName);
    engine::Node* getWidgetByName(const std::string& pName);
    PSTATE getPanelState(const std::string& pName);
    void setPanelState(const std::string& pName, const std::string& stateName);
    void showBottomUI();
    void handleLayerShade();
    engine::Node* sharedShade() const;
    // The shared shade's tap (behind the 350 ms tap throttle).
    void onSharedShadeTapped();
    // Sheets of panels closed for 30 s (and the unused pictures).
    void autoReleaseUnusedFrames();

    // Server side and node paths. Numbered steps count the cells a widget-kit list or paged grid
    // answers under kKitItemsKey of its view node instead of the view's rows or pages.
    engine::Node* getTargetNode(const std::string& pName, const platform::Json& nodeInfo);
    bool isPanelVisible(const std::string& pName, bool* listed = nullptr);
    void setPanelVisible(const std::string& pName, bool visible);
    // Functions that EVENT_CALL_PANEL_FUNC calls by name with its params spread as an array.
    using PanelFunc = std::function<void(const platform::Json& args)>;
    void registerPanelFunc(const std::string& name, PanelFunc fn) { funcs_[name] = std::move(fn); }
    void unregisterPanelFunc(const std::string& name) { funcs_.erase(name); }
    void callPanelFunc(const platform::Json& event);

    // services::PanelFramework
    void dispose() override;
    void open(const std::string& name, const platform::Json& event) override;
    void setPanelData(const std::string& name, const platform::Json& actions) override;
    bool isOpen(const std::string& name) override { return isPanelOpened(name); }

    EventBus& bus() { return bus_; }
    // The display operations "setPanelData" may apply, by name.
    static bool applyDisplayOp(engine::Node* target, const platform::Json& op);

private:
    Session* session_ = nullptr;
    using PanelPtr = std::shared_ptr<Panel>;
    void create(PanelComponent& row, PanelPtr panel, const PanelEvent& event);
    void runOpenSteps(const std::string& key, uint64_t gen, const PanelEvent& event);
    void closingSteps(const std::string& key, uint64_t gen, PanelPtr panel);
    void raiseOpened(const std::string& key, engine::Node* widget);
    void placeWidget(engine::Node* w, const PanelComponent& row, const PanelEvent& event);
    void applyNotch(engine::Node* w, const PanelComponent& row);
    void addOwnShade(engine::Node* w, const PanelComponent& row, const PanelEvent& event);
    void addBgFrame(engine::Node* w, const PanelComponent& row, Panel& panel);
    bool listedLive(const std::string& key);
    bool anyVisibleAtLevels23();
    engine::Node* resolveStart(Panel& p, engine::Node* root, const platform::Json& step);
    engine::Node* resolveSpec(Panel& p, engine::Node* root, const platform::Json& spec);

    EventBus& bus_;
    SoundManager* sound_ = nullptr;
    bool started_ = false;
    bool disposing_ = false;
    PanelRegistry registry_;
    std::map<std::string, PanelPtr> panel_list_;
    engine::NodePtr root_;
    engine::NodePtr layers_[5];
    engine::ui::WidgetPtr shade_;
    engine::NodePtr bgWidget_;
    std::unique_ptr<ListenerGroup> listeners_;
    uint64_t releaseTimer_ = 0;
    std::optional<int64_t> lastReleaseTime_;
    int64_t lastShadeTap_ = -1000000;
    std::map<std::string, PanelFunc> funcs_;
};

// Notch offsets.
namespace LayoutManager {
// "iPhone_X": left 44, right 44, top 34, bottom 0. Any other device sets nothing.
void setLayoutParam(const std::string& deviceType);
void setGloabParam(std::optional<float> left = {}, std::optional<float> right = {}, std::optional<float> top = {},
                   std::optional<float> bottom = {});
// Clears the four offsets (start of a run; tests).
void clear();
}  // namespace LayoutManager
