#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/manager/Panel.h"
#include "engine/Geometry.h"
#include "engine/Node.h"

class LayerManager;

// One flight of the flying-icon layer: the item flies from a point or widget to a point or widget.
struct FlightRecord {
    struct Jump {
        double time = 0.2;
        float x = 10, y = 0, h = 10;
    };
    engine::NodePtr item;  // required; kept for the flight
    std::optional<engine::Vec2> startPoint;  // default: the centre of the screen
    engine::NodeRef startNode;               // a widget stands for its centre when the flight starts
    bool startIsNode = false;
    std::optional<engine::Vec2> endPoint;
    engine::NodeRef endNode;
    bool endIsNode = false;
    double flyTime = 1.0;
    double delayTime = 0;
    std::optional<Jump> jumpData;
    std::function<void()> callback;
    std::string mGuide;
    std::string pName;  // "minibottom" or "minitop": the bar that holds the destination

    bool hasEnd() const { return endPoint.has_value() || endIsNode; }
};

// The flying-icon layer, above every screen: carries any number of flights at once and closes
// when none is left in the air; its close lets the function gate serve its next show.
class Panel_fly_item : public Panel {
public:
    static constexpr const char* kName = "Panel_fly_item";

    // Opens the layer (or hands an open one) the flight; false when the layer cannot take it.
    static bool fly(LayerManager& lm, FlightRecord record);

    engine::NodePtr init(const PanelEvent& event) override;
    void onUpdate(const PanelEvent& event) override;
    void onClose() override;

    int inAir() const { return inAir_; }

private:
    void start(FlightRecord record);
    void landed(const FlightRecord& record, const engine::NodeRef& item);
    void closeWhenIdle();

    int inAir_ = 0;
};

