/*
 * Draws the mailbox from the network client's mail list and turns taps into read, claim and delete
 * requests. onOpen wires the two buttons and the mail event, then calls refresh, which builds the
 * title list and ends in showMail for the date, text and attachments. showMail sets curIndex_ and
 * mode_, and the button handlers act on whatever those hold. The panel keeps no mails itself, so
 * the selection is a row number that is checked against the client's list at each use. Rows count
 * from 1, the client's list from 0.
 */
#include "app/panels/social/Panel_mail.h"

#include <ctime>

#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/panels/main/MainTopKit.h"
#include "app/panels/social/SocialKit.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "app/util/Mail.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr int kMailDot = 53;
const Vec2 kDotPos{0.98f, 0.93f};
const Vec2 kDotOffset{-10, -10};

// Turns a row number into a mail: 1 gives mails[0], while with 4 mails both 0 and 5 give null, as
// does a missing network client. The pointer leads into the client's vector, so it must not be
// kept across anything that adds or removes mails.
const NetMail* mailAt(int index) {
    auto n = screen::ctx().net();
    if (!n || index < 1 || size_t(index) > n->lasting()->mails.size()) return nullptr;
    return &n->lasting()->mails[size_t(index - 1)];
}

void mailDot(bool on) {
    if (services::RedDots* d = maintop::redDots()) d->checkRedNode(kMailDot, on, false);
}

}  // namespace

// Gives an empty string when the time cannot be converted. With a four-digit year the UTF-8 text
// takes 25 bytes, well within the 64-byte buffer; a longer format that no longer fitted would make
// strftime return 0 and the result empty.
std::string Panel_mail::dateText(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    char out[64];
    const size_t n = std::strftime(out, sizeof out, "%Y年%m月%d日   %H:%M", &local);
    return std::string(out, n);
}

NodePtr Panel_mail::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_mail.csb"); }

void Panel_mail::onOpen(const PanelEvent&) {
    Node* root = getWidget();
    listeners().addEventListener(Notify::EVENT_GET_MAILS, [this](Event&) { refresh(); });
    if (Widget* get = maintop::child(root, "btn_get"))
        get->addClickEventListener([this](Widget* w) {
            maintop::clickSound();
            MyUtil::delayEnabled(w, 0.3);
            claimOrDelete();
        });
    if (Widget* del = maintop::child(root, "btn_delete"))
        del->addClickEventListener([this](Widget* w) {
            maintop::clickSound();
            MyUtil::delayEnabled(w, 0.3);
            deleteSelected();
        });
    refresh();
}

void Panel_mail::refresh() {
    Node* root = getWidget();
    auto n = ctx().net();
    auto* list = maintop::childAs<ListView>(root, "list_action");
    if (!list) return;
    Json rows = Json::array();
    const bool empty = !n || n->lasting()->mails.empty();
    if (empty) {
        // An empty mailbox still gets one row, flagged "empty" so that its renderer switches touch
        // off and its click does nothing.
        rows.push_back({{"title", "暂无邮件"}, {"dot", false}, {"empty", true}});
    } else {
        // The selection survives a rebuild but has to stay inside the list: with row 5 selected
        // and only 4 mails left, row 4 is shown next.
        if (curIndex_ > int(n->lasting()->mails.size())) curIndex_ = int(n->lasting()->mails.size());
        if (curIndex_ < 1) curIndex_ = 1;
        for (const NetMail& m : n->lasting()->mails) rows.push_back({{"title", m.title}, {"dot", m.isReceive == 0}});
    }
    Com_listView::Options o;
    o.hideTailItem = true;
    o.delayRender = false;
    auto grid = Com_listView::create(list, rows, o, [this](Widget* row, const Json& r, int index, Com_listView&) {
        if (!row || !r.is_object()) return;
        if (auto* b = dynamic_cast<Button*>(row)) b->setTitleText(r.value("title", std::string()));
        if (services::RedDots* d = maintop::redDots()) {
            // The dot marks a mail not yet claimed (isReceive 0). The other branch takes away a
            // dot the row may already carry.
            if (r.value("dot", false)) d->addRedNodeTo(NodeRef(row), "img_rednode.png", kDotPos, kDotOffset);
            else d->removeRedNodeFrom(NodeRef(row));
        }
        const bool empty = r.value("empty", false);
        row->setTouchEnabled(!empty);
        row->addClickEventListener([this, index, empty](Widget*) {
            if (empty) return;
            maintop::clickSound();
            showMail(index);
        });
    });
    // Without mails the detail part is cleared here, since showMail would return early and leave
    // the last mail's text standing. btn_delete stays visible, but deleteSelected finds no mail
    // and returns.
    if (empty) {
        maintop::setText(root, "txt_time", "");
        maintop::setText(root, "txt_info", "");
        if (auto* items = maintop::childAs<ListView>(root, "list_items"))
            Com_listView::create(items, Json::array(), o, {});
        if (Widget* get = maintop::child(root, "btn_get")) get->setVisible(false);
        return;
    }
    showMail(curIndex_);
}

void Panel_mail::showMail(int index) {
    auto n = ctx().net();
    const NetMail* mail = mailAt(index);
    if (!n || !mail) return;
    Node* root = getWidget();
    curIndex_ = index;
    // markOpened takes the position in the client's list, one less than the row; readMail below
    // goes by the mail's seed instead.
    n->mail().markOpened(size_t(index - 1));
    if (auto* list = maintop::childAs<ListView>(root, "list_action"))
        if (auto grid = Com_listView::getWidget(list)) grid->setSelected(index, true);
    maintop::setText(root, "txt_time", dateText(mail->date));
    maintop::setText(root, "txt_info", mail->content);
    n->mail().readMail(mail->seed);
    const std::string seed = mail->seed;
    if (auto* items = maintop::childAs<ListView>(root, "list_items")) {
        Com_listView::Options o;
        o.hideTailItem = true;
        o.delayRender = false;
        Com_listView::create(items, mail->item, o, [](Widget* row, const Json& it, int, Com_listView&) {
            if (row && it.is_object())
                socialkit::putItemCell(kit::find(row, "img_item"), it.value("id", 0), it.value("count", 0));
        });
    }
    auto* get = maintop::childAs<Button>(root, "btn_get");
    services::RedDots* dots = maintop::redDots();
    // The dot of the mail shown before is removed first, so it comes back only if this mail is
    // unclaimed and has attachments.
    if (dots && get) dots->removeRedNodeFrom(NodeRef(get));
    if (get) get->setVisible(true);
    // The unclaimed state alone picks the mode, so an unclaimed mail without attachments also gets
    // the claim button, only without a dot.
    if (mail->isReceive == 0) {
        mode_ = Mode::Claim;
        if (get) get->setTitleText("领  取");
        if (dots && get && !mail->item.empty()) dots->addRedNodeTo(NodeRef(get), "img_rednode.png", kDotPos, kDotOffset);
    } else {
        mode_ = Mode::Delete;
        if (get) get->setTitleText("删  除");
    }
    // The mail dot follows the whole mailbox, as the network client sets it on arrival.
    bool attention = false;
    for (const NetMail& m : n->lasting()->mails) attention = attention || util::checkMailPriority(m) == 1;
    mailDot(attention);
    n->DispatchEvent(Notify::EVENT_CALL_PANEL_FUNC, {{"func", "removeCurAlert"}, {"params", "mail"}});
}

// Relies on mode_ and curIndex_ from the last showMail. The refresh redraws from the list as it
// stands after the call; a later EVENT_GET_MAILS redraws it again.
void Panel_mail::claimOrDelete() {
    auto n = ctx().net();
    const NetMail* mail = mailAt(curIndex_);
    if (!n || !mail) return;
    if (mode_ == Mode::Claim) n->mail().getMailAward(mail->seed);
    else n->mail().deleteMail(mail->seed);
    refresh();
}

void Panel_mail::deleteSelected() {
    auto n = ctx().net();
    const NetMail* mail = mailAt(curIndex_);
    if (!n || !mail) return;
    // The seed is copied because the prompt is answered later, when the list may have changed and
    // both the pointer and the row number could mean another mail.
    const std::string seed = mail->seed;
    auto remove = [this, seed] {
        if (auto net = ctx().net()) net->mail().deleteMail(seed);
        refresh();
    };
    // Attachments not yet taken would go with the mail: ask first.
    if (mail->isReceive == 0 && !mail->item.empty()) {
        if (PromptManager* prompts = PromptManager::current()) {
            NodeRef self = getWidget()->self();
            prompts->showPrompt("该邮件的附件尚未领取，确定删除吗？", [self, remove](double) {
                // The panel may be closed while the prompt is open; remove uses this, so it runs
                // only while the panel's node is alive.
                if (self.alive()) remove();
            });
        }
        // Nothing is deleted on this path yet: only the prompt's answer does that, and without a
        // prompt manager the mail stays.
        return;
    }
    remove();
}

CLIENT_REGISTER_PANEL(Panel_mail)
