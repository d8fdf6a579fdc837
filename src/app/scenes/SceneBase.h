#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/services/Scenes.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Widget.h"

class NetClient;
class ListenerGroup;
class Session;
class PlatformManager;

namespace scenes {

// Unattended runs (the client's --account flag): each start-up scene takes its default action
// by itself a moment after it is shown, so the client logs in and enters the world alone.
bool& unattended();

// A draw from 0 to n - 1 (n above 0) on a generator seeded once from the system's entropy
// source, so every start draws differently.
size_t drawIndex(size_t n);

// Registers the start-up scene modules with the scene registry: those not registered yet, or
// all of them (replacing what stands under their names) with replace.
void registerAll(bool replace = false);

// What the start-up scenes share: their layout, the event subscriptions bound to the scene, the
// modal alert box and the waiting indicator.
class SceneBase : public services::SceneView {
public:
    // The session is that of the application object entering the scene; the scene holds it
    // weakly (a view may outlive it) and reads null from then on.
    SceneBase(std::string name, Session& session);
    ~SceneBase() override;

    // The loaded layout (null when it could not be built).
    engine::ui::Widget* root() const { return root_.get(); }
    // A control of the layout by name (depth first), or null; a missing one, or one of another
    // type, is a lookup error naming the scene.
    engine::ui::Widget* find(std::string_view name) const { return findAs<engine::ui::Widget>(name); }
    template <typename T>
    T* findAs(std::string_view name) const {
        return root_ ? kit::find<T>(root_.get(), getName(), name) : nullptr;
    }


    // The alert box (the widget kit's Com_prompt): a text with OK and Cancel over a shade that
    // takes every touch; a new alert replaces the one shown. Either button closes it after its
    // callback.
    void alert(const std::string& text, std::function<void()> ok = {}, std::function<void()> cancel = {});
    void closeAlert();
    bool alertShown() const;
    const std::string& alertText() const;
    // Presses a button of the shown alert as a tap would ("btn_ok" or "btn_cancel").
    bool pressAlert(std::string_view button);

    // The waiting indicator (the widget kit's shared ComIndicator) over this scene.
    void showIndicator(const std::string& text);
    void closeIndicator();
    // Closes it and ends the shared one (the next show makes a fresh one).
    void disposeIndicator();
    bool indicatorShown() const;
    const std::string& indicatorText() const;

    void onExit() override;

protected:
    // Builds the layout and puts it under the view; false with a console line when it fails.
    bool loadLayout(const std::string& request);
    // Wires a control's tap; a missing control is a console line.
    void onClick(std::string_view name, std::function<void()> fn);
    // The scene's session (null once it is gone) and its network client (null before the first
    // reload).
    Session* session() const { return session_.lock().get(); }
    NetClient* net() const;
    // The session's phone bridge module (null on the desktop build).
    PlatformManager* platformBridge() const;
    // Subscriptions on the network client that end when the scene leaves.
    ListenerGroup* listeners();
    // Runs fn after the delay, while the scene lives.
    void later(double seconds, std::function<void()> fn);
    // Stops every sound and starts the music of that name (through the sound manager).
    void playMusic(const std::string& name);

    engine::ui::WidgetPtr root_;

private:
    std::weak_ptr<Session> session_;
    std::string alertText_;
    std::string indicatorText_;
    std::unique_ptr<ListenerGroup> listeners_;
};

}  // namespace scenes
