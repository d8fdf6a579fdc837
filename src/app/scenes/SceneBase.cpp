/*
 * Gives the start-up scenes their common ground: a layout, network subscriptions, an alert box, a
 * spinner and music. The box and the spinner are shared by the whole client, so a scene treats
 * them as its own only while they hang under it, and the text accessors and close methods test
 * that first. The session is reached through a weak handle, so net() and platformBridge() can
 * return null at any call. onExit takes down what the scene has put up before the base class
 * leaves.
 */
#include "app/scenes/SceneBase.h"

#include <random>

#include "app/session/Session.h"
#include "app/manager/FrameworkModule.h"
#include "app/net/EventBus.h"
#include "app/net/NetClient.h"
#include "app/ui/Com_Indicator.h"
#include "app/ui/Com_prompt.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "platform/Log.h"

namespace scenes {

bool& unattended() {
    // Returned by reference, so a caller switches the mode on by assigning to the result.
    static bool on = false;
    return on;
}

size_t drawIndex(size_t n) {
    static std::mt19937 generator{std::random_device{}()};
    // The test for 0 keeps n - 1 from wrapping to the largest size_t. The 0 it returns is no valid
    // index into an empty table, so callers need a filled one.
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(generator);
}

SceneBase::SceneBase(std::string name, Session& session)
    : services::SceneView(std::move(name)), session_(session.handle()) {}

SceneBase::~SceneBase() = default;


bool SceneBase::loadLayout(const std::string& request) {
    root_ = engine::layout::LoadWidget(request);
    // On failure root_ stays null, and each later find() then returns null too.
    if (!root_) return false;
    kit::markScreen(root_.get(), getName());
    addChild(root_);
    return true;
}

void SceneBase::onClick(std::string_view name, std::function<void()> fn) {
    engine::ui::Widget* w = find(name);
    if (!w) return;  // the lookup has said why

    w->addClickEventListener([fn = std::move(fn)](engine::ui::Widget*) { fn(); });
}

NetClient* SceneBase::net() const {
    Session* s = session();
    return s ? s->netClient() : nullptr;
}

PlatformManager* SceneBase::platformBridge() const {
    Session* s = session();
    return s ? s->platformManager() : nullptr;
}

ListenerGroup* SceneBase::listeners() {
    // Made at the first call that finds a network client; a call before that returns null and a
    // later one tries again. The group stays bound to the client it was made with.
    if (!listeners_) {
        NetClient* n = net();
        if (!n) return nullptr;
        listeners_ = std::make_unique<ListenerGroup>(*n, this);
    }
    return listeners_.get();
}

void SceneBase::later(double seconds, std::function<void()> fn) { scheduleOnce(std::move(fn), seconds); }

void SceneBase::playMusic(const std::string& name) {
    FrameworkModule* fm = FrameworkModule::current();
    if (!fm) {
        platform::log("{}: no sound manager for the music '{}'", getName(), name);
        return;
    }
    fm->sound().stopAll();
    fm->sound().play(name);
}

void SceneBase::alert(const std::string& text, std::function<void()> ok, std::function<void()> cancel) {
    // The widget kit's one alert box; a new alert replaces the one shown.
    Com_prompt::alert(this, text, std::move(ok), std::move(cancel));
    // Stored only if the box really ended up under this scene, so the test has to follow the call
    // that shows it.
    alertText_ = alertShown() ? text : std::string();
}

void SceneBase::closeAlert() {
    // A box put up by another scene is left alone.
    if (alertShown()) Com_prompt::dispose();
    alertText_.clear();
}

bool SceneBase::alertShown() const {
    engine::ui::Widget* box = Com_prompt::box();
    // The parent tells whose box it is, since there is just one for all scenes.
    return box && box->getParent() == this;
}

const std::string& SceneBase::alertText() const {
    static const std::string none;
    // The box can be closed by its own buttons without alertText_ being cleared, so the stored
    // text counts only while the box is up. The static string gives the returned reference
    // something lasting to point to.
    return alertShown() ? alertText_ : none;
}

bool SceneBase::pressAlert(std::string_view button) {
    if (!alertShown()) return false;
    auto* b = kit::find(Com_prompt::box(), getName() + "/alert", button);

    // False also when the box has no button of that name.
    return b && b->doClickEventListener();
}

void SceneBase::showIndicator(const std::string& text) {
    // The widget kit's shared spinner (a fresh one when the last was disposed).
    if (!ComIndicator().getWidget()) resetComIndicator();
    ComIndicator().show(this, text);
    indicatorText_ = indicatorShown() ? text : std::string();
}

void SceneBase::closeIndicator() {
    if (indicatorShown()) ComIndicator().close();
    indicatorText_.clear();
}

void SceneBase::disposeIndicator() {
    // Closed first, while the spinner still has its widget and its parent can be checked.
    closeIndicator();
    ComIndicator().dispose();
    resetComIndicator();
}

bool SceneBase::indicatorShown() const {
    engine::ui::Widget* w = ComIndicator().getWidget();
    return w && w->getParent() == this;
}

const std::string& SceneBase::indicatorText() const {
    static const std::string none;
    return indicatorShown() ? indicatorText_ : none;
}

void SceneBase::onExit() {
    closeAlert();
    // The shared spinner does not stay behind on the next scene.
    closeIndicator();
    // Ends the subscriptions but keeps the group, so a later listeners() call returns the same
    // one.
    if (listeners_) listeners_->removeAllEventListeners();
    services::SceneView::onExit();
}

}  // namespace scenes
