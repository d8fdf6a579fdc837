#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "platform/Json.h"

namespace engine::ui {
class Button;
class ListView;
class Text;
class Widget;
}  // namespace engine::ui

namespace activity {

// Controls under a node by name (nothing without the node or the control).
engine::ui::Widget* child(engine::ui::Widget* root, const std::string& name);
engine::ui::Text* childLabel(engine::ui::Widget* root, const std::string& name);
engine::ui::Button* childButton(engine::ui::Widget* root, const std::string& name);
engine::ui::ListView* childList(engine::ui::Widget* root, const std::string& name);
void setChildText(engine::ui::Widget* root, const std::string& name, const std::string& text);
// A button's title as the layout has it ("" without the button).
std::string childTitle(engine::ui::Widget* root, const std::string& name);
// The base of the pages keyed by `actionid` that talk to one fixed script: lookups of the page's
// controls, placeholder rows, requests and the routing of the page's pushes.
class ActionPage : public Panel {
protected:
    explicit ActionPage(std::string_view script) : script_(script) {}

    // {actionid, fields...} to the page's script.
    void send(const std::string& actionid, platform::Json fields = platform::Json::object()) const;

    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    engine::ui::Text* label(const std::string& name) const;
    engine::ui::Button* button(const std::string& name) const;
    engine::ui::ListView* list(const std::string& name) const;
    void setText(const std::string& name, const std::string& text) const;
    // A button's title as the layout has it.
    std::string titleOf(const std::string& name) const;
    // `n` unfilled copies of the list's model row.
    void emptyRows(const std::string& listName, int n) const;

    // A push: the `reply` whose `result` is a record holding `key` (any record when `key` is empty)
    // is drawn, a push of another `actionid` goes to `other`, the rest is dropped with a console line.
    void route(const platform::Json& push, std::string_view reply, std::string_view key,
               const std::function<void(const platform::Json& result)>& draw,
               const std::function<void(const std::string& actionid, const platform::Json& push)>& other) const;

private:
    std::string script_;
};

// The pages that ask their script for their record on open and redraw all of it on every reply
// that holds it: placeholders first, the request, then `draw` for each record and `onAction` for
// the page's other pushes. After a claim a page waits for the next push.
class RecordPage : public ActionPage {
public:
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& d) override;

protected:
    RecordPage(std::string_view script, std::string_view reply) : ActionPage(script), reply_(reply) {}

    struct Request {
        std::string actionid;
        platform::Json fields;
    };
    // The request sent on open; nothing: the page has no record to ask for.
    virtual std::optional<Request> request() const = 0;
    // The field of `result` without which nothing is drawn ("": any record draws); nothing: the
    // page has no record and a reply is dropped with a console line.
    virtual std::optional<std::string> recordKey() const = 0;
    virtual void draw(const platform::Json& result) = 0;
    // Another push for the page; pages that read one say so.
    virtual void onAction(const std::string& /*actionid*/, const platform::Json& /*push*/) {}
    // Drawn on open, before the first data.
    virtual void placeholders() {}

private:
    std::string reply_;
};

}  // namespace activity
