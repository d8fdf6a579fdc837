/*
 * Holds the scenes of the start, the notice page, the login page and a waiting page, along with
 * the table that maps scene names to factories. SceneStart shows the notices and its button leads
 * to SceneSelectServer if there is a platform bridge, otherwise to SceneLogin. SceneLogin stores
 * the account in game::vars() and either passes it to the platform manager or saves it and moves
 * on to the server list. Changes of scene go by name through enter(), so registerAll() has to
 * register a name before it is used.
 */
#include <algorithm>

#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/game/game.h"
#include "app/manager/PlatformManager.h"
#include "app/scenes/StartupScenes.h"
#include "app/services/Scenes.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"
#include "app/util/EditBox.h"
#include "app/util/Text.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace scenes {

// The name must match one given to registerAll() letter for letter; the compiler cannot check it.
void enter(const std::string& name) { services::enterScene(name); }

namespace {
void fitToScreen(engine::ui::Widget* w) {
    if (!w) return;
    const engine::Size size = engine::director().getVisibleSize();
    w->setContentSize(size);
}

// The anchor is moved to the widget's middle first, so that the position given is that of its
// centre. dy shifts it from the middle of the screen.
void centre(engine::ui::Widget* w, float dy = 0) {
    if (!w) return;
    const engine::Size size = engine::director().getVisibleSize();
    w->setAnchorPoint({0.5f, 0.5f});
    w->setPosition(size.width / 2, size.height / 2 + dy);
}

// Changes only the horizontal position and leaves the height set by the layout.
void bottomCentre(engine::ui::Widget* w) {
    if (!w) return;
    const engine::Size size = engine::director().getVisibleSize();
    w->setPosition(size.width / 2, w->getPositionY());
}
}  // namespace

// ---- SceneStart ----

SceneStart::SceneStart(Session& session) : SceneBase("SceneStart", session) {}

// Notices are separated by ### and their title and content by |||, so A|||x###B|||y gives two.
// Backslashes are removed before splitting. An entry without content is dropped, and parts after
// the second are ignored. Text that cannot be split gives an empty array, never null.
platform::Json SceneStart::readNotices(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\\'), text.end());
    platform::Json list = platform::Json::array();
    auto entries = util::split(text, "###");
    if (!entries) return list;
    for (const auto& entry : *entries) {
        auto parts = util::split(entry, "|||");
        if (!parts || parts->size() < 2) continue;
        list.push_back({{"title", (*parts)[0]}, {"content", (*parts)[1]}, {"type1", 2}, {"type2", 2}});
    }
    return list;
}

void SceneStart::onEnter() {
    SceneBase::onEnter();
    if (!loadLayout("uilayout/SceneStart.csb")) {
        platform::log("公告页面创建失败");
        return;
    }
    fitToScreen(find("Image_1"));
    centre(find("box_annc"));
    bottomCentre(find("box_msg"));

    const std::string file = platform::fileUtils().writablePath() + "annc.json";
    game::Vars& v = game::vars();
    // A readable file replaces the notices in game::vars(); if it is missing or cannot be read,
    // those already there are shown.
    if (platform::isFile(file)) {
        if (auto text = platform::readFile(file)) v.annc = readNotices(*text);
    }
    if (auto* list = findAs<engine::ui::ListView>("list_type"); list && v.annc.is_array()) {
        // The layout's first row is the model of the notice rows, 10 apart.
        engine::ui::WidgetPtr model = list->getItemCount() ? list->getItems()[0] : nullptr;
        // The model is taken before this call and held by its own pointer, so it survives the
        // emptying of the list.
        list->removeAllItems();
        if (model) {
            ListViewOptions o;
            o.itemModel = model.get();
            o.spaceX = 10;
            o.delayRender = false;
            Com_listView::create(list, v.annc, o, [this](engine::ui::Widget* row, const platform::Json& e, int index, Com_listView&) {
                if (auto* b = kit::find<engine::ui::Button>(row, "btn_type")) {
                    b->setTitleText(e.is_object() ? e.value("title", "") : std::string());
                    // The list counts its rows from 1 and selectNotice() from 0. With i captured
                    // by value, each button keeps its own number.
                    b->addClickEventListener([this, i = size_t(index - 1)](engine::ui::Widget*) { selectNotice(i); });
                }
            });
        }
        if (!v.annc.empty()) selectNotice(0);
    }
    playMusic("login");
    onClick("btn_ok", [this] { enter(platformBridge() ? "SceneSelectServer" : "SceneLogin"); });
    // Goes through the button's own listener, so an unattended run takes the same way on as a tap.
    if (unattended()) later(0.1, [this] { if (auto* b = find("btn_ok")) b->doClickEventListener(); });
}

// Replaces the shown notice with the one at index, counted from 0. An index past the end leaves
// the current text in place.
void SceneStart::selectNotice(size_t index) {
    const platform::Json& annc = game::vars().annc;
    auto* view = findAs<engine::ui::ScrollView>("scroll_annc");
    if (!view || !annc.is_array() || index >= annc.size()) return;
    view->removeAllChildren();
    const engine::Size box = view->getContentSize();
    auto text = engine::ui::Text::create(annc[index].value("content", ""), "", 22);
    text->setName("txt_content");
    text->setTextColor({0xfa, 0xe9, 0xc4});
    text->setTextAreaSize({box.width - 10, 0});
    // At least the height of the view: a text of 100 in a view of 400 gives 400, so its top sits
    // at 370, near the upper edge. With the text's own height it would sit at the bottom.
    const float height = std::max(box.height, text->getContentSize().height);
    view->setInnerContainerSize({box.width, height});
    text->setAnchorPoint({0, 1});
    text->setPosition(5, height - 30);
    view->addChild(text);
    view->jumpToTop();
}

// ---- SceneLogin ----

SceneLogin::SceneLogin(Session& session) : SceneBase("SceneLogin", session) {}

void SceneLogin::onEnter() {
    SceneBase::onEnter();
    if (!loadLayout("uilayout/SceneLogin.csb")) return;
    fitToScreen(find("Image_1"));
    centre(find("box_main"));
    bottomCentre(find("box_msg"));

    util::EditBoxOptions o;
    o.image = "picicon/null.png";
    o.size = {152, 32};
    o.placeHolder = "输入账号";
    edit_ = util::newEditBox(o);
    // The last match wins: this default, then a non-empty saved account, then, in unattended runs
    // only, the account already in game::vars().
    std::string account = "t2";
    if (UserConfig* conf = UserConfig::current()) {
        const platform::Json& d = conf->Data();
        if (d.contains("test_account") && d["test_account"].is_string() && !d["test_account"].get<std::string>().empty())
            account = d["test_account"].get<std::string>();
    }
    if (!game::vars().mAccount.empty() && unattended()) account = game::vars().mAccount;
    edit_->setString(account);
    if (auto* holder = find("edit_account")) {
        const engine::Size s = holder->getContentSize();
        edit_->setPosition(s.width / 2, s.height / 2);
        holder->addChild(edit_);
    }
    onClick("btn_login", [this] { login(); });
    if (unattended()) later(0.1, [this] { login(); });
}

// Leaves the waiting label up on both paths; onExit() closes it. With a platform manager the
// account is handed over, but not saved, and the scene is not changed here.
void SceneLogin::login() {
    showIndicator("正在登陆");
    const std::string account = edit_ ? edit_->getText() : std::string();
    game::vars().mAccount = account;
    if (PlatformManager* pm = platformBridge()) {
        pm->doTestLogin(account);
        return;
    }
    if (UserConfig* conf = UserConfig::current()) {
        conf->Data()["test_account"] = account;
        conf->save();
    }
    enter("SceneSelectServer");
}

void SceneLogin::onExit() {
    closeIndicator();
    SceneBase::onExit();
}

// ---- SceneWaiting ----

SceneWaiting::SceneWaiting(Session& session) : SceneBase("SceneWaiting", session) {
    if (!loadLayout("uilayout/SceneWaiting.csb")) {
        platform::log("创建等待场景失败");
        return;
    }
    fitToScreen(find("img_sceneBg"));
    const engine::Size size = engine::director().getVisibleSize();
    for (const char* name : {"Image_3", "txt_msg"})
        if (auto* w = find(name)) w->setPositionX(size.width / 2);
}

// ---- registration ----

void registerAll(bool replace) {
    auto& r = services::scenes();
    auto add = [&](const char* name, services::SceneFactory f) {
        if (replace || !r.has(name)) r.add(name, std::move(f));
    };
    add("SceneUpdate", [](Session& s, const std::string&) { return std::make_shared<SceneUpdate>(s); });
    add("SceneStart", [](Session& s, const std::string&) { return std::make_shared<SceneStart>(s); });
    add("SceneLogin", [](Session& s, const std::string&) { return std::make_shared<SceneLogin>(s); });
    add("SceneSelectServer", [](Session& s, const std::string&) { return std::make_shared<SceneSelectServer>(s); });
    add("SceneSelectRole", [](Session& s, const std::string&) { return std::make_shared<SceneSelectRole>(s); });
    add("SceneCreateRole", [](Session& s, const std::string&) { return std::make_shared<SceneCreateRole>(s); });
    add("SceneLoading", [](Session& s, const std::string&) { return std::make_shared<SceneLoading>(s); });
    add("SceneWaiting", [](Session& s, const std::string&) { return std::make_shared<SceneWaiting>(s); });
}

}  // namespace scenes
