#pragma once

#include "engine/ui/ScrollView.h"

namespace engine::ui {

// A scroll view whose children are items laid out in one column (vertical) or one row
// (horizontal) with a gap between them. Items are placed on the next layout pass (or at once by
// refreshView / arrangeNow); the inner container takes the items' total length.
class ListView : public ScrollView {
public:
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };

    ListView();
    static std::shared_ptr<ListView> create();
    std::string getDescription() const override { return "ListView"; }

    void pushBackCustomItem(const WidgetPtr& item);
    // Index past the end appends.
    void insertCustomItem(const WidgetPtr& item, size_t index);
    void removeItem(size_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(size_t index) const;
    const std::vector<WidgetPtr>& getItems() const;
    size_t getItemCount() const { return getItems().size(); }
    // -1 when the widget is not an item.
    int getIndex(const Widget* item) const;

    void setItemsMargin(float gap);
    float getItemsMargin() const { return gap_; }
    void setGravity(Gravity g);
    Gravity getGravity() const { return gravity_; }

    // Lays the items out now.
    void refreshView() { arrangeNow(); }
    // Puts the item's anchor point (itemAnchor, as a fraction of the item) at the point of the
    // view given by ratio (a fraction of the view), without animation; kept inside the edges.
    void jumpToItem(size_t index, Vec2 ratioInView, Vec2 itemAnchor);
    void scrollToItem(size_t index, Vec2 ratioInView, Vec2 itemAnchor, double seconds = 0.3);

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;
    void arrangeChildren() override;

private:
    void sync() const;
    Vec2 itemTarget(size_t index, Vec2 ratioInView, Vec2 itemAnchor);

    float gap_ = 0;
    Gravity gravity_ = Gravity::CENTER_HORIZONTAL;
    mutable std::vector<WidgetPtr> items_;
};

}  // namespace engine::ui
