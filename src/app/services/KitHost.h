#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "platform/Json.h"

class Com_item;
struct NetItem;

namespace services {

// A flight of the flying-icon screen: the cell flies from a widget (or a point) to a widget.
struct ItemFlight {
    std::shared_ptr<Com_item> item;
    engine::NodeRef startNode;
    engine::Vec2 startPos;
    engine::NodeRef endNode;
    double flyTime = 1.0;
    bool hasJump = false;
    double jumpTime = 0.2;
    engine::Vec2 jumpBy;
    float jumpHeight = 10;
};

// What the widget kit asks of the panel framework, the tips manager, the item actions, the effect
// and sound managers and the native animation manager. The framework installs an object of its
// own with setKitHost. The default host reaches the effect, sound and layer managers of the live
// session for glows, click sounds and screen nodes and plays packed effects with the native
// effect node; its other operations write one console line.
class KitHost {
public:
    virtual ~KitHost() = default;
    // The tips manager: open the tips of a cell; close the open tips windows.
    virtual void showTips(Com_item& cell);
    virtual void closeTips();
    // A command of the item actions with its parameters ({"item": record fields} or the command's
    // own fields); runs only for known command ids, false for the others.
    virtual bool runCommand(const std::string& cmdId, const platform::Json& params);
    virtual void playClickSound();
    // The looping quality glow for a colour as a child of the node; null for colours without one.
    virtual engine::NodePtr showColorEffect(engine::Node& node, uint32_t color);
    // A node of an open screen (a named control, else the first of that name in its tree); null
    // when the screen is not open or has no such node.
    virtual engine::Node* getTargetNode(const std::string& panel, const std::string& node);
    // Starts a flight of the flying-icon screen.
    virtual void flyItem(const ItemFlight& flight);
    // The native animation manager: plays a packed effect on the sprite `loop` times (0: without
    // end) and calls `end` after the last play; false when it cannot be played.
    virtual bool playBinAnimate(engine::Node& sprite, int group, const std::string& id, int arg4, int loop,
                                bool typeJpg, bool arg7, std::function<void()> end);
};

// The host in use; a default one until the framework installs its own.
KitHost& kitHost();
void setKitHost(std::shared_ptr<KitHost> host);

}  // namespace services
