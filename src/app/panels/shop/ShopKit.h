#pragma once

// What the shops share on their widgets: the one purchase routine (checks, count dialog, the
// request, the flight), the limit label, struck-through prices, the own money, and a paged grid
// of goods cells that keeps its page across pushes.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/panels/shop/ShopRules.h"
#include "app/util/LifeToken.h"
#include "engine/Node.h"
#include "platform/Json.h"

class Com_item;
class Com_pageView;
struct ItemDef;
namespace engine::ui {
class Text;
class Widget;
}  // namespace engine::ui

namespace shop {

// ---- the own role ----
long long ownVcoin();
long long ownVcoinBind();
long long ownGold();
int freeBagCells();

// ---- one purchase ----
struct Purchase {
    const Rule* rule = nullptr;
    Offer offer;
    bool click = true;                        // the click sound first
    bool oneTap = false;                      // bought at once with a count of 1: no dialog, no flight
    std::string message;                      // the count dialog's message
    std::function<void(int count)> send;      // the request of a confirmed count
    std::function<bool()> flies;              // after the request: whether the goods fly (bag test apart)
    engine::NodeRef icon;                     // the cell that flies (a Com_item)
    util::LifeToken::Watch owner;             // when set: a dialog confirmed after it ended sends nothing
};
// A buy tap: the checks of the rule in order (the first refusal gives its notice, or starts the
// recharge flow, and nothing is sent), else
// the count dialog from 1 to the rule's maximum; on OK the request, then the flight when
// expected and the bag has a free cell. False when a check refused.
bool buy(const Purchase& p);
// The flight of a cell to the bag when the bag has at least one free cell.
void flyWithRoom(engine::NodeRef icon);

// ---- cells ----
// `img_xiangou` and `txt_xiangou` of a cell: hidden without a limit, else the label's text and,
// with `colour`, green below the limit and red at it.
void showLimit(engine::ui::Widget* cell, int used, int limit, bool colour = true);
// A price struck through with a line 1.5 thick in 0xC80000 over the label's text.
void strike(engine::ui::Text* label);
// A link's line under the label's text, in its colour.
void underline(engine::ui::Text* label);
// An item cell without background under the anchor, for a name or type id and a count;
// `onDefinition` runs once the definition is known.
Com_item* showGood(engine::ui::Widget* anchor, const platform::Json& good, const platform::Json& count,
                   std::function<void(Com_item&, const ItemDef&)> onDefinition);
// `txt_name`-like labels: the item's name in its colour.
void showName(engine::ui::Widget* label, const ItemDef& def);
void setText(engine::ui::Widget* label, const std::string& text);
engine::ui::Widget* child(engine::ui::Widget* root, const std::string& name);
// Binds a button's tap (a null action clears it).
void onTap(engine::ui::Widget* button, std::function<void()> action);

// ---- the paged grid ----
// A page view of `rows` by `cols` cells copied from a hidden model, the page label kept at
// "页码：page/pages". Drawing again keeps the page (the last page when there are fewer now).
class GoodsGrid {
public:
    using Draw = std::function<void(engine::ui::Widget* cell, const platform::Json& good, int position)>;
    // False when the page view or the model is missing.
    bool build(engine::ui::Widget* pageView, engine::ui::Widget* model, engine::ui::Widget* pageLabel, int rows, int cols);
    // Draws the goods (position from 1 in `goods`); with toFirst the view goes to page 1 after.
    void show(const platform::Json& goods, Draw draw, bool toFirst = false);
    std::shared_ptr<Com_pageView> view() const;

private:
    void showPage() const;
    engine::WeakRef<engine::ui::Widget> pageView_, label_;
    platform::Json goods_ = platform::Json::array();
    Draw draw_;
};

}  // namespace shop
