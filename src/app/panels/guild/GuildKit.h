#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/net/NetRecords.h"
#include "app/manager/Panel.h"
#include "app/ui/Com_pageViewLarge.h"
#include "engine/Geometry.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// What the guild screens share: the own guild as the main role and the network client know it,
// controls by name, taps, notices and the row pages with their labels.
namespace guild {

// The own title (no role or no title: GUILD_NONE) and the own guild's name.
int ownTitle();
std::string ownGuildName();
// The own guild's record in the guild list, or null.
const NetGuild* ownGuild();
std::string ownName();
// The device clock in seconds since the epoch (the network client's hook when it has one).
int64_t deviceSeconds();

engine::ui::Widget* at(engine::Node* root, const std::string& name);
void setText(engine::Node* root, const std::string& name, const std::string& text);
void setColour(engine::Node* root, const std::string& name, uint32_t rgb);
engine::Color3B rgb(uint32_t v);
// A tap listener: with the click sound when `sound`, then disabled for `lock` seconds (dimmed
// unless `noGray`), then fn.
void onTap(engine::ui::Widget* w, std::function<void(engine::ui::Widget*)> fn, bool sound = true, double lock = 0,
           bool noGray = true);

// A notice of level 1 and a local notice.
void notice(const std::string& text);
void localNotice(const std::string& text);
void prompt(const std::string& text, std::function<void()> ok);
// A request to "newgui.PanelGuild.onPanelData".
void sendGuild(const platform::Json& data);

// A page view of rows (one column, row spacing 1, the last page's empty rows hidden) with its page
// label and arrows in `root`; a redraw keeps the page shown.
struct RowPages {
    // Names of the controls (literals: the specs are compile-time constants).
    const char* pageView = "page_guild";
    const char* label = "txt_page";
    const char* left = "btn_left";
    const char* right = "btn_right";
    int rows = 8;
    bool sound = true;
};
std::shared_ptr<Com_pageViewLarge> drawRows(engine::Node* root, const RowPages& spec, platform::Json data,
                                            Com_pageViewLarge::Render render);
// Notice texts, in the order given, as rich-text rows of that width and font size, each
// line made by `line`.
std::shared_ptr<Com_pageViewLarge> drawTextRows(engine::Node* root, const RowPages& spec, const std::vector<std::string>& texts,
                                                float width, int fontSize, std::string (*line)(const std::string&));
void wirePageButtons(engine::Node* root, const RowPages& spec);
void showPageLabel(engine::Node* root, const RowPages& spec);

}  // namespace guild
