/*
 * Draws the tower in two steps driven by script replies. Opening sends a request; the getTowerData
 * reply builds two rows of pedestals and picks a floor, and each pick, automatic or tapped, moves
 * the figure and requests that floor's data. The getCengAward reply then fills in the buttons,
 * sweep count, power lines, rewards and boss. The tower reply must come first, because it sets the
 * highest floor that picks are checked against, the fallback reward names and the sweep marker
 * that the floor reply may hide.
 */
#include <memory>
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/TowerKit.h"
#include "app/panels/battle/TowerRules.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The tower: four floors around the progress on two rows of pedestals, the picked floor's boss,
// recommended power and rewards, and the challenge or the sweep.
class Panel_zhenyuanta : public Panel {
public:
    static constexpr const char* kEntry = "map.fuben_zhenyuanta.onPanelData";

    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_zhenyuanta.csb");
        if (!w) return nullptr;
        const kit::Controls ctl(w.get(), panelName());
        for (const char* name : {"btn_chuangta", "btn_saodang", "btn_huti", "txt_tisheng", "list_lt", "item_model1",
                                 "item_model2", "box_avatar", "spriteBoss", "txt_ceng", "txt_cishu", "box_item",
                                 "img_now"})
            setVar(name, ctl.get(name));
        // The screen's own power line (the figure carries one of the same name).
        setVar("img_tuijian", kit::child<Widget>(w.get(), "img_tuijian"));
        // The two row models stay hidden for good and serve only as templates for cloning. The
        // buttons wait for showFloor to choose between them, and the figure waits until pick has
        // placed it.
        for (const char* name : {"btn_chuangta", "btn_saodang", "item_model1", "item_model2", "box_avatar"})
            battle::setVisible(ctl.get(name), false);
        // Keeps the layout's own height, so showFloor can add each floor's offset to a fixed base
        // instead of to the previous floor's result.
        if (Widget* boss = ctl.get("spriteBoss")) bossY_ = boss->getPositionY();
        if (Widget* avatar = ctl.get("box_avatar")) {
            items::addDollSprites(avatar);
            for (const char* part : {"sprite_wing", "sprite_cloth", "sprite_weapon"})
                if (Node* sprite = avatar->getChildByName(part)) sprite->setScale(kFigureScale);
            Node* cloth = avatar->getChildByName("sprite_cloth");
            if (cloth && items::roleAttr(Const::net_gender) == Const::GENDER_FEMALE) cloth->setPositionX(cloth->getPositionX() + 3);
        }
        return w;
    }

    void onOpen(const PanelEvent&) override {
        send({{"cmd", "onOpen"}});
        battle::onTap(control(*this, "btn_huti"), [this] {
            LayerManager* m = manager();
            if (!m) return;
            m->open("Panel_huti", PanelEvent(Json{{"openedFrom", "Panel_zhenyuanta"}}));
            m->close("Panel_zhenyuanta");
        });
        for (auto [button, cmd] : {std::pair{"btn_chuangta", "chuangta"}, std::pair{"btn_saodang", "saoDang"}})
            battle::onTap(control(*this, button), [this, button, cmd] {
                // The short lock keeps a quick double tap from sending the command twice. The
                // button is looked up again at tap time rather than held by pointer.
                tower::lock(control(*this, button));
                send({{"cmd", cmd}});
            });
        if (Widget* link = control(*this, "txt_tisheng")) {
            link->setTouchEnabled(true);
            battle::onTap(link, [this] {
                battle::send("newgui.ItemSource.onPanelData",
                             {{"cmd", "alert"}, {"mType", "needfight"}, {"itemName", ""},
                              {"params", {{"tuijian", "战力提升方式推荐："}}}});
                tower::lock(control(*this, "txt_tisheng"));
            });
        }
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const std::string cmd = tower::shown(d, "cmd");
        if (cmd == "getTowerData") showTower(d);
        else if (cmd == "getCengAward") showFloor(d);
    }

private:
    void send(const Json& request) const { battle::send(kEntry, request); }

    void showTower(const Json& d) {
        auto* list = control<ListView>(*this, "list_lt");
        const int64_t c = tower::whole(d, "curCeng").value_or(0), m = tower::whole(d, "maxCeng").value_or(0);
        // Must be stored before the picks at the end of this method, since pick refuses floors
        // above it.
        maxCeng_ = m;
        awardItems_ = d.value("awardItems", Json::array());
        if (!list) return;
        list->removeAllItems();
        // The marker belonged to a row that has just been removed, so it is forgotten until a new
        // row sets it.
        sweepMarker_ = NodeRef();
        battle::setText(battle::child(control(*this, "txt_ceng"), "txt_num"), std::to_string(c));
        // Odd progress, or the top floor, uses the first model, other progress the second: with m
        // = 10, c = 5 and c = 10 take item_model1, c = 4 takes item_model2.
        Widget* model = control(*this, (c % 2 == 1 || c == m) ? "item_model1" : "item_model2");
        if (!model) return;
        std::vector<WidgetPtr> rows;
        for (int i = 0; i < 2; ++i) {
            WidgetPtr row = model->clone();
            // The template is hidden, so its clone has to be shown explicitly.
            row->setVisible(true);
            list->pushBackCustomItem(row);
            rows.push_back(row);
        }
        // The rows are laid out before pick converts pedestal positions to the panel's space.
        list->refreshView();
        // The lower row (the list's second) first.
        std::vector<std::pair<Widget*, int>> picks;
        for (int row = 1; row <= 2; ++row) {
            // Row 1 is the lower one and was pushed second, so it maps to rows[1]; row 2 maps to
            // rows[0].
            Widget* w = rows[row == 1 ? 1 : 0].get();
            for (int p = 1; p <= 2; ++p) {
                const int floor = tower::towerFloor(c, m, row, p);
                const std::string n = std::to_string(p);
                Widget* pedestal = battle::child(w, "img_dun" + n);
                battle::setText(battle::child(w, "txt_ceng" + n), "第\n" + std::to_string(floor) + "\n层");
                Widget* sweep = battle::child(w, "txt_saodang" + n);
                battle::setVisible(sweep, false);
                // Only the pedestal of the current floor carries the sweep mark, and at the top (c
                // equal to m) none does.
                if (c < m && floor == c && sweep) {
                    sweep->setVisible(true);
                    sweepMarker_ = NodeRef(sweep);
                }
                // The second pedestal of the upper row gets its floor label but takes no taps and
                // is never picked at once.
                if (!pedestal || (p == 2 && row == 2)) continue;
                pedestal->setTouchEnabled(true);
                // A later reply rebuilds the list, so the tap handler holds a weak reference and
                // does nothing if the pedestal is gone.
                NodeRef ref(pedestal);
                battle::onTap(pedestal, [this, floor, ref] {
                    if (auto n = ref.lock()) pick(floor, static_cast<Widget*>(n.get()));
                });
                // Picks are only collected here and run once both rows are filled. With m = 10, c
                // = 4 picks floor 5, and c = 10 picks floor 10.
                if (tower::pickedAtOnce(floor, c, m)) picks.emplace_back(pedestal, floor);
            }
        }
        for (auto [pedestal, floor] : picks) pick(floor, pedestal);
        showStock(d);
        tower::startGuide(d);
    }

    void showStock(const Json& d) {
        Widget* box = control(*this, "box_item");
        if (!box) return;
        if (Widget* holder = battle::child(box, "img_item"); holder && awardItems_.is_array() && !awardItems_.empty())
            if (Com_item* cell = MyUtil::showItem(holder, tower::itemName(awardItems_, 0))) {
                cell->setScale(0.5f);
                cell->setItemBgVisible(false);
            }
        // A missing hasHtjy leaves just "x".
        battle::setText(battle::child(box, "txt_item"), "x" + tower::shown(d, "hasHtjy"));
    }

    // Floors 1 to M: the own figure on the pedestal and the floor's data asked for.
    void pick(int floor, Widget* pedestal) {
        if (floor < 1 || floor > maxCeng_ || !pedestal) return;
        Widget* avatar = control(*this, "box_avatar");
        Node* root = getWidget();
        if (avatar && root) {
            if (auto net = ctx().net()) {
                MyUtil::showCloth(avatar->getChildByName("sprite_cloth"),
                                  items::dollClothId(*net, items::roleAttr(Const::net_gender), Const::ITEM_CLOTH_POSITION));
                MyUtil::showWeapon(avatar->getChildByName("sprite_weapon"), items::dollWeaponId(*net, Const::ITEM_WEAPON_POSITION));
            }
            // The pedestal sits inside a list row, so its position goes through world space into
            // the panel root's space, then 5 right and 25 up.
            const Vec2 at = root->convertToNodeSpace(pedestal->getParent()->convertToWorldSpace(pedestal->getPosition())) + Vec2{5, 25};
            NodeRef ref(avatar);
            // Drops a placement still waiting from an earlier pick, so the figure cannot end up on
            // the older pedestal.
            avatar->stopActionByTag(kPlaceTag);
            auto place = Sequence::create({DelayTime::create(0.02f), CallFunc::create([ref, at] {
                                               if (auto n = ref.lock()) {
                                                   n->setPosition(at);
                                                   n->setVisible(true);
                                               }
                                           })});
            place->setTag(kPlaceTag);
            avatar->runAction(place);
        }
        // Sent even when the figure or the root is missing, because the floor's data does not
        // depend on them.
        send({{"cmd", "getCengAward"}, {"ceng", floor}});
    }

    void showFloor(const Json& d) {
        const int64_t sel = tower::whole(d, "selCeng").value_or(0), next = tower::whole(d, "nextCeng").value_or(0);
        const int64_t first = tower::whole(d, "firstPass").value_or(0), m = tower::whole(d, "maxCeng").value_or(0);
        // With nextCeng 6, floor 5 counts as passed and floor 6 does not. whole means the first
        // passes reach the top floor; it also holds when firstPass and maxCeng are both missing,
        // as 0 >= 0.
        const bool passed = sel < next, whole = first >= m;
        Widget* challenge = control(*this, "btn_chuangta");
        Widget* sweep = control(*this, "btn_saodang");
        Widget* count = control(*this, "txt_cishu");
        battle::setVisible(challenge, !passed && !whole);
        // Exactly one of the two buttons shows. Once whole is true even an unpassed floor offers
        // the sweep, but the count still follows passed alone.
        battle::setVisible(sweep, passed || whole);
        battle::setVisible(count, passed);

        const int64_t allowed = tower::whole(d, "maxSaodang").value_or(0), used = tower::whole(d, "alreadySaodang").value_or(0);
        const int64_t left = tower::left(allowed, used);
        // This only hides the marker; it appears again when showTower next draws the rows.
        if (left == 0)
            if (auto marker = sweepMarker_.lock()) marker->setVisible(false);
        tower::setColoured(battle::child(count, "txt_num"), std::to_string(left), left > 0);
        if (sweep) sweep->setBright(used < allowed);

        const int64_t need = tower::whole(d, "tuijian").value_or(0), own = game::GetFightPoint();
        // One comparison colours all three power labels: own 900 against need 1000 makes them red,
        // and an equal value makes them green.
        const bool strong = own >= need;
        tower::setColoured(battle::child(battle::child(control(*this, "box_avatar"), "img_tuijian"), "txt_tuijian"),
                           std::to_string(need), strong);
        tower::setColoured(battle::child(varNode("img_tuijian"), "txt_tuijian"), std::to_string(need), strong);
        tower::setColoured(battle::child(control(*this, "img_now"), "txt_tuijian"), std::to_string(own), strong);

        const Json award = d.value("award", Json::object());
        // Floors above firstPass show the first-time reward. With firstPass 5 and maxCeng 10,
        // floor 6 reads firstAward and floor 5 reads passAward.
        const char* key = !whole && sel > first ? "firstAward" : "passAward";
        const Json amounts = award.is_object() ? award.value(key, Json::array()) : Json::array();
        // Names and amounts are matched by index; a reply without its own names uses those of the
        // last tower reply.
        const Json names = d.contains("awardItems") ? d["awardItems"] : awardItems_;
        for (size_t k = 0; amounts.is_array() && k < amounts.size(); ++k) {
            // Holders are numbered from 1, so amounts[0] goes to img_award1; an amount without a
            // holder is skipped.
            Widget* holder = control(*this, "img_award" + std::to_string(k + 1));
            if (!holder) continue;
            if (Com_item* cell = MyUtil::showItem(holder, tower::itemName(names, k))) cell->setNum(amounts[k], true);
        }

        if (d.contains("clothID"))
            if (Widget* boss = control(*this, "spriteBoss")) {
                boss->setPositionY(bossY_ + float(tower::bossOffset(sel)));
                battle::showLook(boss, d["clothID"]);
            }
    }

    // Marks the delayed placement, so pick can stop that action alone.
    static constexpr int kPlaceTag = 4120;
    static constexpr float kFigureScale = 0.3f;
    float bossY_ = 0;
    // Starting at 0 makes pick refuse every floor until a tower reply arrives.
    int64_t maxCeng_ = 0;
    Json awardItems_ = Json::array();
    NodeRef sweepMarker_;
};

CLIENT_REGISTER_PANEL(Panel_zhenyuanta)
