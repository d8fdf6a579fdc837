/*
 * Lets the player choose a job, a gender and a name, and asks the server to create the role.
 * onEnter builds the controls and starts from a random choice; setJob and setGender change it and
 * refresh redraws the picture and description. create checks the name and sends the request, and
 * onAnswer either records the new role and enters SceneLoading or unlocks the form again. job_
 * runs from 1 to 3 and gender_ from 1 to 2, and the tables, picture names and network values are
 * all derived from them.
 */
#include "app/core/Const.h"
#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/game/game.h"
#include "app/manager/PlatformManager.h"
#include "app/net/NetClient.h"
#include "app/scenes/StartupScenes.h"
#include "app/ui/Com_tab.h"
#include "app/util/EditBox.h"
#include "app/util/Text.h"
#include "engine/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

namespace scenes {

namespace {
// The two limits agree for Chinese text: 7 characters of 3 bytes in UTF-8 make 21 bytes.
constexpr size_t kNameBytes = 21;
constexpr size_t kNameChars = 7;

struct Job {
    const char* shortName;
    const char* desp;
};
// Indexed by job_ - 1, so the order must match the job tabs. shortName is part of the picture's
// file name.
const Job kJobs[3] = {
    {"zs", "以强有力的体格为基础，特殊的地方在于用剑法及道法等技术，魔法防御较低。"},
    {"fs", "以长时间锻炼的内功为基础，能发挥强大的攻击型魔法，魔法攻击卓越，体力较弱。"},
    {"ds", "以强大的精神力作为基础，治疗术起死回生，施毒术闻名天下，召唤术出神入化，攻防均衡。"},
};
}  // namespace

SceneCreateRole::SceneCreateRole(Session& session) : SceneBase("SceneCreateRole", session) {}
SceneCreateRole::~SceneCreateRole() = default;

// Eight Chinese characters take 24 bytes and are cut to seven. One Latin letter and seven Chinese
// characters take 22: byte 21 lies inside the last character, which begins at 19, so 19 bytes
// remain.
std::string SceneCreateRole::cutName(const std::string& name) {
    if (name.size() <= kNameBytes) return name;
    size_t end = kNameBytes;
    // Back to the start of the character the cut would split.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

void SceneCreateRole::onEnter() {
    SceneBase::onEnter();
    if (!loadLayout("uilayout/SceneCreateRole.csb")) return;
    const engine::Size size = engine::director().getVisibleSize();
    root_->setContentSize(size);
    if (auto* bg = find("img_createRole_bottom")) {
        bg->setContentSize(size);
        bg->setPosition(size.width / 2, size.height / 2);
    }
    if (auto* base = find("box_roleBase")) base->setPositionX(size.width / 2);
    if (auto* t = find("tab_job")) t->setPositionY(size.height / 2 + 40);
    if (auto* tips = find("box_tips")) tips->setPositionX(size.width);
    if (auto* back = find("btn_back"); back)
        if (auto* create = find("btn_create")) create->setPositionX(size.width - back->getPositionX());

    // Tab groups of the widget kit, built with no tab selected; a tap plays the click sound.
    jobTabs_ = std::make_unique<Com_tab>(find("tab_job"), [this](int k, engine::ui::Widget*) {
        setJob(k);
        return job_ == k;
    }, 0);
    genderTabs_ = std::make_unique<Com_tab>(find("tab_gender"), [this](int k, engine::ui::Widget*) {
        setGender(k);
        return gender_ == k;
    }, 0);

    NetClient* n = net();
    // An account without roles has nothing to go back to, so the back button is hidden.
    const bool hasRoles = n && !n->lasting()._netChars.empty();
    if (auto* back = find("btn_back")) back->setVisible(hasRoles);

    util::EditBoxOptions o;
    o.image = "picicon/null.png";
    o.size = {200, 45};
    o.placeHolder = "请输入角色姓名";
    o.fontSize = 26;
    o.listener = [this](util::EditBox::Event e, util::EditBox* box) {
        auto* shown = findAs<engine::ui::Text>("txt_edit");
        if (e == util::EditBox::Event::Began) {
            if (shown) shown->setVisible(false);
            // After a refused name the next tap on the box empties it for a new one. The flag is
            // dropped at once, so later taps keep what was typed.
            if (nameTaken_) {
                box->setString("");
                nameTaken_ = false;
            }
        } else if (e == util::EditBox::Event::Return || e == util::EditBox::Event::Ended) {
            const std::string cut = cutName(box->getText());
            // Written back only when something was cut off.
            if (cut != box->getText()) box->setString(cut);
        }
        if (shown) shown->setString(box->getText());
    };
    edit_ = util::newEditBox(o);
    if (auto* base = find("box_roleBase")) {
        auto* shown = find("txt_edit");
        // The hidden label marks where the edit box belongs.
        if (shown) {
            shown->setVisible(false);
            edit_->setPosition(shown->getPositionX(), shown->getPositionY());
        }
        base->addChild(edit_);
    }
    onClick("btn_randomName", [this] { randomName(); });
    onClick("btn_create", [this] { create(); });
    onClick("btn_back", [this] {
        NetClient* c = net();
        // Tested again at the tap, since the role list may have changed since the button was
        // shown.
        if (c && !c->lasting()._netChars.empty()) scenes::enter("SceneSelectRole");
    });
    if (ListenerGroup* l = listeners()) {
        l->addEventListener(Notify::EVENT_CREATECHARACTOR, [this](Event& e) { onAnswer(e.data); })
            .addEventListener(Notify::EVENT_PLATFORM_LOGOUT, [](Event&) { game::ExitToRelogin(); })
            .addEventListener(Notify::EVENT_KEYBOARD_PASSED, [](Event&) {});
    }
    // drawIndex counts from 0, so the 1 brings the draws into 1 to 3 and 1 to 2.
    job_ = 1 + int(drawIndex(3));
    gender_ = 1 + int(drawIndex(2));
    // The tabs are lit directly instead of through setJob and setGender, so the picture is drawn
    // once, by the refresh below.
    jobTabs_->setBright(job_);
    genderTabs_->setBright(gender_);
    // The name follows the drawn gender.
    randomName();
    refresh();
    playMusic("role");
    if (unattended()) later(0.1, [this] { create(); });
}

void SceneCreateRole::setJob(int index) {
    // An index outside the range leaves the choice as it was; refresh relies on this when it reads
    // kJobs.
    if (index < 1 || index > 3) return;
    job_ = index;
    // jobTabs_ is null until the tab group is fully built, hence the test.
    if (jobTabs_) jobTabs_->setBright(job_);
    refresh();
}

// Works like setJob. The name in the box is kept, even if it was drawn for the other gender.
void SceneCreateRole::setGender(int index) {
    if (index < 1 || index > 2) return;
    gender_ = index;
    if (genderTabs_) genderTabs_->setBright(gender_);
    refresh();
}

void SceneCreateRole::refresh() {
    const Job& j = kJobs[job_ - 1];
    if (auto* d = findAs<engine::ui::Text>("txt_jobdesp")) d->setString(j.desp);
    // Job 2 with gender 1 loads createrole/img_fs1.png.
    if (auto* img = findAs<engine::ui::ImageView>("img_job"))
        img->loadTexture(std::string("createrole/img_") + j.shortName + std::to_string(gender_) + ".png");
    // Two numbers per job: job 1 gives 890001 and 890002, job 2 with gender 1 gives 890003, and
    // job 3 ends at 890006.
    effect_ = 890000 + (job_ - 1) * 2 + gender_;
}

void SceneCreateRole::randomName() {
    // The new name replaces the refused one, so the next tap must not empty the box.
    nameTaken_ = false;
    const auto& families = Const::familyName();
    // Families come in groups: a group is drawn first, then a name within it, so a name in a small
    // group turns up more often than one in a large group.
    const auto& group = families[drawIndex(families.size())];
    const std::string_view family = group[drawIndex(group.size())];
    // One list of given names per gender, the first for gender_ 1.
    const auto& given = Const::firstName()[static_cast<size_t>(gender_ - 1)];
    const std::string_view first = given[drawIndex(given.size())];
    const std::string name = cutName(std::string(family) + std::string(first));
    if (edit_) edit_->setString(name);
    if (auto* shown = findAs<engine::ui::Text>("txt_edit")) shown->setString(name);
}

void SceneCreateRole::create() {
    const std::string name = edit_ ? edit_->getText() : std::string();
    // Stored before the checks; onAnswer later saves it as LastRole.
    game::vars().chrName = name;
    if (name.empty()) {
        alert("请输入角色姓名");
        return;
    }
    // cutName limits bytes only, so this second limit is needed: ten Latin letters fit well within
    // 21 bytes.
    if (util::utfstrlen(name) > kNameChars) {
        alert("名称过长，请重新输入");
        return;
    }
    if (util::checkInvalidChar(name)) {
        alert("名称中包含非法字符，请重新输入");
        return;
    }
    NetClient* n = net();
    if (!n) return;
    // The network values start at 100 for jobs and 200 for genders, so job 1 to 3 become 100 to
    // 102 and gender 1 and 2 become 200 and 201. Panel_relive plays dieMan for 200.
    n->state().mCreateJob = job_ + 99;
    n->state().mCreateGender = gender_ + 199;
    const NetClient::Result r = n->CreateCharacter(name, job_ + 99, gender_ + 199, "");
    if (r.ok) {
        // One request at a time: the button waits for the answer.
        waiting_ = true;
        // Locked along with the button, so the name on screen stays the one sent unless a new one
        // is drawn.
        if (edit_) edit_->setTouchEnabled(false);
        if (auto* b = find("btn_create")) b->setEnabled(false);
    } else if (!r.text.empty()) {
        alert(r.text);
    }
}

void SceneCreateRole::onAnswer(const platform::Json& e) {
    waiting_ = false;
    // Unlocked for every answer, while the edit box is unlocked below only if the scene stays.
    if (auto* b = find("btn_create")) b->setEnabled(true);
    // A missing or unreadable result becomes -1 and ends in the general failure alert.
    const int result = e.contains("result") && e["result"].is_number() ? platform::jsonInt<int>(e["result"]).value_or(-1) : -1;
    if (result == 100) {
        game::Vars& v = game::vars();
        // Accepts ids sent as text or as numbers: "123" and 123 both give 123. A missing key gives
        // an empty string.
        auto text = [&](const char* key) {
            if (!e.contains(key)) return std::string();
            return e[key].is_string() ? e[key].get<std::string>() : e[key].dump();
        };
        v.seedName = text("seedname");
        v.seedId = text("seedid");
        v.roleCreateTime = e.contains("ctime") && e["ctime"].is_number() ? platform::jsonInt<int64_t>(e["ctime"]).value_or(0) : 0;
        v.roleLevel = 1;
        v.mFirstLogin = true;
        if (UserConfig* conf = UserConfig::current()) {
            conf->setConf("LastRole", v.chrName);
            conf->save();
        }
        if (Session* s = session()) reportRoleData(s->platformManager(), Const::SDK_SUBMIT_QX_CREATE_ROLEINFO);
        // Comes last, after the role's data and LastRole have been stored.
        scenes::enter("SceneLoading");
        return;
    }
    if (edit_) edit_->setTouchEnabled(true);
    if (result == 103) {
        nameTaken_ = true;
        alert("角色名称重复，请重新输入名称");
        // Unattended runs draw another name and try again.
        if (unattended() && ++retries_ <= kUnattendedRetries) {
            platform::log("SceneCreateRole: name {} taken, drawing another", game::vars().chrName);
            later(0.1, [this] {
                // The old alert goes first, so that one raised by create() remains visible.
                closeAlert();
                randomName();
                create();
            });
        }
        return;
    }
    // The server's own wording is preferred; the fixed text stands in when there is none.
    alert(e.contains("msg") && e["msg"].is_string() ? e["msg"].get<std::string>() : "角色创建失败");
}

}  // namespace scenes
