#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "engine/Geometry.h"
#include "platform/Json.h"

// Panel states, kept per row; they compare by value.
enum class PSTATE : int {
    Init = 0,
    ToOpen = 1,
    Opening = 2,
    Loading = 3,
    Creating = 4,
    Updating = 5,
    Opened = 6,
    ToClose = 7,
    Closing = 8,
    Closed = 9,
    Cleaned = 10,
};
std::optional<PSTATE> pstateByName(std::string_view name);

// Where a widget goes: anchor and a point on the visible screen. Each part is optional so a
// partial record falls back part by part to the centre.
struct PanelAlign {
    std::optional<engine::Vec2> anchor;
    std::optional<float> x;
    std::optional<float> y;
};

// One registry row: settings read from the registry file plus the run-time fields.
struct PanelComponent {
    std::string key;
    std::string className;  // `class`
    std::string plist;
    int layerLv = 2;
    std::optional<int> zorder;
    std::optional<PanelAlign> align;
    int needAdapt = 0;
    std::optional<int> openNoSound;
    int mFlag = 0;
    bool closeNoDelay = false;
    std::optional<int> shade;
    int bgOpacity = 80;
    bool noBgWidget = false;
    engine::Vec2 bgWidgetScale{1, 1};
    std::string openAnimation;
    std::optional<double> animateTime;

    // Run-time.
    PSTATE curState = PSTATE::Init;
    std::string openedFrom;
    std::optional<int64_t> loadFrameTime;
    // Bumped on every load so that steps left from an earlier close know they are stale.
    uint64_t generation = 0;

    int defaultZ() const { return (layerLv == 0 || layerLv == 4) ? 1 : 100; }
    int z() const { return zorder.value_or(defaultZ()); }
};

// The registry: rows by key and the lower-case aliases callers use.
struct PanelRegistry {
    std::map<std::string, PanelComponent> rows;
    std::map<std::string, std::string> aliases;
    // The keys of the rows read, in the document's order.
    std::vector<std::string> order;

    // Reads the registry document; a bad row is a console line and skipped.
    static PanelRegistry fromJson(const platform::Json& doc);
    // Reads a registry file; a missing or broken file is a console line and an empty registry.
    static PanelRegistry fromFile(const std::string& path);
    // Reads res/config/panels.json through the asset paths.
    static PanelRegistry load();
    // The row key an opener's name stands for (an alias resolves to its row).
    std::string resolve(const std::string& name) const;
    PanelComponent* find(const std::string& name);
};
