/*
 * Shows download progress, lists the award cells a server reply names, and handles the claim and
 * manual download buttons. onOpen reads the state text from AssetsManager and installs a progress
 * function that writes to the text control, and onClose takes it out again. The claim button
 * starts disabled; a resDownloadInfo reply enables it when the reward is not yet taken and the
 * downloader's state is finished. A claim checks the packages once more before it sends, and a
 * manual download starts only from the prompt's callback.
 */
#include "app/panels/download/Panel_download.h"

#include "app/core/Const.h"
#include "app/manager/AssetsManager.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

void clickSound() {
    if (FrameworkModule* fw = FrameworkModule::current()) fw->sound().playClickSound();
}

}  // namespace

std::string Panel_download::progressText(int percent, int number, int total) {
    const std::string count = "(" + std::to_string(number) + "/" + std::to_string(total) + ")";
    // Every value from 100 up counts as unpacking, so the percentage is dropped and only the
    // package count stays.
    if (percent < 100) return "正在下载:" + std::to_string(percent) + "%" + count;
    return kUnpacking + count;
}

// Buttons are looked up under the freshly loaded root, because the caller has not received it yet.
// Returns null when the layout cannot be loaded.
NodePtr Panel_download::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_downLoad.csb");
    if (!w) return nullptr;
    auto* root = dynamic_cast<Widget*>(w.get());
    if (auto* b = kit::find<Button>(root, panelName(), "btn_lingqu"))
        b->addClickEventListener([this](Widget*) { claim(); });
    if (auto* b = kit::find<Button>(root, panelName(), "btn_down_manual")) {
        b->setVisible(true);
        b->addClickEventListener([this](Widget*) { manualDownload(); });
    }
    return w;
}

void Panel_download::onOpen(const PanelEvent&) {
    if (auto* b = kit::find<Button>(getWidget(), "btn_close")) {
        LayerManager* m = manager();
        const std::string key = panelName();
        // Captures the manager and the key by value, so the handler reads no panel member while
        // the panel is being closed.
        b->addClickEventListener([m, key](Widget*) { m->close(key); });
    }
    // Stays off until handlePanelData has seen whether the reward was already taken.
    setClaimable(false);
    AssetsManager& am = AssetsManager::instance();
    // The result is not needed here; the call comes first so that the state text is read after the
    // check.
    am.checkFinished();
    if (!am.getStateMsg().empty()) setText(am.getStateMsg());
    // The progress function holds the text weakly: a screen that is gone is never written to.
    engine::NodeRef text(kit::find(getWidget(), "txt_downLoad"));

    am.setProgressFun([text](int percent, int number, int total) {
        // A node that is gone or is not a Text gives null, and the report is dropped.
        if (auto t = std::dynamic_pointer_cast<Text>(text.lock())) t->setString(progressText(percent, number, total));
    });
}

void Panel_download::onClose() { AssetsManager::instance().setProgressFun(); }

void Panel_download::setText(const std::string& text) {
    if (auto* t = kit::find<Text>(getWidget(), "txt_downLoad")) t->setString(text);
}

void Panel_download::showFinished() {
    AssetsManager& am = AssetsManager::instance();
    if (am.getState() == AssetsManager::kFinished && !am.getStateMsg().empty()) setText(am.getStateMsg());
}

void Panel_download::setClaimable(bool on) {
    if (auto* b = kit::find<Button>(getWidget(), "btn_lingqu")) {
        // Bright sets only the look and touch only the input, so both must change together.
        b->setBright(on);
        b->setTouchEnabled(on);
    }
}

void Panel_download::handlePanelData(const Json& data) {
    if (!data.is_object() || data.value("actionid", std::string()) != "resDownloadInfo") return;
    const Json result = data.value("result", Json::object());
    if (!result.is_object()) {
        platform::log("download: resDownloadInfo without a result record");
        return;
    }
    if (auto* list = kit::find<ListView>(getWidget(), "list_award")) {
        // Emptied first, so a repeated reply does not add the same awards twice.
        list->removeAllItems();
        list->setItemsMargin(10);
        const Json awards = result.value("awards", Json::array());
        for (const Json& a : awards.is_array() ? awards : Json::array()) {
            if (!a.is_object() || !a.contains("item")) continue;
            Json item = a["item"];
            if (item.is_array()) {
                // One id per job: the main role's (job code minus 99).
                const int64_t index = kit::ownAttr(Const::net_job) - 99;
                // Job codes 100 to 102 pass: 101 gives index 2 and so item[1]. A list without
                // exactly three ids, or any other job code, skips the award.
                if (item.size() != 3 || index < 1 || index > 3) continue;
                item = item[static_cast<size_t>(index - 1)];
            }
            auto cell = Com_itemById::create(item);
            if (!cell) continue;
            if (a.contains("num")) cell->setNum(a["num"]);
            list->pushBackCustomItem(cell);
        }
    }
    const bool got = result.value("isGot", false);
    // A reply without isGot counts as not yet taken, but the button still needs the finished
    // state.
    setClaimable(!got && AssetsManager::instance().getState() == AssetsManager::kFinished);
    showFinished();
}

void Panel_download::claim() {
    clickSound();
    // Tested again at the tap. The button itself is not changed here; that happens on the next
    // reply or opening.
    if (!AssetsManager::instance().checkFinished()) {
        if (auto n = ctx().net()) n->notices().alert(1, 0, kNotAll);
        return;
    }
    showFinished();
    if (auto n = ctx().net()) n->script().PushLuaTable(AssetsManager::kEntry, Json{{"actionid", "reqLingqu"}}.dump());
}

void Panel_download::manualDownload() {
    clickSound();
    PromptManager* prompts = PromptManager::current();
    // Captures nothing, so the prompt may call it after this panel has closed.
    auto start = [] {
        AssetsManager& am = AssetsManager::instance();
        // init must come before update, and is skipped when the manager is already initialised.
        if (!am.initialised()) am.init();
        am.update();
    };
    // Without a prompt the question about mobile data cannot be asked, so no download starts.
    if (!prompts) {
        platform::log("download: no prompt manager for the download question");
        return;
    }
    prompts->showPrompt(kAskMobileData, [start](double) { start(); });
}

CLIENT_REGISTER_PANEL(Panel_download)
