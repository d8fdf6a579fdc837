#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/ui/Widget.h"

// The passing notices of the main screen: the two rising lists (lower middle, lower left), the
// top-middle stack of three rows and the top banner. Each is driven by timed actions on its rows;
// every action end that frees room runs the next step, so nothing polls.
namespace notices {

// The width and height of a text drawn unwrapped in a font size: the session's
// services::TextMetrics when one is provided, else a rich-text block 2000 px wide.
engine::Size measure(const std::string& markup, float fontSize);

// A text whose first and last characters are "★".
bool isStarred(const std::string& text);

// The numbers of one rising list.
struct RisingStyle {
    int equalLimit = 1;         // a text is dropped when this many equal texts wait or show
    float rise = 40;            // px the new row rises
    bool olderByModel = true;   // older rows move by the model height + 2 (else by the new text's height)
    double stay = 1.4, starredStay = 1.4;
    double fade = 0.1;
    float fontSize = 18;
    int starredOutline = 2;
    bool centreRow = true;      // lower middle: row = text + 30, text 15 px in, centred + 3 (+7 starred)
};
RisingStyle lowerMiddleStyle();
RisingStyle lowerLeftStyle();

inline constexpr int kMaxRows = 3;
inline constexpr double kRiseTime = 0.22;

// A rising list on an area, with the model row taken out of it.
class RisingList : public std::enable_shared_from_this<RisingList> {
public:
    RisingList(engine::ui::Widget* area, engine::ui::WidgetPtr model, RisingStyle style);
    // Queues a text unless enough equal texts wait or show.
    bool add(const std::string& text);
    void showNext();

    size_t waiting() const { return waiting_.size(); }
    size_t onScreen() const { return rows_.size(); }
    // The rows on screen, oldest first.
    std::vector<engine::ui::Widget*> rows() const;

private:
    struct Row {
        std::string text;
        engine::NodeRef node;
        bool rising = false;
    };
    engine::ui::WidgetPtr makeRow(const std::string& text, engine::Size textSize) const;
    void removeRow(engine::Node* node);

    engine::WeakRef<engine::ui::Widget> area_;
    engine::ui::WidgetPtr model_;
    RisingStyle style_;
    std::deque<std::string> waiting_;
    std::vector<Row> rows_;
};

// The top-middle list: three fixed slots, the oldest row leaves at once for a fourth text.
class TopList : public std::enable_shared_from_this<TopList> {
public:
    static constexpr double kStay = 2.5, kFade = 1.0;
    static constexpr float kFontSize = 17, kSlotGap = 26;
    TopList(engine::ui::Widget* area, engine::ui::WidgetPtr model);
    void add(const std::string& text);
    void showNext();
    std::vector<engine::ui::Widget*> rows() const;

private:
    void removeRow(engine::Node* node);
    engine::WeakRef<engine::ui::Widget> area_;
    engine::ui::WidgetPtr model_;
    std::deque<std::string> waiting_;
    std::vector<engine::NodeRef> rows_;
};

// The top banner: texts enter at the right edge and scroll left at 60 px/s; the next one starts
// when the scrolling one's right end reaches the middle of the box.
class Banner : public std::enable_shared_from_this<Banner> {
public:
    static constexpr float kSpeed = 60, kFontSize = 19, kBaseY = 5.5f;
    explicit Banner(engine::ui::Widget* box);
    void add(const std::string& text);
    void rollNext();
    size_t waiting() const { return waiting_.size(); }
    // The texts in the box, oldest first.
    std::vector<engine::Node*> texts() const;

private:
    engine::WeakRef<engine::ui::Widget> box_;
    std::deque<std::string> waiting_;
    engine::NodeRef current_;
    float currentWidth_ = 0;
};

// The notice text as a rich-text block in the lists' style.
engine::NodePtr makeText(const std::string& text, float fontSize, bool starred, int starredOutline);

}  // namespace notices
