/*
 * Clones one day card into seven, fills them from the server's data and turns them as a ring
 * around a centre card. A card's slot is its logical place: it changes when a move starts, while
 * the widget arrives later. Taps and swipes both end in tapCard, and a count of moving cards
 * blocks a second turn until the last one has arrived. New data overrides all of this: draw stops
 * the moves and puts the cards back around the server's day.
 */
#include "app/panels/kaiqu/Panel_kaiqu_jingji.h"

#include <cmath>

#include "app/manager/LayerManager.h"
#include "app/manager/RedNodeManager.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "app/util/Widget.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

// Least horizontal distance of a swipe: a travel of 29 is ignored, one of 30 turns the cards.
constexpr float kSwipe = 30;
constexpr double kMove = 0.4;

}  // namespace

void Panel_kaiqu_jingji::onOpen(const PanelEvent& event) {
    // The cards are made before the base class opens the page, so a draw that follows finds them
    // in place.
    makeCards();
    if (Widget* area = control("box_touch")) {
        // The callbacks hold only a weak reference to `live_`, which expires with the panel. Each
        // checks it before it touches `this`, since the listener may outlast the panel.
        std::weak_ptr<int> live = live_;
        auto swipe = TouchListener::create();
        // Touches pass on to the cards, so a tap inside the swipe area still reaches the card's
        // own click.
        swipe->setSwallowTouches(false);
        swipe->onTouchBegan = [live, this](const Touch& t) { return live.lock() && swipeBegan(t.location); };
        swipe->onTouchEnded = [live, this](const Touch& t) {
            if (live.lock()) swipeEnded(t.location);
        };
        director().eventDispatcher().addTouchListenerWithSceneGraphPriority(swipe, area);
    }
    KaiquPage::onOpen(event);
}

void Panel_kaiqu_jingji::makeCards() {
    Widget* first = control("box_1");
    if (!first || !first->getParent()) return;
    Node* parent = first->getParent();
    centreX_ = first->getPositionX();
    // The layout's titles are kept before any draw replaces them; drawDay puts them back when the
    // rules give no title of their own.
    if (Button* b = kaiqu::childButton(first, "btn_first")) firstTitle_ = b->getTitleText();
    if (Button* b = kaiqu::childButton(first, "btn_all")) allTitle_ = b->getTitleText();
    cards_[0] = NodeRef(first);
    for (int n = 2; n <= kaiqu::kCards; ++n) {
        WidgetPtr copy = MyUtil::cloneWidget(first);
        // A failed copy leaves its place in `cards_` empty. card() then gives null for that day
        // and the loops pass over it.
        if (!copy) continue;
        copy->setName("box_" + std::to_string(n));
        parent->addChild(copy);
        cards_[size_t(n - 1)] = NodeRef(copy.get());
    }
    std::weak_ptr<int> live = live_;
    for (int n = 1; n <= kaiqu::kCards; ++n) {
        Widget* c = card(n);
        if (!c) continue;
        c->setTouchEnabled(true);
        c->addClickEventListener([live, this, n](Widget*) {
            if (live.lock()) tapCard(n);
        });
        // Until the first data the cards stand around day 1.
        const int s = kaiqu::slotOf(1, n);
        const kaiqu::Slot& slot = kaiqu::slots()[size_t(s - 1)];
        slot_[size_t(n - 1)] = s;
        c->setPositionX(centreX_ + slot.dx);
        c->setScale(slot.scale);
        c->setLocalZOrder(slot.leftOrder);
        if (Widget* veil = kaiqu::child(c, "box_mask")) veil->setVisible(s != 1);
    }
}

// Null for a number outside 1 to 7, a copy that failed or a node that is gone. Look the card up
// again in delayed code instead of keeping the pointer.
Widget* Panel_kaiqu_jingji::card(int n) const {
    if (n < 1 || n > kaiqu::kCards) return nullptr;
    return dynamic_cast<Widget*>(cards_[size_t(n - 1)].lock().get());
}

// Needs the card's slot to be set first, as the dot's offset depends on the side: -253 for the
// centre and the left, -10 for the right. The old dot is removed before `dotted_` is checked, so a
// dot that is no longer due disappears too.
void Panel_kaiqu_jingji::placeDot(int n) {
    services::RedDots* dots = redDots();
    Widget* c = card(n);
    if (!dots || !c) return;
    NodeRef ref(c);
    dots->removeRedNodeFrom(ref);
    if (!dotted_[size_t(n - 1)]) return;
    const float dx = kaiqu::slots()[size_t(slot_[size_t(n - 1)] - 1)].dx;
    dots->addRedNodeTo(ref, RedNodeManager::kDefaultPic, {0.98f, 0.93f}, dx <= 0 ? Vec2{-253, 10} : Vec2{-10, 10});
}

void Panel_kaiqu_jingji::draw(const Json& result) {
    // Held at 1 or more, because 0 stands for "no data yet" and would let tapCard accept every
    // day.
    svrday_ = int(std::max(1LL, kaiqu::integer(result, "svrday", 1)));
    if (Widget* box = control("box_jingji")) kaiqu::setChildText(box, "txt_kaiqu", kaiqu::serverDayText(result));
    const int centre = kaiqu::centreDay(svrday_);
    for (int n = 1; n <= kaiqu::kCards; ++n) {
        Widget* c = card(n);
        if (!c) continue;
        // A stopped move never runs its arrival callback, so it no longer counts itself out of
        // `moving_`. That is why the count is set to 0 after this loop; otherwise taps would stay
        // refused.
        c->stopAllActions();
        const int s = kaiqu::slotOf(centre, n);
        const kaiqu::Slot& slot = kaiqu::slots()[size_t(s - 1)];
        // Slots are stored for all cards before drawDay runs, since placeDot reads them. A card
        // the player had turned to the centre gives way to the server day's card here.
        slot_[size_t(n - 1)] = s;
        c->setPositionX(centreX_ + slot.dx);
        c->setScale(slot.scale);
        c->setLocalZOrder(slot.leftOrder);
        if (Widget* veil = kaiqu::child(c, "box_mask")) veil->setVisible(s != 1);
        kaiqu::image(kaiqu::child(c, "img_day"), "img_kqjjd" + std::to_string(n) + ".png");
        kaiqu::image(kaiqu::child(c, "img_name"), "img_jjjl" + std::to_string(n) + ".png");
    }
    moving_ = 0;
    // Days without an entry (a short list) show their goals with both buttons dimmed.
    const Json& days = kaiqu::listOf(result, "jingji");
    for (int k = 1; k <= kaiqu::kCards; ++k) drawDay(k, kaiqu::at(days, size_t(k - 1)));
}

void Panel_kaiqu_jingji::drawDay(int k, const Json& entry) {
    Widget* c = card(k);
    if (!c) return;
    // The lookups with value() below need an object, so the null entry of a missing day becomes an
    // empty one.
    const Json e = entry.is_object() ? entry : Json::object();
    kaiqu::setChildText(c, "txt_first", kaiqu::leaderText(k, svrday_, e));
    kaiqu::setChildText(c, "txt_first_need", kaiqu::leaderNeedText(k, svrday_, e));
    kaiqu::setChildText(c, "txt_all_need", std::string(kaiqu::allGoal(k)));
    Widget* imgFirst = kaiqu::child(c, "img_first");
    Com_item* firstCell = kaiqu::showCell(imgFirst, e.value("firstitem", Json()), Json(), true);
    if (imgFirst) {
        // The effect is taken off first, as each draw reuses the same image and would otherwise
        // add another.
        MyUtil::removeBinEffectFrom(imgFirst);
        MyUtil::BinEffectOptions o;
        o.offset = Vec2{12, 10};
        MyUtil::showBinEffect("900045", imgFirst, o);
    }
    kaiqu::showCell(kaiqu::child(c, "img_all"), e.value("quanmitem", Json()), e.value("quanmnum", Json()), false);

    const std::string leader = activity::str(e, "firstname");
    // An empty leader name is ruled out first, so a day without a leader never counts as the
    // player's own, even while the own name is empty.
    const bool own = !leader.empty() && leader == kaiqu::ownName();
    const auto b = kaiqu::raceButtons(k, svrday_, own, activity::str(e, "firstlq") == "lingqu", kaiqu::integer(e, "con") == 1);
    // Remembered beyond this draw, because a later turn places the dot again without new data.
    dotted_[size_t(k - 1)] = b.dot;
    placeDot(k);

    activity::ButtonDraw first;
    first.title = b.firstTitle.empty() ? firstTitle_ : b.firstTitle;
    first.look = b.first;
    first.glow = b.firstGlow;
    if (b.firstTap == kaiqu::FirstTap::Claim) {
        const auto cells = kaiqu::refs({firstCell});
        first.onTap = [this, k, cells](Widget*) {
            // The request goes out even with a full bag; only the flying item is left out when no
            // cell is free. The flight takes just those cells that still exist at the time of the
            // tap.
            send("reqJingjiFirst", {{"index", k}});
            if (kaiqu::freeBagCells() >= 1) activity::fly(kaiqu::alive(cells));
        };
    } else if (b.firstTap == kaiqu::FirstTap::Tomorrow) {
        first.lock = 0;
        first.onTap = [](Widget*) { kaiqu::notice("明日可领取竞技第一名奖励", 1); };
    }
    activity::drawButton(kaiqu::childButton(c, "btn_first"), first);

    activity::ButtonDraw all;
    all.title = allTitle_;
    all.look = b.all;
    all.glow = b.allGlow;
    if (b.allClaim) all.onTap = [this, k](Widget*) { send("reqJingjiAll", {{"index", k}}); };
    activity::drawButton(kaiqu::childButton(c, "btn_all"), all);
}

void Panel_kaiqu_jingji::tapCard(int v) {
    if (v < 1 || v > kaiqu::kCards) return;
    // On server day 3 the card of day 4 can still be turned to, while day 5 only shows the notice.
    // This stands before the check for moving cards, so the notice also appears during a turn.
    if (svrday_ > 0 && !kaiqu::viewable(v, svrday_)) {
        kaiqu::notice(kaiqu::notViewableText(svrday_), 0);
        return;
    }
    if (moving_ > 0) return;
    // A card left of the centre has a negative dx, so bringing it in turns the ring to the right.
    const bool right = kaiqu::slots()[size_t(slot_[size_t(v - 1)] - 1)].dx < 0;
    // Called with `own` false, this gives the order for the time of the move: leftOrder when
    // turning right, rightOrder when turning left. On arrival each moved card takes the opposite
    // one, the order of its own direction.
    auto orderOf = [right](const kaiqu::Slot& s, bool own) { return (own ? right : !right) ? s.rightOrder : s.leftOrder; };
    std::array<int, kaiqu::kCards> target{};
    bool any = false;
    for (int n = 1; n <= kaiqu::kCards; ++n) {
        target[size_t(n - 1)] = kaiqu::slotOf(v, n);
        if (Widget* c = card(n)) c->setLocalZOrder(orderOf(kaiqu::slots()[size_t(target[size_t(n - 1)] - 1)], false));
        // A tap on the centre card gives every card the slot it already has, so nothing moves and
        // no veil changes.
        any = any || target[size_t(n - 1)] != slot_[size_t(n - 1)];
    }
    if (any) {
        for (int n = 1; n <= kaiqu::kCards; ++n)
            if (Widget* c = card(n))
                if (Widget* veil = kaiqu::child(c, "box_mask")) veil->setVisible(true);
        std::weak_ptr<int> live = live_;
        for (int n = 1; n <= kaiqu::kCards; ++n) {
            Widget* c = card(n);
            const int to = target[size_t(n - 1)];
            if (!c || to == slot_[size_t(n - 1)]) continue;
            // The new slot is stored at the start of the move, so slotOfCard already reports the
            // destination.
            slot_[size_t(n - 1)] = to;
            const kaiqu::Slot& slot = kaiqu::slots()[size_t(to - 1)];
            // One count for each card that really moves. With all seven under way it climbs to 7,
            // and the arrival that brings it back to 0 ends the turn.
            ++moving_;
            auto arrive = [live, this, n, to, right]() {
                if (!live.lock()) return;
                Widget* w = card(n);
                const kaiqu::Slot& s = kaiqu::slots()[size_t(to - 1)];
                if (w) w->setLocalZOrder(right ? s.rightOrder : s.leftOrder);
                if (w && to == 1)
                    if (Widget* veil = kaiqu::child(w, "box_mask")) veil->setVisible(false);
                // Dots wait for the last arrival, because a card that changed sides needs the
                // other offset.
                if (--moving_ == 0)
                    for (int m = 1; m <= kaiqu::kCards; ++m)
                        if (dotted_[size_t(m - 1)]) placeDot(m);
            };
            c->runAction(Sequence::create({Spawn::create({MoveTo::create(kMove, {centreX_ + slot.dx, c->getPositionY()}),
                                                          ScaleTo::create(kMove, slot.scale)}),
                                           CallFunc::create(arrive)}));
        }
    }
    kaiqu::click();
}

// Returning true claims the touch, and only a claimed touch reaches swipeEnded. A hidden area
// claims none.
bool Panel_kaiqu_jingji::swipeBegan(Vec2 p) {
    Widget* area = control("box_touch");
    if (!area || !util::shownInTree(area) || !util::hitTest(area, p)) return false;
    swipeBegin_ = p;
    return true;
}

void Panel_kaiqu_jingji::swipeEnded(Vec2 p) {
    const float dx = p.x - swipeBegin_.x;
    if (std::fabs(dx) < kSwipe) return;
    // A swipe to the left brings the card of slot 2 to the centre, one to the right that of slot 7.
    const int wanted = dx < 0 ? 2 : kaiqu::kCards;
    // From x = 200 to 160 dx is -40, so the card in slot 2 is looked up and handed to tapCard. The
    // swipe thereby obeys the same limits as a tap: the day notice and the refusal during a turn.
    for (int n = 1; n <= kaiqu::kCards; ++n)
        if (slot_[size_t(n - 1)] == wanted) {
            tapCard(n);
            return;
        }
}

CLIENT_REGISTER_PANEL(Panel_kaiqu_jingji)
