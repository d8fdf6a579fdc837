#pragma once

#include <functional>

#include "engine/Node.h"

// The stored click listener of widgets. A widget keeps its click function in the user field
// "__clickEventListener" (copied by clone), so that code (tutorial guides, some screens) can
// click it as a tap would.
using ClickHandler = std::function<void(engine::Node* widget)>;

// The toolkit's own click registration; the widget kit installs it when it loads. Installing
// again replaces it.
void setToolkitClickRegistration(std::function<void(engine::Node* widget, ClickHandler handler)> registration);

// Registers through the toolkit's own registration only (nothing stored).
void AddClickEventListener(engine::Node* widget, ClickHandler handler);
// Stores the handler on the widget and registers it through the toolkit's own registration.
// Every call registers once; the stored handler is the last one given.
void addClickEventListener(engine::Node* widget, ClickHandler handler);
// Calls the stored handler with the widget; false when none is stored.
bool doClickEventListener(engine::Node* widget);
