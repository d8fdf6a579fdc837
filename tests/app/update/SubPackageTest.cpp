// The sub-package download in the running client (desktop session, real settings store and
// network client) against the centre server stand-in, and its screen.
#include "../screen/ScreenFixture.h"
#include "../core/Fakes.h"

#include <algorithm>

#include "app/session/UserConfig.h"
#include "app/core/config.h"
#include "app/manager/AssetsManager.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/panels/download/Panel_download.h"
#include "BackgroundWork.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "testserver/web/UpdateStandIn.h"

using platform::Json;
using testserver::UpdateStandIn;

namespace {

// Each test has its own update server. The centre address and the writable path are process-wide,
// so the fixture keeps the old values and puts them back for the tests that follow.
struct SubPackages : screentest::ScreenTest {
    UpdateStandIn web;
    std::string savedCentre, savedWritable, dir;
    void SetUp() override {
        ScreenTest::SetUp();
        savedCentre = config::vars().CONFIG_DESK_CENTER_URL;
        config::vars().CONFIG_DESK_CENTER_URL = web.baseUrl();
        // The downloads go to the client's writable folder: a scratch one.
        dir = apptest::scratchDir("subpackages") + "files/";
        // Files left by an aborted earlier run would make a package look installed, so the folder
        // is emptied before it becomes the writable path.
        platform::removeDirectory(dir);
        savedWritable = platform::fileUtils().writablePath();
        platform::fileUtils().setWritablePath(dir);
    }
    // The screen fixture is torn down while the scratch folder is still the writable path, so
    // anything written on the way out lands there; only then is the path put back and the folder
    // removed.
    void TearDown() override {
        config::vars().CONFIG_DESK_CENTER_URL = savedCentre;
        ScreenTest::TearDown();
        platform::fileUtils().setWritablePath(savedWritable);
        platform::removeDirectory(dir);
    }
    std::string writable() const { return platform::fileUtils().writablePath(); }
    // Builds a package whose single file names its number: pkg(2) is "pack2" and unpacks
    // DownLoad/res/p2.txt with the text "package 2", so a test can tell from the file which
    // package arrived.
    static UpdateStandIn::Package pkg(int i) {
        const std::string n = std::to_string(i);
        return {"pack" + n, UpdateStandIn::zip({{"DownLoad/res/p" + n + ".txt", "package " + n}})};
    }
    // Frames until the run ends (network and worker waits only).
    void finishRun() {
        // The limit turns a run that never ends into a failed expectation instead of a hang.
        // Waiting after each frame gives the background work time to deliver its result to the
        // next one.
        for (int i = 0; i < 3000 && AssetsManager::instance().inProgress(); ++i) {
            frame();
            testwork::waitForWork();
        }
        frame();
    }
    // The default of -1 tells a count that was never written from a saved 0.
    int countSaved() { return settings().Data().value(AssetsManager::kCountKey, -1); }
    // Picks the finish reports out of the requests sent to the downloader's entry, in sending
    // order; other actions on the same entry, such as the claim, are left out.
    std::vector<Json> finishRequests() {
        std::vector<Json> out;
        for (const Json& d : scriptsTo(AssetsManager::kEntry))
            if (d.value("actionid", std::string()) == "reqFinishLoad") out.push_back(d);
        return out;
    }
    // One complete pass. init() is called only on a downloader that has not had it, so a second
    // run() in the same test goes on with the state the first one left.
    void run() {
        AssetsManager& am = AssetsManager::instance();
        if (!am.initialised()) am.init();
        am.update();
        finishRun();
    }
};

TEST_F(SubPackages, PackagesInOrderEachCountedAndSavedThenTheServerIsTold) {
    web.setPackages({pkg(1), pkg(2), pkg(3)});
    AssetsManager& am = AssetsManager::instance();
    std::vector<int> counts;
    am.setProgressFun([&](int percent, int number, int total) {
        // A finished package is logged as number * 10 + total, so 23 is package 2 of 3. Repeated
        // reports of 100 percent for the same package are logged once.
        if (percent == 100 && (counts.empty() || counts.back() != number * 10 + total)) counts.push_back(number * 10 + total);
    });
    EXPECT_EQ(am.getState(), 0);
    EXPECT_EQ(am.getStateMsg(), "");
    run();
    EXPECT_EQ(am.getState(), AssetsManager::kFinished);
    EXPECT_EQ(am.getStateMsg(), "已全部下载完毕");
    EXPECT_EQ(countSaved(), 3);
    EXPECT_EQ(counts, (std::vector<int>{13, 23, 33}));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(platform::readFile(writable() + "DownLoad/res/p" + std::to_string(i) + ".txt"), "package " + std::to_string(i));
    // Fetched strictly in order, each version file before its package.
    std::vector<std::string> files;
    // rfind with position 0 matches only at the start of the path, and substr(5) then drops
    // "/pkg/", leaving the bare file name.
    for (const auto& r : web.requests())
        if (r.rfind("/pkg/", 0) == 0) files.push_back(r.substr(5));
    EXPECT_EQ(files, (std::vector<std::string>{"pack1.ver", "pack1.zip", "pack2.ver", "pack2.zip", "pack3.ver", "pack3.zip"}));
    auto told = finishRequests();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], (Json{{"actionid", "reqFinishLoad"}, {"downNo", 3}, {"totalNo", 3}, {"isSync", true}}));

    // A new run fetches the list again and tells the server again, fetching nothing.
    const size_t asked = web.requests().size();
    run();
    // The one extra request is the list: the saved count of 3 already covers all the packages, so
    // neither version files nor archives are asked for.
    EXPECT_EQ(web.requests().size(), asked + 1);
    EXPECT_EQ(finishRequests().size(), 2u);
}

TEST_F(SubPackages, AFailedPackageKeepsTheCountAndTheNextRunStartsWithIt) {
    auto second = pkg(2);
    web.setPackages({pkg(1), second, pkg(3)});
    // Must come after setPackages(), as it replaces only the archive served and leaves the version
    // file describing the full one.
    web.setFile("pkg/pack2.zip", second.zipBytes.substr(0, second.zipBytes.size() - 10));  // not the named digest
    run();
    AssetsManager& am = AssetsManager::instance();
    EXPECT_EQ(am.getState(), AssetsManager::kNetwork);
    EXPECT_EQ(am.getStateMsg(), "下载资源出错，重启游戏再次尝试");
    // Package 1 stays counted, the broken package 2 leaves no file behind, and the server is not
    // told of a finish.
    EXPECT_EQ(countSaved(), 1);
    EXPECT_FALSE(platform::isFile(writable() + "DownLoad/res/p2.txt"));
    EXPECT_TRUE(finishRequests().empty());

    // With the whole archive served again, the same downloader resumes at package 2 and goes on to
    // 3, without a restart of the client.
    web.setFile("pkg/pack2.zip", second.zipBytes);
    run();
    EXPECT_EQ(am.getState(), AssetsManager::kFinished);
    EXPECT_EQ(countSaved(), 3);
    EXPECT_EQ(platform::readFile(writable() + "DownLoad/res/p2.txt"), "package 2");
}

TEST_F(SubPackages, AVersionAlreadyInPlaceCountsAndTheRunGoesOn) {
    web.setPackages({pkg(1), pkg(2)});
    run();
    ASSERT_EQ(countSaved(), 2);
    // The count is lost (another role on the device): both versions are found in place.
    settings().Data()[AssetsManager::kCountKey] = 0;
    const size_t before = web.requests().size();
    // The downloader keeps a version of its own beside the saved count, so both go back to 0 to
    // make the run start from package 1.
    AssetsManager::instance().setVersion(0);
    run();
    EXPECT_EQ(AssetsManager::instance().getState(), AssetsManager::kFinished);
    EXPECT_EQ(countSaved(), 2);
    // Looks only at requests made since the count was lost. Version files may be asked for again,
    // but an archive request would mean that an installed package was downloaded twice.
    for (size_t i = before; i < web.requests().size(); ++i) EXPECT_EQ(web.requests()[i].find(".zip"), std::string::npos);
}

TEST_F(SubPackages, TheSceneSwitchEndsTheRunAfterThePackageInHand) {
    web.setPackages({pkg(1), pkg(2), pkg(3)});
    AssetsManager& am = AssetsManager::instance();
    // The game scene switches the downloader off while the first package comes in.
    am.setProgressFun([&](int percent, int number, int) {
        // Switching off from inside the progress callback, once some of package 1 has arrived,
        // hits the run in the middle of a package. The callback may repeat this call; the flag
        // simply stays off.
        if (number == 1 && percent > 0) am.setAllowDown(false);
    });
    run();
    EXPECT_FALSE(am.inProgress());
    EXPECT_EQ(countSaved(), 1) << "the package in hand is kept and counted";
    EXPECT_EQ(platform::readFile(writable() + "DownLoad/res/p1.txt"), "package 1");
    for (const auto& r : web.requests()) EXPECT_EQ(r.find("pack2"), std::string::npos) << r;
    EXPECT_TRUE(finishRequests().empty());

    // A new start (the download screen's button, the next entry on Wi-Fi) goes on from package 2.
    am.setProgressFun();
    // Nothing here calls setAllowDown(true), so the check that follows shows that starting a run
    // switches downloading back on.
    run();
    EXPECT_TRUE(am.allowDown());
    EXPECT_EQ(am.getState(), AssetsManager::kFinished);
    EXPECT_EQ(countSaved(), 3);
}

// Serves one bad list or package per case and compares the state, its text and the files left
// behind. A list with another code is no error: the run ends in state 0.
TEST_F(SubPackages, ListAndPackageFailuresSetTheirStates) {
    struct Case {
        const char* what;
        std::function<void(UpdateStandIn&)> serve;
        int state;
    };
    const Case cases[] = {
        {"list status", [](UpdateStandIn& w) { w.setResourceReply(500, ""); }, AssetsManager::kListFailed},
        {"list not an object", [](UpdateStandIn& w) { w.setResourceReply(200, "[1,2]"); }, AssetsManager::kListNotJson},
        {"list not JSON", [](UpdateStandIn& w) { w.setResourceReply(200, "{\"code\":"); }, AssetsManager::kListNotJson},
        {"no first entry", [](UpdateStandIn& w) { w.setResourceReply(200, R"({"code":20006,"message":[]})"); }, AssetsManager::kListEmpty},
        {"another code", [](UpdateStandIn& w) { w.setResourceReply(200, R"({"code":1,"message":[]})"); }, 0},
        {"entry outside the folder",
         [](UpdateStandIn& w) { w.setPackages({{"bad", UpdateStandIn::zip({{"ok.txt", "1"}, {"../../evil.txt", "x"}})}}); },
         AssetsManager::kUncompress},
        {"absolute entry",
         [](UpdateStandIn& w) { w.setPackages({{"bad", UpdateStandIn::zip({{"ok.txt", "1"}, {"/tmp/evil-abs.txt", "x"}})}}); },
         AssetsManager::kUncompress},
        {"truncated zip",
         [](UpdateStandIn& w) {
             // The archive is cut before it is handed to setPackages(), so the server describes
             // the short bytes themselves. The download therefore passes its check and unpacking
             // is what fails, unlike a file swapped in later, which ends in kNetwork.
             const std::string z = UpdateStandIn::zip({{"ok.txt", std::string(5000, 'z')}});
             w.setPackages({{"bad", z.substr(0, z.size() / 2)}});
         },
         AssetsManager::kUncompress},
        {"no package", [](UpdateStandIn& w) {
             w.setPackages({pkg(1)});
             // The package stays in the list while its archive is served empty, so the failure
             // comes from the download and not from the list.
             w.setFile("pkg/pack1.zip", "");
         }, AssetsManager::kNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A server per case keeps the replies of one case out of the next; the centre address must
        // then be moved to it before the run starts.
        UpdateStandIn w;
        c.serve(w);
        config::vars().CONFIG_DESK_CENTER_URL = w.baseUrl();
        app().session().requireAll();  // a fresh downloader for each case
        AssetsManager::instance().setVersion(0);
        run();
        EXPECT_EQ(AssetsManager::instance().getState(), c.state);
        EXPECT_EQ(AssetsManager::instance().getStateMsg(), AssetsManager::stateText(c.state));
        EXPECT_EQ(countSaved(), 0);
        EXPECT_FALSE(AssetsManager::instance().inProgress());
        // ok.txt stands first in the archives with a bad entry or a cut end, so its absence shows
        // that the good entries of a refused package are not kept either.
        EXPECT_FALSE(platform::isFile(writable() + "ok.txt"));
        EXPECT_FALSE(platform::isFile(writable() + "../evil.txt"));
        EXPECT_FALSE(platform::isFile("/tmp/evil-abs.txt"));
    }
    EXPECT_EQ(AssetsManager::stateText(AssetsManager::kCreateFile), "创建文件出错，请联系客服");
    EXPECT_EQ(AssetsManager::stateText(AssetsManager::kDownloading), "正在下载资源......");
}

// Reloads the session while a run is under way; what the old run was waiting for must not touch
// the new downloader, the settings or the disk.
TEST_F(SubPackages, AnswersForAnEarlierLoadAreDropped) {
    web.setPackages({pkg(1)});
    AssetsManager& am = AssetsManager::instance();
    am.init();
    am.update();
    ASSERT_TRUE(am.inProgress());
    app().session().requireAll();
    // A fixed number of frames, because finishRun() would stop at once: the new downloader has no
    // run in progress. The checks below ask for instance() again, as the reference above was taken
    // before the reload.
    for (int i = 0; i < 200; ++i) {
        frame();
        testwork::waitForWork();
    }
    EXPECT_EQ(countSaved(), -1);
    EXPECT_EQ(AssetsManager::instance().getState(), 0);
    EXPECT_FALSE(platform::isFile(writable() + "DownLoad/res/p1.txt"));
}

TEST_F(SubPackages, TheScreenShowsProgressRefusesAnEarlyClaimAndClaimsOnceAllAreIn) {
    web.setPackages({pkg(1), pkg(2)});
    std::vector<std::string> notices;
    net().addEventListener(Notify::EVENT_NOTIFY_ALERT, [&](Event& e) { notices.push_back(e.data["params"].value("msg", "")); });
    push("openPanel", {{"name", "Panel_download"}});
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_download"));
    EXPECT_TRUE(shown("btn_down_manual"));
    EXPECT_FALSE(bright("btn_lingqu"));

    // An early claim is refused here, before the server hears of it (the button is off too).
    clearScriptRequests();
    auto* screen = dynamic_cast<Panel_download*>(panels().getPanelByName("Panel_download"));
    ASSERT_NE(screen, nullptr);
    // Calls the method directly, since the button is off and a tap would not test the refusal
    // inside the screen.
    screen->claim();
    EXPECT_EQ(notices.back(), Panel_download::kNotAll);
    EXPECT_TRUE(scriptsTo(AssetsManager::kEntry).empty());

    // The manual download asks first; confirming starts a run.
    tap("btn_down_manual");
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_prompt"));
    EXPECT_NE(text("rich_msg").find(Panel_download::kAskMobileData), std::string::npos);
    tap("btn_ok");
    EXPECT_TRUE(AssetsManager::instance().inProgress());
    std::vector<std::string> texts;
    // Does the work of finishRun() by hand in order to read the progress line after each frame.
    // Only changes are stored, so the list holds the sequence of texts shown.
    for (int i = 0; i < 3000 && AssetsManager::instance().inProgress(); ++i) {
        frame();
        const std::string t = text("txt_downLoad");
        if (texts.empty() || texts.back() != t) texts.push_back(t);
        testwork::waitForWork();
    }
    step(0.2);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "正在下载解压...(1/2)"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "正在下载解压...(2/2)"), texts.end());
    // The server answered "reqFinishLoad" with the rewards: the claim button lights up, and the
    // last package's progress line gives way to the finished state.
    EXPECT_TRUE(bright("btn_lingqu"));
    EXPECT_EQ(text("txt_downLoad"), "已全部下载完毕");
    auto* list = find("Panel_download", "list_award");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getChildrenCount() > 0, true);
    // Clears the log so that the two requests counted below can only come from the claim.
    clearScriptRequests();
    tap("btn_lingqu");
    step(0.2);
    // The claim's finish check tells the server again, then the claim goes out.
    ASSERT_EQ(scriptsTo(AssetsManager::kEntry).size(), 2u);
    EXPECT_EQ(scriptsTo(AssetsManager::kEntry)[0].value("actionid", ""), "reqFinishLoad");
    EXPECT_EQ(scriptsTo(AssetsManager::kEntry)[1], (Json{{"actionid", "reqLingqu"}}));
    EXPECT_EQ(notices.back(), "领取成功");
    EXPECT_FALSE(bright("btn_lingqu"));  // the answer says it is taken
    EXPECT_EQ(text("txt_downLoad"), "已全部下载完毕");
}

// Below 100 the text gives the percentage; at 100 the download is over and the text speaks of
// unpacking, with no percentage.
TEST(PanelDownload, ProgressTexts) {
    EXPECT_EQ(Panel_download::progressText(40, 2, 3), "正在下载:40%(2/3)");
    EXPECT_EQ(Panel_download::progressText(99, 1, 3), "正在下载:99%(1/3)");
    EXPECT_EQ(Panel_download::progressText(100, 3, 3), "正在下载解压...(3/3)");
}

}  // namespace
