#pragma once

// Local play's role creation as a finger makes it: on the creation screen the job tab (1 to 3) and,
// when given, the gender tab (1 or 2) are tapped and a name of that gender drawn, before the
// unattended run creates the role. Called once a frame; does its taps once.
#include <string>

#include "app/scenes/StartupScenes.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Widget.h"

namespace testenv {

struct CreateRoleAs {
    int job = 1;     // the warrior unless a test asks for another
    int gender = 0;  // 0: as drawn
    bool done = false;

    static void tap(engine::ui::Widget* w) {
        if (!w) return;
        const engine::Vec2 c = w->convertToWorldSpace({w->getContentSize().width / 2, w->getContentSize().height / 2});
        engine::director().eventDispatcher().touchBegan(0, c);
        engine::director().eventDispatcher().touchEnded(0, c);
    }
    static scenes::SceneCreateRole* screen() {
        engine::Scene* running = engine::director().getRunningScene();
        if (!running || running->getChildren().empty()) return nullptr;
        return dynamic_cast<scenes::SceneCreateRole*>(running->getChildren()[0].get());
    }
    // True once the taps were made.
    bool frame() {
        if (done) return true;
        scenes::SceneCreateRole* s = screen();
        if (!s) return false;
        using engine::ui::Widget;
        tap(Widget::seekWidgetByName(s->find("tab_job"), "tab_" + std::to_string(job)));
        if (gender) tap(Widget::seekWidgetByName(s->find("tab_gender"), "tab_" + std::to_string(gender)));
        tap(s->find("btn_randomName"));
        done = true;
        return true;
    }
};

}  // namespace testenv
