/*
 * Runs the three notice panels of the main screen and the clickable alert line of the bottom one.
 * A notice event carries a level and a text; each panel reads both, asks NoticeView::alertPlaces()
 * whether the level belongs to one of its places and passes the text to its list or banner. Alerts
 * take another path: they are queued by type, shown one at a time in the alert box, and a tap
 * removes the current one, runs its action and brings up the next. Most actions that need an
 * answer open a prompt whose callbacks send the reply to the server. init() builds the lists that
 * the handlers use, so it has to run before events arrive.
 */
#include "app/panels/main/Notices.h"

#include <string>

#include "app/ui/ActionLink.h"
#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/world/MainRole.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/KitFields.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Text.h"
#include "engine/display/TextBounds.h"
#include "platform/Checked.h"
#include "platform/CheckedText.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// The `params` of an event's fields; null when there are none.
Json paramsOf(const Json& fields) { return fields.is_object() ? fields.value("params", Json()) : Json(); }

// The notice level of an EVENT_NOTIFY_ALERT's params and its text; false without them.
bool readNotice(const Json& params, int& lv, std::string& msg) {
    // The checks come before the reads because params is event data of no fixed shape. An empty
    // text also gives false, though lv and msg may have been written by then, so callers use them
    // only after true.
    if (!params.is_object() || !params.contains("lv") || !params.contains("msg") || !params["msg"].is_string()) return false;
    const Json& v = params["lv"];
    if (!v.is_number()) return false;
    lv = platform::checkedInt<int>(v.get<double>());
    // The network client cuts a notice to a chat line before marking it up; the markup a row
    // takes is bounded here too.
    msg = platform::utf8Head(params["msg"].get_ref<const std::string&>(), engine::kMaxMarkupBytes);
    return !msg.empty();
}

// The area "list_notice" with its model row "item_model" taken out.
std::pair<Widget*, WidgetPtr> takeModel(Node* root) {
    // Returns the area hidden; the lists show it with their first row. Without the area both
    // results are null, and without "item_model" just the model is.
    auto* area = kit::find(root, "list_notice");
    if (!area) return {nullptr, nullptr};
    WidgetPtr model;
    if (auto* m = area->getChildByName("item_model")) {
        // The shared pointer is taken before the removal, since the parent may hold the only other
        // reference. The model has to leave the area because the lists clear all of the area's
        // children when they run empty.
        model = std::static_pointer_cast<Widget>(m->self());
        m->removeFromParent();
    }
    area->setVisible(false);
    return {area, model};
}

std::string ownName() {
    MainRole* m = MainRole::current();
    return m ? m->getAttrText(Const::net_name) : std::string();
}

// Tells the asking player of a refusal by private chat; without a network session nothing is sent.
void refuse(const std::string& to, const std::string& text) {
    if (auto n = screen::ctx().net()) n->chat().PrivateChat(to, text);
}

// Either callback may be empty, and then that answer does nothing. Without a PromptManager no
// question appears and neither callback runs. The values the prompt passes to its callbacks are
// not used.
void ask(const std::string& question, std::function<void()> ok, std::function<void()> cancel, Json params = Json::object()) {
    PromptManager* p = PromptManager::current();
    if (!p) return;
    p->showPrompt(
        question, [ok](double) { if (ok) ok(); }, [cancel](std::optional<double>) { if (cancel) cancel(); }, std::move(params));
}

// Accepts a string or a whole number, so a level sent as 35 or "35" reads the same. A missing key,
// a fraction or another kind of value gives an empty text.
std::string text(const Json& d, const char* key) {
    if (!d.is_object() || !d.contains(key)) return {};
    const Json& v = d[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    return {};
}

// The numeric counterpart of text(): a number or a numeric string, and 0 when the key is missing,
// the kind is wrong or the string cannot be read as a number.
long long num(const Json& d, const char* key) {
    if (!d.is_object() || !d.contains(key)) return 0;
    const Json& v = d[key];
    if (v.is_number()) return kit::int64Value(v);
    if (v.is_string()) return platform::textIntOr<long long>(v.get_ref<const std::string&>(), 0, key);
    return 0;
}

}  // namespace

// ---- Center_notice ----

NodePtr Center_notice::init(const PanelEvent&) {
    auto root = LayerManager::LoadWidget("uilayout/UI_center_notice.csb");
    if (!root) return root;
    auto [area, model] = takeModel(root.get());
    // When the layout fails to load, init() returns before this and list_ stays empty, which is
    // why the handler tests it.
    list_ = std::make_shared<notices::RisingList>(area, model, notices::lowerMiddleStyle());
    return root;
}

void Center_notice::onOpen(const PanelEvent&) {
    listeners().addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) { handleNotifyAlert(paramsOf(e.data)); });
}

void Center_notice::handleNotifyAlert(const Json& params) {
    int lv = 0;
    std::string msg;
    if (!list_ || !readNotice(params, lv, msg)) return;
    if (screen::NoticeView::alertPlaces(lv).lowerMiddle) list_->add(msg);
}

// ---- Top_notice ----

NodePtr Top_notice::init(const PanelEvent&) {
    auto root = LayerManager::LoadWidget("uilayout/UI_top_notice.csb");
    if (!root) return root;
    auto [area, model] = takeModel(root.get());
    list_ = std::make_shared<notices::TopList>(area, model);
    auto* box = kit::find(root.get(), "box_notice");
    if (box) box->setVisible(false);
    banner_ = std::make_shared<notices::Banner>(box);
    return root;
}

void Top_notice::onOpen(const PanelEvent&) {
    listeners().addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) { handleNotifyAlert(paramsOf(e.data)); });
}

// Rows may still have actions running at this point. Their callbacks hold the lists weakly, so
// after the reset they find nothing to act on.
void Top_notice::onClose() {
    list_.reset();
    banner_.reset();
}

void Top_notice::handleNotifyAlert(const Json& params) {
    int lv = 0;
    std::string msg;
    if (!readNotice(params, lv, msg)) return;
    // One level can name both places, and the text then goes to the list and to the banner.
    const auto places = screen::NoticeView::alertPlaces(lv);
    if (places.topMiddle && list_) list_->add(msg);
    if (places.banner && banner_) banner_->add(msg);
}

// ---- Bottom_notice ----

NodePtr Bottom_notice::init(const PanelEvent&) {
    auto root = LayerManager::LoadWidget("uilayout/UI_bottom_notice.csb");
    if (!root) return root;
    auto [area, model] = takeModel(root.get());
    list_ = std::make_shared<notices::RisingList>(area, model, notices::lowerLeftStyle());
    engine::Node* w = root.get();
    if (auto* box = kit::find(w, "box_alert")) {
        // The box stays hidden until popNextAlert() has an alert for it. Touch is enabled here so
        // that the click listener added in onOpen() can receive taps.
        box->setVisible(false);
        box->setTouchEnabled(true);
    }
    if (auto* t = kit::find<Text>(w, "txt_alert")) t->enableOutline({0, 0, 0, 255}, 1);
    return root;
}

void Bottom_notice::onOpen(const PanelEvent&) {
    listeners()
        .addEventListener(Notify::EVENT_POP_ALERT, [this](Event& e) { handlePopAlert(paramsOf(e.data)); })
        .addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) { handleNotifyAlert(paramsOf(e.data)); });
    if (auto* box = kit::find(getWidget(), "box_alert"))
        box->addClickEventListener([this](Widget*) { tapAlert(); });
    // Lets other code withdraw an alert by its type, given as the first argument; calls with
    // another argument shape are ignored. The function captures this panel, so onClose() has to
    // unregister it.
    if (manager()) manager()->registerPanelFunc("removeCurAlert", [this](const Json& args) {
        if (args.is_array() && !args.empty() && args[0].is_string()) removeCurAlert(args[0].get<std::string>());
    });
    // The mails are requested last, when the alert listeners above are already in place.
    if (auto n = ctx().net()) n->mail().getMails();
}

void Bottom_notice::onClose() {
    if (manager()) manager()->unregisterPanelFunc("removeCurAlert");
    list_.reset();
}

void Bottom_notice::handleNotifyAlert(const Json& params) {
    int lv = 0;
    std::string msg;
    if (!list_ || !readNotice(params, lv, msg)) return;
    if (screen::NoticeView::alertPlaces(lv).lowerLeft) list_->add(msg);
}

// Two commands: "alert" takes the same path as a pop-alert event, and "close" withdraws the alert
// type named in params. The box is refreshed only when close() returns true.
void Bottom_notice::handlePanelData(const Json& data) {
    if (!data.is_object()) return;
    const std::string cmd = data.value("cmd", std::string());
    const Json params = data.value("params", Json());
    if (cmd == "alert") {
        handlePopAlert(params);
    } else if (cmd == "close") {
        if (params.is_object() && params.contains("mType") && params["mType"].is_string() &&
            alerts_.close(params["mType"].get<std::string>()))
            popNextAlert();
    }
}

void Bottom_notice::handlePopAlert(const Json& params) {
    if (!params.is_object() || !params.contains("mType") || !params["mType"].is_string()) return;
    alertbox::PopAlert a{params["mType"].get<std::string>(), params.value("data", Json())};
    // Types without an entry in the alert table are dropped before the queue. popNextAlert()
    // relies on this when it reads the entry's text without a null test.
    if (!alertbox::findType(a.mType)) return;
    // The queue is told whether the mail panel is open, and its answer decides whether the box is
    // refreshed now.
    const bool mailOpen = manager() && manager()->isPanelOpened("Panel_mail");
    if (alerts_.queue(std::move(a), mailOpen)) popNextAlert();
}

void Bottom_notice::popNextAlert() {
    const auto& cur = alerts_.popNext();
    engine::Node* w = getWidget();
    auto* box = w ? kit::find(w, "box_alert") : nullptr;
    if (!box) return;
    // An empty queue hides the box.
    if (!cur) {
        box->setVisible(false);
        return;
    }
    const alertbox::AlertType* t = alertbox::findType(cur->mType);
    if (auto* label = kit::find<Text>(w, "txt_alert")) {
        label->setString(std::string(t->text));
        if (auto* line = kit::find(w, "img_underline")) {
            // The underline is fitted after setString(), because the label's width follows its
            // text. Its x is the text's left edge: a label at x 100, 80 wide with anchor 0.5,
            // gives 100 - 40 = 60.
            line->setContentSize({label->getContentSize().width, 1});
            line->setPositionX(label->getPosition().x - label->getContentSize().width * label->getAnchorPoint().x);
        }
    }
    box->setVisible(true);
}

void Bottom_notice::tapAlert() {
    auto cur = alerts_.current();
    if (!cur) return;
    // The alert leaves the queue before its action runs, so the action cannot meet it there again;
    // the box moves on to the next alert afterwards.
    alerts_.removeCurAlert(cur->mType);
    runAction(*cur);
    popNextAlert();
}

// Builds two lines of rich text for the group prompts. Gender codes other than 200 and 201 leave
// the gender blank; a missing level is blank as well, while a missing power shows as 0.
std::string alertbox::requesterLine(const Json& d) {
    const long long gender = num(d, "gender");
    const std::string genderName = gender == 200 ? std::string(CString::str_male)
                                 : gender == 201 ? std::string(CString::str_female)
                                                 : std::string();
    return "      职业：" + std::string(CString::JobName(platform::clampedInt<int>(num(d, "job")))) + "    性别：" + genderName +
           "<br/>      等级：" + text(d, "level") + "    战力：" + std::to_string(num(d, "power"));
}

namespace {
const std::string kIndent(17, ' ');

// Shared layout of the marriage and divorce prompts: the name and verb on the first line, two
// coloured lines, then a closing line, the last three indented by the same 17 spaces. The name is
// escaped because it is placed inside markup; the other parts are fixed texts.
std::string bigQuestion(const std::string& name, const char* verb, const char* line1, const char* line2, const char* last) {
    return "[<font color='#ffff00'>" + UIRichText::escape(name) + "</font>]" + verb + "<font color='#ff0099'><br/>" + kIndent +
           line1 + "<br/>" + kIndent + line2 + "</font><br/>" + kIndent + last;
}
}  // namespace

std::string alertbox::marryQuestion(const std::string& proposer) {
    return bigQuestion(proposer, "向您求婚:", "谨以白头之约,书向鸿笺", "好将红叶之盟,载明鸳谱", "此证");
}

std::string alertbox::divorceQuestion(const std::string& spouse) {
    return bigQuestion(spouse, "请求和您离婚:", "今日一别两宽,各生欢喜", "此后锦书休寄,云雨无凭", "再见");
}

// Picks the action by alert type. The prompt callbacks capture names and ids by value and fetch
// the session again through screen::ctx(), since the answer comes later, when this alert has gone
// and the session may have changed.
void Bottom_notice::runAction(const alertbox::PopAlert& a) {
    auto n = ctx().net();
    LayerManager* panels = manager();
    const Json& d = a.data;
    const std::string me = ownName();
    if (a.mType == "mail") {
        if (panels) panels->open("Panel_mail");
    } else if (a.mType == "expbottle") {
        if (panels) panels->open("Panel_expbottle");
    } else if (a.mType == "friend") {
        if (!d.is_string() || d.get<std::string>().empty()) return;
        const std::string name = d.get<std::string>();
        // Two forms of the name are kept: the escaped one for the prompt's markup and the raw one
        // for the request. Declining sends nothing here.
        const std::string shown = UIRichText::escape(name);
        ask(shown + "已添加您为好友，是否添加" + shown + "为好友？", [name] {
            if (auto c = screen::ctx().net()) c->friends().FriendChange(name, screen::FriendsView::kRelationFriend);
        }, {});
    } else if (a.mType == "group") {
        if (!d.is_object()) return;
        const std::string name = text(d, "name");
        // "invite" means that someone asks this player into their group, and agreeing needs the
        // group id. Any other msgType is handled as a request to join this player's own group,
        // where the name is enough.
        if (text(d, "msgType") == "invite") {
            const int groupId = platform::clampedInt<int>(num(d, "group_id"));
            // A weak reference to the panel's widget: if the panel has gone by the time of the
            // answer, the invitation is still accepted but the team window is not opened.
            NodeRef layer(getWidget() ? getWidget()->self() : NodePtr());
            ask(UIRichText::escape(name) + "邀请您加入队伍，信息如下：<br/><br/>" + alertbox::requesterLine(d),
                [name, groupId, layer] {
                    if (auto c = screen::ctx().net()) c->team().AgreeInviteGroup(name, groupId);
                    // The team window opens half a second later.
                    if (auto l = layer.lock())
                        l->scheduleOnce([] {
                            if (auto* m = LayerManager::current()) m->open("Panel_group");
                        }, 0.5);
                },
                [name, me] { refuse(name, "[" + me + "]的组队邀请被拒绝"); });
        } else {
            ask(alertbox::requesterLine(d), [name] {
                if (auto c = screen::ctx().net()) c->team().AgreeJoinGroup(name);
            }, [name, me] { refuse(name, "[" + me + "]队长拒绝了您的入队申请"); });
        }
    } else if (a.mType == "trade") {
        // The alert may have waited in the queue while the trade state changed. The question is
        // asked only if its inviter is still the one recorded in the trade data; otherwise the tap
        // just removes the alert.
        if (!n || !d.is_string() || d.get<std::string>() != n->trade()->mTradeInviter || n->trade()->mTradeInviter.empty()) return;
        const std::string inviter = d.get<std::string>();
        ask("[" + UIRichText::escape(inviter) + "]请求与您交易，是否交易？", [inviter] {
            if (auto c = screen::ctx().net()) c->trade().AgreeTradeInvite(inviter);
        }, [inviter, me] {
            // Refusing also closes the trade on this side before the inviter is told.
            if (auto c = screen::ctx().net()) c->trade().CloseTrade();
            refuse(inviter, "[" + me + "]拒绝了您的交易请求");
        });
    } else if (a.mType == "marry") {
        const std::string inviter = text(d, "mInviter");
        // As with trades, a proposal counts only while its sender is the recorded inviter. The
        // first argument of the reply is 1 for yes and 0 for no, and desp goes back as it was
        // received.
        if (!n || inviter.empty() || inviter != n->mail()->mMarryInviter) return;
        const std::string desp = text(d, "desp");
        ask(alertbox::marryQuestion(inviter), [inviter, desp, me] {
            if (auto c = screen::ctx().net()) c->mail().MarryAgreeOrNot(1, inviter, desp, me, "");
        }, [inviter, desp, me] {
            if (auto c = screen::ctx().net()) c->mail().MarryAgreeOrNot(0, inviter, desp, me, "");
            refuse(inviter, "[" + me + "]拒绝了您的求婚");
        }, {{"big", true}, {"okTitle", "答应他"}, {"cancelTitle", "残忍拒绝"}});
    } else if (a.mType == "divorce") {
        const std::string inviter = text(d, "mInviter");
        MainRole* m = MainRole::current();
        // The request has to come from the player named in the role's own net_love_name attribute.
        // Without a main role this cannot be checked, so nothing is asked.
        if (inviter.empty() || !m || inviter != m->getAttrText(Const::net_love_name)) return;
        ask(alertbox::divorceQuestion(inviter), [] {
            if (auto c = screen::ctx().net()) c->mail().DivorceAgreeOrNot(1);
        }, [inviter, me] {
            if (auto c = screen::ctx().net()) c->mail().DivorceAgreeOrNot(0);
            refuse(inviter, "[" + me + "]拒绝了您的离婚申请");
        }, {{"big", true}, {"okTitle", "分就分"}, {"cancelTitle", "呵呵"}});
    } else if (const alertbox::AlertType* t = alertbox::findType(a.mType); t && !t->link.empty()) {
        util::clickAction(t->link);
    }
}

CLIENT_REGISTER_PANEL(Center_notice)
CLIENT_REGISTER_PANEL(Top_notice)
CLIENT_REGISTER_PANEL(Bottom_notice)
