/*
 * Lists the skills of the role's job, shows the chosen one with its next level and cost, and
 * switches to the key wheel. Choosing a row sends reqSkillInfo, and the resSkillInfo reply fills
 * the details; the key replies replace keys_ and redraw the wheel. The order of jobSkills_ ties it
 * together, since the list rows and the index sent to the server are positions in it, counted from
 * 1. A role without a first skill makes the panel inert: no buttons are bound and replies are
 * dropped.
 */
#include "app/panels/growth/Panel_skill.h"

#include <string>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/panels/growth/GrowthWidgets.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// One of these has to be learned before onOpen brings the panel to life.
constexpr int kFirstSkills[] = {101, 201, 301};
constexpr const char* kUpgradeGlow = "btn_mid1";
constexpr const char* kTopLevel = "已满级";
constexpr float kSwitchKnobX = 86;

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

// Gives an empty text without a connection, 未学习 for an id the role has not learned, and otherwise
// the level, such as LV.3.
std::string levelText(screen::NetViews n, int id) {
    if (!n) return {};
    auto it = n->combat()->m_netSkill.find(id);
    return it == n->combat()->m_netSkill.end() ? std::string("未学习") : "LV." + std::to_string(it->second.mLevel);
}

}  // namespace

std::string Panel_skill::skillIcon(int id) { return "skill/skill" + std::to_string(id) + ".png"; }

// Keeps the order of jobSkills_, so that row n of the list is jobSkills_[n - 1] in selectRow.
Json Panel_skill::jobSkillIds() const {
    Json ids = Json::array();
    for (const SkillDesp& d : jobSkills_) ids.push_back(d.skill_id);
    return ids;
}

// An id outside the job's skills gives an empty name.
std::string Panel_skill::skillName(int id) const {
    for (const SkillDesp& d : jobSkills_)
        if (d.skill_id == id) return d.mName;
    return {};
}

NodePtr Panel_skill::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_skill.csb");
    if (!w) return nullptr;
    auto* root = dynamic_cast<Widget*>(w.get());
    // Read once per load. Without a connection the list stays empty, and selectRow then refuses
    // every index.
    if (auto n = ctx().net()) jobSkills_ = growth::jobSkills(n->combat()->m_skillsDesp, int(items::roleAttr(Const::net_job)));
    // The red dots 17 to 23 reach the rows through this name.
    if (Widget* list = kit::find(root, panelName(), "list_action")) setVar("list_skill", list);
    // One style serves both descriptions, the current level's and the next one's.
    const Json rich = {{"width", 480}, {"fontSize", 18}, {"fontColor", "#ECCB8E"}};
    if (Widget* base = kit::find(root, panelName(), "box_baseinfo")) {
        curDesp_ = UIRichText::create(rich, base);
        curDesp_->setName("rich_curdesp");
        curDesp_->setPosition({10, 60});
    }
    if (Widget* up = kit::find(root, panelName(), "box_upinfo")) {
        nextDesp_ = UIRichText::create(rich, up);
        nextDesp_->setName("rich_nextdesp");
        nextDesp_->setPosition({10, 190});
    }
    // The bar takes the picture and the place of the layout's sprite.
    bar_ = growth::barInPlaceOf(root, "sprite", "bar_exp");
    // The key wheel's touches come to a layer over the whole screen.
    auto layer = Layout::create();
    layer->setName("layer_skilltouch");
    layer->setContentSize(w->getContentSize());
    // The high z order puts the layer above the layout's own controls.
    w->addChild(layer, 100);
    touchLayer_ = NodeRef(layer.get());
    return w;
}

void Panel_skill::onOpen(const PanelEvent&) {
    auto n = ctx().net();
    bool learned = false;
    // A single learned first skill is enough. Without a connection none counts as learned.
    for (int id : kFirstSkills) learned = learned || (n && n->combat()->m_netSkill.count(id) > 0);
    // A role without any job's first skill gets the screen as the layout built it.
    if (!learned) {
        // The flag also makes handlePanelData drop each reply, so a late answer cannot fill a
        // screen that was never set up.
        inert_ = true;
        return;
    }
    showInfoView();
    bindButtons();
}

// Serves both the opening and btn_relook, so coming back from the wheel rebuilds the list and
// chooses the first row again. The list has to be filled before selectRow, which looks up its grid
// to mark the row.
void Panel_skill::showInfoView() {
    if (Widget* info = control("box_skillinfo")) info->setVisible(true);
    if (Widget* wheel = control("box_skillset")) wheel->setVisible(false);
    if (Widget* basic = control("image_ptgj"))
        if (auto* pic = kit::find<ImageView>(basic, "imageskill")) {
            pic->loadTextureAny(skillIcon(100));
            pic->setScale(1.1f);
        }
    if (Widget* sw = control("box_switch")) sw->setVisible(false);
    fillSkillList();
    selectRow(1, true);
}

void Panel_skill::fillSkillList() {
    auto* list = items::control<ListView>(*this, "list_action");
    if (!list) return;
    auto grid = Com_listView::create(list, jobSkillIds(), growth::gridOptions(1, 1, 6, 0, true),
                                     [this](Widget* cell, const Json& entry, int, Com_listView&) {
        // An entry that is no integer becomes id 0, which has no place in levelText's normal data
        // and is therefore handled like any unknown id.
        const int id = entry.is_number_integer() ? entry.get<int>() : 0;
        if (auto* icon = kit::find<ImageView>(cell, "img_btn_icon")) icon->loadTextureAny(skillIcon(id));
        growth::setLabel(kit::find(cell, "txt_btn_name"), skillName(id));
        growth::setLabel(kit::find(cell, "txt_btn_lv"), levelText(ctx().net(), id));
    });
    if (!grid) return;
    // A tap passes false, because the player has chosen the row in the grid already.
    grid->addSelectListener([this](Widget*, const Json&, int index, Com_listView&) { selectRow(index, false); }, {});
    // The rows are placed now, so that taps and red dots find them before the next draw.
    list->refreshView();
    list->jumpToTop();
}

// Makes a row the current one and asks for its details. Rows count from 1: with three skills, 0
// and 4 are both refused and the earlier choice stays. An automatic choice marks the row in the
// grid itself and makes no sound, while a tap plays the click.
void Panel_skill::selectRow(int index, bool automatic) {
    if (index < 1 || size_t(index) > jobSkills_.size()) return;
    chosenRow_ = index;
    const SkillDesp& d = jobSkills_[size_t(index - 1)];
    // Row and skill id are stored together, because btn_skillup sends both and they must describe
    // the same skill.
    chosenSkill_ = d.skill_id;
    if (automatic)
        if (auto grid = Com_listView::getWidget(control("list_action"))) grid->setSelected(index, true);
    if (auto* icon = items::control<ImageView>(*this, "img_miniskill")) icon->loadTextureAny(skillIcon(d.skill_id));
    growth::setLabel(control("txt_skillname"), d.mName);
    if (Widget* knob = control("img_point")) knob->setPositionX(kSwitchKnobX);
    items::sendScript(kEntry, Json{{"actionid", "reqSkillInfo"}, {"index", index}});
    if (!automatic) items::playClick();
}

void Panel_skill::bindButtons() {
    if (Widget* b = control("btn_skillset"))
        b->addClickEventListener([this](Widget* w) {
            enterWheel();
            items::playClick();
            MyUtil::delayEnabled(w, 0.3, true);
        });
    if (Widget* b = control("btn_skillup"))
        b->addClickEventListener([this](Widget* w) {
            // The members are read at the moment of the tap, so the request names the row chosen
            // last.
            items::sendScript(kEntry, Json{{"actionid", "up_skill"}, {"index", chosenRow_}, {"sid", chosenSkill_}});
            items::playClick();
            MyUtil::delayEnabled(w, 0.3, true);
        });
    if (Widget* b = control("btn_relook"))
        b->addClickEventListener([this](Widget* w) {
            showInfoView();
            items::playClick();
            MyUtil::delayEnabled(w, 0.3, true);
        });
    if (Widget* b = control("btn_clearset"))
        b->addClickEventListener([](Widget* w) {
            // The keys on screen change only when the resClearSkillSet reply comes back.
            items::sendScript(kEntry, Json{{"actionid", "clearSkillSet"}});
            items::playClick();
            MyUtil::delayEnabled(w, 0.3, true);
        });
}

void Panel_skill::handlePanelData(const Json& d) {
    if (inert_ || !d.is_object()) return;
    const std::string cmd = d.contains("cmd") && d["cmd"].is_string() ? d["cmd"].get<std::string>() : std::string();
    if (cmd == "resSkillInfo") {
        showSkillInfo(d);
        return;
    }
    if (cmd != "resSkillId" && cmd != "resClearSkillSet") return;
    // Both key replies need an array. A bad one is logged and dropped before keys_ is touched, so
    // the last good keys remain.
    if (!d.contains("mSkillIds") || !d["mSkillIds"].is_array()) {
        platform::log("skills: '{}' without a list mSkillIds dropped", cmd);
        return;
    }
    // Stored before drawing, because drawKeys and layOutKeys get no list passed to them.
    keys_ = d["mSkillIds"];
    if (cmd == "resSkillId") {
        drawKeys();
        layOutKeys();
    } else {
        clearKeys(keys_);
    }
}

// Fills the details of one skill from its current and next level. A part that is missing or no
// object is read as empty, so the lookups below work either way.
void Panel_skill::showSkillInfo(const Json& reply) {
    const Json cur = reply.contains("skill_cur") && reply["skill_cur"].is_object() ? reply["skill_cur"] : Json::object();
    const Json next = reply.contains("skill_next") && reply["skill_next"].is_object() ? reply["skill_next"] : Json::object();
    // The experience belongs to the reply itself, but the amount needed is the next level's snum.
    const double exp = growth::num(reply, "skill_exp"), need = growth::num(next, "snum");
    // A skill at its top level has no next level, or one that needs nothing.
    const bool topLevel = next.empty() || !(need > 0);
    if (curDesp_) curDesp_->setString(growth::levelDescription(cur));
    // A next level that exists but needs nothing still shows its description, although the labels
    // below say the skill is at its top.
    if (nextDesp_) nextDesp_->setString(next.empty() ? std::string() : growth::levelDescription(next));
    growth::setLabel(control("txt_skillCD"), growth::cooldownText(growth::num(cur, "scd")));
    if (bar_) bar_->setPercent(growth::upgradeFraction(exp, need));
    if (services::RedDots* dots = redDots()) {
        Widget* up = control("btn_skillup");
        // The old glow is removed on every reply before the new one is decided, so it neither
        // doubles nor stays on a skill that is not ready.
        dots->removeBinEffectFrom(NodeRef(up));
        if (growth::upgradeReady(exp, need)) dots->showBinEffect(NodeRef(up), kUpgradeGlow, {});
    }
    growth::setLabel(control("txt_progress"), topLevel ? std::string(kTopLevel)
                                              : kit::numberText(exp) + "/" + kit::numberText(need));
    MyUtil::loadMoneyTexture(control("img_money"), "gold");
    showCosts(next, topLevel);
    growth::setLabel(control("txt_skill_nlv"),
            "下级技能等级: " + (topLevel ? std::string(kTopLevel) : kit::numberText(growth::num(next, "slv"))));
    growth::setLabel(control("txt_skill_nplv"),
            topLevel ? std::string() : "需求人物等级: " + growth::requiredLevelText(growth::num(next, "sneedlv")));
    // The level text is looked up by the skill the reply names, while the cell is found by
    // chosenRow_, whose value the row's tag has to equal.
    const int shown = int(growth::num(cur, "sd_id"));
    // The chosen row's level follows the learned skill of the reply.
    if (auto grid = Com_listView::getWidget(control("list_action")))
        for (Widget* cell : grid->getItems())
            if (cell && cell->getTag() == chosenRow_)
                growth::setLabel(kit::find(cell, "txt_btn_lv"), levelText(ctx().net(), shown));
}

// Shows the book and gold for the next level, or clears them at the top level or without a page
// control.
void Panel_skill::showCosts(const Json& next, bool topLevel) {
    Widget* page = control("img_page");
    // Counted up even when nothing is shown, so a book still being looked up for an earlier reply
    // cannot write its cost into the emptied labels.
    const int serial = ++*replySerial_;
    if (topLevel || !page) {
        if (Com_item* cell = page ? MyUtil::showItem(page) : nullptr) cell->setVisible(false);
        growth::setLabel(control("txt_needpage"), "");
        growth::setLabel(control("txt_needmoney"), "");
        return;
    }
    const std::string books = kit::numberText(growth::num(next, "snum"));
    const std::string gold = kit::numberText(growth::num(next, "sgold"));
    // The cost shows once the book is known; a later reply's costs win over an older wait.
    std::weak_ptr<int> live = replySerial_;
    // The labels are held as references that are locked on use, since the callback may run after
    // they are gone. For example, if the reply with serial 4 is still waiting when serial 5
    // arrives, its callback finds 5, sees the mismatch and returns.
    NodeRef pages(control("txt_needpage")), money(control("txt_needmoney"));
    Com_item* cell = MyUtil::showItem(page, Json(int64_t(growth::num(next, "sitem"))),
                                      [live, serial, pages, money, books, gold](Com_item&, const ItemDef&) {
                                          auto s = live.lock();
                                          if (!s || *s != serial) return;
                                          if (auto p = pages.lock()) growth::setLabel(dynamic_cast<Widget*>(p.get()), books);
                                          if (auto m = money.lock()) growth::setLabel(dynamic_cast<Widget*>(m.get()), gold);
                                      });
    if (cell) {
        cell->setVisible(true);
        cell->setScale(0.5f);
    }
}

CLIENT_REGISTER_PANEL(Panel_skill)
