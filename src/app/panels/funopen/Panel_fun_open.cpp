/*
 * Carries a splash from its open event to the icon's flight. onUpdate keeps the event's data in
 * entry_, fills in the picture and starts the timer; the button or the timer then closes the panel
 * by name. The rest hangs on onClose, which flies the icon of the kept entry_ and afterwards
 * dispatches kCheckShowFunc on the bus. The two concrete splashes differ in layout, picture path
 * and the way fly() finds the destination, and both hand a FlightRecord to Panel_fly_item.
 */
#include "app/panels/funopen/Panel_fun_open.h"

#include "app/manager/FunManager.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/services/MainScreen.h"
#include "app/panels/funopen/Panel_fly_item.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"

using engine::ui::Widget;
using platform::Json;

namespace {

// A number under the key is not converted; it reads as empty, like a missing key.
std::string textOf(const Json& e, const char* key) {
    return e.is_object() && e.contains(key) && e[key].is_string() ? e[key].get<std::string>() : std::string();
}

}  // namespace

engine::NodePtr SplashPanel::init(const PanelEvent&) { return LayerManager::LoadWidget(layout()); }

void SplashPanel::onOpen(const PanelEvent&) {
    if (auto* ok = kit::find(getWidget(), "btn_ok")) {
        LayerManager* lm = manager();
        ok->addClickEventListener([lm, me = panelName()](Widget*) {
            if (lm) lm->close(me);
        });
    }
}

void SplashPanel::onUpdate(const PanelEvent& event) {
    entry_ = event.data;
    if (auto* img = kit::find(getWidget(), "img_fun")) MyUtil::loadTextureToVirutalSize(img, picture(entry_));
    if (auto* glow = kit::find(getWidget(), "sprite_texiao")) {
        // onUpdate can run again on an open splash, so the previous glow is taken off first.
        MyUtil::removeBinEffectFrom(glow);
        MyUtil::showBinEffect(kGlow, glow);
    }
    // Every event starts its own 2 s; the first to end closes the splash.
    if (engine::Node* root = getWidget()) {
        LayerManager* lm = manager();
        root->scheduleOnce([lm, me = panelName()] {
            if (lm) lm->close(me);
        }, kShowTime);
    }
}

void SplashPanel::onClose() {
    // entry_ holds the newest event, so several updates before the close still start one flight.
    fly(entry_);
    if (bus()) bus()->dispatchEvent(Notify::EVENT_CALL_PANEL_FUNC, {{"func", FunManager::kCheckShowFunc}});
}

engine::NodePtr SplashPanel::iconImage(const Json& entry) const {
    auto img = engine::ui::ImageView::create();
    MyUtil::loadTextureToVirutalSize(img.get(), picture(entry));
    return img;
}

std::string Panel_fun_open::picture(const Json& entry) const { return textOf(entry, "icon"); }

void Panel_fun_open::fly(const Json& entry) {
    LayerManager* lm = manager();
    if (!lm) return;
    FlightRecord r;
    r.item = iconImage(entry);
    r.mGuide = textOf(entry, "mGuide");
    // flyTo is either a point or a button's name: [320, 80] becomes endPoint (320, 80). Other
    // shapes leave the record without a destination, so its hasEnd() is false.
    const Json to = entry.is_object() && entry.contains("flyTo") ? entry["flyTo"] : Json();
    if (to.is_array() && to.size() == 2 && to[0].is_number() && to[1].is_number()) {
        r.endPoint = engine::Vec2{to[0].get<float>(), to[1].get<float>()};
    } else if (to.is_string()) {
        // The bottom bar is asked first and the first hit wins; pName then names the bar that
        // holds the button.
        for (const char* bar : {"minibottom", "minitop"}) {
            if (engine::Node* btn = lm->getTargetNode(bar, to)) {
                r.endNode = engine::NodeRef(btn);
                r.endIsNode = true;
                r.pName = bar;
                break;
            }
        }
    }
    Panel_fly_item::fly(*lm, std::move(r));
}

std::string Panel_skill_open::picture(const Json& entry) const { return "skill/" + textOf(entry, "icon") + ".png"; }

void Panel_skill_open::fly(const Json& entry) {
    LayerManager* lm = manager();
    if (!lm) return;
    // The bottom bar folds away to show the skill bar.
    if (services::BottomBar* bar = services::bottomBar()) bar->setToState("fold");
    FlightRecord r;
    r.item = iconImage(entry);
    r.pName = "miniskill";
    const Json to = entry.is_object() && entry.contains("flyTo") ? entry["flyTo"] : Json();
    // If no slot is found, endIsNode stays false and the record goes out without a destination.
    if (engine::Node* slot = lm->getTargetNode("miniskill", to)) {
        r.endNode = engine::NodeRef(slot);
        r.endIsNode = true;
    }
    Panel_fly_item::fly(*lm, std::move(r));
}

CLIENT_REGISTER_PANEL(Panel_fun_open)
CLIENT_REGISTER_PANEL(Panel_skill_open)
