#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// A recycling grid of clones of one model widget: each line is a "_widget" container holding
// `celllen` clones; only the lines in view exist, lines scrolled away are kept for reuse. Has its
// own scroll bar.
class UITableView : public engine::ui::Widget {
public:
    using Json = platform::Json;
    using Render = std::function<void(engine::ui::Widget* clone)>;

    struct Options {
        int direction = 1;  // 0 horizontal, 1 vertical
        Render updateCellFunc;
        int listlen = 0;
        int celllen = 1;
        float listspace = 0;
        float cellspace = 0;
        bool slider = true;
        std::string sliderImg = "img_slider";
    };

    static std::shared_ptr<UITableView> create(const Options& o);
    std::string getDescription() const override { return "UITableView"; }

    UITableView& setModel(const engine::ui::WidgetPtr& model);
    // Ignored unless total is a number and render a function; animate only counts when boolean.
    UITableView& reloadData(const Json& total, Render render, std::optional<float> barX = std::nullopt,
                            const Json& animate = Json());
    engine::ui::Widget* getModelByIndex(int index) const;
    UITableView& autoMoveToIndex(int line);
    UITableView& setSliderVisible(bool v);

    engine::ui::Widget* cellAtIndex(int i) const;
    UITableView& insertCellAtIndex(int i);
    UITableView& removeCellAtIndex(int i);
    UITableView& updateCellAtIndex(int i);
    UITableView& setContentOffset(engine::Vec2 offset, bool animated = false);
    UITableView& setContentOffsetInDuration(engine::Vec2 offset, double seconds);
    engine::Vec2 getContentOffset() const;
    UITableView& setClippingToBounds(bool v);
    UITableView& setBounceEnabled(bool v);
    engine::ui::Layout* getContainer() const;

    int getListLen() const { return listlen_; }
    int getTotalLength() const { return totalLength_; }
    bool isAnimationDone() const { return animDone_; }
    engine::Size getCellSize() const { return cellSize_; }
    engine::ui::ImageView* getSlider() const { return bar_.get(); }
    engine::ui::ImageView* getSliderBg() const { return barBg_.get(); }
    engine::ui::ScrollView* getTableView() const { return table_.get(); }

    void onExit() override;

private:
    bool vertical() const { return direction_ == 1; }
    engine::Size sizeForLine(int i) const;
    // Where line i's cell sits in the container (lines run from the top, or from the left).
    engine::Vec2 linePosition(int i) const;
    void reload();
    void layoutLines();
    void fillLine(engine::ui::Widget* cell, int i, bool fresh);
    void updateBar();

    int direction_ = 1;
    int listlen_ = 0, celllen_ = 1, totalLength_ = 0;
    float listspace_ = 0, cellspace_ = 0;
    engine::Size cellSize_{200, 20};
    engine::Size viewSize_{200, 200};
    engine::ui::WidgetPtr model_;
    Render render_;
    bool animDone_ = false;
    bool barVisible_ = true;
    std::shared_ptr<engine::ui::ScrollView> table_;
    std::shared_ptr<engine::ui::ImageView> barBg_, bar_;
    std::map<int, engine::ui::WidgetPtr> live_;  // line index -> cell
    std::deque<engine::ui::WidgetPtr> recycled_;
};
