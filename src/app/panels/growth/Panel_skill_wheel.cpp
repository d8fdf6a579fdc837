// The key wheel view of the skills screen.
#include <string>

#include "app/core/Const.h"
#include "app/panels/growth/GrowthWidgets.h"
#include "app/panels/growth/Panel_skill.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/services/MainScreen.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "app/util/Widget.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kDragPicture = "img_dragging";

// Passes a null key or a missing child through as null, so callers test the icon and not the key.
ImageView* keyIcon(Widget* key) { return key ? kit::find<ImageView>(key, "imageskill") : nullptr; }

// The visible cell of a source list under a point, with its index (from 1).
std::pair<Widget*, int> cellUnder(Widget* list, Vec2 p) {
    // Com_listView keeps its cells in a grid of its own, which is why the search runs over the
    // grid's items and not the list's. The index is the cell's tag. No grid, or a point between
    // cells, gives a null cell and index 0.
    auto grid = list ? Com_listView::getWidget(list) : nullptr;
    if (!grid) return {nullptr, 0};
    for (Widget* cell : grid->getItems())
        if (cell && cell->isVisible() && util::hitTest(cell, p)) return {cell, cell->getTag()};
    return {nullptr, 0};
}

}  // namespace

Widget* Panel_skill::key(int k) const { return control("image" + std::to_string(k)); }

// Swaps the two boxes and asks the script for the assigned ids. It can run at each entry to the
// view: the handlers go in once, while both source lists are built anew and so follow the present
// bag.
void Panel_skill::enterWheel() {
    if (Widget* info = control("box_skillinfo")) info->setVisible(false);
    if (Widget* wheel = control("box_skillset")) wheel->setVisible(true);
    items::sendScript(kEntry, Json{{"actionid", "reqSkillIds"}});
    installWheelHandlers();
    fillSources();
}

void Panel_skill::installWheelHandlers() {
    // The flag is set after the layer is known to exist, so a call made without a layer leaves it
    // false and a later entry tries again.
    auto layer = touchLayer_.lock();
    if (handlersInstalled_ || !layer) return;
    handlersInstalled_ = true;
    // Both handlers are bound to the layer, so they end with the screen's widget; the token guards
    // against a touch that comes after the screen object went.
    std::weak_ptr<int> live = replySerial_;
    // Wraps a handler so that it runs while the token can still be locked. `this` may be dangling
    // once the token has expired, so it must not be used ahead of that test.
    auto guarded = [live, this](auto fn) {
        return [live, this, fn](const Touch& t) {
            if (live.lock()) fn(this, t);
        };
    };
    auto swipe = TouchListener::create();
    // The swipe lets its touch go on to other listeners, while the drag keeps a touch once
    // dragBegan has accepted it.
    swipe->setSwallowTouches(false);
    swipe->onTouchBegan = [live, this](const Touch& t) { return live.lock() && swipeBegan(t.location); };
    swipe->onTouchEnded = guarded([](Panel_skill* p, const Touch& t) { p->swipeEnded(t.location); });
    director().eventDispatcher().addTouchListenerWithSceneGraphPriority(swipe, layer.get());
    auto drag = TouchListener::create();
    drag->setSwallowTouches(true);
    drag->onTouchBegan = [live, this](const Touch& t) { return live.lock() && dragBegan(t.location); };
    drag->onTouchMoved = guarded([](Panel_skill* p, const Touch& t) { p->dragMoved(t.location); });
    drag->onTouchEnded = guarded([](Panel_skill* p, const Touch& t) { p->dragEnded(t.location); });
    // A cancelled touch drops the picture and the id without storing anything; source_ can stay,
    // as dragBegan resets it.
    drag->onTouchCancelled = guarded([](Panel_skill* p, const Touch&) {
        p->clearDragAreas();
        p->dragId_ = 0;
    });
    director().eventDispatcher().addTouchListenerWithSceneGraphPriority(drag, layer.get());
}

void Panel_skill::fillSources() {
    // dragBegan turns a cell's index back into an entry of jobSkills_, so the ids must be listed
    // in that same order.
    if (auto* list = items::control<ListView>(*this, "list_skillsets")) {
        Com_listView::create(list, jobSkillIds(), growth::gridOptions(2, 4, 12, 34, true),
                             [this](Widget* cell, const Json& entry, int, Com_listView&) {
                                 const int id = entry.is_number_integer() ? entry.get<int>() : 0;
                                 auto* icon = kit::find<ImageView>(cell, "imageskill");
                                 if (icon) icon->loadTextureAny(skillIcon(id));
                                 growth::setLabel(kit::find(cell, "name"), skillName(id));
                             });
        list->refreshView();
    }
    auto n = ctx().net();
    auto* list = items::control<ListView>(*this, "list_item");
    if (!n || !list) return;
    Json positions = Json::array();
    // Positions run from 0 to open - 1, so slots added to the bag are searched too.
    const int open = Const::ITEM_BAG_SIZE + n->items()->mBagSlotAdd;
    for (int pos = 0; pos < open; ++pos) {
        const NetItem* item = n->items().getNetItem(pos);
        // Empty slots are left out, so a cell's index in this list is not its bag position; the
        // position travels as the cell's entry.
        if (!item || item->mTypeID <= 0) continue;
        // An item without a definition is still put to the rule, with subtype 0.
        const ItemDef* def = n->items().getItemDefByID(Json(item->mTypeID));
        if (growth::keyItemAllowed(item->mTypeID, def ? def->SubType : 0)) positions.push_back(pos);
    }
    Com_listView::create(list, positions, growth::gridOptions(3, 6, 13, 15, false), [](Widget* cell, const Json& entry, int, Com_listView&) {
        if (entry.is_number_integer()) MyUtil::showItemByPos(cell, entry);
    });
    // Placed now: the drag test finds the cells under the finger.
    list->refreshView();
}

void Panel_skill::drawKeys() {
    for (int k = 1; k <= growth::kKeys; ++k) {
        ImageView* icon = keyIcon(key(k));
        if (!icon) continue;
        // Hidden first, so a key whose entry is missing or has no picture ends up blank and
        // doesn't keep its old icon.
        icon->setVisible(false);
        // Keys count from 1 and keys_ from 0. With five entries, key 5 reads keys_[4] and key 6
        // gets a null entry.
        const Json entry = size_t(k) <= keys_.size() ? keys_[size_t(k - 1)] : Json();
        const std::string picture = growth::keyPicture(entry);
        if (picture.empty()) continue;
        icon->loadTextureAny(picture);
        // get<double>() needs a number, so keyPicture must have returned an empty string for
        // anything else. An entry of 999 is drawn at 1.08, one of 1000 at normal size.
        icon->setScale(entry.get<double>() < 1000 ? 1.08f : 1.0f);
        icon->setVisible(true);
    }
}

void Panel_skill::layOutKeys() {
    // Without a result places_ becomes empty, the keys stay where they are and swipeEnded turns no
    // page.
    places_ = growth::wheelPlaces(control("box_skills"), key(1));
    if (!places_) return;
    for (int k = 1; k <= growth::kKeys; ++k)
        if (Widget* w = key(k)) {
            // A turn still running would go on moving the key away from the place set here.
            w->stopAllActions();
            w->setPosition((*places_)[size_t(k - 1)]);
        }
    // Key k now stands at place k, which is the arrangement of page 1; the next swipe counts from
    // it.
    page_ = 1;
}

void Panel_skill::clearKeys(const Json& ids) {
    for (int k = 1; k <= growth::kKeys; ++k)
        if (ImageView* icon = keyIcon(key(k))) icon->setVisible(false);
    if (services::SkillWheel* w = services::skillWheel()) w->resetSkillPos(ids);
}

bool Panel_skill::swipeBegan(Vec2 p) {
    Widget* area = control("box_touch");
    // A hidden box still has an area, so visibility up the tree is tested as well as the point.
    if (!area || !util::shownInTree(area) || !util::hitTest(area, p)) return false;
    swipeBegin_ = p;
    return true;
}

void Panel_skill::swipeEnded(Vec2 p) {
    const std::optional<int> to = growth::swipePage(swipeBegin_, p, page_);
    // Before the first layout there are no places to move to.
    if (!to || !places_) return;
    // Tells turnPlaces the direction: going from page 1 to 2 is forward, from 2 to 1 is back.
    const bool next = *to > page_;
    for (int k = 1; k <= growth::kKeys; ++k) {
        Widget* w = key(k);
        if (!w) continue;
        std::vector<Vec2> points;
        // Each key gets the row of places it passes through, and the spline leads it along them.
        // Places count from 1, the array from 0.
        for (int place : growth::turnPlaces(k, page_, next)) points.push_back((*places_)[size_t(place - 1)]);
        w->stopAllActions();
        w->runAction(CardinalSplineTo::create(growth::kTurnTime, points, growth::kTension));
    }
    // Set while the keys are still moving, so a quick second swipe counts from the page being
    // turned to.
    page_ = *to;
}

bool Panel_skill::dragBegan(Vec2 p) {
    // Cleared before any test, so a touch that is refused leaves nothing of the previous drag
    // behind.
    source_ = Source::None;
    dragId_ = 0;
    Widget* skillArea = control("box_drag_skill");
    Widget* itemArea = control("box_drag_item");
    if (skillArea && util::shownInTree(skillArea) && util::hitTest(skillArea, p)) {
        auto [cell, index] = cellUnder(control("list_skillsets"), p);
        if (!cell) return false;
        source_ = Source::Skills;
        // Index 1 is jobSkills_[0]. An index outside the list leaves dragId_ at 0: the touch is
        // still taken, but dragMoved and dragEnded then do nothing with it.
        if (index >= 1 && size_t(index) <= jobSkills_.size()) dragId_ = jobSkills_[size_t(index - 1)].skill_id;
        return true;
    }
    if (itemArea && util::shownInTree(itemArea) && util::hitTest(itemArea, p)) {
        auto [cell, index] = cellUnder(control("list_item"), p);
        if (!cell) return false;
        source_ = Source::Items;
        // The dragged thing is the item's type, never its bag position.
        Com_item* item = MyUtil::showItemByPos(cell);
        const NetItem* record = item ? item->getNetItem() : nullptr;
        if (record && record->mTypeID > 0) dragId_ = record->mTypeID;
        return true;
    }
    return false;
}

void Panel_skill::dragMoved(Vec2 p) {
    if (dragId_ == 0) return;
    Widget* area = control(source_ == Source::Skills ? "box_drag_skill" : "box_drag_item");
    if (!area) return;
    // The picture is made at the first move and not at the touch, so a plain tap has none and
    // dragEnded stores nothing for it.
    auto picture = dragPicture_.lock();
    if (!picture) {
        NodePtr made;
        if (source_ == Source::Skills) {
            made = ImageView::create(skillIcon(dragId_));
        } else {
            auto cell = Com_itemById::create(Json(dragId_));
            cell->clearBg();
            cell->setAnchorPoint({0.5f, 0.5f});
            made = cell;
        }
        made->setName(kDragPicture);
        // The area owns the picture and dragPicture_ merely watches it, so emptying the area is
        // enough to end it.
        area->addChild(made, 10);
        dragPicture_ = NodeRef(made.get());
        picture = made;
    }
    picture->setPosition(area->convertToNodeSpace(p));
}

void Panel_skill::dragEnded(Vec2 p) {
    const int id = dragId_;
    // Has to be read before clearDragAreas, which takes the picture out of its parent and may
    // destroy it.
    const bool dragged = bool(dragPicture_.lock());
    clearDragAreas();
    dragId_ = 0;
    if (!dragged || id == 0 || !util::hitTest(control("box_skills"), p)) return;
    for (int k = 1; k <= growth::kKeys; ++k) {
        Widget* w = key(k);
        if (!util::hitTest(w, p)) continue;
        if (ImageView* icon = keyIcon(w)) {
            if (source_ == Source::Skills) {
                icon->loadTextureAny(skillIcon(id));
            } else {
                auto n = ctx().net();
                const ItemDef* def = n ? n->items().getItemDefByID(Json(id)) : nullptr;
                // An item without a definition falls back to picture 0.
                icon->loadTextureAny("picicon/" + std::to_string(def ? def->mIconID : 0) + ".png");
            }
            icon->setVisible(true);
        }
        // The icon has already changed by now, without waiting for an answer. pos is the key's own
        // number, whatever place the wheel has turned it to: a drop on image3 sends 3 on any page.
        // mId is a skill id or an item type.
        items::sendScript(kEntry, Json{{"actionid", "reqStoreSkill"}, {"pos", k}, {"mId", id}});
        return;
    }
}

void Panel_skill::clearDragAreas() {
    // Everything inside the two areas goes, so they must hold no lasting children.
    for (const char* name : {"box_drag_skill", "box_drag_item"})
        if (Widget* area = control(name)) area->removeAllChildren();
}
