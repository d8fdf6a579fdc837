/*
 * Gives screens their helpers for plain nodes: item cells, tap guards, rows, grid cells, running
 * numbers, pictures, effects and figure animations. Helpers that start timed work on a node hold
 * it through a NodeRef and look again when the step runs, because the node may be gone by then.
 * Several stop the node's earlier actions first, which also ends actions started elsewhere. Child
 * nodes made here get fixed names, so a repeated call finds the child again. Apart from the two
 * click times, what is remembered between calls sits on the nodes as names, tags or user data.
 */
#include "app/ui/MyUtil.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/net/ChatMarkup.h"
#include "app/game/game.h"
#include "app/services/KitHost.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "app/ui/KitFields.h"
#include "app/util/Text.h"
#include "app/session/UserConfig.h"
#include "app/util/Widget.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/display/Sprite.h"
#include "engine/display/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "native/NetCC.h"
#include "native/anim/AnimationManager.h"
#include "native/map/LogicMap.h"
#include "platform/Log.h"
#include "platform/Checked.h"

namespace ui = engine::ui;
using engine::Node;
using engine::Vec2;

namespace MyUtil {

namespace {
// Two separate clocks, so a click accepted by checkCanClick does not block checkCanClick2. Empty
// means no click yet, and the first one passes.
std::optional<int64_t> lastClick, lastClick2;

ui::Widget* widgetOf(Node* n) { return dynamic_cast<ui::Widget*>(n); }

std::string showNumber(const NumberFormat& f, double v) { return f ? f(v) : kit::numberText(v); }
}  // namespace

// ---- item cells ----

Com_item* showItem(Node* parent, const platform::Json& idOrName,
                   std::function<void(Com_item&, const ItemDef&)> onDefinition) {
    // The cell is sought in three steps: the parent itself, its child named "Com_item", then a new
    // cell added under that name. A second call therefore reuses the cell instead of stacking
    // another on top.
    if (!parent) return nullptr;
    Com_item* cell = asItemCell(parent);
    if (!cell) cell = asItemCell(parent->getChildByName("Com_item"));
    if (!cell) {
        auto c = Com_itemById::create();
        c->setName("Com_item");
        parent->addChild(c);
        cell = c.get();
    }
    if (!idOrName.is_null()) {
        if (auto* byId = dynamic_cast<Com_itemById*>(cell)) {
            byId->setID(idOrName, onDefinition ? Com_item::DefCallback(std::move(onDefinition)) : Com_item::DefCallback());
        } else {
            // A position cell takes no id: draw the definition when it is held.
            if (const ItemDef* d = idOrName.is_string() ? kit::itemDef(idOrName.get<std::string>())
                                                          : (idOrName.is_number() ? kit::itemDefById(kit::intValue(idOrName)) : nullptr)) {
                // On this path the callback runs before showItem returns, and it does not run at
                // all when the definition is not found now.
                cell->setItemInfo(d, nullptr);
                if (onDefinition) onDefinition(*cell, *d);
            }
        }
    }
    return cell;
}

Com_item* showItemByPos(Node* parent, const platform::Json& pos, ShowByPosOptions options) {
    if (!parent) return nullptr;
    Com_item* cell = asItemCell(parent);
    if (!cell) cell = asItemCell(parent->getChildByName("Com_item"));
    // Searches as showItem does, but the cell it creates is a Com_item, which takes a position and
    // not an id.
    if (!cell) {
        auto c = Com_item::create();
        c->setName("Com_item");
        parent->addChild(c);
        cell = c.get();
    }
    // Set before the position, so the flag is in place when setPos runs. Without the option the
    // cell keeps the flag it had.
    if (options.isOtherPlayer) cell->setOtherPlayer(*options.isOtherPlayer);
    if (!pos.is_null()) cell->setPos(pos, options.noListenItemChange);
    return cell;
}

const ItemDef* getItemDef(const platform::Json& idOrName, std::function<void(const ItemDef&)> onDefinition) {
    // The return value and the callback are two separate answers: this lookup gives what can be
    // found at once, or null, while the callback waits on a hidden cell until the time-out.
    auto lookup = [&]() -> const ItemDef* {
        if (idOrName.is_number()) return kit::itemDefById(kit::intValue(idOrName));
        if (idOrName.is_string()) return kit::itemDef(idOrName.get<std::string>());
        return nullptr;
    };
    if (onDefinition) {
        // A hidden waiting cell, owned by the pending time-out step only: the cell's own callback
        // holds it weakly, so a wait that is dropped unanswered frees the cell.
        auto cell = Com_itemById::create(nullptr, {}, true);
        cell->setVisible(false);
        auto holder = std::make_shared<Com_itemById::Ptr>(cell);
        std::weak_ptr<Com_itemById::Ptr> weakHolder = holder;
        // The id is shared because both callbacks are written before the scheduler hands it out; 0
        // means that no time-out is pending.
        auto timer = std::make_shared<engine::TimerId>(0);
        auto done = [weakHolder, timer, onDefinition](Com_item&, const ItemDef& def) {
            // Locked before the cancel, since dropping the time-out step may free the last strong
            // holder and the cell with it.
            auto h = weakHolder.lock();
            if (*timer) engine::director().scheduler().cancel(*timer);
            *timer = 0;
            // A reference of its own keeps the cell alive through the reset and the caller's
            // callback.
            Com_itemById::Ptr keep = h ? *h : nullptr;
            if (h) h->reset();
            onDefinition(def);
            if (!keep) return;
            keep->destroy();
            // The cell is inside its own call: it is released on the next frame.
            engine::director().scheduler().nextFrame([keep] {});
        };
        *timer = engine::director().scheduler().scheduleOnce(
            [holder, timer] {
                *timer = 0;
                // Time ran out: the cell is destroyed and the holder emptied, so the wait ends
                // here.
                if (*holder) (*holder)->destroy();
                holder->reset();
            },
            0.5);
        // Comes last, so that even an answer given inside setID finds the timer set and can cancel
        // it.
        cell->setID(idOrName, done);
    }
    return lookup();
}

void flyItemsToBag(const std::vector<Com_item*>& cellsIn, int order) {
    std::vector<Com_item*> cells;
    for (auto* c : cellsIn)
        if (c) cells.push_back(c);
    // For cells A, B, C an order of 1 handles C first, so C gets the flight time for n = 1.
    if (order == 1) std::reverse(cells.begin(), cells.end());
    Node* bag = services::kitHost().getTargetNode("minibottom", "btn_bag");
    int n = 0;
    for (auto* src : cells) {
        ++n;
        auto id = src->getItemID();
        auto cell = Com_itemById::create(id ? platform::Json(*id) : platform::Json());
        cell->clearBg();
        double flyTime = flyTimeOf(n);
        // The copy waits 0.2 seconds, the same as jumpTime below, and then shrinks to a twentieth
        // of its size during the flight time.
        cell->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.2),
             engine::EaseAction::create(engine::ScaleTo::create(flyTime, 0.05f), engine::EaseKind::SineIn)}));
        if (!bag) continue;  // the bottom bar is closed: nothing flies
        services::ItemFlight f;
        f.item = cell;
        // The flight gets NodeRefs to both ends instead of bare pointers, as it goes on after this
        // call.
        f.startNode = engine::NodeRef(src);
        f.endNode = engine::NodeRef(bag);
        f.flyTime = flyTime;
        f.hasJump = true;
        f.jumpTime = 0.2;
        f.jumpBy = {10, 0};
        f.jumpHeight = 10;
        services::kitHost().flyItem(f);
    }
}

std::string execItemString(const std::string& text, int w, int h) {
    std::string out;
    size_t i = 0;
    // Each turn handles one pair of marks. In "Get ##Sword## now" a is 4 and b is 11, so "Get " is
    // copied, the name is the 5 characters from 6, and the search goes on at 13.
    while (i < text.size()) {
        size_t a = text.find("##", i);
        if (a == std::string::npos) break;
        size_t b = text.find("##", a + 2);
        if (b == std::string::npos) break;
        out += text.substr(i, a - i);
        std::string name = text.substr(a + 2, b - a - 2);
        if (kit::itemDefByName(name))
            out += fmt::format("<img w='{}' h='{}' cue='item_{}' /><a href='tips_{}'> {} </a>", w, h, name, name, name);
        i = b + 2;
    }
    // Copies what follows the last full pair; a single "##" without a partner stays in the text as
    // written.
    out += text.substr(i);
    return out;
}

std::optional<std::string> checkItemColorInMsg(const platform::Json& text) {
    // No value means that there was no text, which a caller can tell from an empty text.
    if (!text.is_string()) return std::nullopt;
    return checkItemColorInMsg(text.get<std::string>());
}

std::string checkItemColorInMsg(const std::string& text) { return ChatMarkup::colourItemNames(text, kit::itemDef); }

// ---- tap guards ----

Node* delayEnabled(Node* widget, double seconds, bool noGray) {
    // The cast may come before the null check, because dynamic_cast of a null pointer gives null.
    auto* w = widgetOf(widget);
    if (!widget) return nullptr;
    // Ends an earlier delay on this node; otherwise its last step would enable the widget before
    // the new time is up.
    widget->stopAllActions();
    bool dimmed = false;
    if (w) {
        w->setTouchEnabled(false);
        if (!noGray) {
            w->setBright(false);
            dimmed = true;
        }
    }
    // The widget may be removed during the wait, so the last step locks the reference and does
    // nothing if it is gone. The brightness is restored only if this call took it away.
    engine::NodeRef ref(widget);
    auto seq = engine::Sequence::create({engine::DelayTime::create(seconds), engine::CallFunc::create([ref, dimmed] {
                                             auto n = ref.lock();
                                             auto* ww = dynamic_cast<ui::Widget*>(n.get());
                                             if (!ww) return;
                                             ww->setTouchEnabled(true);
                                             if (dimmed) ww->setBright(true);
                                         })});
    seq->setTag(kTagDelayEnabled);
    widget->runAction(seq);
    return widget;
}

static bool checkGap(std::optional<int64_t>& last, int64_t gap) {
    int64_t now = game::getTime();
    // The time is stored for accepted clicks only, so refused ones do not lengthen the wait. With
    // a gap of 500 and a click accepted at 1000, one at 1300 is refused and one at 1500 passes.
    if (last && now - *last < gap) return false;
    last = now;
    return true;
}

bool checkCanClick(int64_t gapMs) { return checkGap(lastClick, gapMs); }
bool checkCanClick2(int64_t gapMs) { return checkGap(lastClick2, gapMs); }
void resetClickTimes() {
    lastClick.reset();
    lastClick2.reset();
}

Node* clickOtherPlace(Node* widget, std::function<void(Vec2)> onTouchEnd, int zOrder) {
    if (!widget) return nullptr;
    auto layer = ui::Layout::create();
    layer->setContentSize(engine::director().getVisibleSize());
    auto l = engine::TouchListener::create();
    // Not swallowing lets the widgets below react to the same touch.
    l->setSwallowTouches(false);
    // A listener that does not claim the touch when it begins gets no end event.
    l->onTouchBegan = [](const engine::Touch&) { return true; };
    l->onTouchMoved = [](const engine::Touch&) {};
    // Where the touch landed is not checked here; the callback gets the location and has to decide
    // whether it lies outside.
    l->onTouchEnded = [onTouchEnd](const engine::Touch& t) {
        if (onTouchEnd) onTouchEnd(t.location);
    };
    // The listener is tied to the layer, which makes the layer's place in the scene decide its
    // priority.
    engine::director().eventDispatcher().addTouchListenerWithSceneGraphPriority(l, layer.get());
    widget->addChild(layer, zOrder);
    return layer.get();
}

// ---- layout ----

void arrangeInRow(const std::vector<Node*>& widgets, float gap, RowOptions options) {
    Node* prev = nullptr;
    for (Node* w : widgets) {
        // Hidden widgets are skipped without becoming prev, so they leave no hole in the row.
        if (!w || !w->isVisible()) continue;
        // With the anchor at the left edge, x is where the widget begins, which the sum below
        // relies on.
        w->setAnchorPoint({0, 0.5f});
        if (!prev) {
            if (options.startX) w->setPositionX(*options.startX);
        } else {
            // A previous widget at x 10, 100 wide at scale 0.5, with a gap of 5 puts this one at
            // 10 + 50 + 5 = 65. The height of the first visible widget carries over to the rest.
            w->setPosition({prev->getPositionX() + prev->getContentSize().width * prev->getScaleX() + gap,
                            prev->getPositionY()});
        }
        prev = w;
    }
}

void arrangeInRowRight(const std::vector<Node*>& widgets, float gap, RowOptions options) {
    Node* next = nullptr;
    // Goes from the last widget to the first, so startX places the rightmost visible one.
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        Node* w = *it;
        if (!w || !w->isVisible()) continue;
        if (!next) {
            if (options.startX) w->setPositionX(*options.startX);
        } else {
            // The sum treats x as a widget's right edge, so it expects anchors at the right side,
            // and this function does not set them. A neighbour at 300 that is 80 wide with a gap
            // of 10 gives 210.
            w->setPositionX(next->getPositionX() - next->getContentSize().width * next->getScaleX() - gap);
        }
        next = w;
    }
}

ui::WidgetPtr cloneWidget(ui::Widget* model) {
    if (!model) return nullptr;
    return model->clone();
}

std::pair<std::shared_ptr<ui::Layout>, std::vector<ui::WidgetPtr>> createOneRow(ui::Widget* model, int count,
                                                                                   float gap, float offset,
                                                                                   bool cellsPassTouches) {
    auto row = ui::Layout::create();
    row->setTouchEnabled(false);
    std::vector<ui::WidgetPtr> cells;
    // Without a model the caller still gets a row node, with no cells in it.
    if (!model) return {row, cells};
    engine::Size sz = model->getContentSize();
    // Four cells 50 wide with a gap of 10 make 230. The limits at 0 keep a negative count from
    // giving a negative width.
    row->setContentSize({sz.width * std::max(0, count) + gap * std::max(0, count - 1), sz.height});
    for (int j = 0; j < count; ++j) {
        auto c = cloneWidget(model);
        c->setAnchorPoint({0, 0});
        c->setPosition({j * (sz.width + gap) + offset, 0});
        // If this is off, the clones keep the touch settings of the model.
        if (cellsPassTouches) {
            c->setPropagateTouchEvents(true);
            c->setSwallowTouches(false);
        }
        row->addChild(c);
        cells.push_back(c);
    }
    return {row, cells};
}

// ---- grid cells ----

void cleanItemCell(ui::Widget* cell) {
    if (auto* item = dynamic_cast<Com_item*>(cell)) item->clean();
}

void showItemCellTips(ui::Widget* cell) {
    if (auto* item = dynamic_cast<Com_item*>(cell)) item->showTips();
}

bool isItemCell(const Node* cell) {
    if (!cell) return false;
    std::string d = cell->getDescription();
    return d == "Com_item" || d == "Com_itemById";
}

ui::WidgetPtr copyModel(const ui::Widget& model) {
    ui::WidgetPtr copy = model.clone();
    copy->setVisible(true);
    copy->setAnchorPoint({0, 0});
    if (auto* mark = copy->getChildByName("img_selected")) mark->setVisible(false);
    return copy;
}

void bindGridCell(ui::Widget* cell, int index, std::function<bool(int)> select) {
    // The index is kept in the tag and read at the time of the click, so giving a reused cell a
    // new tag changes what it selects without binding it again.
    cell->setTag(index);
    cell->setVisible(true);
    const bool item = isItemCell(cell);
    cell->addClickEventListener([select = std::move(select), item](ui::Widget* w) {
        // A false from select ends the click here, so an item cell shows its tips only after an
        // accepted selection.
        if (!select(w->getTag())) return;
        if (item) showItemCellTips(w);
    });
}

void cleanGridCell(ui::Widget* cell) {
    if (isItemCell(cell)) cleanItemCell(cell);
}

void showSelected(ui::Widget* cell, bool selected) {
    if (!cell) return;
    // The mark and the button look are set independently, so a button cell with a mark changes
    // both.
    if (auto* mark = cell->getChildByName("img_selected")) mark->setVisible(selected);
    if (cell->getDescription() == "Button")
        cell->setBrightStyle(selected ? ui::Widget::BrightStyle::HIGHLIGHT : ui::Widget::BrightStyle::NORMAL);
}

// ---- numbers ----

ui::Text* checkTextColor(ui::Text* label, bool ok, std::optional<engine::Color3B> okColour,
                         std::optional<engine::Color3B> badColour) {
    if (!label) return nullptr;
    // Each colour falls back separately, so a caller can replace one and keep the default for the
    // other.
    label->setTextColor(ok ? okColour.value_or(Const::COLOR_GREEN1) : badColour.value_or(Const::COLOR_RED1));
    return label;
}

ui::Text* showCountDown(ui::Text* label, std::optional<double> seconds, NumberFormat format, std::function<void()> onEnd,
                        CountDownOptions options) {
    if (!label || !seconds) return label;
    // Ends a countdown already running on the label, as two of them would both write the text.
    label->stopAllActions();
    // The ticks share this counter, as it has to last after the function returns.
    auto left = std::make_shared<double>(*seconds);
    label->setString(showNumber(format, *left));
    engine::NodeRef ref(label);
    auto tick = engine::CallFunc::create([ref, left, format, onEnd, options] {
        auto n = ref.lock();
        auto* l = dynamic_cast<ui::Text*>(n.get());
        if (!l) return;
        bool end = false;
        // A start of 3 shows 3 at once, then 2, 1 and 0 after one, two and three seconds. At 1 or
        // less the tick goes straight to 0, so 2.5 shows 1.5 and 0.5 and also ends on the third
        // tick.
        if (*left > 1) {
            *left -= 1;
            l->setString(showNumber(format, *left));
        } else {
            l->setString(showNumber(format, 0));
            end = true;
        }
        if (options.posX) l->setPositionX(*options.posX);
        if (options.posY) l->setPositionY(*options.posY);
        if (end) {
            // Stopped before onEnd, so a new countdown that onEnd starts on this label is not
            // stopped with the old one.
            l->stopAllActions();
            if (onEnd) onEnd();
        }
    });
    label->runAction(engine::RepeatForever::create(engine::Sequence::create({engine::DelayTime::create(1), tick})));
    return label;
}

std::pair<int64_t, int64_t> runNumberSteps(int64_t from, int64_t to, int steps) {
    if (steps == 0) steps = 49;
    int64_t diff = to - from;
    // From 0 to 1000 in 49 steps this gives 20. Floor rounds towards the lower number, so a
    // difference of -100 gives -3 and not -2.
    auto step = static_cast<int64_t>(std::floor(static_cast<double>(diff) / steps));
    // A small rise, such as 10 over 49 steps, floors to 0, which could not be divided by below.
    if (step == 0) step = diff > 0 ? 1 : -1;
    // An even step is lowered by one: 20 would leave the last digit standing still, while 19
    // changes it.
    if (step % 2 == 0) step -= 1;
    // Rounded up so that the ticks reach the target: 1000 / 19 is about 52.6, so 53.
    auto ticks = static_cast<int64_t>(std::llabs(static_cast<int64_t>(std::ceil(static_cast<double>(diff) / step))));
    return {step, ticks};
}

void runNumber(ui::Text* label, const platform::Json& fromJ, const platform::Json& toJ, double seconds, int steps,
               NumberFormat format) {
    if (!label || !fromJ.is_number() || !toJ.is_number()) return;
    auto from = platform::checkedInt<int64_t>(std::floor(fromJ.get<double>()));
    auto to = platform::checkedInt<int64_t>(std::floor(toJ.get<double>()));
    // Equal ends are settled here, because the step calculation would give 0 ticks and the wait is
    // divided by them.
    if (from == to) {
        label->setString(showNumber(format, static_cast<double>(from)));
        return;
    }
    if (seconds <= 0) seconds = 1;
    auto [step, ticks] = runNumberSteps(from, to, steps);
    // An earlier run on this label has to end first, or both would keep writing their own numbers.
    label->stopAllActions();
    label->setString(showNumber(format, static_cast<double>(from)));
    auto cur = std::make_shared<int64_t>(from);
    engine::NodeRef ref(label);
    // Plain copies, because a lambda could not capture structured bindings before C++20.
    int64_t stepV = step, toV = to;
    auto tick = engine::CallFunc::create([ref, cur, stepV, toV, format] {
        auto n = ref.lock();
        auto* l = dynamic_cast<ui::Text*>(n.get());
        if (!l) return;
        *cur += stepV;
        // The last step can go too far: 53 steps of 19 make 1007, which is cut back to the target
        // of 1000. The sign of the step tells which side counts as too far.
        if ((stepV > 0 && *cur > toV) || (stepV < 0 && *cur < toV)) *cur = toV;
        l->setString(showNumber(format, static_cast<double>(*cur)));
        if (*cur == toV) l->stopAllActions();
    });
    // Divides the time evenly over the ticks: one second over 53 ticks is about 0.019 each. Since
    // tick comes before the delay in the sequence, the first change does not wait.
    double wait = seconds / static_cast<double>(ticks);
    label->runAction(engine::Repeat::create(engine::Sequence::create({tick, engine::DelayTime::create(wait)}),
                                            static_cast<int>(ticks)));
}

platform::Json formatNum(const platform::Json& value, int precision) {
    double v = 0;
    if (value.is_number()) {
        v = value.get<double>();
    } else if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        char* end = nullptr;
        v = std::strtod(s.c_str(), &end);
        // The text must be a number up to its end, so "12x" gives "" like an empty text does.
        if (s.empty() || end == s.c_str() || *end != '\0') return "";
    } else {
        return "";
    }
    double p = std::pow(10.0, precision);
    // Cuts and does not round, so the text shows no more than there is: with precision 1, 12345
    // becomes 1.2 and 99999999 becomes 9999.9 of the smaller unit.
    auto cut = [&](double unit) { return kit::numberText(std::floor(v / unit * p) / p); };
    // The larger unit has to be tested first, since its values also pass the test for the smaller
    // one.
    if (v >= 100000000) return cut(100000000) + "亿";
    if (v >= 10000) return cut(10000) + "万";
    // Smaller and negative values come back as a JSON number, also when the input was text, so
    // callers must accept both kinds.
    return v;
}

// ---- pictures and states ----

Node* loadMoneyTexture(Node* image, const std::string& kind) {
    if (!image) return nullptr;
    // An unknown kind gives an empty name, and the image then keeps the picture it has.
    std::string pic = kind == "vcoin" ? "img_vcoin.png" : kind == "bcoin" ? "img_vcoin_bind.png" : kind == "gold" ? "img_gmoney.png" : "";
    if (!pic.empty()) loadTextureToVirutalSize(image, pic);
    return image;
}

Node* loadTextureToVirutalSize(Node* view, const std::string& name) {
    if (!view || name.empty()) return view;
    util::loadTexture(engine::NodeRef(view), name);
    if (auto* iv = dynamic_cast<ui::ImageView*>(view)) iv->setSizedFromContent(true);
    return view;
}

Node* loadBigTexture(Node* view, const std::string& name, bool keepSize) {
    auto* iv = dynamic_cast<ui::ImageView*>(view);
    if (!iv) return view;
    // Read before loading, so that the old size is still at hand if the new picture changes it.
    engine::Size keep = iv->getContentSize();
    iv->loadTexture("uiimage/" + name);
    if (keepSize)
        iv->setContentSize(keep);
    else
        iv->setSizedFromContent(true);
    return view;
}

void setSpriteGray(Node* sprite, bool gray) {
    auto* s = dynamic_cast<engine::Sprite*>(sprite);
    if (!s) return;
    // Turning grey off sets full opacity and does not bring back an earlier value.
    s->setOpacity(gray ? 100 : 255);
    s->setGrey(gray);
}

void setGray(Node* widget, bool gray) {
    if (!widget) return;
    if (auto* iv = dynamic_cast<ui::ImageView*>(widget)) {
        iv->setGrey(gray);
    } else if (auto* b = dynamic_cast<ui::Button*>(widget)) {
        // A button shows grey through its bright flag. delayEnabled uses the same flag, so the end
        // of a dimming delay makes a grey button bright again.
        b->setBright(!gray);
    } else if (dynamic_cast<engine::Sprite*>(widget)) {
        setSpriteGray(widget, gray);
    }
}

Node* setAlreadyGot(Node* widget, bool got, const std::string& picture) {
    if (!widget) return nullptr;
    // Finding the stamp by name keeps repeated calls from adding a second one, and lets a later
    // call with got false remove it.
    Node* stamp = widget->getChildByName("_img_already_got_");
    if (!got) {
        if (stamp) stamp->removeFromParent();
        return nullptr;
    }
    if (!stamp) {
        auto img = ui::ImageView::create();
        img->setName("_img_already_got_");
        widget->addChild(img);
        stamp = img.get();
    }
    // Loaded for an existing stamp too, so a call with another picture changes it.
    loadTextureToVirutalSize(stamp, picture);
    stamp->setAnchorPoint({0.5f, 0.5f});
    auto sz = widget->getContentSize();
    auto a = widget->getAnchorPoint();
    stamp->setPosition({sz.width * (0.5f - a.x), sz.height * (0.5f - a.y)});
    return stamp;
}

Node* FadeIn(Node* widget, double seconds, uint8_t startOpacity) {
    if (!widget) return nullptr;
    // Lets the children fade together with the widget.
    util::setCascadeOpacityEnabled(widget, true);
    widget->setOpacity(startOpacity);
    widget->runAction(engine::FadeIn::create(seconds));
    return widget;
}

// ---- effects ----

Node* showBinEffect(const std::string& effectId, Node* widget, BinEffectOptions o, std::function<void()> onEnd,
                    std::function<void()> beforeStart) {
    if (!widget) return nullptr;
    // A sprite plays the effect itself. Another node gets a child named after the effect, so the
    // same effect shown again reuses that child, while a different one gets its own.
    bool isSprite = dynamic_cast<engine::Sprite*>(widget) != nullptr;
    Node* sprite = widget;
    if (!isSprite) {
        std::string name = "__effect" + effectId;
        sprite = widget->getChildByName(name);
        if (!sprite) {
            auto s = engine::Sprite::create();
            s->setName(name);
            s->setAnchorPoint({0.5f, 0.5f});
            // The alignment is a share of the widget's size: 0.5 in a width of 200 puts the sprite
            // at 100. It counts only when the child is created.
            Vec2 al = o.align.value_or(Vec2{0.5f, 0.5f});
            auto sz = widget->getContentSize();
            s->setPosition({sz.width * al.x, sz.height * al.y});
            widget->addChild(s);
            sprite = s.get();
        }
    }
    if (o.rotation) sprite->setRotation(*o.rotation);
    // The common scale goes first, so a given scaleX or scaleY replaces it on its own axis.
    if (o.scale) sprite->setScale(*o.scale);
    if (o.scaleX) sprite->setScaleX(*o.scaleX);
    if (o.scaleY) sprite->setScaleY(*o.scaleY);
    if (o.offset) sprite->setPosition(sprite->getPosition() + *o.offset);
    if (auto* s = dynamic_cast<engine::Sprite*>(sprite)) {
        // An explicit blend pair wins over the additive flag.
        if (o.blend)
            s->setBlendFunc(engine::BlendFunc{static_cast<uint32_t>(o.blend->first), static_cast<uint32_t>(o.blend->second)});
        else if (o.additive)
            s->setBlendFunc(engine::BlendFunc::ADDITIVE);
    }
    engine::NodeRef ref(sprite);
    int loop = o.loop;
    auto endStep = [ref, loop, isSprite, onEnd] {
        // With a positive loop count the child made for the effect is removed at the end; a sprite
        // passed in by the caller stays.
        if (loop > 0 && !isSprite)
            if (auto n = ref.lock()) n->removeFromParent();
        if (onEnd) onEnd();
    };
    if (beforeStart) beforeStart();
    sprite->setVisible(true);
    // If playback does not start, the end step runs at once, so a caller waiting for onEnd is
    // still told.
    if (!services::kitHost().playBinAnimate(*sprite, 4, effectId, 0, loop, o.typeJpg, false, endStep)) endStep();
    // The end step may already have removed the child, so the bare pointer is returned only while
    // its node lives.
    return ref.alive() ? sprite : nullptr;
}

void removeBinEffectFrom(Node* widget) {
    if (!widget) return;
    // Collected first, because removing a child changes the list that is being walked.
    std::vector<Node*> drop;
    for (auto& c : widget->getChildren())
        if (c->getName().find("__effect") != std::string::npos) drop.push_back(c.get());
    for (Node* c : drop) c->removeFromParent();
}

std::optional<bool> hasBinEffect(Node* widget) {
    // No value means that there was no widget to ask, as distinct from false for a widget without
    // effects.
    if (!widget) return std::nullopt;
    for (auto& c : widget->getChildren())
        if (c->getName().find("__effect") != std::string::npos) return true;
    return false;
}

// ---- appearance pictures ----

namespace {
void showMini(Node* sprite, const std::string& folder, int id, bool stop) {
    auto* s = dynamic_cast<engine::Sprite*>(sprite);
    if (!s) return;
    // An id of -1 hides the sprite and leaves its picture and actions alone.
    if (id == -1) {
        s->setVisible(false);
        return;
    }
    if (stop) s->stopAllActions();
    s->setTexture("miniavatar/" + folder + "/" + std::to_string(id) + ".png");
    s->setVisible(true);
}
// Male looks keep the id. For a female role 1000 becomes 1001, and another id such as 1200 becomes
// 6200 if the global setting is above 0.
int femaleWeapon(int id) {
    if (kit::ownAttr(Const::net_gender) != Const::SEX_FEMALE) return id;
    if (id == 1000) return 1001;
    return G().num("G_WEAPON_GENDER_DIFF") > 0 ? id + 5000 : id;
}
}  // namespace

void showCloth(Node* sprite, int id) { showMini(sprite, "cloth", id, false); }
void showFashionCloth(Node* sprite, int id) { showMini(sprite, "cloth", id, false); }
// Unlike the cloth functions, the weapon ones adapt the id to the role's gender and stop the
// sprite's running actions.
void showWeapon(Node* sprite, int id) { showMini(sprite, "weapon", femaleWeapon(id), true); }
void showFashionWeapon(Node* sprite, int id) { showMini(sprite, "weapon", femaleWeapon(id), true); }
void showWing2(Node* sprite, std::optional<int> stage) {
    auto* s = dynamic_cast<engine::Sprite*>(sprite);
    if (!s || !stage) return;
    s->stopAllActions();
    s->setVisible(true);
    // The size is put back after the change, so wing pictures of different sizes fill the same
    // box. Stage 3 loads 1003.png.
    auto keep = s->getContentSize();
    s->setTexture("miniavatar/wing/" + std::to_string(1000 + *stage) + ".png");
    s->setContentSize(keep);
}

// ---- appearance animations ----

namespace {
// The tile centre from a tile's corner (TILE_CENTER_WIDTH and TILE_CENTER_HEIGHT): where the
// figure's feet stand from the point the frames are placed from.
constexpr float kTileCenterW = 32, kTileCenterH = 21.5f;
}  // namespace

Node* showBinCloth(Node* widget, int lookId, BinClothOptions o, std::function<void()> onCycleEnd) {
    if (!widget) return nullptr;
    auto* sprite = dynamic_cast<engine::Sprite*>(widget);
    if (!sprite) {
        sprite = dynamic_cast<engine::Sprite*>(widget->getChildByName("__ClothSprite__"));
        if (!sprite) {
            auto s = engine::Sprite::create();
            s->setName("__ClothSprite__");
            s->setAnchorPoint({0.5f, 0.5f});
            auto sz = widget->getContentSize();
            s->setPosition(o.pos.value_or(Vec2{sz.width / 2, sz.height / 2}));
            widget->addChild(s);
            sprite = s.get();
        }
    }
    // The first call stores the sprite's position in its user data, and later calls return to it.
    // Offsets and the moves made for each frame would otherwise add up from call to call.
    platform::Json& home = sprite->userData();
    if (!home.is_object() || !home.contains("_x")) {
        if (!home.is_object()) home = platform::Json::object();
        home["_x"] = sprite->getPositionX();
        home["_y"] = sprite->getPositionY();
    } else {
        sprite->stopAllActions();
        sprite->setRotation(0);
        sprite->setPosition(home["_x"].get<float>(), home["_y"].get<float>());
    }
    const Vec2 from = sprite->getPosition() + Vec2{o.offX, o.offY};
    sprite->setPosition(from);
    sprite->setScale(o.scale);
    const int group = o.cType == "wing" ? native::BIZ_GROUP_FABAO : native::BIZ_GROUP_CLOTH;
    auto clip = native::AnimationManager::getInstance().clipRef(group, lookId, o.state);
    bool mirrored = false;
    // With nothing to play, the sprite is returned already moved and scaled but without an
    // animation. The check also keeps the frame count used as a divisor below from being 0.
    if (!clip || clip->framesFor(o.dir, mirrored).empty()) return sprite;
    const float scale = o.scale;
    auto frame = std::make_shared<size_t>(0);
    engine::NodeRef ref(sprite);
    auto show = [ref, clip, dir = o.dir, from, scale, frame] {
        auto node = ref.lock();
        auto* s = dynamic_cast<engine::Sprite*>(node.get());
        if (!s) return;
        bool mirror = false;
        auto frames = clip->framesFor(dir, mirror);
        const native::AnimFrame& f = frames[*frame % frames.size()];
        // Set before the position is worked out, since the height used there is that of the new
        // picture.
        s->setSpriteFrame(native::AnimationManager::getInstance().framePicture(f.image));
        s->setFlippedX(mirror);
        // The picture's centre from the feet; mirrored directions mirror it.
        const float cx = float(mirror ? -f.offsetX : f.offsetX);
        const float cy = float(f.offsetY) + s->getContentSize().height / 2;
        // At scale 1 an offsetX of 10 places the centre 10 + 32 = 42 right of the start, or -10 +
        // 32 = 22 when mirrored. An offsetY of 5 with a height of 100 gives 55 - 21.5 = 33.5 up.
        s->setPosition(from + Vec2{(cx + kTileCenterW) * scale, (cy - kTileCenterH) * scale});
        *frame = (*frame + 1) % frames.size();
    };
    auto cycle = [ref, frame, onCycleEnd] {
        // show has already moved on to the next frame, so 0 here means that the last one was shown
        // for its full delay. With four frames this step sees 1, 2, 3 and 0. Without a callback
        // the animation repeats.
        if (*frame != 0 || !onCycleEnd) return;
        // Stopped before the callback, so an animation that the callback starts on this sprite
        // keeps running.
        if (auto s = ref.lock()) s->stopAllActions();
        onCycleEnd();
    };
    sprite->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::CallFunc::create(show), engine::DelayTime::create(o.delay), engine::CallFunc::create(cycle)})));
    return sprite;
}

void showWing(Node* sprite, std::optional<int> stage, BinClothOptions o) {
    if (!sprite || !stage) return;
    // The options were passed by value, so the caller's own set keeps its type. Stage 3 plays look
    // 1003.
    o.cType = "wing";
    showBinCloth(sprite, 1000 + *stage, o);
}

// ---- map ----

void checkShenMiRen() { checkShenMiRen(native::NetCC::getInstance().getMap()); }

// Taking the map as an argument lets a caller apply the setting to a map other than the one NetCC
// holds.
void checkShenMiRen(const native::LogicMap* map) { UserConfig::applyShieldWing(map); }

}  // namespace MyUtil
