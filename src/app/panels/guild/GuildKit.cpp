/*
 * Gives the guild screens short calls into the shared kit, the network client and the row pages.
 * The paged lists are the larger part: drawRows fills or refills the list component of a page
 * view, showPageLabel writes its page number, and wirePageButtons turns it from the arrows. They
 * keep no state here and find the component again through the control names in RowPages, so one
 * list needs the same spec in all three calls.
 */
#include "app/panels/guild/GuildKit.h"

#include <ctime>

#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/manager/PromptManager.h"
#include "app/panels/guild/GuildRules.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/main/MainTopKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "app/services/WallClock.h"
#include "app/ui/WidgetKit.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace guild {

int ownTitle() { return platform::clampedInt<int>(kit::ownAttr(Const::net_guild_title)); }

std::string ownGuildName() { return game::GetGuildName(); }

// Null without a network client, without a guild name, or when the lookup finds no such guild, so
// callers must test the result.
const NetGuild* ownGuild() {
    auto n = screen::ctx().net();
    const std::string name = ownGuildName();
    return n && !name.empty() ? n->guild().findGuild(name) : nullptr;
}

std::string ownName() { return game::GetRoleName(); }

int64_t deviceSeconds() {
    return services::wallSeconds();
}

Widget* at(Node* root, const std::string& name) { return kit::find(root, name); }

// Takes 0xRRGGBB and drops the bits above: 0x36FF00 gives (54, 255, 0).
Color3B rgb(uint32_t v) { return Color3B(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); }

void setText(Node* root, const std::string& name, const std::string& text) { kit::setText(root, name, text); }

void setColour(Node* root, const std::string& name, uint32_t v) { kit::setColour(at(root, name), v); }

void onTap(Widget* w, std::function<void(Widget*)> fn, bool sound, double lock, bool noGray) {
    kit::onTap(w, std::move(fn), {.sound = sound, .pause = lock, .keepLook = noGray});
}

void notice(const std::string& text) { kit::notice(text); }

void localNotice(const std::string& text) {
    if (auto n = screen::ctx().net()) n->notices().alertLocalMsg(text, "alert");
}

void prompt(const std::string& text, std::function<void()> ok) {
    // The number the prompt passes back is ignored, and `ok` must hold a function. With no current
    // PromptManager nothing is shown and `ok` is dropped without being called.
    if (PromptManager* p = PromptManager::current()) p->showPrompt(text, [ok = std::move(ok)](double) { ok(); });
}

void sendGuild(const Json& data) { maintop::sendScript("newgui.PanelGuild.onPanelData", data); }

namespace {
std::shared_ptr<Com_pageViewLarge> gridOf(Node* root, const RowPages& spec) {
    return Com_pageViewLarge::getWidget(at(root, spec.pageView));
}
}  // namespace

void showPageLabel(Node* root, const RowPages& spec) {
    auto g = gridOf(root, spec);
    if (!g) return;
    // An unknown page total counts as one page.
    setText(root, spec.label, items::pageText(g->getCurrentPageIndex(), g->getTotalPage().value_or(1)));
}

std::shared_ptr<Com_pageViewLarge> drawRows(Node* root, const RowPages& spec, Json data, Com_pageViewLarge::Render render) {
    auto* pv = kit::find<PageView>(root, spec.pageView);
    if (!pv) return nullptr;
    Com_pageViewLarge::Options o;
    // The row template is needed for the first draw alone. Once the page view has its component, a
    // redraw goes on without looking for item_model.
    if (!Com_pageViewLarge::getWidget(pv)) {
        Widget* model = at(root, "item_model");
        if (!model) return nullptr;
        o.itemModel = std::static_pointer_cast<Widget>(model->self());
    }
    o.repeatX = spec.rows;
    o.repeatY = 1;
    o.spaceX = 1;
    o.hideTailItem = true;
    o.noBackToFront = true;
    auto g = Com_pageViewLarge::create(pv, std::move(data), o, std::move(render));
    if (!g) return g;
    // The listener holds the root weakly, so it neither keeps the screen alive nor writes a label
    // into one that is gone.
    NodeRef weakRoot(root->self());
    g->addPageChangeListener([weakRoot, spec](PageView*, Com_pageViewLarge&, auto) {
        if (auto r = weakRoot.lock()) showPageLabel(r.get(), spec);
    });
    showPageLabel(root, spec);
    return g;
}

std::shared_ptr<Com_pageViewLarge> drawTextRows(Node* root, const RowPages& spec, const std::vector<std::string>& texts,
                                                float width, int fontSize, std::string (*line)(const std::string&)) {
    Json rows = Json::array();
    for (const auto& t : texts) rows.push_back(t);
    return drawRows(root, spec, std::move(rows), [width, fontSize, line](Widget* cell, const Json& t, int, Com_pageViewLarge&) {
        if (!cell || !t.is_string()) return;
        // Cells can be drawn again with other data, so the text control is looked up by name and
        // made just once per cell. After `made` goes out of scope, `rich` relies on the cell
        // holding its child.
        auto* rich = kit::child<UIRichText>(cell, "rich_line", kit::Need::Optional);
        if (!rich) {
            auto made = UIRichText::create({{"width", width}, {"fontSize", fontSize}}, cell);
            made->setName("rich_line");
            made->setPosition(0, cell->getContentSize().height / 2);
            rich = made.get();
        }
        // `line` is a plain function pointer without captures, so the stored renderer can call it
        // on later page turns.
        rich->setString(line(t.get<std::string>()));
    });
}

void wirePageButtons(Node* root, const RowPages& spec) {
    NodeRef weakRoot(root->self());
    // The component is looked up at the tap, not when wiring, so the arrows may be wired before
    // the rows are drawn; until then a tap does nothing.
    auto turn = [weakRoot, spec](bool next) {
        auto r = weakRoot.lock();
        if (!r) return;
        auto g = gridOf(r.get(), spec);
        if (!g) return;
        if (next) g->scrollToNextPage();
        else g->scrollToPrevPage();
        showPageLabel(r.get(), spec);
    };
    onTap(at(root, spec.left), [turn](Widget*) { turn(false); }, spec.sound);
    onTap(at(root, spec.right), [turn](Widget*) { turn(true); }, spec.sound);
}

}  // namespace guild
