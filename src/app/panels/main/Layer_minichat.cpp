/*
 * Draws the client's chat history into a small list and puts a red dot on the talk button when a
 * private line arrives. A chat event goes to handleNewChatMsg, which asks for a delayed rebuild
 * and decides on the dot; rebuild then reads the history afresh, so the event's own payload is
 * never what gets drawn. The box is faded by switchPanelState or set at once by setToState, and
 * each stops a running fade first. Widgets are looked up by name at each use, and a missing one
 * skips that step.
 */
#include "app/panels/main/Layer_minichat.h"

#include "app/core/CString.h"
#include "app/core/GlobalDef.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/MainTopKit.h"
#include "app/panels/main/MainTopRules.h"
#include "app/panels/social/PlayerMenu.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_listTable.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/Actions.h"
#include "engine/ui/Widget.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {
// Shared by switchPanelState and setToState, so either can stop a running fade without ending
// other actions on the box.
constexpr int kFadeTag = 7501;
}

Layer_minichat* Layer_minichat::live() { return maintop::livePanel<Layer_minichat>("minichat"); }

NodePtr Layer_minichat::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_main_minichat.csb");
    if (!root) return root;
    if (auto* box = kit::find<Widget>(root.get(), "box_operate"))
        menu_ = PlayerMenu::create(box, PlayerMenuCopy::miniChat());
    // One character is laid out in a throwaway rich text to measure a row at this font size.
    // rebuild passes the result on as the row height; a measured height of 0 keeps the default of
    // 20.
    auto probe = UIRichText::create({{"fontSize", kFontSize}, {"width", 400}});
    probe->setString("我");
    if (probe->getContentSize().height > 0) minRowHeight_ = probe->getContentSize().height;
    return root;
}

void Layer_minichat::onOpen(const PanelEvent&) {
    listeners().addEventListener(Notify::EVENT_CHAT_MSG, [this](Event& e) { handleNewChatMsg(e.data); });
    if (Widget* talk = maintop::child(getWidget(), "btn_talk"))
        talk->addClickEventListener([this](Widget*) {
            if (LayerManager* lm = maintop::layers()) lm->open("Panel_chat");
            removeTalkDot();
        });
    if (Widget* bg = maintop::child(getWidget(), "img_boxbg")) {
        bg->setTouchEnabled(true);
        bg->addClickEventListener([](Widget*) {
            if (LayerManager* lm = maintop::layers()) lm->open("Panel_chat");
        });
    }
    updateMsgs(0);
    // A bottom bar that opened first has told no one of its fold yet.
    if (const services::BottomBar* bar = services::bottomBar()) setToState(bar->getPKState() ? "show" : "hide");
}

void Layer_minichat::removeTalkDot() {
    if (services::RedDots* dots = maintop::redDots())
        if (Widget* talk = maintop::child(getWidget(), "btn_talk")) dots->removeRedNodeFrom(NodeRef(talk));
}

// Setting true only records the flag; the dot itself is added in handleNewChatMsg.
void Layer_minichat::setMiniChatRed(bool value) {
    hasPrivate_ = value;
    if (!value) removeTalkDot();
}

void Layer_minichat::switchPanelState(double actTime, const std::string& cState) {
    Widget* box = maintop::child(getWidget(), "box_chat");
    if (!box) return;
    if (actTime <= 0) actTime = kFadeTime;
    // Two fades running together would both write the box's opacity, so the old one ends before
    // the new one starts.
    box->stopActionByTag(kFadeTag);
    ActionPtr act;
    if (cState == "show") {
        // A finished hide leaves the box invisible, and raising the opacity alone would not bring
        // it back.
        box->setVisible(true);
        act = EaseAction::create(FadeTo::create(actTime, 255), EaseKind::Out);
    } else if (cState == "hide") {
        // Hide comes last in the sequence, so the box stays visible until the fade has ended.
        act = Sequence::create({EaseAction::create(FadeTo::create(actTime, 0), EaseKind::Out), Hide::create()});
    } else {
        return;
    }
    act->setTag(kFadeTag);
    box->setCascadeOpacityEnabled(true);
    box->runAction(act);
}

void Layer_minichat::setToState(const std::string& cState) {
    Widget* box = maintop::child(getWidget(), "box_chat");
    if (!box) return;
    box->stopActionByTag(kFadeTag);
    box->setCascadeOpacityEnabled(true);
    if (cState == "show") {
        box->setVisible(true);
        box->setOpacity(255);
    } else if (cState == "hide") {
        // The opacity goes to 0 as well, so a later animated show fades in from nothing.
        box->setVisible(false);
        box->setOpacity(0);
    }
}

void Layer_minichat::updateMsgs(double delay) { maintop::runAfter(getWidget(), pending_, delay, [this] { rebuild(); }); }

void Layer_minichat::handleNewChatMsg(const Json& event) {
    if (!event.is_object() || !event.contains("msg") || !event["msg"].is_object()) return;
    // Asked for before the private checks, so public lines and the player's own refresh the list
    // too.
    updateMsgs(kRebuildDelay);
    const Json& msg = event["msg"];
    if (msg.value("m_strType", std::string()) != CString::str_chat_private) return;
    // The player's own private line raises no dot. A missing or non-text name counts as somebody
    // else's.
    if (msg.contains("m_MyName") && msg["m_MyName"].is_string() &&
        msg["m_MyName"].get<std::string>() == game::vars().chrName)
        return;
    hasPrivate_ = true;
    // The hasRedNode test keeps a second private line from stacking another dot on the button.
    if (services::RedDots* dots = maintop::redDots())
        if (Widget* talk = maintop::child(getWidget(), "btn_talk"); talk && !dots->hasRedNode(NodeRef(talk)))
            dots->addRedNodeTo(NodeRef(talk), "img_rednode.png", {0.98f, 0.93f}, {-10, -5});
}

// The view is built anew for each line, so a changed name or voice setting takes effect at the
// next rebuild.
std::string Layer_minichat::changeModel(const NetChat& chat) const {
    maintop::ChatView view;
    view.ownName = game::vars().chrName;
    view.showVoiceText = G().num(GKey::G_Chat_Show_Voice_Msg) == 1;
    return maintop::changeModel(chat, view);
}

void Layer_minichat::rebuild() {
    auto n = ctx().net();
    Widget* area = maintop::child(getWidget(), "list_chat");
    if (!n || !area) return;
    std::vector<std::string> lines;
    for (const NetChat& c : n->chat()->mChatHistroy) lines.push_back(changeModel(c));
    maintop::ChatRows spec;
    spec.fontSize = kFontSize;
    spec.widthInset = 2;
    spec.outline = "#1E1E1E";
    spec.rowHeight = minRowHeight_;
    spec.spaceX = 1;
    spec.iconSize = 18;
    maintop::fillChatRows(area, lines, spec);
}

void Layer_minichat::openOperate(const std::string& name) {
    if (menu_) menu_->open(name);
}

CLIENT_REGISTER_PANEL(Layer_minichat)
