/*
 * Joins panel code to widgets: callers pass plain nodes, and the helpers that need a label, list
 * or widget cast the node first and do nothing when it is absent or of another type. Texts,
 * pictures, notices, requests and sounds are handed on to the `kit` and `items` helpers. No state
 * is kept here; what must outlast a call, such as a tap function or the change from attack to
 * idle, lives in a callback. `takeModel` empties its list, so it belongs before the list is
 * filled.
 */
#include "app/panels/battle/BattleKit.h"

#include <memory>

#include "app/core/Const.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "native/anim/AnimationManager.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace battle {

Widget* child(Node* parent, const std::string& name) { return kit::find(parent, name); }

void setText(Node* w, const std::string& s) { kit::setText(w, s); }

void setLine(Node* w, const Line& line) {
    auto* t = dynamic_cast<Text*>(w);
    if (!t) return;
    t->setString(line.text);
    MyUtil::checkTextColor(t, line.green, Const::COLOR_GREEN1, Const::COLOR_RED1);
}

void setVisible(Node* w, bool visible) {
    if (w) w->setVisible(visible);
}

void notice(const std::string& text) { kit::notice(text, 1); }

void send(const std::string& entry, const Json& request) { items::sendScript(entry, request); }

void playClick() { items::playClick(); }

void showLook(Node* holder, const Json& cloth, bool attackFirst) {
    if (!holder || !cloth.is_number()) return;
    const int look = platform::jsonInt<int>(cloth).value_or(0);
    MyUtil::BinClothOptions idle;
    idle.dir = 4;
    idle.state = Const::STATE_IDLE;
    auto& anims = native::AnimationManager::getInstance();
    // A look without an attack clip goes straight to idle (the single cycle would never end).
    if (attackFirst && anims.clipRef(native::BIZ_GROUP_CLOTH, look, Const::STATE_ATTACK)) {
        MyUtil::BinClothOptions attack = idle;
        attack.state = Const::STATE_ATTACK;
        NodeRef ref(holder);
        // The holder may be removed while the attack plays, so the finish callback locks its
        // reference and skips the idle clip when the node is gone.
        MyUtil::showBinCloth(holder, look, attack, [ref, look, idle] {
            if (auto n = ref.lock()) MyUtil::showBinCloth(n.get(), look, idle);
        });
        return;
    }
    MyUtil::showBinCloth(holder, look, idle);
}

void showDrops(Node* node, const Json& items, int perRow, int minRows) {
    auto* list = dynamic_cast<ListView*>(node);
    if (!list || !items.is_array()) return;
    ListViewOptions o;
    o.delayRender = false;
    o.repeatY = perRow;
    if (minRows > 0) o.repeatX = minRows;
    o.hideTailItem = true;
    auto grid = Com_listView::create(list, items, o, [](Widget* cell, const Json& entry, int, Com_listView&) {
        Widget* holder = kit::find(cell, "img_item");
        // A cell without an `img_item` holds the item itself.
        if (!holder) holder = cell;
        MyUtil::showItem(holder, entry);
    });
    if (grid) list->refreshView();
}

void onTap(Node* button, std::function<void()> fn) {
    auto* w = dynamic_cast<Widget*>(button);
    if (!w) return;
    // The wrapper tests `fn` because calling an empty `std::function` throws.
    w->addClickEventListener([fn = std::move(fn)](Widget*) {
        if (fn) fn();
    });
}

WidgetPtr takeModel(Node* node) {
    auto* list = dynamic_cast<ListView*>(node);
    if (!list || list->getItemCount() == 0) return nullptr;
    // Cloned before the list is emptied, since the original belongs to the list. A second call
    // finds no item and returns null, so the caller has to keep the model.
    WidgetPtr model = list->getItems().front()->clone();
    list->removeAllItems();
    return model;
}

void setPicture(Node* image, const std::string& picture) { kit::setPicture(image, picture); }

}  // namespace battle
