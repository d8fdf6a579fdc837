#pragma once

#include <memory>
#include <string>

#include "engine/ui/RichText.h"
#include "platform/Json.h"

// The kit's rich text: the client's markup laid out top down in a box, every text wrapped in an
// outline, "event:" links underlined, "item_" image boxes holding live item cells and "tips_"
// links in the item's quality colour. Taps on elements with a parameter go to MyUtil::clickUrl.
//
// Parameters (a JSON object): fontFace, fontSize, fontColor ("#RRGGBB"), width, height, spaceX
// (line gap), anchor ([x, y]), align ("left", "center", "right"), outline ("#RRGGBB"),
// outlineSize, ignoreSize.
class UIRichText : public engine::ui::RichText {
public:
    using Ptr = std::shared_ptr<UIRichText>;

    UIRichText();
    static Ptr create(platform::Json params = platform::Json::object(), engine::Node* parent = nullptr);
    std::string getDescription() const override { return "RichText"; }
    // A widget with the same parameters, without parent or text.
    Ptr cloneText() const;

    UIRichText& setString(const std::string& markup);
    // The markup last given, without the widget's additions.
    const std::string& getString() const { return given_; }
    // What the component was last given (the outline wrapper and added underlines included).
    const std::string& handedMarkup() const { return handed_; }
    UIRichText& setParams(platform::Json params);
    const platform::Json& params() const { return params_; }
    void handlItemRender(const std::string& param, engine::ui::RichElement* element);

    // The outline wrapper and the link underlines of setString, as a text.
    static std::string decorate(const std::string& markup, const platform::Json& params);
    // Plain text made safe to put into markup.
    static std::string escape(const std::string& text);
    // Whether a link from another player's line may stay: position links that walk without
    // teleporting ("noFeiXie"), item tips and cells, voice messages, guild and player links.
    static bool isSafeLink(const std::string& link);
    // Markup from another player: known tags keep their known attributes, unsafe links are
    // dropped (their text stays), anything else that looks like a tag becomes plain text.
    static std::string sanitize(const std::string& markup);

protected:
    engine::ui::WidgetPtr makeEmptyCopy() const override;

private:
    platform::Json params_ = platform::Json::object();
    std::string given_;
    std::string handed_;
};
