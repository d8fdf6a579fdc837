#include "app/ui/UIRichText.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "app/ActionLink.h"
#include "app/game/game.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/util/Text.h"
#include "engine/richtext/Markup.h"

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
    w->engine::ui::RichText::setString("");
    if (parent) parent->addChild(w);
    w->setParams(std::move(params));
    return w;
}

UIRichText::Ptr UIRichText::cloneText() const { return create(params_); }

ui::WidgetPtr UIRichText::makeEmptyCopy() const { return create(params_); }

UIRichText& UIRichText::setParams(platform::Json p) {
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
    setParams(params_);
    handed_ = decorate(markup, params_);
    engine::ui::RichText::setString(handed_);
    setParams(params_);
    formatText();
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
    size_t us = param.find('_');
    if (us == std::string::npos) return;
    std::string head = param.substr(0, us);
    std::string rest = param.substr(us + 1);
    size_t us2 = rest.find('_');
    std::string second = us2 == std::string::npos ? rest : rest.substr(0, us2);
    if (second.empty()) return;
    if (head == "item") {
        platform::Json id = kit::isNumeric(second) ? platform::Json(std::stoi(second)) : platform::Json(second);
        Com_item* cell = MyUtil::showItem(element, id);
        auto sz = element->getContentSize();
        if (cell && sz.width > 0 && sz.height > 0)
            cell->setScale(sz.width / Com_item::kSize, sz.height / Com_item::kSize);
    } else if (head == "tips") {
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

std::string UIRichText::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&apos;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

bool UIRichText::isSafeLink(const std::string& linkIn) {
    std::string_view link = linkIn;
    bool event = link.starts_with("event:");
    std::string_view body = event ? link.substr(6) : link;
    for (std::string_view p : {"tips_", "item_", "voice_"})
        if (body.starts_with(p)) return true;
    if (event && (body.starts_with("guild_") || body.starts_with("local_func_"))) return true;
    if (body.starts_with("local_goto_") || body.starts_with("local_walkto_")) {
        auto f = util::split(body, "_").value_or(std::vector<std::string>{});
        return (f.size() > 5 && f[5] == "noFeiXie") || (f.size() > 6 && f[6] == "noFeiXie");
    }
    return false;
}

namespace {

struct Tag {
    bool closing = false;
    bool selfClosing = false;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;
};

// Reads one tag between '<' and '>'; false when it is not well formed.
bool readTag(std::string_view s, Tag& t) {
    size_t i = 0;
    auto skip = [&] {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    };
    if (i < s.size() && s[i] == '/') {
        t.closing = true;
        ++i;
    }
    size_t st = i;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
    if (i == st) return false;
    t.name.assign(s.substr(st, i - st));
    std::transform(t.name.begin(), t.name.end(), t.name.begin(), [](unsigned char c) { return std::tolower(c); });
    while (true) {
        skip();
        if (i >= s.size()) return true;
        if (s[i] == '/') {
            t.selfClosing = true;
            ++i;
            skip();
            return i >= s.size();
        }
        size_t a = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
        if (i == a) return false;
        std::string key(s.substr(a, i - a));
        skip();
        if (i >= s.size() || s[i] != '=') return false;
        ++i;
        skip();
        if (i >= s.size() || (s[i] != '\'' && s[i] != '"')) return false;
        char q = s[i++];
        size_t e = s.find(q, i);
        if (e == std::string_view::npos) return false;
        t.attrs.push_back({key, std::string(s.substr(i, e - i))});
        i = e + 1;
    }
}

}  // namespace

std::string UIRichText::sanitize(const std::string& markup) {
    static const std::set<std::string> kTags{"font", "b", "i", "del", "u", "outline", "glow", "br", "a", "img"};
    static const std::set<std::string> kPlain{"face", "size", "color", "src", "type", "width", "height", "w", "h"};
    std::string out;
    size_t i = 0;
    while (i < markup.size()) {
        char c = markup[i];
        if (c == '>') {
            out += "&gt;";
            ++i;
            continue;
        }
        if (c != '<') {
            out += c;
            ++i;
            continue;
        }
        size_t gt = markup.find('>', i + 1);
        size_t nextLt = markup.find('<', i + 1);
        Tag t;
        if (gt == std::string::npos || (nextLt != std::string::npos && nextLt < gt) ||
            !readTag(std::string_view(markup).substr(i + 1, gt - i - 1), t) || !kTags.count(t.name)) {
            out += "&lt;";
            ++i;
            continue;
        }
        if (t.closing) {
            out += "</" + t.name + ">";
        } else {
            out += "<" + t.name;
            for (auto& [k, v] : t.attrs) {
                std::string key = k == "lua" ? "cue" : k;
                bool keep = kPlain.count(key) > 0;
                if (key == "href" || key == "cue") keep = isSafeLink(v);
                if (!keep) continue;
                out += " " + key + "='" + escape(v) + "'";
            }
            out += t.selfClosing ? " />" : ">";
        }
        i = gt + 1;
    }
    return out;
}
