/*
 * Gives the layers at the top of the main screen shared access to managers, panels, script
 * requests and the aimed target, and fills their chat lists. Most helpers return null or do
 * nothing when the session, a panel or a control is absent, so callers need no checks before the
 * call. The target's kind is read from its live view each time and nothing is cached here.
 */
#include "app/panels/main/MainTopKit.h"

#include "app/core/Const.h"
#include "app/world/MainRole.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/manager/SoundManager.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listTable.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Text.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"

namespace maintop {

LayerManager* layers() { return LayerManager::current(); }

services::RedDots* redDots() {
    FrameworkModule* fw = FrameworkModule::current();
    return fw ? fw->redDotService() : nullptr;
}

Panel* openPanel(const std::string& key) {
    LayerManager* lm = layers();
    // A panel that exists but is not open gives null too, so callers never update a closed one.
    return lm && lm->isPanelOpened(key) ? lm->getPanelByName(key) : nullptr;
}

void clickSound() { kit::playClickSound(); }

void sendScript(const std::string& entry, const platform::Json& data) {
    if (auto n = screen::ctx().net()) n->script().PushLuaTable(entry, data.dump());
}

engine::ui::Widget* child(engine::Node* root, const std::string& name) { return kit::find(root, name); }

void runAfter(engine::Node* owner, uint64_t& pending, double delay, std::function<void()> fn) {
    if (!owner) return;
    // Only one run can wait per variable: a second call before the first has fired replaces it.
    if (pending) owner->unschedule(pending);
    pending = 0;
    if (delay <= 0) {
        fn();
        return;
    }
    // The waiting run writes through this pointer, so the caller's variable must live at least as
    // long as the scheduled run. A member of the owning layer fits, a local does not.
    uint64_t* slot = &pending;
    pending = owner->scheduleOnce(
        [slot, fn = std::move(fn)] {
            *slot = 0;
            // The slot is already 0 here, so fn may book its next run through the same variable
            // without cancelling anything.
            fn();
        },
        delay);
}

void setText(engine::Node* root, const std::string& name, const std::string& text) {
    if (auto* t = childAs<engine::ui::Text>(root, name)) t->setString(text);
}

native::PixesGhost* actorView(uint32_t id) {
    auto n = screen::ctx().net();
    native::CCGhostManager* gm = n ? n->ghosts() : nullptr;
    return gm && id ? gm->getPixesGhostByID(id) : nullptr;
}

Aim aimedKind() {
    MainRole* role = MainRole::current();
    // No role, no aimed id and a view that is gone all end as None; Other is kept for a view that
    // exists but is neither player nor monster.
    const uint32_t id = role ? role->aimGhostID() : 0;
    if (!id) return Aim::None;
    native::PixesGhost* view = actorView(id);
    if (!view) return Aim::None;
    const int type = int(native::asInt(view->NetAttr(native::net_type)));
    if (type == Const::GHOST_PLAYER) return Aim::Player;
    if (type == Const::GHOST_MONSTER)
        return native::asInt(view->NetAttr(native::net_isboss)) == 1 ? Aim::Boss : Aim::Monster;
    return Aim::Other;
}

void fillChatRows(engine::ui::Widget* area, const std::vector<std::string>& lines, const ChatRows& spec) {
    if (!area) return;
    platform::Json rows = platform::Json::array();
    for (const auto& l : lines) rows.push_back(l);
    Com_listTable::Options o;
    // The model is built only while the area has no list yet. Later refreshes leave it unset, so a
    // changed font size, outline or width in the spec does not reach an existing list.
    if (!Com_listTable::getWidget(area)) {
        const float width = area->getContentSize().width - spec.widthInset;
        platform::Json look = {{"fontSize", spec.fontSize}, {"width", width}};
        if (!spec.outline.empty()) look["outline"] = spec.outline;
        auto model = UIRichText::create(look);
        model->setContentSize({width, spec.rowHeight});
        o.itemModel = model;
    }
    o.spaceX = spec.spaceX;
    o.hideTailItem = true;
    // The line count is passed as the row to jump to, which brings the newest line, the last one,
    // into view.
    o.jumpToRow = int(lines.size());
    const float minH = spec.rowHeight;
    const int icon = spec.iconSize;
    Com_listTable::create(area, std::move(rows), o,
                          [minH, icon](engine::ui::Widget* cell, const platform::Json& entry, int, Com_listTable&) {
        auto* text = dynamic_cast<UIRichText*>(cell);
        if (!text || !entry.is_string()) return;
        const std::string markup = MyUtil::execItemString(entry.get<std::string>(), icon, icon);
        // Rows are reused between refreshes, so equal markup is not set again and its layout work
        // is saved.
        if (text->getString() != markup) text->setString(markup);
        if (text->getContentSize().height < minH) text->setContentSize({text->getContentSize().width, minH});
    });
}

}  // namespace maintop
