/*
 * Glue between the daily screens and the client's shared services: it finds the layer manager, red
 * dots, guides and sound at the moment of each call and keeps no state of its own. A go action
 * built by the rules ends in run, which turns it into an opened panel, a script request, a notice
 * or a link click. Where no layer manager, sound framework or net connection exists, the helper
 * does nothing or returns false.
 */
#include "app/panels/daily/DailyKit.h"

#include "app/ui/ActionLink.h"
#include "app/game/game.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/WidgetKit.h"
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

namespace daily {

Com_item* showItemNamed(engine::Node* parent, const Json& idOrName, Widget* label) {
    // The callback runs once the definition is known, so it holds a NodeRef instead of the raw
    // pointer; a label that is gone or is no Text is skipped.
    engine::NodeRef ref(label);
    return MyUtil::showItem(parent, idOrName, [ref](Com_item&, const ItemDef& def) {
        auto l = ref.lock();
        if (auto* t = dynamic_cast<engine::ui::Text*>(l.get())) {
            t->setString(def.mName);
            t->setTextColor(game::getColor(uint32_t(def.mColor)));
        }
    });
}

void playSound(const std::string& name) {
    if (FrameworkModule* fw = FrameworkModule::current()) fw->sound().playEffect(name);
}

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
    // Null args take the overload without an event, so the panel gets no argument record instead
    // of an empty one.
    return (args.is_null() ? lm->open(name) : lm->open(name, PanelEvent(args))) != nullptr;
}

void run(const GoAction& a) {
    switch (a.kind) {
        case GoAction::Kind::Open: open(a.panel, a.args); break;
        case GoAction::Kind::Request: kit::sendScript(a.script, a.request); break;
        case GoAction::Kind::Notice: kit::notice(a.text); break;
        case GoAction::Kind::Link: util::clickAction(a.text); break;
        case GoAction::Kind::None: break;
    }
}

bool npcReply(std::string_view reply) {
    auto n = screen::ctx().net();
    if (!n) return false;
    // The id is read when the reply is sent, so the text goes to the dialogue open now, not to the
    // one open when a button was bound.
    if (n->chat()->m_nNpcTalkId <= 0) {
        platform::log("daily: reply \"{}\" dropped, no NPC dialogue is open", reply);
        return false;
    }
    n->chat().NpcTalk(uint32_t(n->chat()->m_nNpcTalkId), reply);
    return true;
}

}  // namespace daily
