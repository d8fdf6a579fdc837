#pragma once

#include <string>
#include <string_view>

#include "engine/layout/LayoutDesc.h"
#include "engine/ui/Widget.h"

namespace engine::layout {

// The pictures of a layout button that names none of its own (a nine-slice skin).
inline constexpr const char* kDefaultButtonNormal = "uiimage/btn_default.png";
inline constexpr const char* kDefaultButtonPressed = "uiimage/btn_default_pressed.png";
inline constexpr const char* kDefaultButtonDisabled = "uiimage/btn_default_disabled.png";

// The file behind a layout request: "uilayout/NAME.csb" (the name screens use) reads
// "uilayout/NAME.json"; a name without extension gets ".json". Looked up along the search paths,
// then through the asset resolver; "" when no such file exists.
std::string layoutFileFor(std::string_view request);

// Builds a fresh widget tree from a layout file. A missing or malformed file is one console line
// and null, never a crash. The checked description of a file is kept while the file stays
// unchanged, so a screen opened again only builds its widgets.
ui::WidgetPtr LoadWidget(std::string_view request);

// Builds a widget tree from a checked description.
ui::WidgetPtr buildWidget(const WidgetDesc& desc);

// Reads and checks a layout file into its description (no widgets); nothing on failure.
std::optional<WidgetDesc> loadLayoutDesc(std::string_view request);

// Forgets the kept descriptions (the next load reads every file again).
void clearLayoutCache();

}  // namespace engine::layout
