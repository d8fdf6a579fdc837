#include <gtest/gtest.h>

#include "RoadFixture.h"

#include <cstdlib>
#include <unistd.h>

#include "app/boot/MyApp.h"
#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/LoginManager.h"
#include "app/net/NetClient.h"
#include "app/scenes/StartupScenes.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"

#include "app/util/EditBox.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"

namespace {

// Network waits run frames of no time; timed phases step the clock.
struct StartupRoad : roadtest::RoadFixture {
    std::string folder() const override { return "startup_road"; }
    void beforeApp() override {
        // The game scene stands in only where its module has not registered it.
        if (!services::scenes().has("MainScene"))
            services::scenes().add("MainScene", [](Session&, const std::string& n) {
                return std::make_shared<services::SceneView>(n);
            });
        // The text is entries joined by "###", each a title and a body joined by "|||". The three
        // entries here give two notices: "开服公告" with "欢迎来到新区", its single backslash gone, and "维护"
        // with "今晚维护". The third has no separator and yields none.
        ASSERT_TRUE(platform::writeFile(dir + "annc.json", "开服公告|||欢迎来到\\新区###维护|||今晚维护###没有分隔的条目"));
    }
    // Returns the running scene's first child as T, or null when there is no scene, no child or a
    // view of another type. The pointer does not own the view, so fetch it again after a scene
    // change.
    template <typename T>
    T* view() {
        engine::Scene* s = engine::director().getRunningScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren()[0].get());
    }
    bool waitScene(const std::string& name) {
        return server.pumpUntil([&] { return app->currentSceneName() == name; }, 5000);
    }
    // The clock moves before the tick, so the frame that runs already sees the elapsed time.
    void step(int64_t ms) {
        clock->advance(ms);
        engine::director().tick();
    }
    // A failed ASSERT here leaves only this helper, not the calling test, which goes on with its
    // next line. A null view is reported as a failure instead of being dereferenced, so callers
    // may pass view<T>() straight in.
    void press(scenes::SceneBase* v, const char* name) {
        ASSERT_NE(v, nullptr);
        auto* w = v->find(name);
        ASSERT_NE(w, nullptr) << name;
        ASSERT_TRUE(w->doClickEventListener()) << name;
    }
};

}  // namespace

TEST_F(StartupRoad, FromTheStartSceneToTheFirstMapEntryAndBackToLogin) {
    app->run();
    EXPECT_EQ(app->currentSceneName(), "SceneUpdate");
    step(20);  // the desktop update loads the client and shows the notices
    ASSERT_EQ(app->currentSceneName(), "SceneStart");
    // One load is the starting point; the relogin at the end is measured as one more.
    EXPECT_EQ(app->session().reloadCount(), 1);

    // Notices: backslashes removed, the entry without "|||" skipped, the first one shown.
    const platform::Json& annc = game::vars().annc;
    ASSERT_EQ(annc.size(), 2u);
    EXPECT_EQ(annc[0]["title"], "开服公告");
    EXPECT_EQ(annc[0]["content"], "欢迎来到新区");
    auto* start = view<scenes::SceneStart>();
    ASSERT_NE(start, nullptr);
    auto* content = start->findAs<engine::ui::Text>("txt_content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getString(), "欢迎来到新区");

    press(start, "btn_ok");
    ASSERT_EQ(app->currentSceneName(), "SceneLogin");
    auto* login = view<scenes::SceneLogin>();
    ASSERT_NE(login, nullptr);
    ASSERT_NE(login->editBox(), nullptr);
    EXPECT_EQ(login->editBox()->getText(), "t2");
    // Replaces the prefilled "t2". The new name is then followed through the saved config, the
    // login request, the ticket and the account kept after relogin.
    login->editBox()->setString("road1");
    press(login, "btn_login");
    ASSERT_EQ(app->currentSceneName(), "SceneSelectServer");
    EXPECT_EQ(UserConfig::current()->Data()["test_account"], "road1");

    // The recommended server (the list's last) is preselected; enter runs the handshake.
    auto* select = view<scenes::SceneSelectServer>();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->selectedId(), 2);
    press(select, "btn_Enter");
    // Read before any pumping: the label has to be up as soon as the press returns, while the
    // handshake is still open.
    EXPECT_EQ(select->indicatorText(), "正在进入游戏...");
    ASSERT_TRUE(waitScene("SceneCreateRole")) << (select ? select->alertText() : "");
    const auto requests = web.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/app/cklogin.php");
    EXPECT_EQ(requests[0].query.at("uname"), "road1");
    // Only the presence of this parameter is checked, not its value.
    EXPECT_TRUE(requests[0].query.count("tempostime"));
    ASSERT_TRUE(game::vars().mTicket.has_value());
    EXPECT_EQ(web.accountOfTicket(*game::vars().mTicket), "road1");
    // The chosen id is held as text here but as a number in the saved config, hence "2" against 2.
    EXPECT_EQ(game::vars().mServerID, "2");
    EXPECT_EQ(UserConfig::current()->Data()["LastServer"], 2);

    // No role yet: creation. The button waits for the answer.
    auto* create = view<scenes::SceneCreateRole>();
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->find("btn_back")->isVisible());
    create->editBox()->setString("路人甲");
    press(create, "btn_create");
    // Both checks stand before the next wait, because pumping may deliver the answer and replace
    // this scene.
    EXPECT_TRUE(create->waitingForAnswer());
    EXPECT_FALSE(create->find("btn_create")->isEnabled());
    ASSERT_TRUE(waitScene("SceneLoading")) << create->alertText();
    EXPECT_EQ(game::vars().chrName, "路人甲");
    EXPECT_FALSE(game::vars().seedName.empty());
    EXPECT_EQ(game::vars().mFirstLogin, true);

    // One loading step per tick; the enter-game request goes out on the eighth.
    auto* loading = view<scenes::SceneLoading>();
    ASSERT_NE(loading, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < 9; ++i) {
        const int before = loading->ticks();
        // A frame of 17 ms need not complete a loading step, so frames run until the counter
        // moves. The guard of five frames keeps a stalled loader from hanging the test; the
        // repeated text then shows up in the comparison below.
        for (int guard = 0; loading->ticks() == before && guard < 5; ++guard) step(17);
        texts.push_back(loading->findAs<engine::ui::Text>("labPer")->getString());
    }
    // From the third text on, the numbers fit k sevenths of 100 rounded up: 1/7 is 14.3 and reads
    // 15, 4/7 is 57.1 and reads 58, 7/7 reads 100. The first two steps both read 1.
    EXPECT_EQ(texts, (std::vector<std::string>{"加载进度：1/100", "加载进度：1/100", "加载进度：15/100",
                                               "加载进度：29/100", "加载进度：43/100", "加载进度：58/100",
                                               "加载进度：72/100", "加载进度：86/100", "加载进度：100/100"}));
    ASSERT_TRUE(waitScene("MainScene"));
    EXPECT_TRUE(game::vars().gameStartTime.has_value());

    // The way back rebuilds the client: a new network client, the account kept.
    NetClient* before = app->session().netClient();
    const int reloads = app->session().reloadCount();
    game::ExitToRelogin();
    // No frame or wait comes between the call and these checks, so the reload, the new client and
    // the login scene must all be in place when ExitToRelogin() returns.
    EXPECT_EQ(app->session().reloadCount(), reloads + 1);
    EXPECT_NE(app->session().netClient(), before);
    EXPECT_TRUE(app->session().netClient()->lasting()._netChars.empty());
    EXPECT_EQ(app->currentSceneName(), "SceneLogin");
    EXPECT_EQ(game::vars().mAccount, "road1");
    EXPECT_EQ(game::vars().mServerID, "2");
    // The server learns of the dropped connection later than the client, so this one is awaited.
    EXPECT_TRUE(server.waitForClose());
}

// Enters at the server scene with an account set by hand, skipping start and login. It creates a
// role first, because the later role selection needs one to show.
TEST_F(StartupRoad, ReturnToRoleSelectionReconnectsAndAFailedConnectOffersTheWayBack) {
    app->session().requireAll();
    game::vars().mAccount = "road2";
    app->enterScene("SceneSelectServer");
    press(view<scenes::SceneSelectServer>(), "btn_Enter");
    ASSERT_TRUE(waitScene("SceneCreateRole"));
    view<scenes::SceneCreateRole>()->editBox()->setString("二号");
    press(view<scenes::SceneCreateRole>(), "btn_create");
    ASSERT_TRUE(waitScene("SceneLoading"));

    // Back to role selection in relogin mode: connect and authenticate with the kept ticket.
    game::ExitToReSelect();
    ASSERT_EQ(app->currentSceneName(), "SceneSelectRole");
    auto* roles = view<scenes::SceneSelectRole>();
    ASSERT_NE(roles, nullptr);
    EXPECT_TRUE(roles->relogin());
    // The scene changes at once, but the role list comes from the server. Index 0 is the role
    // created above, chosen when the list arrives.
    ASSERT_TRUE(server.pumpUntil([&] { return roles->selectedIndex() == 0; }, 5000));
    EXPECT_EQ(roles->findAs<engine::ui::Text>("lbl_name")->getString(), "二号");

    // Relogin with the server gone: the error is shown, and OK leads back to login.
    game::vars().mServerPort = "1";
    game::ExitToReSelect();
    // The second call builds its own view, so the earlier pointer must not be used from here on.
    auto* again = view<scenes::SceneSelectRole>();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(server.pumpUntil([&] { return again->alertShown(); }, 5000));
    EXPECT_EQ(again->alertText(), "与服务器链接失败。");
    EXPECT_TRUE(again->pressAlert("btn_ok"));
    EXPECT_EQ(app->currentSceneName(), "SceneLogin");
}

TEST_F(StartupRoad, AFailedEnterTakesTheWaitingLabelDownWithTheError) {
    app->session().requireAll();
    game::vars().mAccount = "road3";
    ASSERT_TRUE(config::overrideTestServer("127.0.0.1:1"));  // nothing listens there
    app->enterScene("SceneSelectServer");
    auto* select = view<scenes::SceneSelectServer>();
    press(select, "btn_Enter");
    EXPECT_EQ(select->indicatorText(), "正在进入游戏...");
    ASSERT_TRUE(server.pumpUntil([&] { return select->alertShown(); }, 5000));
    EXPECT_EQ(select->alertText(), "与服务器链接失败。");
    EXPECT_FALSE(select->indicatorShown());
    // Another try that fails the same way leaves no label either.
    ASSERT_TRUE(select->pressAlert("btn_ok"));
    press(select, "btn_Enter");
    ASSERT_TRUE(server.pumpUntil([&] { return select->alertShown(); }, 5000));
    EXPECT_FALSE(select->indicatorShown());
}

namespace {

// A list of 25 servers (two areas of up to 21) in the writable folder.
struct ServerLists : StartupRoad {
    std::string folder() const override { return "startup_lists"; }
    void beforeApp() override {
        // The notices are still needed: the grid test reads them before it turns to the servers.
        StartupRoad::beforeApp();
        // Builds a brace table of key=value rows, such as {id=1, name="区1", ...}, with a comma
        // after the last row too. It is not JSON, whatever the file's extension says.
        std::string list = "{";
        for (int i = 1; i <= 25; ++i)
            list += "{id=" + std::to_string(i) + ", name=\"区" + std::to_string(i) + "\", socket=\"127.0.0.1:1\", status=1},";
        ASSERT_TRUE(platform::writeFile(dir + "serverList.json", list + "}"));
    }
    // A null cell gives null, so a missing cell ends as a failed comparison in the callers and not
    // as a crash.
    static engine::ui::Widget* part(engine::ui::Widget* cell, const char* name) {
        return cell ? engine::ui::Widget::seekWidgetByName(cell, name) : nullptr;
    }
    static std::string text(engine::ui::Widget* cell, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(part(cell, name));
        return t ? t->getString() : "<none>";
    }
    // Collects the visible cells in grid order, passing over null and hidden items. Indexes into
    // the result therefore count visible cells, not grid items, and a null grid gives an empty
    // list.
    static std::vector<engine::ui::Widget*> shown(const Com_listView::Ptr& grid) {
        std::vector<engine::ui::Widget*> out;
        if (grid)
            for (auto* c : grid->getItems())
                if (c && c->isVisible()) out.push_back(c);
        return out;
    }
};

}  // namespace

TEST_F(ServerLists, NoticesAndServersAreGridsWhoseCellsTapThrough) {
    app->run();
    step(20);
    ASSERT_EQ(app->currentSceneName(), "SceneStart");
    auto* start = view<scenes::SceneStart>();
    ASSERT_NE(start, nullptr);
    auto notices = shown(Com_listView::getWidget(start->find("list_type")));
    ASSERT_EQ(notices.size(), 2u);
    std::vector<std::string> titles;
    for (auto* cell : notices) {
        auto* b = dynamic_cast<engine::ui::Button*>(part(cell, "btn_type"));
        titles.push_back(b ? b->getTitleText() : "<none>");
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"开服公告", "维护"}));
    ASSERT_TRUE(part(notices[1], "btn_type")->doClickEventListener());
    EXPECT_EQ(start->findAs<engine::ui::Text>("txt_content")->getString(), "今晚维护");

    app->enterScene("SceneSelectServer");
    auto* select = view<scenes::SceneSelectServer>();
    ASSERT_NE(select, nullptr);
    // The count is cumulative, so the end of the test compares against this value and not against
    // zero.
    const size_t errors = kit::lookupErrorCount();
    press(select, "txt_resel");
    // 25 servers at 21 an area make two areas: 1 to 21 and the remaining 22 to 25.
    ASSERT_EQ(select->areaCount(), 2);
    auto areaGrid = Com_listView::getWidget(select->find("list_area"));
    auto serverGrid = Com_listView::getWidget(select->find("list_server"));
    ASSERT_TRUE(areaGrid && serverGrid);
    auto areas = shown(areaGrid);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(text(areas[0], "txt_server"), "1 - 21 服");
    EXPECT_EQ(text(areas[1], "txt_server"), "22 - 25 服");
    // Reads the grid afresh on each call, so it follows whichever area is chosen at that moment.
    auto names = [&] {
        std::vector<std::string> out;
        for (auto* c : shown(serverGrid)) out.push_back(text(c, "txt_sname"));
        return out;
    };
    // The last area is chosen first: its mark shows and its servers stand three a row.
    EXPECT_FALSE(part(areas[0], "btn_area")->isVisible());
    EXPECT_TRUE(part(areas[1], "btn_area")->isVisible());
    EXPECT_EQ(names(), (std::vector<std::string>{"区22", "区23", "区24", "区25"}));
    // Four servers at three a row fill one row and start a second; the full area's 21 fill exactly
    // seven.
    EXPECT_EQ(serverGrid->rowCount(), 2u);

    // The tap goes to the cell itself, since its btn_area is only the mark and is hidden while the
    // area is not chosen.
    ASSERT_TRUE(areas[0]->doClickEventListener());
    EXPECT_TRUE(part(areas[0], "btn_area")->isVisible());
    EXPECT_FALSE(part(areas[1], "btn_area")->isVisible()) << "one area is marked";
    const auto first = names();
    ASSERT_EQ(first.size(), 21u);
    EXPECT_EQ(first.front(), "区1");
    EXPECT_EQ(first.back(), "区21");
    EXPECT_EQ(serverGrid->rowCount(), 7u);

    // A tap on a server chooses it for the enter button.
    auto cells = shown(serverGrid);
    // Index 4 is the fifth visible cell; the first area starts at id 1, so it carries id 5. The
    // cells were collected after the area change, so they are those of the 21 servers.
    ASSERT_TRUE(cells[4]->doClickEventListener());
    EXPECT_EQ(select->selectedId(), 5);
    EXPECT_EQ(select->selectedName(), "区5");

    // Back to the short area: the grid drops the rows it no longer needs.
    ASSERT_TRUE(areas[1]->doClickEventListener());
    // The row count has to fall from seven back to two, which shows that leftover rows are removed
    // and not just left blank.
    EXPECT_EQ(names().size(), 4u);
    EXPECT_EQ(serverGrid->rowCount(), 2u);
    // Rebinding the grid looks for no button in the emptied model row.
    EXPECT_EQ(kit::lookupErrorCount(), errors) << (kit::lookupErrors().empty() ? "" : kit::lookupErrors().back());
}
