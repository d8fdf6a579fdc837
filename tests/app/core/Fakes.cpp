/*
 * Registers scene factories whose views write to a shared journal when they are entered, so a test
 * can read the order of scene changes. recordScenes captures the journal pointer by value in each
 * factory, which keeps the journal alive as long as the registry holds them.
 */
#include "Fakes.h"

#include <array>

#include "app/services/Scenes.h"

namespace apptest {

namespace {
class RecordingView : public services::SceneView {
public:
    RecordingView(std::string name, Journal j) : SceneView(std::move(name)), j_(std::move(j)) {}
    void onEnter() override {
        SceneView::onEnter();
        j_->push_back("scene " + getName());
    }

protected:
    Journal j_;
};

// Also a SelectRoleView, so the relogin flag given to this scene lands in the same journal as its
// entry.
class RecordingSelectRole final : public RecordingView, public services::SelectRoleView {
public:
    explicit RecordingSelectRole(Journal j) : RecordingView("SceneSelectRole", std::move(j)) {}
    void setRelogin(bool relogin) override {
        j_->push_back(std::string("setRelogin ") + (relogin ? "true" : "false"));
    }
};
}  // namespace

void recordScenes(const Journal& j) {
    static constexpr std::array<const char*, 8> names{
        "SceneUpdate", "SceneStart", "SceneLogin", "SceneSelectServer",
        "SceneSelectRole", "SceneCreateRole", "SceneLoading", "SceneWaiting"};
    for (const char* name : names) {
        // Only this name needs the derived view; the rest share one factory that takes its name
        // from the argument.
        if (std::string_view(name) == "SceneSelectRole") {
            services::scenes().add(name, [j](Session&, const std::string&) {
                return std::make_shared<RecordingSelectRole>(j);
            });
        } else {
            services::scenes().add(name, [j](Session&, const std::string& n) {
                return std::make_shared<RecordingView>(n, j);
            });
        }
    }
}

}  // namespace apptest
