#pragma once

// The welfare centre's fifteen-day and online-time pages on the activity hub: a page body of
// FuliLoginPages.h drawn on a hub page, which talks `cmd` with `src` and ignores an "onOpen"
// without the body's rows.
#include <string>

#include "app/panels/activity/ActivityPage.h"
#include "app/panels/welfare/FuliLoginPages.h"
#include "platform/Json.h"
#include "platform/Log.h"

template <class Body>
class HubBodyPage : public ActivityPage {
protected:
    HubBodyPage(std::string layout, std::string rowsKey, typename Body::Style style)
        : layout_(std::move(layout)),
          rowsKey_(std::move(rowsKey)),
          body_(fuli::cmdChannel([this] { return dynamic_cast<engine::ui::Widget*>(getWidget()); },
                                 [this](platform::Json request) { send(std::move(request)); }),
                style) {}

    std::string layoutName() const override { return layout_; }
    int placeholderRows() const override { return 0; }

    void onOpen(const PanelEvent& event) override {
        body_.placeholders();
        ActivityPage::onOpen(event);
    }

    void draw(const platform::Json& d) override {
        if (!d.contains(rowsKey_)) {
            platform::log("{}: \"onOpen\" without `{}`, ignored", name(), rowsKey_);
            return;
        }
        drawRecord(d);
    }
    // A record holding the rows.
    virtual void drawRecord(const platform::Json& d) { body_.draw(d); }

    std::string layout_, rowsKey_;
    Body body_;
};
