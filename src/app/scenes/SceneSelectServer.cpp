/*
 * Lets the player choose a server and enter it. onEnter() picks a first choice, the saved server
 * or else the recommended one, and showList() opens the full list, split into areas of 21 servers.
 * The choice lives in selectedId_ and selectedName_, which enter() copies to game::vars() before
 * it hands the id to the LoginManager. The scene itself changes only when EVENT_LOADCHAR_LIST
 * arrives: to role selection if the account has roles, otherwise to role creation.
 */
#include <cmath>

#include "app/core/Const.h"
#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/game/game.h"
#include "app/manager/LoginManager.h"
#include "app/manager/PlatformManager.h"
#include "app/net/NetClient.h"
#include "app/scenes/StartupScenes.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace scenes {

namespace {
constexpr int kAreaSize = 21;
constexpr int kPerRow = 3;

// Text and Button take their caption through different calls, so the type is tested. A null widget
// fails both casts and is ignored, which lets callers pass the result of find() directly.
void setText(engine::ui::Widget* w, const std::string& text) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(w))
        t->setString(text);
    else if (auto* b = dynamic_cast<engine::ui::Button*>(w))
        b->setTitleText(text);
}

// Null means there is no picture for this status, and the caller hides the icon.
const char* statusPicture(int status) {
    switch (status) {
        case 1: return "pic/img_lv.png";
        case 2: return "pic/img_h.png";
        case 3: return "pic/img_hong.png";
        case 4: return "pic/img_hui.png";
        default: return nullptr;
    }
}
}  // namespace

SceneSelectServer::SceneSelectServer(Session& session) : SceneBase("SceneSelectServer", session) {}

SceneSelectServer::~SceneSelectServer() = default;

void SceneSelectServer::onEnter() {
    SceneBase::onEnter();
    if (NetClient* n = net()) login_ = LoginManager::create(*n);
    if (!loadLayout("uilayout/SceneSelectServer.csb")) return;
    const engine::Size size = engine::director().getVisibleSize();
    if (auto* bg = findAs<engine::ui::ImageView>("Image_4")) {
        bg->setContentSize(size);
        // The first picture that exists wins, so the jpg is preferred to the png; with neither,
        // the layout's own picture stays.
        for (const char* pic : {"createRole/img_bgdadi3.jpg", "createRole/img_bgdadi3.png"})
            if (platform::fileUtils().isFileExist(pic)) {
                bg->loadTexture(pic);
                break;
            }
    }
    if (auto* logo = findAs<engine::ui::ImageView>("img_logo")) logo->loadTexture("needload/img_logo.png");
    if (auto* msg = find("box_msg")) msg->setPositionX(size.width / 2);
    // The first row of each list is the model of its rows.
    if (auto* list = findAs<engine::ui::ListView>("list_area"); list && list->getItemCount()) {
        // Stored before the list is emptied: the member keeps the row alive after removeAllItems()
        // lets go of it.
        areaModel_ = list->getItems()[0];
        list->removeAllItems();
    }
    if (auto* list = findAs<engine::ui::ListView>("list_server"); list && list->getItemCount()) {
        rowModel_ = list->getItems()[0];
        list->removeAllItems();
    }
    if (auto* page = find("box_default")) page->setVisible(true);
    if (auto* page = find("box_servers")) page->setVisible(false);

    UserConfig* conf = UserConfig::current();
    const platform::Json last = conf && conf->Data().contains("LastServer") ? conf->Data()["LastServer"] : platform::Json();
    // A null or an empty string counts as no saved server, so the recommended one is used instead.
    const bool lastSet = !last.is_null() && !(last.is_string() && last.get<std::string>().empty());
    if (!lastSet) {
        // Without a LoginManager the id is -1, which leads to the alert. The else branch below can
        // therefore use login_ without testing it. A recommended id that is not a number passes as
        // valid.
        const platform::Json rec = login_ ? login_->getRecommendServer() : platform::Json(-1);
        if (rec.is_number() && rec.get<double>() < 0) {
            alert("获取区服信息失败");
        } else {
            selectedId_ = rec;
            selectedName_ = login_->getServerNameById(rec);
        }
    } else {
        selectedId_ = last;
        // conf cannot be null here: lastSet is true only when a value was read from it.
        const platform::Json& d = conf->Data();
        selectedName_ = d.contains("LastServerName") && d["LastServerName"].is_string()
                            ? d["LastServerName"].get<std::string>()
                            : std::string();
    }
    setText(find("txt_sername"), login_ ? login_->getServerNameById(selectedId_) : "无区服信息");

    if (auto* resel = find("txt_resel")) {
        resel->setTouchEnabled(true);
        resel->addClickEventListener([this](engine::ui::Widget*) { showList(); });
    }
    onClick("btn_Enter", [this] { enter(); });
    onClick("btn_select_enter", [this] { enter(); });
    if (ListenerGroup* l = listeners()) {
        l->addEventListener(Notify::EVENT_LOADCHAR_LIST, [this](Event&) {
            reportRoleData(platformBridge(), Const::SDK_SUBMIT_QX_LOGIN_SERVER);
            NetClient* n = net();
            // The scenes:: prefix is needed because this class has an enter() of its own that
            // hides the function.
            scenes::enter(n && !n->lasting()._netChars.empty() ? "SceneSelectRole" : "SceneCreateRole");
        });
    }
    if (unattended()) later(0.1, [this] { enter(); });
}

// Switches from the default page to the list page, then builds the area rows and opens the last
// area. The pages are switched before the servers are tested, so with no servers the list page
// shows without rows.
void SceneSelectServer::showList() {
    if (auto* page = find("box_default")) page->setVisible(false);
    if (auto* page = find("box_servers")) page->setVisible(true);
    const auto* servers = login_ ? login_->getServers() : nullptr;
    if (!servers || servers->empty()) return;
    setText(find("txt_tuijian"), servers->back().name);
    if (UserConfig* conf = UserConfig::current(); conf && conf->Data().contains("LastServer")) {
        if (const ServerEntry* e = login_->getServerById(conf->Data()["LastServer"])) setText(find("txt_last"), e->name);
    }
    const int count = static_cast<int>(servers->size());
    // Rounds up: 50 servers make 3 areas, labelled 1 - 21, 22 - 42 and 43 - 50. The last label
    // ends at the real count, not at 63.
    areas_ = (count + kAreaSize - 1) / kAreaSize;
    // One row per area of kAreaSize servers, modelled on the layout's first row.
    if (auto* list = findAs<engine::ui::ListView>("list_area"); list && areaModel_) {
        platform::Json rows = platform::Json::array();
        for (int i = 1; i <= areas_; ++i) {
            const int first = (i - 1) * kAreaSize + 1;
            const int last = std::min(i * kAreaSize, count);
            rows.push_back(std::to_string(first) + " - " + std::to_string(last) + " 服");
        }
        ListViewOptions o;
        o.itemModel = areaModel_.get();
        o.delayRender = false;
        Com_listView::create(list, rows, o, [this](engine::ui::Widget* row, const platform::Json& label, int i, Com_listView&) {
            setText(kit::find(row, "txt_server"), label.get<std::string>());
            if (auto* mark = kit::find(row, "btn_area")) mark->setVisible(false);
            // i counts from 1, as selectArea() expects.
            row->addClickEventListener([this, i](engine::ui::Widget*) { selectArea(i); });
        });
    }
    // Must follow the assignment of areas_, against which selectArea() checks its argument, and
    // the building of the rows, one of which it marks.
    selectArea(areas_);
    if (auto* blink = find("img_enterBlink")) {
        // showList() can run again; without this each call would add another endless blink to the
        // same widget.
        blink->stopAllActions();
        blink->runAction(engine::RepeatForever::create(
            engine::Sequence::create({engine::FadeOut::create(0.5f), engine::FadeIn::create(0.5f)})));
    }
}

// Marks the chosen area and fills the grid with its servers. area counts from 1 to areas_, so
// showList() has to run first; anything outside that range is ignored.
void SceneSelectServer::selectArea(int area) {
    const auto* servers = login_ ? login_->getServers() : nullptr;
    if (!servers || area < 1 || area > areas_) return;
    auto* areas = findAs<engine::ui::ListView>("list_area");
    auto mark = [&](int i, bool on) {
        engine::ui::Widget* row = areas ? Com_listView::getItemByIndex(areas, i) : nullptr;
        if (auto* m = row ? kit::find(row, "btn_area") : nullptr) m->setVisible(on);
    };
    // The old mark goes off before the new one comes on; when the same area is chosen again, the
    // reverse order would leave it unmarked.
    mark(area_, false);
    mark(area, true);
    area_ = area;
    // The area's servers, kPerRow buttons a row, 18 apart, modelled on the layout's button.
    auto* list = findAs<engine::ui::ListView>("list_server");
    // The first grid takes the button out of the model row; later calls rebind that grid.
    const bool built = list && Com_listView::getWidget(list);
    auto* model = rowModel_ && !built ? kit::find(rowModel_.get(), "btn_server") : nullptr;
    if (!list || (!model && !built)) return;

    // Server indexes count from 0: with 50 servers, area 3 covers 42 up to but not including 50,
    // so 8 buttons.
    const int first = (area - 1) * kAreaSize;
    const int last = std::min(area * kAreaSize, static_cast<int>(servers->size()));
    platform::Json shown = platform::Json::array();
    // The rows carry indexes, not server data; the callback looks each entry up again and skips an
    // index that no longer exists.
    for (int k = first; k < last; ++k) shown.push_back(k);
    ListViewOptions o;
    o.itemModel = model;
    o.repeatY = kPerRow;
    o.spaceY = 18;
    o.delayRender = false;
    Com_listView::create(list, shown, o, [this](engine::ui::Widget* button, const platform::Json& k, int, Com_listView&) {
        const auto* list = login_ ? login_->getServers() : nullptr;
        if (!list || k.get<size_t>() >= list->size()) return;
        const ServerEntry& e = (*list)[k.get<size_t>()];
        setText(kit::find(button, "txt_sname"), e.name);
        if (auto* state = kit::find<engine::ui::ImageView>(button, "img_state")) {
            const char* pic = statusPicture(e.status);
            state->setVisible(pic != nullptr);
            if (pic) state->loadTexture(pic);
        }
        // The id and name are copied into the listener, so a click does not depend on the list
        // entry still being there.
        button->addClickEventListener([this, id = e.id, name = e.name](engine::ui::Widget*) { selectServer(id, name); });
    });
}

// Only records the choice and shows its name on the button; nothing is sent until enter().
void SceneSelectServer::selectServer(const platform::Json& id, const std::string& name) {
    selectedId_ = id;
    selectedName_ = name;
    setText(find("btn_select_enter"), name);
}

void SceneSelectServer::enter() {
    game::Vars& v = game::vars();
    // A string id is taken as it is, because dump() would wrap it in quotes; a number such as 12
    // becomes the text 12.
    v.mServerID = selectedId_.is_string() ? selectedId_.get<std::string>() : selectedId_.dump();
    v.mServerName = selectedName_;
    showIndicator("正在进入游戏...");
    reportRoleData(platformBridge(), PlatformManager::kEnterServerReportKind);
    if (!login_) {
        alert("未找到该服信息,请重新选服。");
        return;
    }
    // A failed enter takes the waiting label down with the error: nothing is awaited any more.
    login_->selectServer(
        selectedId_,
        [this](std::optional<int>, const std::string& text) {
            closeIndicator();
            alert(text);
        },
        [](int, const std::string&) {},
        [this] {
            if (NetClient* n = net()) n->ListCharacter();
        });
}

void SceneSelectServer::onExit() {
    closeAlert();
    disposeIndicator();
    // login_ is created before the layout is loaded, so it can exist even when onEnter() returned
    // early, and is shut down here in either case.
    if (login_) login_->destroy();
    SceneBase::onExit();
}

}  // namespace scenes
