#pragma once

// The engine extensions' loader: rebuilds the action tables and installs the display and
// widget additions. Start-up and every full reload call it; a second load replaces the first
// without stacking.
namespace extends {

void load();
// How many times load() ran in this process.
int loadCount();

}  // namespace extends
