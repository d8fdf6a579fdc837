#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/panels/framework/Panel.h"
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

    engine::ui::Widget* control(const std::string& name) const;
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

}  // namespace activity
