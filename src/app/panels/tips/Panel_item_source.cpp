/*
 * Fills a pop-up from a single event and fits its layout to the content. init and onOpen record
 * the layout's original positions and sizes, fill sets the texts and the title picture,
 * placeByKind arranges them from the recorded values, and fillWays adds the rows and enlarges the
 * list. That order matters: placeByKind measures what fill has set, and fillWays shifts the widget
 * from where placeByKind left it. The go request and the way text are free functions, and
 * Panel_bianqiang sends its go requests through the same one.
 */
#include "app/panels/tips/Panel_item_source.h"

#include <algorithm>

#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PanelShade.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace tips {

void sendSourceGo(const Json& name, const Json* itemToBuy) {
    auto net = screen::ctx().net();
    if (!net) {
        platform::log("item source: no network client for the go request");
        return;
    }
    Json req{{"cmd", "btn_go"}, {"mType", name}};
    // A null pointer leaves the key out of the request altogether, which differs from sending
    // itemToBuy with a null value.
    if (itemToBuy) req["itemToBuy"] = *itemToBuy;
    net->script().PushLuaTable("newgui.ItemSource.onPanelData", req.dump());
}

// With desp "Boss", num 3 and max 10 the line reads "Boss(3/10)". A num that is present but not a
// number counts as 0, and a max of 0 leaves only the desp.
std::string sourceLine(const Json& way) {
    std::string line = way.is_object() && way.contains("desp") && way["desp"].is_string() ? way["desp"].get<std::string>() : "";
    if (way.is_object() && way.contains("num") && way.contains("max") && way["max"].is_number() &&
        way["max"].get<double>() > 0)
        line += "(" + kit::numberText(way["num"].is_number() ? way["num"].get<double>() : 0) + "/" +
                kit::numberText(way["max"].get<double>()) + ")";
    return line;
}

}  // namespace tips

namespace {

constexpr Color3B kLayoutNameColour{201, 176, 113};
constexpr Color3B kRedNameColour{255, 0, 0};

// Gives an empty string for a non-object, a missing key or a value that is not text, so callers
// can read optional fields without checking first.
std::string textOf(const Json& o, const char* key) {
    return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

}  // namespace

NodePtr Panel_item_source::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_item_source.csb");
    if (!w) return nullptr;
    auto* root = dynamic_cast<Widget*>(w.get());
    // Measured here, before anything has moved, because placeByKind computes from these values and
    // not from the current ones.
    if (auto* t = kit::find(root, panelName(), "txt_item")) itemPos_ = t->getPosition();
    if (auto* t = kit::find(root, panelName(), "txt_get")) getPos_ = t->getPosition();
    if (auto* bg = kit::find(root, panelName(), "img_bg")) bgSize_ = bg->getContentSize();
    return w;
}

void Panel_item_source::onOpen(const PanelEvent&) {
    if (Node* w = getWidget()) widgetPos_ = w->getPosition();
    if (auto* close = kit::find<Button>(getWidget(), "btn_close")) {
        const std::string key = panelName();
        LayerManager* m = manager();
        close->addClickEventListener([m, key](Widget*) { m->close(key); });
    }
}

void Panel_item_source::onUpdate(const PanelEvent& event) {
    // One event per opening.
    if (filled_ || !event.given) return;
    // An event without data returns above and does not use up the opening. The flag is set before
    // fill, so an event whose data is not an object does use it up.
    filled_ = true;
    fill(event.data);
}

void Panel_item_source::fill(const Json& e) {
    if (!e.is_object()) return;
    // Presence is kept apart from the value, so an itemToBuy sent as an explicit null is still
    // passed on with the go request.
    hasItemToBuy_ = e.contains("itemToBuy");
    if (hasItemToBuy_) itemToBuy_ = e["itemToBuy"];
    const Json params = e.contains("params") && e["params"].is_object() ? e["params"] : Json::object();
    if (auto* get = kit::find<Text>(getWidget(), "txt_get"); get && params.contains("tuijian"))
        get->setString(textOf(params, "tuijian"));
    if (auto* title = kit::find<ImageView>(getWidget(), "img_title"); title && params.contains("img_title")) {
        title->loadTextureAny(textOf(params, "img_title"));
        // The control takes the size of the loaded picture, since for kind 3 placeByKind derives
        // the extra height from this height and the scale.
        title->setContentSize(title->getVirtualRendererSize());
        if (params.contains("img_title_scale") && params["img_title_scale"].is_number())
            title->setScale(params["img_title_scale"].get<float>());
        title->setVisible(true);
    }
    auto* name = kit::find<Text>(getWidget(), "txt_item");
    const std::string itemName = textOf(e, "itemName");
    if (name && !itemName.empty()) name->setString(itemName);
    // Comes after the texts and the title are set, because it reads their widths and height.
    placeByKind(params);
    // The name: the layout's colour first; the item's own colour wins once its definition is known.
    if (name && !itemName.empty()) {
        // The definition may arrive after the text is gone; the reference then locks to null and
        // the callback does nothing.
        NodeRef nameRef(name);
        auto cell = Com_itemById::create(itemName, [nameRef](Com_item&, const ItemDef& def) {
            if (auto* t = dynamic_cast<Text*>(nameRef.lock().get())) t->setTextColor(game::getColor(static_cast<uint32_t>(def.mColor)));
        });
        // The cell is there only to obtain the definition. It stays hidden, and being a child of
        // the widget keeps it alive while it waits.
        if (cell) {
            cell->setVisible(false);
            getWidget()->addChild(cell);
        }
    }
    fillWays(e.contains("srcs") && e["srcs"].is_array() ? e["srcs"] : Json::array());
}

// The value a is the height added to the background: 40 for kind 2, the scaled title height less
// 20 for kind 3, otherwise 0. A title 100 high at scale 0.5 gives 30, so the background grows by
// 30 and the widget moves down by 15. Kind 3 without a title control is laid out like the default
// kind.
void Panel_item_source::placeByKind(const Json& params) {
    auto* item = kit::find<Text>(getWidget(), "txt_item");
    auto* get = kit::find<Text>(getWidget(), "txt_get");
    auto* bg = control("img_bg");
    auto* title = control("img_title");
    if (!item || !get || !bg) return;
    const int kind = params.contains("mType") && params["mType"].is_number() ? platform::jsonInt<int>(params["mType"]).value_or(0) : 0;
    float a = 0;
    if (kind == 2) {
        a = 40;
        item->setFontSize(26);
        item->setTextColor(kRedNameColour);
    } else if (kind == 3 && title) {
        a = title->getContentSize().height * title->getScaleY() - 20;
        item->setPosition(itemPos_);
        item->setFontSize(24);
        item->setTextColor(kLayoutNameColour);
    } else {
        item->setPosition(itemPos_);
        item->setFontSize(24);
        item->setTextColor(kLayoutNameColour);
    }
    // Starts from the recorded size, so the extra height is never added on top of an earlier one.
    bg->setContentSize({bgSize_.width, bgSize_.height + a});
    if (kind == 2 || (kind == 3 && title)) {
        if (kind == 2)
            item->setPosition({bg->getPositionX() - item->getContentSize().width / 2, itemPos_.y + a - 5});
        else
            title->setPositionY(bg->getPositionY() + bg->getContentSize().height / 2 - 10);
        // Half the text's width is taken off the background's x, which centres a left-anchored
        // text there: x 300 and width 80 give 260.
        get->setPosition({bg->getPositionX() - get->getContentSize().width / 2, getPos_.y});
    } else {
        // One row, left-anchored: the recommendation 4 after the end of the name.
        get->setPosition(getPos_);
        // The left edge is worked out through the anchor, so the row holds for any anchoring. A
        // name at x 100 with anchor 0.5 and width 60 starts at 70 and ends at 130, so the
        // recommendation starts at 134.
        const float left = item->getPositionX() - item->getAnchorPoint().x * item->getContentSize().width;
        get->setPosition({left + item->getContentSize().width + 4 + get->getAnchorPoint().x * get->getContentSize().width,
                          item->getPositionY()});
    }
    // Uses the background's new height, so it has to follow the resize above.
    if (auto* close = control("btn_close")) close->setPositionY(bg->getPositionY() + bg->getContentSize().height);
    if (Node* w = getWidget()) w->setPositionY(widgetPos_.y - a / 2);
}

void Panel_item_source::fillWays(const Json& srcs) {
    auto* list = kit::find<ListView>(getWidget(), "list_source");
    if (!list) return;
    const std::string key = panelName();
    LayerManager* m = manager();
    // The row callbacks work on copies and do not reach back into the panel.
    const bool hasBuy = hasItemToBuy_;
    const Json buy = itemToBuy_;
    Com_listView::create(list, srcs, {}, [m, key, hasBuy, buy](Widget* row, const Json& way, int, Com_listView&) {
        if (!row || !way.is_object()) return;
        auto* icon = kit::find<ImageView>(row, "img_icon");
        // A picture path takes precedence; only without one is an item cell built from the item's
        // name or id.
        if (icon && way.contains("icon") && way["icon"].is_string()) {
            icon->loadTextureAny(way["icon"].get<std::string>());
        } else if (icon && way.contains("item") && (way["item"].is_string() || way["item"].is_number())) {
            if (auto cell = Com_itemById::create(way["item"])) {
                cell->clearBg();
                cell->set_touch_enabled(false);
                cell->setScale(0.8f);
                auto sz = icon->getContentSize();
                // Anchored at its middle, the cell sits centred in the icon at its reduced scale
                // too.
                cell->setAnchorPoint({0.5f, 0.5f});
                cell->setPosition({sz.width / 2, sz.height / 2});
                icon->addChild(cell);
            }
        }
        if (auto* t = kit::find<Text>(row, "txt_source")) t->setString(tips::sourceLine(way));
        if (auto* go = kit::find<Button>(row, "btn_go")) {
            const Json name = way.value("name", Json());
            go->addClickEventListener([m, key, name, hasBuy, buy](Widget*) {
                // The request goes first because closing may take down the button, and with it the
                // values this handler holds.
                tips::sendSourceGo(name, hasBuy ? &buy : nullptr);
                m->close(key);
            });
        }
    });
    // More than one way: the list and its frame grow by up to two rows; more scroll.
    const size_t rows = srcs.size();
    if (rows <= 1) return;
    auto grid = Com_listView::getWidget(list);
    auto items = grid ? grid->getItems() : std::vector<Widget*>{};
    // Row height is read from the first built row; with none, it is 0 and the sizes stay
    // unchanged.
    const float rowH = items.empty() || !items[0] ? 0 : items[0]->getContentSize().height;
    // With rows 60 high, two ways add 60, while three or eight ways both add 120.
    const float d = rowH * static_cast<float>(std::min<size_t>(rows, 3) - 1);
    if (auto* bg2 = control("img_bg2")) bg2->setContentSize({bg2->getContentSize().width, bg2->getContentSize().height + d});
    list->setContentSize({list->getContentSize().width, list->getContentSize().height + d});
    // The list moves down inside the widget by the full growth and the widget moves up by half of
    // it, so the added height is shared between top and bottom. This adds to the shift from
    // placeByKind, and the shade is centred last, once the widget has its final place.
    list->setPositionY(list->getPositionY() - d);
    Node* w = getWidget();
    w->setPositionY(w->getPositionY() + d / 2);
    centrePanelShade(w);
}

CLIENT_REGISTER_PANEL(Panel_item_source)
