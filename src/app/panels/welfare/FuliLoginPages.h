#pragma once

// The fifteen-day login and online-time pages, drawn on the controls of whichever page shows them:
// the welfare centre's pages and their twins on the activity hub, which differ in how they talk to
// their script and in a few controls.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "platform/Json.h"

namespace engine::ui {
class Widget;
}  // namespace engine::ui

namespace fuli {

// What a page body needs of its page: the page's widget and its requests ({op, fields...} under
// the page's own key, with whatever the channel adds).
struct Channel {
    std::function<engine::ui::Widget*()> root;
    std::function<void(const std::string& op, platform::Json fields)> send;
};
// A channel keyed by `cmd`: {"cmd": op, fields...} handed to `send` (which adds what the page adds).
Channel cmdChannel(std::function<engine::ui::Widget*()> root, std::function<void(platform::Json request)> send);

class FifteenDays {
public:
    struct Style {
        int awardGap = 24;          // between the selected day's reward cells
        bool dayNames = true;       // the rows' day-name pictures shown
        bool dayBackground = true;  // the big day background shown
    };
    FifteenDays(Channel channel, Style style) : ch_(std::move(channel)), style_(style) {}

    // Placeholder days, the arrows and the dimmed claim button.
    void placeholders();
    // A page record holding `fifteen`.
    void draw(const platform::Json& record);
    // The day-awards reply of the selected day (its `result`; no record: ignored).
    void drawDay(const platform::Json& result);

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const;
    int rowCount() const;
    void select(int pos, bool tapped);
    void showAwards(const platform::Json& awards, bool record);
    void showLarge(const platform::Json& item);
    void glowClaim(bool on);
    void bindClaim();

    Channel ch_;
    Style style_;
    platform::Json data_ = platform::Json::object();
    int selected_ = 1;
    int preselected_ = 0;
    int counter_ = 0;
    std::map<int, std::vector<engine::NodeRef>> recorded_;
};

class OnlineGifts {
public:
    struct Style {
        const char* rowsKey = "online";  // the record's field of the gift rows
        bool bindClaim = true;           // the bound-yuanbao claim and its amounts
    };
    OnlineGifts(Channel channel, Style style) : ch_(std::move(channel)), style_(style) {}

    void placeholders();
    // A page record; its rows are under the style's key.
    void draw(const platform::Json& record);

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const;
    void drawGift(engine::ui::Widget* cell, const platform::Json& row, int index);
    void select(int pos);
    void bindClaim();

    Channel ch_;
    Style style_;
    platform::Json rows_ = platform::Json::array();
    int selected_ = 1;
    std::map<int, std::vector<engine::NodeRef>> cells_;
};

}  // namespace fuli
