/*
 * Runs the chat window: it rebuilds the visible history for the selected tab and sends what the
 * player types or records. Opening, tab changes, partner taps and incoming messages all end in
 * refresh(), which schedules rebuild(); rebuild() filters and formats the stored history through
 * chatline. The pickers only add plain text to the input line, and send() turns that text into its
 * outgoing form. tab_ is the shared state that decides the filter, the outgoing channel and the
 * recording channel.
 */
#include "app/panels/social/Panel_chat.h"

#include <algorithm>
#include <cstdlib>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/world/MainRole.h"
#include "app/game/ItemRules.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/Layer_minichat.h"
#include "app/panels/main/MainTopKit.h"
#include "app/panels/social/ChatLine.h"
#include "app/panels/social/PlayerMenu.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listTable.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/session/Live.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "native/ghost/PixesGhost.h"
#include "platform/Checked.h"
#include "platform/CheckedText.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kPanel = "Panel_chat";
constexpr Vec2 kDotOffset{-10, -5};
constexpr Vec2 kDotPos{0.98f, 0.93f};

// Without a net context the notice is dropped silently.
void notice(const std::string& text) {
    if (auto n = screen::ctx().net()) n->notices().alertLocalMsg(text, "alert");
}

// With no current role every attribute reads as 0, so send() then refuses world chat because the
// level is below its limit of 1.
int64_t ownAttr(int id) {
    MainRole* role = MainRole::current();
    return role ? role->getAttrInt(id) : 0;
}

}  // namespace

Panel_chat* Panel_chat::live() { return maintop::livePanel<Panel_chat>(kPanel); }

// Prepares what does not depend on how the window is opened: hidden boxes, the player menu, the
// row height, the partner names and the voice recorder. Selecting a tab waits for onOpen().
NodePtr Panel_chat::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_chat.csb");
    if (!root) return root;
    for (const char* hidden : {"box_choice", "box_items", "box_emoj", "box_voice", "box_operate", "list_friend"})
        if (Widget* w = maintop::child(root.get(), hidden)) w->setVisible(false);
    if (auto* box = maintop::child(root.get(), "box_operate")) {
        menu_ = PlayerMenu::create(box, PlayerMenuCopy::chatWindow());
        // Choosing private chat in the menu only switches the tab here; onTab() then reads the
        // partner from the chat record.
        menu_->setPrivateChatHandler([this](const std::string&) { selectTab(chatline::kPrivate); });
    }
    // Measures one rendered character at the chat font size to get the height of a row for
    // fillList(). A measured height of 0 leaves the existing rowHeight_ in place.
    auto probe = UIRichText::create({{"fontSize", kFontSize}, {"width", 400}});
    probe->setString("我");
    if (probe->getContentSize().height > 0) rowHeight_ = probe->getContentSize().height;
    // Copies the friends' names as they are now. showPartners() lists this copy, not the live
    // friends record.
    if (auto n = ctx().net())
        for (const auto& [name, record] : n->friends()->mFriends) friendList_.push_back(name);
    voice_.init();
    return root;
}

// The event's type picks the first tab: "private" and "guild" have their own, anything else opens
// the all tab. The tab bar has to exist before selectTab() runs, or no tab would be highlighted.
void Panel_chat::onOpen(const PanelEvent& e) {
    listeners().addEventListener(Notify::EVENT_CHAT_MSG, [this](Event& ev) { onChatMsg(ev.data); });
    // The registered function looks the panel up through live() instead of capturing this, so a
    // call made when no panel is live does nothing.
    if (LayerManager* lm = manager())
        lm->registerPanelFunc("Panel_chat.privateChat", [](const Json&) {
            if (Panel_chat* c = live()) c->privateChat();
        });
    int first = chatline::kAll;
    const std::string type = e.data.is_object() ? e.data.value("type", std::string()) : std::string();
    if (type == "private") {
        first = chatline::kPrivate;
        const Json target = e.data.value("target", Json());
        // The partner is stored before the tab is selected, because onTab() shows it in the
        // placeholder and rebuild() filters by it. An empty or non-text target keeps the earlier
        // partner.
        if (target.is_string() && !target.get<std::string>().empty())
            if (auto n = ctx().net()) n->chat().setPrivateChatTarget(target.get<std::string>());
    } else if (type == "guild") {
        first = chatline::kGuild;
    }
    tabs_ = std::make_unique<Com_tab>(control("box_chanels"), [this](int index, Widget*) {
        onTab(index);
        return true;
    }, 0);
    selectTab(first);
    if (Layer_minichat* mini = Layer_minichat::live(); mini && mini->getMiniChatRed()) setPrivateDot(true);
    wireButtons();
    if (auto* input = kit::find<TextField>(getWidget(), "txt_input")) {
        input->setMaxLengthEnabled(true);
        input->setMaxLength(kMaxCharLen);
    }
}

// The waiting rebuild is unscheduled because its callback uses this panel. A recording in progress
// is cancelled instead of stopped, and the mini chat's red mark is cleared since the window has
// been seen.
void Panel_chat::onClose() {
    if (Node* w = getWidget(); w && pending_) w->unschedule(pending_);
    pending_ = 0;
    voice_.cancelAudioRecord();
    if (LayerManager* lm = manager()) lm->unregisterPanelFunc("Panel_chat.privateChat");
    if (Layer_minichat* mini = Layer_minichat::live()) mini->setMiniChatRed(false);
}

void Panel_chat::wireButtons() {
    // Controls missing from the layout are skipped, so the other buttons still work.
    auto on = [this](const char* name, std::function<void()> fn) {
        if (Widget* b = control(name))
            b->addClickEventListener([fn = std::move(fn)](Widget*) { fn(); });
    };
    auto show = [this](const char* name, bool v) {
        if (Widget* w = control(name)) w->setVisible(v);
    };
    // Toggles the choice box from its current visibility and closes both pickers, so they don't
    // stay open beside it.
    on("btn_chose", [this, show] {
        Widget* choice = control("box_choice");
        show("box_choice", !(choice && choice->isVisible()));
        show("box_emoj", false);
        show("box_items", false);
    });
    on("btn_send", [this] { send(); });
    on("btn_emoj", [this] { openEmoticons(); });
    on("btn_pos", [this] { insertPosition(); });
    on("btn_bag", [this] { openEquipment(); });
    // Focusing the input line closes the pickers; other text field events are ignored.
    if (auto* input = kit::find<TextField>(getWidget(), "txt_input"))
        input->addEventListener([show](TextField*, TextField::EventType t) {
            if (t != TextField::EventType::ATTACH_WITH_IME) return;
            show("box_emoj", false);
            show("box_items", false);
        });
    // The channel bar is made touchable so that a tap on it closes whichever box is open.
    if (Widget* bar = control("box_chanels")) {
        bar->setTouchEnabled(true);
        bar->addClickEventListener([show](Widget*) {
            show("box_choice", false);
            show("box_emoj", false);
            show("box_items", false);
        });
    }
    // Recording follows press and release, so this button needs the touch phases and not just a
    // click.
    if (Widget* voice = control("btn_voice"))
        voice->addTouchEventListener([this](Widget*, Widget::TouchEventType t) { onVoiceTouch(int(t)); });
}

// An index outside 1 to 6 is ignored, unlike chatline::tab(), which would turn it into the all
// tab.
void Panel_chat::selectTab(int index) {
    if (index < 1 || index > chatline::kTabs) return;
    // The tab bar calls onTab and highlights the tab.
    if (tabs_) tabs_->setSelected(index);
    else onTab(index);
}

// tab_ is set first because the rebuild reads it. The placeholder is first written for the channel
// and then, on the private tab, overwritten with the partner's name when there is one. Entering
// that tab also clears its red dot.
void Panel_chat::onTab(int index) {
    tab_ = index;
    setPlaceholder("点击向" + std::string(chatline::tab(index).label) + "频道发送消息");
    Widget* list = control("list_friend");
    if (index == chatline::kPrivate) {
        setPrivateDot(false);
        if (list) list->setVisible(!friendList_.empty());
        if (!friendList_.empty()) showPartners();
        auto n = ctx().net();
        if (n && !n->chat()->m_strPrivateChatTarget.empty()) setPlaceholder("私聊:" + n->chat()->m_strPrivateChatTarget);
    } else if (list) {
        list->setVisible(false);
    }
    refresh(0);
}

void Panel_chat::privateChat() { selectTab(chatline::kPrivate); }

// Lists the names as tappable rows. A tap stores the partner and rebuilds at once, because the
// private history is filtered by partner; the tab itself does not change.
void Panel_chat::showPartners() {
    auto* list = kit::find<ListView>(getWidget(), "list_friend");
    if (!list) return;
    Json names = Json::array();
    for (const auto& n : friendList_) names.push_back(n);
    Com_listView::Options o;
    o.spaceX = 2;
    Com_listView::create(list, names, o, [this](Widget* row, const Json& name, int, Com_listView&) {
        if (!row || !name.is_string()) return;
        const std::string who = name.get<std::string>();
        if (auto* t = kit::find<Text>(row, "lbl_friend_name")) t->setString(who);
        row->setTouchEnabled(true);
        // The name is captured by value, since the row's data does not outlive the callback that
        // fills it.
        row->addClickEventListener([this, who](Widget*) {
            if (auto n = ctx().net()) n->chat().setPrivateChatTarget(who);
            setPlaceholder("私聊:" + who);
            refresh(0);
        });
    });
}

void Panel_chat::setPlaceholder(const std::string& text) {
    if (auto* input = kit::find<TextField>(getWidget(), "txt_input")) input->setPlaceHolder(text);
}

// The hasRedNode() test keeps repeated private messages from stacking several dots on the tab.
void Panel_chat::setPrivateDot(bool on) {
    services::RedDots* dots = maintop::redDots();
    Widget* tab6 = control("tab_6");
    if (!dots || !tab6) return;
    if (!on) dots->removeRedNodeFrom(NodeRef(tab6));
    else if (!dots->hasRedNode(NodeRef(tab6))) dots->addRedNodeTo(NodeRef(tab6), "img_rednode.png", kDotPos, kDotOffset);
}

// A message for another channel is ignored unless the all tab is open. The message is not drawn
// from the event: the delayed refresh reads the whole history again. The dot is set from the all
// tab only; on the private tab the message belongs to the open channel.
void Panel_chat::onChatMsg(const Json& event) {
    if (!event.is_object() || !event.contains("msg") || !event["msg"].is_object()) return;
    const std::string label = event["msg"].value("m_strType", std::string());
    if (tab_ != chatline::kAll && label != chatline::tab(tab_).label) return;
    refresh(kRefreshDelay);
    if (tab_ == chatline::kAll && label == CString::str_chat_private) setPrivateDot(true);
}

// Passes pending_ to the timer, the same handle onClose() uses to unschedule a rebuild that is
// still waiting.
void Panel_chat::refresh(double delay) { maintop::runAfter(getWidget(), pending_, delay, [this] { rebuild(); }); }

// Keeps the history's order and skips lines the tab does not show. voiceLines, when given,
// receives the record address of each voice line that was kept, so hidden voice lines can't be
// played from it.
std::vector<std::string> Panel_chat::formatHistory(const std::deque<NetChat>& history, int tab,
                                                   const std::string& partner, const chatline::LineView& view,
                                                   std::vector<std::string>* voiceLines) {
    std::vector<std::string> rows;
    for (const NetChat& c : history) {
        if (!chatline::shows(c, tab, partner)) continue;
        bool voice = false;
        rows.push_back(chatline::format(c, tab, view, &voice));
        if (voice && voiceLines) voiceLines->push_back(c.httpPath);
    }
    return rows;
}

void Panel_chat::fillList(Widget* area, const std::vector<std::string>& rows, float rowHeight) {
    maintop::ChatRows spec;
    spec.fontSize = kFontSize;
    spec.widthInset = 12;
    spec.rowHeight = rowHeight;
    spec.spaceX = 9;
    spec.iconSize = 25;
    maintop::fillChatRows(area, rows, spec);
}

// Recreates all rows from the stored history instead of appending, so a changed tab, partner or
// voice text setting takes effect on old lines too. It does nothing without a net context or a
// list area, and rebuilds_ counts only the runs that get past that test.
void Panel_chat::rebuild() {
    auto n = ctx().net();
    Widget* area = control("list_world");
    if (!n || !area) return;
    ++rebuilds_;
    chatline::LineView view;
    view.ownName = game::vars().chrName;
    view.showVoiceText = G().num(GKey::G_Chat_Show_Voice_Msg) == 1;
    std::vector<std::string> voices;
    rows_ = formatHistory(n->chat()->mChatHistroy, tab_, n->chat()->m_strPrivateChatTarget, view, &voices);
    // The guild tab plays its voice lines by themselves when the switch is on, each once.
    if (tab_ == chatline::kGuild && G().num(GKey::G_Chat_Auto_Voice) == 1)
        for (const auto& url : voices)
            if (autoPlayed_.insert(url).second) VoiceManager::playAudioRecord(url);
    fillList(area, rows_, rowHeight_);
}

// Closes the pickers, composes the text, checks the speaking rule and then sends on the tab's
// channel. Nothing is composed for an empty input line.
void Panel_chat::send() {
    for (const char* name : {"box_emoj", "box_items"})
        if (Widget* w = control(name)) w->setVisible(false);
    // Reset before the early return, so even a tap on send with an empty line gives the player a
    // full emoticon allowance again.
    emojNum_ = 0;
    auto* input = kit::find<TextField>(getWidget(), "txt_input");
    auto n = ctx().net();
    if (!input || !n || input->getString().empty()) return;
    const std::string typed = input->getString();
    chatline::Outgoing out;
    out.tabIndex = tab_;
    if (services::Avatar* a = util::live::mainAvatar()) out.vip = platform::checkedInt<int>(a->numAttr(Const::net_vip));
    // The input line holds only the plain map name; compose() swaps it for the link remembered by
    // insertPosition(). Both values stay set after sending, so a later text with the same map name
    // is linked as well.
    out.posMapName = mapInfo_;
    out.posLink = posMark_;
    const std::string text = chatline::compose(typed, out);
    chatline::Speaker who;
    who.level = platform::clampedInt<int>(ownAttr(Const::net_level));
    who.guildTitle = platform::clampedInt<int>(ownAttr(Const::net_guild_title));
    const std::string& gid = n->character()->mCharacter.mGroupID;
    // The group id is kept as text. An empty or unreadable id becomes 0, which the group rule
    // treats as having no team.
    who.groupId = gid.empty() ? 0 : platform::textIntOr<int>(gid, 0, "group id");
    who.partner = n->chat()->m_strPrivateChatTarget;
    // A refused text stays in the input line, so the player can change it and send again.
    if (auto refused = chatline::refusal(tab_, who)) {
        notice(*refused);
        return;
    }
    bool sent = false;
    // The all tab has no channel of its own for sending and uses world chat, in line with its
    // speaking rule.
    switch (tab_) {
        case chatline::kAll:
        case chatline::kWorld: sent = n->chat().WorldChat(text); break;
        case chatline::kCurrent: sent = n->chat().MapChat(text); break;
        case chatline::kGuild: sent = n->chat().GuildChat(text); break;
        case chatline::kGroup: sent = n->chat().GroupChat(text); break;
        case chatline::kPrivate: sent = n->chat().PrivateChat(who.partner, text); break;
        default: break;
    }
    // The line is cleared only when the request reports success; otherwise the typed text remains.
    if (sent) input->setString("");
}

// The page view gets the numbers 1 to the count of codes. One number serves twice: it names the
// cell's image and, in appendEmoticon(), selects the code, so number 3 shows img_biaoqing3.png and
// inserts codes[2].
void Panel_chat::openEmoticons() {
    if (Widget* w = control("box_choice")) w->setVisible(false);
    if (Widget* w = control("box_emoj")) w->setVisible(true);
    auto* pv = kit::find<PageView>(getWidget(), "page_emoj");
    if (!pv) return;
    Json codes = Json::array();
    for (size_t k = 1; k <= Const::expressions_item().size(); ++k) codes.push_back(int(k));
    Com_pageView::Options o;
    // An empty image of fixed size serves as the cell model; each copy loads its own picture in
    // the callback.
    auto model = ImageView::create();
    model->setContentSize({48, 48});
    o.itemModel = model;
    o.repeatX = kEmojRow;
    o.repeatY = kEmojCol;
    o.spaceX = 6;
    o.spaceY = 8;
    Com_pageView::create(pv, codes, o, [this](Widget* cell, const Json& n, int, Com_pageView&) {
        auto* img = dynamic_cast<ImageView*>(cell);
        if (!img || !n.is_number_integer()) return;
        const int k = n.get<int>();
        img->loadTextureAny("img_biaoqing" + std::to_string(k) + ".png");
        img->setScale(1.5f);
        img->setTouchEnabled(true);
        img->addClickEventListener([this, k](Widget*) { appendEmoticon(k); });
    });
}

// emojNum_ counts picker taps since the last send, not the codes in the text: deleting one does
// not give a tap back, and typed codes are not counted here. compose() applies its own cap to the
// whole text.
void Panel_chat::appendEmoticon(int n) {
    const auto& codes = Const::expressions_item();
    if (n < 1 || size_t(n) > codes.size() || emojNum_ >= kEmojMax) return;
    if (auto* input = kit::find<TextField>(getWidget(), "txt_input"))
        input->setString(input->getString() + std::string(codes[size_t(n - 1)]));
    ++emojNum_;
}

// Adds readable text such as " 我在[map](12,34)" and remembers the map name with its link for
// send(). The link is kept apart because compose() strips markup from the input. Without a net
// context or a main avatar there is no position, and nothing changes beyond closing the choice
// box.
void Panel_chat::insertPosition() {
    if (Widget* w = control("box_choice")) w->setVisible(false);
    auto n = ctx().net();
    MainRole* role = MainRole::current();
    native::PixesMainAvatar* me = role ? role->mainAvatar() : nullptr;
    if (!n || !me) return;
    const auto tile = me->tile();
    mapInfo_ = n->map()->mNetMap.mName;
    posMark_ = chatline::positionLink(n->map()->mNetMap.mMapID.value_or(""), tile.x, tile.y, mapInfo_);
    if (auto* input = kit::find<TextField>(getWidget(), "txt_input"))
        input->setString(input->getString() + " 我在[" + mapInfo_ + "](" + std::to_string(tile.x) + "," +
                         std::to_string(tile.y) + ")");
}

// The tab bar is created on the first opening and reused afterwards. Selecting tab 1 each time
// makes the window start on the worn equipment.
void Panel_chat::openEquipment() {
    if (Widget* w = control("box_items")) w->setVisible(true);
    if (Widget* w = control("box_choice")) w->setVisible(false);
    if (!itemTabs_)
        itemTabs_ = std::make_unique<Com_tab>(control("box_items"), [this](int index, Widget*) {
            showEquipmentTab(index);
            return true;
        }, 0);
    itemTabs_->setSelected(1);
}

// Tab 1 shows the worn positions and any other index the bag. The cells carry item positions, not
// items, so each one looks up what lies there through setPos().
void Panel_chat::showEquipmentTab(int index) {
    auto n = ctx().net();
    auto* worn = kit::find<PageView>(getWidget(), "page_pitem");
    auto* bag = kit::find<PageView>(getWidget(), "page_bitem");
    if (!n || !worn || !bag) return;
    worn->setVisible(index == 1);
    bag->setVisible(index != 1);
    Json positions = Json::array();
    if (index == 1) {
        for (int p : kWornPositions) positions.push_back(p);
    } else {
        // The bag range grows by the slots the player has added. Its end is exclusive: a start of
        // b with n slots covers b to b + n - 1. Empty slots and items that are not equipment are
        // left out.
        const int slots = Const::ITEM_BAG_SIZE + n->items()->mBagSlotAdd;
        for (int p = Const::ITEM_BAG_BEGIN; p < Const::ITEM_BAG_BEGIN + slots; ++p)
            if (const NetItem* it = n->items().getNetItem(p); it && game::IsEquipmentSmall(it->mTypeID)) positions.push_back(p);
    }
    Com_pageView::Options o;
    o.itemModel = Com_item::create();
    o.repeatX = 3;
    o.repeatY = 5;
    o.spaceX = 10;
    o.spaceY = 10;
    // Falls back to tip type 6 when the table has no "chat" entry.
    const int chatTips = Const::tipsType("chat").value_or(6);
    Com_pageView::create(index == 1 ? worn : bag, positions, o, [chatTips](Widget* cell, const Json& pos, int, Com_pageView&) {
        Com_item* item = asItemCell(cell);
        if (!item || !pos.is_number_integer()) return;
        item->setPos(pos.get<int>());
        item->setTipsType(chatTips);
    });
}

// An empty name, or a layout without the menu's box, opens nothing.
void Panel_chat::openOperate(const std::string& name) {
    if (menu_ && !name.empty()) menu_->open(name);
}

// Appends the item's name between double hash marks, so an item named Sword adds "##Sword##". The
// picker closes before the lookups, so it closes even when the position is empty or the definition
// has not arrived.
void Panel_chat::addEquipToMsg(int pos) {
    if (Widget* w = control("box_items")) w->setVisible(false);
    auto n = ctx().net();
    const NetItem* item = n ? n->items().getNetItem(pos) : nullptr;
    if (!item) return;
    // Asks the server for a definition it does not hold; a later try then finds it.
    const ItemDef* def = n->items().getItemDefByID(item->mTypeID);
    if (!def) return;
    if (auto* input = kit::find<TextField>(getWidget(), "txt_input"))
        input->setString(input->getString() + "##" + def->mName + "##");
}

// Press starts a recording and shows the voice box; release stops it, and a cancelled touch drops
// it with a notice. Both endings hide the box.
void Panel_chat::onVoiceTouch(int phase) {
    using T = Widget::TouchEventType;
    Widget* box = control("box_voice");
    switch (T(phase)) {
        case T::BEGAN:
            if (box) box->setVisible(true);
            // The channel is taken from the tab open at the moment of the press.
            voice_.startAudioRecord(chatline::recordingChannel(tab_));
            break;
        case T::MOVED: break;
        case T::ENDED:
            if (box) box->setVisible(false);
            voice_.stopAudioRecord();
            break;
        case T::CANCELED:
            if (box) box->setVisible(false);
            voice_.cancelAudioRecord();
            notice("录音已取消！");
            break;
    }
}

CLIENT_REGISTER_PANEL(Panel_chat)
