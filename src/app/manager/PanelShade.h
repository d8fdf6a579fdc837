#pragma once

namespace engine {
class Node;
}

// Puts a panel's own shade ("panel_shade") on the screen's centre as the panel stands once its
// opening animation is over (unscaled), so a shade placed mid-animation still covers the screen.
void centrePanelShade(engine::Node* panelWidget);
