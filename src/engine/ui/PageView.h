#pragma once

#include "engine/ui/ScrollView.h"

namespace engine::ui {

// Pages side by side, one view wide each; a drag further than the turn threshold (half the view
// unless set) turns to the next or previous page, a shorter one springs back. After every turn
// (by finger or by scrollToPage) the listener hears TURNING.
class PageView : public ScrollView {
public:
    enum class EventType { TURNING };
    using PageCallback = std::function<void(PageView*, EventType)>;

    static constexpr double kTurnTime = 0.3;

    PageView();
    static std::shared_ptr<PageView> create();
    std::string getDescription() const override { return "PageView"; }

    void addPage(const WidgetPtr& page);
    void insertPage(const WidgetPtr& page, size_t index);
    void removePage(Widget* page);
    void removePageAtIndex(size_t index);
    void removeAllPages();
    const std::vector<WidgetPtr>& getPages() const;
    Widget* getPage(size_t index) const;
    size_t getPageCount() const { return getPages().size(); }

    // From 0.
    size_t getCurrentPageIndex() const { return current_; }
    // Shows the page at once, without animation and without a TURNING event.
    void setCurrentPageIndex(size_t index);
    // Turns to the page, animated.
    void scrollToPage(size_t index, double seconds = kTurnTime);

    // Moves the page at `from` to `to`, the pages between shifting by one. The page shown stays
    // where it is on screen and the current index follows it to its new place.
    void transferPage(size_t from, size_t to);

    void setCustomScrollThreshold(float distance);
    float getCustomScrollThreshold() const;
    void setTurnThresholdCustom(bool v) { useCustomThreshold_ = v; }
    bool isTurnThresholdCustom() const { return useCustomThreshold_; }

    void addEventListener(PageCallback cb) { pageListener_ = std::move(cb); }

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;
    void arrangeChildren() override;
    void handleRelease(Vec2 world) override;
    void onAutoScrollEnded() override;

private:
    void sync() const;
    float pageX(size_t index) const { return -float(index) * getContentSize().width; }

    mutable std::vector<WidgetPtr> pages_;
    size_t current_ = 0;
    float threshold_ = 0;
    bool useCustomThreshold_ = false;
    bool turning_ = false;
    Widget* turnTarget_ = nullptr;
    PageCallback pageListener_;
};

}  // namespace engine::ui
