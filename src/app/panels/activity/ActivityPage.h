#pragma once

#include <string>

#include "app/panels/activity/ActivityKit.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "platform/Json.h"

class UIRichText;
namespace engine::ui {
class Button;
class ListView;
class Text;
class Widget;
}  // namespace engine::ui

// The base of every activity page the hub (or a menu) opens: it finds its script from the open
// arguments and the target table, asks "onOpen" with its module name as `src`, shows placeholder
// rows until the answer and redraws from `data` on every "onOpen" push. A page gives its layout
// and its drawing; everything it sends goes through send() (with `src`) or sendGo() (without).
class ActivityPage : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& d) override;

    // The script the page talks to.
    const std::string& target() const { return target_; }

protected:
    virtual std::string layoutName() const = 0;
    // One "onOpen" answer's `data` (never null).
    virtual void draw(const platform::Json& data) = 0;
    // A push of another `cmd`; pages that read one say so.
    virtual void onCommand(const std::string& /*cmd*/, const platform::Json& /*push*/) {}
    // Unfilled copies of the model row put into `list_data` before the answer; 0: none.
    virtual int placeholderRows() const { return 4; }

    // Sends a request with `src` set to the module name.
    void send(platform::Json request) const;
    // {"cmd": "readyGo"} to the target, without `src`.
    void sendGo() const;
    // A go action: the go request, or the named screen opened without arguments.
    void go(const std::string& screen) const;

    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    engine::ui::Text* label(const std::string& name) const;
    engine::ui::Button* button(engine::ui::Widget* row, const std::string& name) const;
    engine::ui::ListView* list(const std::string& name) const;
    // A rich-text label made once on a placeholder control (width 610, size 20, green with a black
    // outline), placed at half its laid-out height minus 25 after each setString through setRich.
    UIRichText* richOn(const std::string& placeholder);
    void setRich(const std::string& placeholder, const std::string& markup);

private:
    std::string target_;
};

// Small fields of a row.
engine::ui::Text* rowLabel(engine::ui::Widget* row, const std::string& name);
void setRowText(engine::ui::Widget* row, const std::string& name, const std::string& text);
