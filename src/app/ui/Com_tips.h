#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/records/ItemDef.h"
#include "app/core/records/NetItem.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Layout.h"
#include "platform/Json.h"

class Com_item;

// The item tips window: the base block, base attributes, jewels, zodiac and illusion sets,
// recycle yields, source and description of one item, and the action buttons of the cell's tips
// kind. Only the tips manager makes, places and closes these windows; a window is never reused.
class Com_tips : public engine::ui::Layout {
public:
    using Ptr = std::shared_ptr<Com_tips>;
    struct Action {
        std::string title;
        std::string cmd;
        platform::Json params;
    };

    Com_tips();
    static Ptr create();
    std::string getDescription() const override { return "Com_tips"; }

    // index 1 main, 2 comparison; nothing when the cell is gone.
    Com_tips* show(Com_item* cell, int index);
    void showDesp(const ItemDef& def);
    Com_tips& alignCenter();
    Com_tips& alignCompareRight();
    Com_tips& alignCompareLeft();
    void closeTips();

    // The window's steps.
    void showBaseInfo(const ItemDef* def, bool onlyPic = false);
    void showBaseAttr(const ItemDef* def, const NetItem* rec);
    void showJewel();
    void showBirthTao(const ItemDef* def, const NetItem* rec);
    void showHuanTao(const ItemDef* def, const NetItem* rec);
    void showRecycle(const ItemDef* def, const NetItem* rec);
    void showSource(const NetItem* rec);
    void showTheDesp(const ItemDef* def, const NetItem* rec);
    void resizeBoxAndList(engine::Node* box, engine::Node* list);
    void showActions();
    std::vector<Action> getActions() const;
    void setActions(const std::vector<Action>& actions);
    void rePos();

    // The text pieces, for the steps and their checks.
    // The time-left line for `rest` seconds; empty when rest <= 0.
    static std::string timeLeftLine(int64_t rest);
    // The fill line of an experience bottle.
    static std::string bottleLine(int64_t duration, int64_t duraMax);
    // Where a window of width w goes: the point of its left-middle (screen coordinates) for the
    // main window of a pair (right = true) or the comparison window, and for a single window.
    static engine::Vec2 pairLeftMiddle(bool right, float w, engine::Vec2 centre);

    engine::ui::Widget* root() const { return root_.get(); }
    template <class T = engine::ui::Widget>
    T* node(const std::string& name) const {
        return root_ ? kit::find<T>(root_.get(), name) : nullptr;
    }
    int index() const { return index_; }

private:
    void placeRoot(engine::Vec2 anchor, engine::Vec2 point);

    engine::ui::WidgetPtr root_;
    engine::NodeRef cell_;
    int index_ = 1;
    const NetItem* rec_ = nullptr;
    NetItem recCopy_;
    bool hasRec_ = false;
};
