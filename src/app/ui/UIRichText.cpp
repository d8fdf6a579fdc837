/*
 * Turns a markup string and a JSON object of settings into a laid-out rich text widget whose links
 * can be tapped and whose elements can show item cells. The settings are kept in the widget and
 * applied again for each new text, which is then wrapped in an outline tag, given underlines for
 * its links and handed to the engine's layout. After layout each element is visited, and its cue
 * parameter decides whether it takes touches and whether an item cell or an item's colour is
 * added. The checks for other players' text are passed on to the chat's sanitiser.
 */
#include "app/ui/UIRichText.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "app/ui/ActionLink.h"
#include "app/game/game.h"
#include "app/net/ChatMarkup.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/util/Text.h"
#include "engine/richtext/Markup.h"
#include "platform/CheckedText.h"

namespace ui = engine::ui;

UIRichText::UIRichText() {
    setLineGap(0);
    setHorizontalAlignment(engine::richtext::HAlign::Left);
    setFontColor(engine::Color3B::WHITE);
    setFontSize(22);
    setFontFace("DFYuan.ttf");
    setTapHandler([](ui::RichElement*, const std::string& param) { MyUtil::clickUrl(param); });
}

UIRichText::Ptr UIRichText::create(platform::Json params, engine::Node* parent) {
    auto w = std::make_shared<UIRichText>();
    // The base class setter is named explicitly, so this first empty text skips the decoration and
    // element pass of the setter below.
    w->engine::ui::RichText::setString("");
    if (parent) parent->addChild(w);
    w->setParams(std::move(params));
    return w;
}

// Only the settings are carried over; the copy starts with empty text.
UIRichText::Ptr UIRichText::cloneText() const { return create(params_); }

ui::WidgetPtr UIRichText::makeEmptyCopy() const { return create(params_); }

UIRichText& UIRichText::setParams(platform::Json p) {
    // Anything but an object, null included, counts as no settings, so the lookups below can rely
    // on keys.
    if (!p.is_object()) p = platform::Json::object();
    if (!p.contains("outline")) p["outline"] = "#000000";
    params_ = std::move(p);
    float w = params_.value("width", 20.0f), h = params_.value("height", 20.0f);
    setBoxSize({w, h});
    if (params_.contains("anchor") && params_["anchor"].is_array() && params_["anchor"].size() == 2)
        setAnchorPoint({params_["anchor"][0].get<float>(), params_["anchor"][1].get<float>()});
    else
        setAnchorPoint({0, 0});
    setSizeAdaptation(params_.value("ignoreSize", false));
    // Font, gap and alignment change only when their key is present with the right type; otherwise
    // the constructor's or an earlier call's value stays.
    if (params_.contains("fontFace") && params_["fontFace"].is_string()) setFontFace(params_["fontFace"].get<std::string>());
    if (params_.contains("fontSize") && params_["fontSize"].is_number()) setFontSize(params_["fontSize"].get<float>());
    if (params_.contains("fontColor") && params_["fontColor"].is_string())
        if (auto c = engine::richtext::parseColor(params_["fontColor"].get<std::string>())) setFontColor(*c);
    if (params_.contains("spaceX") && params_["spaceX"].is_number()) setLineGap(params_["spaceX"].get<float>());
    if (params_.contains("align") && params_["align"].is_string()) {
        auto a = params_["align"].get<std::string>();
        setHorizontalAlignment(a == "center" ? engine::richtext::HAlign::Center
                               : a == "right" ? engine::richtext::HAlign::Right
                                              : engine::richtext::HAlign::Left);
    }
    return *this;
}

std::string UIRichText::decorate(const std::string& markup, const platform::Json& params) {
    std::string outline = params.value("outline", std::string("#000000"));
    std::string size = "1";
    if (params.contains("outlineSize") && params["outlineSize"].is_number())
        size = kit::numberText(params["outlineSize"].get<double>());
    std::string s = "<outline color='" + outline + "' size='" + size + "'>" + markup + "</outline>";
    // One <u> anywhere in the text turns the automatic underlining off for all links. Otherwise <a
    // href='event:x'>go</a> becomes <u><a href='event:x'>go</a></u>.
    if (s.find("href='event:") != std::string::npos && s.find("<u>") == std::string::npos) {
        std::string out;
        for (size_t i = 0; i < s.size();) {
            if (s.compare(i, 4, "</a>") == 0) {
                out += "</a></u>";
                i += 4;
            } else if (s.compare(i, 2, "<a") == 0) {
                out += "<u><a";
                i += 2;
            } else {
                out += s[i++];
            }
        }
        s = std::move(out);
    }
    return s;
}

UIRichText& UIRichText::setString(const std::string& markup) {
    given_ = markup;
    // The argument is passed by value, so handing over the member itself works on a copy. This
    // must come before the layout, which uses these settings.
    setParams(params_);
    handed_ = decorate(markup, params_);
    engine::ui::RichText::setString(handed_);  // lays the markup out with the settings above
    // The real size is known only after the layout, so the content size is set here.
    setContentSize({getRealWidth(), getRealHeight()});
    for (ui::RichElement* e : getElements()) {
        const std::string& p = e->getCueParam();
        if (!p.empty()) {
            handlItemRender(p, e);
            e->setTouchEnabled(true);
        } else {
            e->setTouchEnabled(false);
        }
    }
    return *this;
}

void UIRichText::handlItemRender(const std::string& param, ui::RichElement* element) {
    if (!element) return;
    // The parameter reads as head_second with an optional tail: item_1001_5 gives head "item" and
    // second "1001", and the tail is ignored. Without an underscore nothing is added.
    size_t us = param.find('_');
    if (us == std::string::npos) return;
    std::string head = param.substr(0, us);
    std::string rest = param.substr(us + 1);
    size_t us2 = rest.find('_');
    std::string second = us2 == std::string::npos ? rest : rest.substr(0, us2);
    if (second.empty()) return;
    if (head == "item") {
        // A numeric id is looked up as a number, other text as a name.
        const auto number = platform::textInt<int>(second);
        platform::Json id = number ? platform::Json(*number) : platform::Json(second);
        Com_item* cell = MyUtil::showItem(element, id);
        auto sz = element->getContentSize();
        // The cell is stretched to fill its element; an element without area would scale it to
        // zero, so it is left alone.
        if (cell && sz.width > 0 && sz.height > 0)
            cell->setScale(sz.width / Com_item::kSize, sz.height / Com_item::kSize);
    } else if (head == "tips") {
        // The definition may arrive after the element is gone, so only a weak reference is held,
        // and a lost element ends the callback.
        engine::NodeRef ref(element);
        MyUtil::getItemDef(platform::Json(second), [ref](const ItemDef& def) {
            auto n = ref.lock();
            auto* e = dynamic_cast<ui::RichElement*>(n.get());
            if (!e) return;
            auto c = game::getColor(static_cast<uint32_t>(def.mColor));
            e->setTextColor(c);
            e->enableUnderline(true, c, 1.1f);
        });
    }
}

// Other players' lines go through the chat's one sanitiser, so the chat and every rich-text row
// keep the same link whitelist.
std::string UIRichText::escape(const std::string& text) { return ChatMarkup::escape(text); }

bool UIRichText::isSafeLink(const std::string& link) { return ChatMarkup::isSafeLink(link); }

std::string UIRichText::sanitize(const std::string& markup) { return ChatMarkup::sanitize(markup); }
