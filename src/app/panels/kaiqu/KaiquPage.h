#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/panels/activity/ActionPage.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/manager/Panel.h"
#include "app/panels/welfare/FuliPage.h"
#include "platform/Json.h"

class Com_item;
namespace engine::ui {
class Button;
class ListView;
class Text;
class Widget;
}  // namespace engine::ui

// The base of the server-opening pages: the layout, placeholder rows, {"reqKaiquInfo", index} on
// open and a full redraw on every "resKaiquInfo" whose `result` holds the page's main key. Every
// request goes to the event's script with `actionid` and no `src`. draw(), onAction(),
// placeholders(), send() and the lookups come from the base.
class KaiquPage : public activity::RecordPage {
public:
    KaiquPage();
    engine::NodePtr init(const PanelEvent& event) override;

protected:
    virtual std::string layoutName() const = 0;
    // The index the page sends with "reqKaiquInfo".
    virtual int pageIndex() const = 0;
    // The `result` field without which nothing is drawn; empty: any `result` record draws.
    virtual std::string mainKey() const = 0;
    std::optional<Request> request() const override { return Request{"reqKaiquInfo", {{"index", pageIndex()}}}; }
    std::optional<std::string> recordKey() const override { return mainKey(); }

    // A claim tap: {action, index} sent, the click sound, and the cells flown when the claim is
    // expected to succeed and the bag has at least `freeCells` free cells (0: no bag test).
    std::function<void(engine::ui::Widget*)> claim(std::string action, int index, bool expected, int freeCells,
                                                   const std::vector<Com_item*>& cells) const;
    // The rows of `order` (positions from 1 in the server's list), each drawn with its entry and
    // position; the first row selected unless `select` is false. False without the list.
    using RowDraw = std::function<void(engine::ui::Widget* row, const platform::Json& entry, int index)>;
    bool drawRows(engine::ui::ListView* list, const platform::Json& rows, const std::vector<int>& order, RowDraw draw,
                  bool select = true) const;
};

namespace kaiqu {
// The row helpers the welfare pages use.
using fuli::alive;
using fuli::child;
using fuli::childButton;
using fuli::childLabel;
using fuli::childList;
using fuli::click;
using fuli::image;
using fuli::refs;
using fuli::setChildText;
// Item cells of `KaiquAward`s (a per-job list resolved, the count, the corner flag `bq`).
std::vector<Com_item*> showAwards(engine::ui::ListView* list, const platform::Json& awards);
// One item cell under a node (previous cells removed), without background and touches when bare.
Com_item* showCell(engine::Node* parent, const platform::Json& item, const platform::Json& count, bool bare);
// A row's claim button: claimed rows disabled with "已领取", others "领 取", bright or dimmed, with
// the glow when `glow` is not empty.
activity::ButtonDraw rowClaim(bool claimed, bool bright, const std::string& glow);
// Free bag cells now (0 without a network client).
int freeBagCells();
// The own role's yuanbao and name.
long long ownVcoin();
std::string ownName();
// A level-1 notice with the given flags.
void notice(const std::string& text, int flags = 1);
}  // namespace kaiqu
