/*
 * Calls an anchor function of each listed panel, so its object file gets linked.
 */
#include "app/manager/Panel.h"

#define PANEL(Cls) void clientPanelAnchor_##Cls();
#include "app/panels/PanelLinks.def"
#undef PANEL

void linkRegisteredPanels() {
#define PANEL(Cls) clientPanelAnchor_##Cls();
#include "app/panels/PanelLinks.def"
#undef PANEL
}
