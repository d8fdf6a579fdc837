#include "app/scenes/SceneBase.h"

#include <random>

#include "app/Session.h"
#include "app/manager/FrameworkModule.h"
#include "app/net/EventBus.h"
#include "app/net/NetClient.h"
#include "engine/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

namespace scenes {

bool& unattended() {
    static bool on = false;
    return on;
}

size_t drawIndex(size_t n) {
    static std::mt19937 generator{std::random_device{}()};
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(generator);
}

SceneBase::SceneBase(std::string name) : services::SceneView(std::move(name)) {}

SceneBase::~SceneBase() = default;

engine::ui::Widget* SceneBase::find(std::string_view name) const {
    return root_ ? engine::ui::Widget::seekWidgetByName(root_.get(), name) : nullptr;
}

bool SceneBase::loadLayout(const std::string& request) {
    root_ = engine::layout::LoadWidget(request);
    if (!root_) return false;
    addChild(root_);
    return true;
}

void SceneBase::onClick(std::string_view name, std::function<void()> fn) {
    engine::ui::Widget* w = find(name);
    if (!w) {
        platform::log("{}: no control {}", getName(), name);
        return;
    }
    w->addClickEventListener([fn = std::move(fn)](engine::ui::Widget*) { fn(); });
}

NetClient* SceneBase::net() const {
    Session* s = Session::current();
    return s ? s->netClient() : nullptr;
}

ListenerGroup* SceneBase::listeners() {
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
    closeAlert();
    const engine::Size size = engine::director().getVisibleSize();
    auto shade = engine::ui::Layout::create();
    shade->setName("Com_prompt");
    shade->setContentSize(size);
    shade->setBackgroundColorType(engine::ui::Layout::BackgroundColorType::SOLID);
    shade->setBackgroundColor({0, 0, 0});
    shade->setBackgroundColorOpacity(150);
    shade->setTouchEnabled(true);
    shade->setSwallowTouches(true);

    auto box = engine::ui::Layout::create();
    box->setName("box_prompt");
    box->setContentSize({560, 300});
    box->setBackgroundColorType(engine::ui::Layout::BackgroundColorType::SOLID);
    box->setBackgroundColor({46, 38, 30});
    box->setAnchorPoint({0.5f, 0.5f});
    box->setPosition(size.width / 2, size.height / 2);
    shade->addChild(box);

    auto label = engine::ui::Text::create(text, "", 24);
    label->setName("txt_msg");
    label->setTextColor({250, 233, 196});
    label->setPosition(280, 180);
    box->addChild(label);

    std::weak_ptr<engine::Node> self = shared_from_this();
    auto button = [&](const char* name, const char* title, float x, std::function<void()> fn) {
        auto b = engine::ui::Button::create();
        b->setName(name);
        b->setTitleText(title);
        b->setTitleFontSize(24);
        b->setContentSize({140, 52});
        b->setPosition(x, 60);
        b->addClickEventListener([this, self, fn = std::move(fn)](engine::ui::Widget*) {
            if (self.expired()) return;
            // Closed first: the callback may show the next alert.
            closeAlert();
            if (fn) fn();
        });
        box->addChild(b);
    };
    button("btn_ok", "确定", 170, std::move(ok));
    button("btn_cancel", "取消", 390, std::move(cancel));
    addChild(shade, 9999);
    alertBox_ = shade;
    alertText_ = text;
}

void SceneBase::closeAlert() {
    if (alertBox_) alertBox_->removeFromParent();
    alertBox_.reset();
    alertText_.clear();
}

bool SceneBase::pressAlert(std::string_view button) {
    if (!alertBox_) return false;
    auto* shade = dynamic_cast<engine::ui::Widget*>(alertBox_.get());
    auto* b = shade ? engine::ui::Widget::seekWidgetByName(shade, button) : nullptr;
    return b && b->doClickEventListener();
}

void SceneBase::showIndicator(const std::string& text) {
    closeIndicator();
    const engine::Size size = engine::director().getVisibleSize();
    auto label = engine::ui::Text::create(text, "", 26);
    label->setName("ComIndicator");
    label->setPosition(size.width / 2, size.height / 2);
    addChild(label, 9000);
    indicator_ = label;
    indicatorText_ = text;
}

void SceneBase::closeIndicator() {
    if (indicator_) indicator_->removeFromParent();
    indicator_.reset();
    indicatorText_.clear();
}

void SceneBase::onExit() {
    closeAlert();
    if (listeners_) listeners_->removeAllEventListeners();
    services::SceneView::onExit();
}

}  // namespace scenes
