#include "app/panels/daily/DailyKit.h"

#include "app/ActionLink.h"
#include "app/game/game.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/items/ItemScreens.h"
#include "app/services/Guides.h"
#include "app/services/RedDots.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using engine::ui::Widget;
using platform::Json;

namespace daily::kit {

Widget* find(engine::Node* root, std::string_view name) {
    return Widget::seekWidgetByName(dynamic_cast<Widget*>(root), std::string(name));
}

void setText(Widget* w, const std::string& t) {
    if (auto* l = dynamic_cast<engine::ui::Text*>(w))
        l->setString(t);
    else if (auto* b = dynamic_cast<engine::ui::Button*>(w))
        b->setTitleText(t);
}

void setText(engine::Node* root, std::string_view name, const std::string& t) { setText(find(root, name), t); }

void setColour(Widget* w, uint32_t rgb) {
    const engine::Color3B c{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
    if (auto* l = dynamic_cast<engine::ui::Text*>(w)) l->setTextColor(c);
}

void show(engine::Node* root, std::string_view name, bool shown) {
    if (Widget* w = find(root, name)) w->setVisible(shown);
}

void setUsable(Widget* b, bool usable) {
    if (!b) return;
    b->setBright(usable);
    b->setTouchEnabled(usable);
}

Com_item* showItemNamed(engine::Node* parent, const Json& idOrName, Widget* label) {
    engine::NodeRef ref(label);
    return MyUtil::showItem(parent, idOrName, [ref](Com_item&, const ItemDef& def) {
        auto l = ref.lock();
        if (auto* t = dynamic_cast<engine::ui::Text*>(l.get())) {
            t->setString(def.mName);
            t->setTextColor(game::getColor(uint32_t(def.mColor)));
        }
    });
}

void send(std::string_view script, const Json& request) {
    if (!activity::send(std::string(script), request)) platform::log("daily: no network client for {}", script);
}

void click() {
    if (FrameworkModule* fw = FrameworkModule::current()) fw->sound().playClickSound();
}

void playSound(const std::string& name) {
    if (FrameworkModule* fw = FrameworkModule::current()) fw->sound().playEffect(name);
}

void notice(const std::string& t) { activity::notice(t); }

int vipLevel() { return items::vipLevel(); }

LayerManager* layers() { return LayerManager::current(); }

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

services::Guides* guides() {
    return screen::ctx().guides();
}

bool open(const std::string& name, const Json& args) {
    LayerManager* lm = layers();
    if (!lm) return false;
    return (args.is_null() ? lm->open(name) : lm->open(name, PanelEvent(args))) != nullptr;
}

void run(const GoAction& a) {
    switch (a.kind) {
        case GoAction::Kind::Open: open(a.panel, a.args); break;
        case GoAction::Kind::Request: send(a.script, a.request); break;
        case GoAction::Kind::Notice: notice(a.text); break;
        case GoAction::Kind::Link: util::clickAction(a.text); break;
        case GoAction::Kind::None: break;
    }
}

bool npcReply(std::string_view reply) {
    auto n = screen::ctx().net();
    if (!n) return false;
    if (n->chat()->m_nNpcTalkId <= 0) {
        platform::log("daily: reply \"{}\" dropped, no NPC dialogue is open", reply);
        return false;
    }
    n->chat().NpcTalk(uint32_t(n->chat()->m_nNpcTalkId), reply);
    return true;
}

}  // namespace daily::kit
