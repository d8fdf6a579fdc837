/*
 * Turns counts, stage numbers and JSON reply values into changes on the widgets of the growth
 * panels. Helpers that need a list, label or button take a plain Widget pointer and cast it, so a
 * missing or differently typed control makes them do nothing. buildStarRow has to run before
 * lightStars and starCell can reach a full row. Red dots and glows go through the service of the
 * current screen context and are skipped without it.
 */
#include "app/panels/growth/LineWidgets.h"

#include "app/core/CString.h"
#include "app/screen/ScreenContext.h"
#include "app/services/PanelFramework.h"
#include "app/services/RedDots.h"
#include "app/core/Const.h"
#include "app/manager/EffectManager.h"
#include "app/manager/Panel.h"
#include "app/panels/growth/LineRules.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace lines {

// Copying starts at the present cell count, so a second call adds nothing: one cell and `cells` 10
// runs i from 1 to 9, while a row of ten skips the loop. An empty list has no cell to copy and
// stays empty.
void buildStarRow(Widget* list, int cells) {
    auto* view = dynamic_cast<ListView*>(list);
    if (!view || view->getItemCount() == 0) return;
    Widget* model = view->getItem(0);
    for (int i = int(view->getItemCount()); i < cells; ++i) view->pushBackCustomItem(MyUtil::cloneWidget(model));
    view->refreshView();
}

Widget* starCell(Widget* list, int index) {
    auto* view = dynamic_cast<ListView*>(list);
    return view && index >= 0 && size_t(index) < view->getItemCount() ? view->getItem(size_t(index)) : nullptr;
}

// Each cell is set both ways, so a lower count than before also puts stars out. With ten cells,
// count 3 lights cells 0 to 2 and answers cell 2; count 12 lights all ten and answers cell 9.
Widget* lightStars(Widget* list, int count) {
    auto* view = dynamic_cast<ListView*>(list);
    if (!view) return nullptr;
    Widget* last = nullptr;
    for (size_t i = 0; i < view->getItemCount(); ++i) {
        Widget* cell = view->getItem(i);
        const bool lit = int(i) < count;
        if (Widget* light = kit::find(cell, "img_light")) light->setVisible(lit);
        if (lit) last = cell;
    }
    return last;
}

void playStarUp(Widget* cell) {
    if (EffectManager* fx = EffectManager::current(); fx && cell) fx->showBinEffect(cell, "shengXing");
}

void showStagePictures(const Panel& panel, int current, int next) {
    if (auto* a = items::control<ImageView>(panel, "img_jie1")) a->loadTextureAny(stagePicture(current));
    if (auto* b = items::control<ImageView>(panel, "img_jie2")) b->loadTextureAny(stagePicture(next));
}

void playStageEffect(Widget* sprite, int effectId, float scale) {
    if (!sprite) return;
    // One stage effect at a time on a sprite.
    MyUtil::removeBinEffectFrom(sprite);
    sprite->setScale(scale);
    MyUtil::showBinEffect(std::to_string(effectId), sprite);
}

void setTitle(Widget* button, const std::string& title) {
    if (auto* b = dynamic_cast<Button*>(button)) b->setTitleText(title);
}

std::string titleOf(const Widget* button) {
    auto* b = dynamic_cast<const Button*>(button);
    return b ? b->getTitleText() : std::string();
}

void setText(Widget* label, const std::string& text) {
    if (auto* t = dynamic_cast<Text*>(label)) t->setString(text);
}

void setOkText(Widget* label, const std::string& text, bool ok) {
    auto* t = dynamic_cast<Text*>(label);
    if (!t) return;
    t->setString(text);
    MyUtil::checkTextColor(t, ok);
}

void showAttrList(Widget* list, const Json& entries) {
    auto* view = dynamic_cast<ListView*>(list);
    // Anything but an array leaves the rows already shown. An entry that is no object still gets a
    // row, labelled from an empty key and with an empty value.
    if (!view || !entries.is_array()) return;
    ListViewOptions o;
    o.delayRender = false;
    Com_listView::create(view, entries, o, [](Widget* row, const Json& e, int, Com_listView&) {
        const std::string key = e.is_object() && e.contains("k") ? shown(e["k"]) : std::string();
        setText(kit::find(row, "txt_name"), std::string(CString::BaseAttrs2(key)) + ":");
        setText(kit::find(row, "txt_value"), e.is_object() ? shown(e.value("v", Json())) : "");
    });
    view->refreshView();
}

void showCost(const Panel& panel, const Json& need, const std::string& nameSuffix, bool nameColoured) {
    // The amounts are read as numbers for the comparison and as raw values for the text, so a
    // missing `has` compares as 0 but shows nothing. With has 5 and num 8 the row reads "5/8", and
    // 5 >= 8 fails, which gives red.
    const double has = num(need, "has"), needed = num(need, "num");
    Widget* needText = items::control(panel, "txt_need");
    Widget* hasText = items::control(panel, "txt_has");
    setText(needText, "/" + shown(need.value("num", Json())));
    setOkText(hasText, shown(need.value("has", Json())), has >= needed);
    MyUtil::arrangeInRow({hasText, needText});
    const std::string name = need.value("name", Json()).is_string() ? need["name"].get<std::string>() : std::string();
    if (name.empty()) return;
    Widget* nameText = items::control(panel, "txt_item");
    if (!nameColoured) setText(nameText, name + nameSuffix);
    // The definition may arrive after the label is gone, so the callback holds a reference that it
    // has to lock, not the bare pointer.
    NodeRef nameRef(nameText);
    Com_item* cell = MyUtil::showItem(items::control(panel, "img_item"), name,
                                      [nameRef, name, nameSuffix, nameColoured](Com_item&, const ItemDef& def) {
                                          auto* t = dynamic_cast<Text*>(nameRef.lock().get());
                                          if (!t || !nameColoured) return;
                                          t->setString(name + nameSuffix);
                                          if (auto c = Const::color(def.mColor)) t->setTextColor(*c);
                                      });
    if (cell) cell->setItemBgVisible(false);
}

namespace {
services::RedDots* redDots() {
    return screen::ctx().redDots();
}
}  // namespace

void addRedDot(Widget* control, Vec2 offset) {
    if (services::RedDots* d = redDots(); d && control) d->addRedNodeTo(NodeRef(control), "img_rednode.png", {0.98f, 0.93f}, offset);
}

void removeRedDot(Widget* control) {
    if (services::RedDots* d = redDots(); d && control) d->removeRedNodeFrom(NodeRef(control));
}

bool hasRedDot(Widget* control) {
    services::RedDots* d = redDots();
    return d && control && d->hasRedNode(NodeRef(control));
}

void showGlow(Widget* control, const std::string& glowName) {
    if (services::RedDots* d = redDots(); d && control) d->showBinEffect(NodeRef(control), glowName, {});
}

void removeGlow(Widget* control) {
    if (services::RedDots* d = redDots(); d && control) d->removeBinEffectFrom(NodeRef(control));
}

void lockDimmed(Widget* button, double seconds, std::function<bool()> brightAfter) {
    if (!button) return;
    MyUtil::delayEnabled(button, seconds, true);
    button->setBright(false);
    NodeRef ref(button);
    // brightAfter is called when the lock ends, so whatever it captures must live that long;
    // without one the button returns to full light. If a lock of 0.3 s gets a reply at 0.1 s that
    // turns the light off, the button stays dim at 0.3 s.
    button->scheduleOnce([ref, brightAfter] {
        auto n = ref.lock();
        if (auto* w = dynamic_cast<Widget*>(n.get())) w->setBright(brightAfter ? brightAfter() : true);
    }, seconds);
}

// A missing or non-numeric flag counts as no gain, as do 0 and negative values.
bool isItemGain(const Json& change) {
    const Json f = change.is_object() ? change.value("showFlag", Json()) : Json();
    return f.is_number() && f.get<double>() > 0;
}

}  // namespace lines
