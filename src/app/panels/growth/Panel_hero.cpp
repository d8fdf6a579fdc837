/*
 * Shows the war-god companion and passes the player's taps to the server as scripts sent to
 * hero::kEntry. The server's replies come back through handlePanelData, which picks the drawing
 * method by the reply's cmd, so a tap changes the companion's data on screen only after an answer.
 * Two values outlive a reply: tier_, which decides whether the meridian box may open, and summon_,
 * which the summon button sends back. init must run first, because it records the layout heights
 * that showData later uses to place the bonus line.
 */
#include "app/panels/growth/Panel_hero.h"

#include <cmath>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/manager/EffectManager.h"
#include "app/manager/LayerManager.h"
#include "app/panels/growth/GrowthWidgets.h"
#include "app/panels/growth/HeroRules.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/services/Guides.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/display/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kNoMeridians = "升级到王者战神开放【经脉】功能!";
// Both showMaterial and showData put this in the need label, which stands alone once the item name
// and the owned count are emptied.
constexpr const char* kTopTier = "战神已经满级";
constexpr const char* kTopMeridian = "战神经脉已经满级";
const Color3B kRed{255, 0, 0}, kGreen{0, 255, 0};

using growth::show;

void setText(Widget* w, const std::string& s) { growth::setLabel(w, s); }
void setColoured(Widget* w, const std::string& s, bool ok) { growth::setLabel(w, s, ok ? kGreen : kRed); }
// A null widget or one that is no ImageView is passed over silently, so callers hand in lookup
// results without testing them.
void picture(Widget* w, const std::string& name) {
    if (auto* i = dynamic_cast<ImageView*>(w)) i->loadTextureAny(name);
}

// Without a guide service in the screen context this is false, and a tap then stays on this panel.
bool guiding(const char* guide) {
    services::Guides* g = screen::ctx().guides();
    return g && g->isGuiding(guide);
}

}  // namespace

void Panel_hero::send(const Json& request) const { items::sendScript(hero::kEntry, request); }

// Loads the layout, hides what depends on a reply or on a tap, and prepares the two sprites of the
// figure. A layout that fails to load gives a null panel node.
NodePtr Panel_hero::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_hero.csb");
    if (!w) return nullptr;
    auto* root = dynamic_cast<Widget*>(w.get());
    for (const char* hidden : {"txt_upexptips", "img_curhero", "img_nexthero", "atlas_szlv", "img_nextszlv", "txt_hero_full",
                               "box_herojm", "btn_heroattr"})
        if (Widget* c = kit::find(root, panelName(), hidden)) c->setVisible(false);
    // The next tier's bonus line stands above its slash line, or alone halfway down.
    if (Widget* bonus = kit::find(root, panelName(), "img_nextdambase")) bonusY_ = bonus->getPositionY();
    // Both heights are taken here, while the layout is untouched. showData moves the bonus line,
    // so a later reading could return a moved position instead of the original one.
    if (Widget* slash = kit::find(root, panelName(), "img_nextszlv")) slashY_ = slash->getPositionY();
    if (Widget* box = kit::find(root, panelName(), "box_doll")) {
        const Vec2 centre{box->getContentSize().width / 2, box->getContentSize().height / 2};
        int z = 0;
        // The names are the keys by which showData finds the sprites again, so they must match
        // there. The order matters too: the figure gets z 0 and the weapon z 1, which draws the
        // weapon in front.
        for (const char* name : {"imgsHero", "sprite_weapon"}) {
            auto s = Sprite::create();
            s->setName(name);
            s->setPosition(centre);
            s->setVisible(false);
            box->addChild(s, z++);
        }
    }
    return w;
}

void Panel_hero::onOpen(const PanelEvent&) {
    // The guides and red dots reach these buttons by their state names.
    setVarsByName(getWidget(), {"btn_uphero", "btn_herojm", "btn_jhjmai"});
    // An item change refreshes the panel only if its data is an object with a numeric showFlag
    // above 0. A missing flag becomes a null Json, fails is_number and sends nothing.
    listeners().addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event& e) {
        const Json& flag = e.data.is_object() ? e.data.value("showFlag", Json()) : Json();
        if (flag.is_number() && flag.get<double>() > 0) send({{"actionid", "allData"}, {"cursid", 1}});
    });
    bindButtons();
    // A null state gives the summon button its title and summon_ its value before the first reply
    // comes.
    setSummon(Json());
    send({{"actionid", "open"}});
}

// The action and guide pointers are captured as they are, not copied into strings. They must
// outlive the button's listener, which the literals passed by bindButtons do.
void Panel_hero::guidedTap(Widget* button, const char* action, const char* guide, bool withSummon) {
    if (!button) return;
    button->addClickEventListener([this, action, guide, withSummon](Widget* b) {
        Json r{{"actionid", action}};
        if (withSummon) {
            // summon_ is read when the button is tapped, not when it is bound, so the request
            // carries the state of the latest reply.
            r["curid"] = summon_;
            r["src"] = "Panel_hero";
        }
        send(r);
        items::playClick();
        MyUtil::delayEnabled(b, 0.3, true);
        if (!guiding(guide)) return;
        if (LayerManager* lm = manager()) {
            // The script has already gone out by now. The manager is kept in a local variable, so
            // opening the next screen needs no member of this panel after the close.
            lm->close("Panel_hero", true);
            lm->open("Panel_juexing");
        }
    });
}

void Panel_hero::bindButtons() {
    guidedTap(getWidget() ? kit::find(getWidget(), "btn_zhaohuan") : nullptr, "genhero",
              "huwei", true);
    guidedTap(control("btn_uphero"), "uphero", "heroup", false);
    if (Widget* b = control("btn_getdan")) b->addClickEventListener([this](Widget*) { send({{"actionid", "getdan"}}); });
    if (Widget* b = control("btn_jhjmai")) b->addClickEventListener([this](Widget*) { send({{"actionid", "upjm"}}); });
    if (Widget* b = control("btn_herojm"))
        b->addClickEventListener([this](Widget*) {
            items::playClick();
            // tier_ stays 0 until the first herodata reply, so an earlier tap is treated as tier
            // 0. Below kMeridianTier the tap only raises the notice and leaves the box closed.
            if (tier_ < hero::kMeridianTier) {
                if (auto n = ctx().net()) n->notices().alert(1, 0, std::string(kNoMeridians));
                return;
            }
            // The box opens at once with its old content, and the freshjm reply then fills it
            // through showMeridians.
            show(control("box_herojm"), true);
            show(control("btn_heroattr"), true);
            send({{"actionid", "freshjm"}});
        });
    if (Widget* b = control("btn_heroattr"))
        b->addClickEventListener([this](Widget* self) {
            // Going back undoes both show calls of btn_herojm and asks for allData, so the main
            // view is drawn from fresh numbers.
            show(self, false);
            show(control("box_herojm"), false);
            send({{"actionid", "allData"}, {"cursid", 1}});
            items::playClick();
        });
}

// Keeps the value for the next genhero request and matches the button's title to it: 0 gives
// str_zhaohuihuwei, any other value str_zhaohuanhuwei. Value and title must change together, or
// the button would announce something other than what it sends.
void Panel_hero::setSummon(const Json& herostate) {
    summon_ = hero::summonValue(herostate);
    if (auto* b = items::control<Button>(*this, "btn_zhaohuan"))
        b->setTitleText(std::string(summon_ == 0 ? CString::str_zhaohuihuwei : CString::str_zhaohuanhuwei));
}

void Panel_hero::handlePanelData(const Json& d) {
    // A reply that is no object or has no string cmd is dropped here, so the drawing methods can
    // rely on an object. An unknown cmd falls through without effect.
    if (!d.is_object() || !d.contains("cmd") || !d["cmd"].is_string()) return;
    const std::string cmd = d["cmd"].get<std::string>();
    if (cmd == "herostate")
        setSummon(d.value("herostate", Json()));
    else if (cmd == "herodan")
        showMaterial(d);
    else if (cmd == "herodata")
        showData(d);
    else if (cmd == "freshjm")
        showMeridians(d);
}

// Updates just the material row, without touching the figure or the attributes. With nextnum 10
// and cailnum 7 the row reads a red 7 and then /10; from 10 owned on, the count turns green.
void Panel_hero::showMaterial(const Json& d) {
    Widget *item = control("txt_item"), *have = control("txt_have"), *need = control("txt_need");
    const int64_t next = hero::num(d, "nextnum"), owned = hero::num(d, "cailnum");
    if (hero::num(d, "herolevel") >= hero::num(d, "maxlevel")) {
        setText(item, "");
        setText(have, "");
        setText(need, kTopTier);
        show(control("txt_sjdesp"), false);
        return;
    }
    show(control("txt_sjdesp"), true);
    setText(need, "/" + std::to_string(next));
    setColoured(have, std::to_string(owned), owned >= next);
    // The row is arranged after its last text is set, because the place of each label depends on
    // the texts before it.
    MyUtil::arrangeInRow({item, have, need});
}

// Redraws the main view from a full reply. Two tier numbers are at work: heroid picks the figure,
// weapon and bonus texts, while lv inside upinfo picks the current and next heads and the upgrade
// cost.
void Panel_hero::showData(const Json& d) {
    tier_ = int(hero::num(d, "heroid"));
    // A heroid outside the table gives null. The name picture and the figure then keep their last
    // look, the bonus counts as 0 and its caption is hidden, and the two extra lines are emptied.
    const hero::Tier* row = hero::tier(tier_);
    if (row) {
        picture(control("img_heroname"), row->nameImage);
        if (Widget* box = control("box_doll")) {
            MyUtil::showCloth(box->getChildByName("imgsHero"), row->figure);
            MyUtil::showWeapon(box->getChildByName("sprite_weapon"), row->weapon);
        }
    }
    const int bonus = row ? row->bonus : 0;
    show(control("txt_heroplus_desp"), bonus > 0);
    setText(control("txt_heroplus"), hero::bonusText(bonus));
    setText(control("txt_heroplus2"), row ? row->line2 : "");
    setText(control("txt_heroplus3"), row ? row->line1 : "");
    Widget *item = control("txt_item"), *have = control("txt_have"), *need = control("txt_need");
    if (d.contains("caiitem") && d["caiitem"].is_string()) setText(item, d["caiitem"].get<std::string>());
    // A reply without upinfo is read as an empty object, so the lookups below still have something
    // to search.
    const Json up = d.value("upinfo", Json::object());
    const int64_t t = hero::num(up, "lv");
    const hero::Tier* cur = hero::tier(t);
    auto* curHead = items::control<ImageView>(*this, "img_curhero");
    show(curHead, cur != nullptr);
    if (cur) picture(curHead, cur->head);
    show(control("txt_upexptips"), t == 2);
    auto* nextHead = items::control<ImageView>(*this, "img_nexthero");
    Widget *damage = control("atlas_damage"), *damageLabel = control("img_nextdambase");
    Widget *slash = control("atlas_szlv"), *slashLabel = control("img_nextszlv");
    // At the top there is no next tier to describe: the damage and slash lines go away, the
    // full-level label appears, and the next head shows the last tier in grey.
    if (t >= hero::num(d, "maxlevel")) {
        setText(item, "");
        setText(have, "");
        show(control("txt_sjdesp"), false);
        setText(need, kTopTier);
        for (Widget* w : {damage, damageLabel, slash, slashLabel}) show(w, false);
        show(control("txt_hero_full"), true);
        // The tier table must keep a row at kTiers, because this line reads it directly.
        picture(nextHead, hero::tier(hero::kTiers)->head);
        if (nextHead) nextHead->setGrey(true);
    } else {
        show(control("txt_sjdesp"), true);
        show(control("txt_hero_full"), false);
        // A tier without a row after it gives null; its bonus lines are then hidden, and the next
        // head keeps its picture.
        const hero::Tier* next = hero::tier(t + 1);
        const bool withSlash = next && next->slash > 0;
        for (Widget* w : {damage, damageLabel}) show(w, next != nullptr);
        for (Widget* w : {slash, slashLabel}) show(w, withSlash);
        // Next to a slash line the bonus keeps its layout height, otherwise it moves halfway
        // between the two. Heights of 120 and 80, for example, give 100. The height is set in both
        // cases, since an earlier reply may have moved the line.
        const float bonusY = withSlash ? bonusY_ : (bonusY_ + slashY_) / 2;
        for (Widget* w : {damage, damageLabel})
            if (w) w->setPositionY(bonusY);
        if (next) {
            setText(damage, std::to_string(next->bonus));
            setText(slash, std::to_string(next->slash));
            picture(nextHead, next->head);
        }
        // Takes back the grey that a top-tier reply may have left on the picture.
        if (nextHead) nextHead->setGrey(false);
        const int64_t needed = hero::num(up, "need"), owned = hero::num(d, "cailnum");
        setText(need, "/" + std::to_string(needed));
        setColoured(have, std::to_string(owned), owned >= needed);
    }
    MyUtil::arrangeInRow({item, have, need});
    show(nextHead, true);
    setSummon(d.value("herostate", Json()));
    const Json lvfo = d.value("lvfo", Json::object());
    // Both lists are built from lvfo, but only the companion's own attributes also use upinfo.
    fillLines("list_baseattr", lvfo, up, false);
    fillLines("list_playerattr", lvfo, up, true);
}

// Turns the attribute lines into label rows first, because the grid options need the number of
// rows.
void Panel_hero::fillLines(const char* list, const Json& lvfo, const Json& upinfo, bool player) {
    std::vector<growth::LabelRow> rows;
    for (const hero::AttrLine& l : player ? hero::playerLines(lvfo) : hero::baseLines(lvfo, upinfo)) rows.push_back({l.label, l.value, {}, {}});
    growth::fillLabelList(control(list), rows, growth::gridOptions(int(rows.size()), 1, 4, 0, false), "txt_base", "txt_base_attr");
}

// Fills the meridian box. The points, names and stage are drawn for every reply, while the costs
// further down are written only below the last meridian level.
void Panel_hero::showMeridians(const Json& d) {
    Widget* box = control("box_herojm");
    if (!box) return;
    auto inBox = [box](const char* name) { return kit::find(box, name); };
    // Reads a field as text: a missing key gives an empty string, a string is taken as it is, and
    // other values go through shownValue. The key is tested first because a const Json cannot add
    // a missing one.
    auto textOf = [&d](const char* key) {
        if (!d.contains(key)) return std::string();
        return d[key].is_string() ? d[key].get<std::string>() : items::shownValue(d[key]);
    };
    setText(inBox("txt_jmattrname"), textOf("hstr"));
    setText(inBox("txt_jmattrnum"), textOf("hattr"));
    setText(inBox("txt_jmpname"), textOf("lstr"));
    setText(inBox("txt_jmpnum"), textOf("lattr"));
    const int64_t lit = hero::num(d, "jmt");
    for (int i = 1; i <= hero::kPoints; ++i) picture(inBox(("img_jm" + std::to_string(i)).c_str()), hero::pointImage(i, lit));
    // The effect plays on the newest lit point, and only if the reply sets mFlag to 1. The range
    // test matters: with jmt 0 the name would be img_jm0, which is outside the points drawn above.
    if (hero::num(d, "mFlag") == 1 && lit >= 1 && lit <= hero::kPoints)
        if (EffectManager* fx = EffectManager::current())
            fx->showBinEffect(inBox(("img_jm" + std::to_string(lit)).c_str()), "jmai", Json{{"loop", 1}});
    picture(inBox("img_hjmname"), hero::stageImage(hero::num(d, "jmc")));
    Widget *dan = inBox("txt_needdan"), *has = inBox("txt_dannum"), *num = inBox("txt_dannum2");
    // The material labels start hidden on every reply and come back only from kMaterialMeridian
    // on, so a lower level never shows an older reply's cost.
    for (Widget* w : {dan, has, num}) show(w, false);
    Widget *gold = inBox("txt_jmneed"), *goldNeed = inBox("txt_jmneed2"), *level = inBox("txt_needlv");
    const int64_t jmlv = hero::num(d, "jmlv");
    // At the last level the button and the cost labels disappear and txt_jmneed12 carries the
    // message. The return keeps the cost code below from running.
    if (jmlv >= hero::num(d, "jmmax")) {
        for (Widget* w : {inBox("btn_jhjmai"), level, inBox("txt_jmneed11"), gold, goldNeed}) show(w, false);
        show(inBox("txt_jmneed12"), true);
        setText(inBox("txt_jmneed12"), kTopMeridian);
        return;
    }
    auto n = ctx().net();
    // Without a connection, or without a known amount, the role's gold counts as 0.
    const int64_t money = n ? platform::checkedInt<int64_t>(n->character()->mCharacter.mGameMoney.value_or(0)) : 0;
    const hero::Coloured g = hero::goldHave(money, hero::num(d, "needmoney"));
    setColoured(gold, g.text, g.ok);
    setText(goldNeed, hero::goldNeed(hero::num(d, "needmoney")));
    MyUtil::arrangeInRow({gold, goldNeed});
    // From this level on a meridian costs material besides gold. With has 3 and num 5 the row
    // shows a red 3 followed by /5.
    if (jmlv >= hero::kMaterialMeridian) {
        for (Widget* w : {dan, has, num}) show(w, true);
        setText(dan, "需求" + textOf("dan") + ": ");
        const int64_t owned = hero::num(d, "has"), needed = hero::num(d, "num");
        setColoured(has, std::to_string(owned), owned >= needed);
        setText(num, "/" + std::to_string(needed));
        MyUtil::arrangeInRow({dan, has, num});
    }
    // Without a numeric needlv the label keeps its text. Otherwise levelNeed weighs the demand
    // against both of the role's level attributes and also decides the colour.
    if (d.contains("needlv") && d["needlv"].is_number()) {
        const hero::Coloured l =
            hero::levelNeed(hero::num(d, "needlv"), items::roleAttr(Const::net_level), items::roleAttr(Const::net_zslevel));
        setColoured(level, l.text, l.ok);
    }
}

CLIENT_REGISTER_PANEL(Panel_hero)
