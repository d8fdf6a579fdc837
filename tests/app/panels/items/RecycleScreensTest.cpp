// Recycling, special rings and collection sets: their rules, and the screens in the running
// client under the stepped clock.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/game/ItemRules.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/items/Panel_recycle.h"
#include "app/panels/items/Panel_tejie.h"
#include "app/panels/items/Panel_tujian.h"
#include "app/panels/items/RecycleRules.h"
#include "app/screen/InventoryStand.h"
#include "app/screen/ScreenFixture.h"
#include "app/services/Provided.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"

#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "testserver/GameState.h"
#include "app/ui/TestItemSource.h"

namespace {

using platform::Json;
using engine::ui::Widget;
namespace ts = testserver::state;

// Places in the definition record.
constexpr int kDC = 16, kDCMax = 17, kRandAC = 65, kRandMAC = 66, kRandDC = 67, kRandMC = 68, kRandSC = 69,
              kEquipComp = 47, kExp = 71, kMoney = 72;

// ---- recycling rules ----

recycle::Candidate equip(int needLevel, int needZs = 0, int job = 0) {
    // Type 20001 lies inside the equipment range, so the job and level filters apply to what this
    // returns. A need level of 0 stands for no requirement and job 0 for a piece any job can use.
    // The fields left alone keep their defaults, so a test changes only the one property it is
    // about.
    recycle::Candidate c;
    c.typeId = 20001;
    c.job = job;
    c.needLevel = needLevel;
    c.needZsLevel = needZs;
    c.recyclable = true;
    return c;
}

// Finds a filter by its label across the groups and returns the first match. The pointer goes into
// f itself, so a write through it changes the rule's input, and it holds only while f's vectors
// are not rebuilt. The callers dereference the result at once, so the label must be one that
// defaultFilters() contains.
recycle::Filter* sub(recycle::Filters& f, const std::string& name) {
    for (auto& g : f)
        for (auto& s : g.items)
            if (s.name == name) return &s;
    return nullptr;
}

// Runs isShouldSelected over one row per rule. Equipment has to pass the level filter and the job
// filter together, while magic weapons and other materials each answer to a single filter of their
// own. A piece better than the worn one, one without a requirement, and one that is not recyclable
// stay unselected whatever is switched on in these rows.
TEST(RecycleRules, PreselectionTable) {
    // Level 60 without rebirth, so needs of 50, 60 and 70 fall below, on and above the role.
    const recycle::Role role{60, 0};
    recycle::Candidate better = equip(50);
    better.betterThanWorn = true;
    recycle::Candidate none = equip(0);
    recycle::Candidate unrecyclable = equip(50);
    unrecyclable.recyclable = false;
    recycle::Candidate fabao;
    fabao.typeId = 15001;  // outside the equipment range
    fabao.magic = true;
    fabao.recyclable = true;
    // Neither in the equipment range nor flagged as magic, which leaves it to the "其它材料" filter.
    recycle::Candidate stone;
    stone.typeId = 10191;
    stone.recyclable = true;
    struct Case {
        const char* what;
        recycle::Candidate item;
        std::vector<std::pair<const char*, bool>> switches;  // filters changed from the defaults
        bool selected;
    };
    // Job 100 is the warrior. A piece with job 0 passes as long as one job filter is on, which is
    // why switching off all three rejects even a level 50 piece that passes on level.
    const Case cases[] = {
        {"lower level", equip(50), {}, true},
        {"equal level", equip(60), {}, true},
        {"higher level", equip(70), {}, false},
        {"higher level with its filter on", equip(70), {{"高于人物", true}}, true},
        {"lower level with its filter off", equip(50), {{"低于人物", false}}, false},
        {"no requirement", none, {}, false},
        {"no requirement, every filter on", none, {{"高于人物", true}}, false},
        {"better than the worn piece", better, {}, false},
        {"better, every filter on", better, {{"高于人物", true}, {"法宝魔核", true}}, false},
        {"not recyclable", unrecyclable, {}, false},
        {"warrior piece, warrior on", equip(50, 0, 100), {{"法师", false}, {"道士", false}}, true},
        {"warrior piece, warrior off", equip(50, 0, 100), {{"战士", false}}, false},
        {"any-job piece, only the Taoist on", equip(50, 0, 0), {{"战士", false}, {"法师", false}}, true},
        {"no job on", equip(50), {{"战士", false}, {"法师", false}, {"道士", false}}, false},
        {"magic weapon, default", fabao, {}, false},
        {"magic weapon, its filter on", fabao, {{"法宝魔核", true}}, true},
        {"magic weapon, level filters off do not count", fabao, {{"法宝魔核", true}, {"低于人物", false}, {"等于人物", false}}, true},
        {"other material, default", stone, {}, true},
        {"other material off", stone, {{"其它材料", false}}, false},
        {"other material, magic filter only", stone, {{"其它材料", false}, {"法宝魔核", true}}, false},
    };
    // The filters are built anew for each row, because a switch left over from an earlier row
    // would change the results of the later ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recycle::Filters f = recycle::defaultFilters();
        for (const auto& [name, on] : c.switches) sub(f, name)->selected = on;
        EXPECT_EQ(recycle::isShouldSelected(f, c.item, role), c.selected);
    }
}

// A rebirth need above 0 decides which pair of numbers is compared. With it only the rebirth
// levels count, and without it only the levels do. Each call picks values for which the wrong pair
// would give the opposite answer: need 90 with rebirth 2 against level 10 with rebirth 2 is equal
// only by rebirth.
TEST(RecycleRules, RebirthPiecesCompareTheRebirthLevelOnly) {
    recycle::Filters f = recycle::defaultFilters();
    // With lower and higher both off, a true result can only mean that the comparison came out
    // equal.
    sub(f, "低于人物")->selected = false;
    sub(f, "高于人物")->selected = false;  // only "等于人物"
    EXPECT_TRUE(recycle::isShouldSelected(f, equip(90, 2), {10, 2})) << "equal rebirth level, whatever the level";
    EXPECT_FALSE(recycle::isShouldSelected(f, equip(10, 2), {10, 3})) << "the level is not compared";
    EXPECT_FALSE(recycle::isShouldSelected(f, equip(59, 0), {60, 2})) << "without rebirth the level counts";
    EXPECT_TRUE(recycle::isShouldSelected(f, equip(60, 0), {60, 5})) << "whatever the role's rebirth level";
}

TEST(RecycleRules, FilterButtonsAndDefaults) {
    recycle::Filters f = recycle::defaultFilters();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].title, "职业筛选");
    EXPECT_FALSE(sub(f, "法宝魔核")->selected);
    EXPECT_FALSE(sub(f, "高于人物")->selected);
    // Switching everything on and then one default-on filter off leaves deviations in both
    // directions, so restoreDefaults has to clear "法宝魔核" as well as set "战士" again.
    recycle::selectAll(f);
    for (const auto& g : f)
        for (const auto& s : g.items) EXPECT_TRUE(s.selected) << s.name;
    sub(f, "战士")->selected = false;
    recycle::restoreDefaults(f);
    EXPECT_TRUE(sub(f, "战士")->selected);
    EXPECT_FALSE(sub(f, "法宝魔核")->selected);
    EXPECT_TRUE(sub(f, "其它材料")->selected);
}

// The same definition fields feed different totals by kind of item. For magic weapons and cores
// the exp field becomes essence and the money field becomes experience. For other pieces they
// become points and gold, and the vcoin field is added as bound currency.
TEST(RecycleRules, PreviewSumsAndOrder) {
    ItemDef fabao;
    fabao.mItemHuishouExp = 10;
    fabao.mItemHuishouMoney = 300;
    fabao.mItemHuishouVcoin = 99;  // not counted for magic weapons
    // Pairs of luck and the essence expected on top of the base 10. The bonus is half the luck
    // rounded down, so 7 gives 3 and 20 gives 10. Luck of 21 is past the accepted range and gives
    // nothing, as does a negative value.
    const std::pair<int, int> luckAdds[] = {{0, 0}, {1, 0}, {2, 1}, {7, 3}, {20, 10}, {21, 0}, {-3, 0}};
    for (auto [luck, add] : luckAdds) {
        // A fresh preview for each pair, since add() accumulates.
        recycle::Preview p;
        p.add(fabao, true, false, luck);
        EXPECT_EQ(p.essence, 10 + add) << luck;
        EXPECT_EQ(p.exp, 300);
        EXPECT_EQ(p.vcoinBind, 0);
    }
    recycle::Preview p;
    p.add(fabao, false, true, 7);  // a magic core has no boost bonus
    EXPECT_EQ(p.essence, 10);
    ItemDef sword;
    sword.mItemHuishouExp = 5;
    sword.mItemHuishouMoney = 800;
    sword.mItemHuishouVcoin = 2;
    // Two swords on top of the core give points 5 + 5 = 10, gold 800 + 800 = 1600 and bound
    // currency 2 + 2 = 4. Experience stays at the core's 300, which shows that sword money does
    // not leak into it. Luck 7 on the first sword changes nothing.
    p.add(sword, false, false, 7);
    p.add(sword, false, false, 0);
    EXPECT_EQ(p.points, 10);
    EXPECT_EQ(p.gold, 1600);
    EXPECT_EQ(p.vcoinBind, 4);
    EXPECT_EQ(p.exp, 300);
    // Label and amount are joined so that one comparison covers both the order and the numbers.
    // Essence and points are both 10 here, which exercises the tie rule.
    std::vector<std::string> labels;
    for (const auto& r : recycle::previewRows(p)) labels.push_back(r.label + std::to_string(r.amount));
    EXPECT_EQ(labels, (std::vector<std::string>{"金    币:1600", "经    验:300", "元素精华:10", "装备积分:10", "绑定元宝:4"}))
        << "largest first, equal amounts in label order";
    // An empty preview still yields all five rows. With every amount at 0 only the tie order is
    // left to sort them.
    labels.clear();
    for (const auto& r : recycle::previewRows({})) labels.push_back(r.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"元素精华:", "装备积分:", "绑定元宝:", "金    币:", "经    验:"}));
}

// The list remembers the item type next to each position. That is what lets it notice later that a
// position holds something else, although the position number is the same.
TEST(RecycleRules, ListKeepsOnlyTheItemsListed) {
    recycle::RecycleList l;
    EXPECT_TRUE(l.add(3, 20001));
    EXPECT_FALSE(l.add(3, 20001)) << "each position once";
    l.add(7, 40001);
    l.add(9, 10191);
    std::map<int, int> bag{{3, 20001}, {7, 50001}};  // 7 holds another item now, 9 is empty
    // The callback reports the type now at a position, with 0 for an empty one, which matches no
    // listed type. Mismatched entries are removed and their positions returned: 7 went from 40001
    // to 50001 and 9 from 10191 to 0, while 3 still holds 20001.
    const auto dropped = l.keepUnchanged([&](int pos) { return bag.count(pos) ? bag[pos] : 0; });
    EXPECT_EQ(dropped, (std::vector<int>{7, 9}));
    EXPECT_EQ(l.positions(), std::vector<int>{3});
    EXPECT_TRUE(l.remove(3));
    EXPECT_FALSE(l.remove(3));
    EXPECT_TRUE(l.empty());
}

// ---- special-ring rules ----

TEST(TejieRules, UpgradeIndexTable) {
    // The index counts through the three kinds inside a tier before moving to the next tier, so
    // three kinds and five tiers fill 1 to 15 without gaps. Kind 2 at tier 5 is 2 + 3 * 4 = 14.
    for (int kind = 1; kind <= 3; ++kind)
        for (int tier = 1; tier <= 5; ++tier) EXPECT_EQ(tejie::upIndex(kind, tier), kind + 3 * (tier - 1));
    EXPECT_EQ(tejie::upIndex(2, 5), 14);
    // Tier n uses up the ring at stages[n - 1], so tier 5 starts from stages[4]. The last two ids
    // differ by 3 only, so a ring id has to come from the chain and not from a fixed step between
    // tiers.
    EXPECT_EQ(tejie::chain(2).stages[4], 150982);
    EXPECT_EQ(tejie::chain(2).stages[5], 150985);
    EXPECT_EQ(tejie::upIndex(3, 5), 15);
    EXPECT_EQ(tejie::upIndex(1, 1), 1);
}

TEST(TejieRules, EffectTextsAndNumbers) {
    // Percentages are stored in hundredths and times in thousandths of a second. The texts drop
    // trailing zeros, so 1500 gives "15" as a percentage but "1.5" as seconds.
    EXPECT_EQ(tejie::hundredths(1500), "15");
    EXPECT_EQ(tejie::hundredths(1550), "15.5");
    EXPECT_EQ(tejie::seconds(2000), "2");
    EXPECT_EQ(tejie::seconds(1500), "1.5");
    // Each field gets a different value, so a text that reads the wrong one fails. Kind 1 takes
    // its chance from mRandAC and its duration from mRandMAC, kind 2 its health from mRandMC and
    // its cooldown from mRandSC, and kind 3 its share from mRandDC.
    ItemDef d;
    d.mRandAC = 1550;
    d.mRandMAC = 1500;
    d.mRandMC = 3000;
    d.mRandSC = 60000;
    d.mRandDC = 2025;
    EXPECT_EQ(tejie::effectText(1, d),
              "攻击命中目标时,有<font color='#00ff00'>15.5%</font>几率麻痹目标,持续时间<font color='#00ff00'>1.5秒</font>");
    EXPECT_EQ(tejie::effectText(2, d),
              "死亡时原地复活,同时恢复<font color='#00ff00'>30%</font>最大生命值,冷却时间<font color='#00ff00'>60秒</font>");
    EXPECT_EQ(tejie::effectText(3, d), "被攻击时,将<font color='#00ff00'>20.25%</font>的伤害转换为魔法值扣除");
    // A range of 0 to 0 is shown as the word for none, not as "0-0".
    EXPECT_EQ(tejie::attackText(3, 9), "3-9");
    EXPECT_EQ(tejie::attackText(0, 0), "无");
}

// ---- collection-set rules ----

TEST(TujianRules, PicturesAndHalves) {
    // The picture depends on the ten-thousands part of the type: 40011 gives picture 1 and 100001
    // gives picture 8. Types beginning at 80000 or 10000 have no picture, and the empty optional
    // says so.
    const std::pair<int, std::optional<int>> table[] = {{20011, 3}, {30031, 4}, {40011, 1}, {50001, 5}, {60001, 6},
                                                        {70001, 2}, {90001, 7}, {100001, 8}, {80001, std::nullopt},
                                                        {10101, std::nullopt}};
    for (auto [type, pic] : table) EXPECT_EQ(tujian::pictureOf(type), pic) << type;
    // Pictures 3 and 4 form the first half of a set and the other six the second. The halves carry
    // the same numbers as the screen's tabs.
    EXPECT_EQ(tujian::halfOf(3), 1);
    EXPECT_EQ(tujian::halfOf(4), 1);
    for (int p : {1, 2, 5, 6, 7, 8}) EXPECT_EQ(tujian::halfOf(p), 2);
}

// Each candidate carries whether it is below the player, with an empty optional while that is
// unknown. One candidate that is not known to be below is enough to prompt. Both outcomes of the
// prompt are prepared in advance: everything, or only the pieces known to be below.
TEST(TujianRules, PutInDecisionTable) {
    using C = std::vector<std::pair<int, std::optional<bool>>>;
    struct Case {
        const char* what;
        C candidates;
        bool prompt;
        std::vector<int> all, belowOnly;
    };
    const Case cases[] = {
        {"all below", {{1, true}, {2, true}}, false, {1, 2}, {1, 2}},
        {"one at or above", {{1, true}, {2, false}}, true, {1, 2}, {1}},
        {"definition not arrived", {{1, true}, {5, std::nullopt}}, true, {1, 5}, {1}},
        {"nothing below", {{2, false}}, true, {2}, {}},
        {"no candidate", {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto choice = tujian::choosePutIn(c.candidates);
        EXPECT_EQ(choice.prompt, c.prompt);
        EXPECT_EQ(choice.all, c.all);
        EXPECT_EQ(choice.belowOnly, c.belowOnly);
    }
    // The comparison is strict, and a rebirth need switches it from levels to rebirth levels.
    ItemDef d;
    d.mNeedParam = 50;
    EXPECT_TRUE(tujian::isBelowPlayer(d, 60, 0));
    d.mNeedParam = 60;
    EXPECT_FALSE(tujian::isBelowPlayer(d, 60, 0)) << "equal is not below";
    // Need level 1 would be below level 60, so the first result below can only come from rebirth 1
    // against 1. In the second the levels are equal at 1, and rebirth 1 against 2 decides.
    d.mNeedZsLevel = 1;
    d.mNeedParam = 1;
    EXPECT_FALSE(tujian::isBelowPlayer(d, 60, 1)) << "a rebirth piece compares rebirth levels";
    EXPECT_TRUE(tujian::isBelowPlayer(d, 1, 2));
}

// Titles replace whatever tier text the name already has, so a name that comes with "(1阶)" does
// not end up with two tiers. A tier of 0 reads as not yet activated instead of as 0 out of the
// maximum.
TEST(TujianRules, TitlesAndTabDots) {
    EXPECT_EQ(tujian::nameTitle("赤月首饰套装", 2), "赤月首饰套装(2阶)");
    EXPECT_EQ(tujian::nameTitle("赤月首饰套装(1阶)", 3), "赤月首饰套装(3阶)");
    EXPECT_EQ(tujian::nameTitle("赤月(旧)首饰套装(1阶)", 3), "赤月(3阶)") << "first ( to last ) dropped";
    EXPECT_EQ(tujian::stateTitle("赤月武甲套装", 0, 5), "赤月武甲套装尚未激活");
    EXPECT_EQ(tujian::stateTitle("赤月武甲套装(1阶)", 3, 5), "赤月武甲套装已激活至3/5阶");
    // As an array the flags are zero-based, so set 9 sits at index 8. Odd sets belong to the
    // jewellery tab 2 and even ones to tab 1.
    Json red = Json::array();
    for (int ind = 1; ind <= 9; ++ind) red.push_back(ind == 9);
    EXPECT_EQ(tujian::otherTabDot(red, 1), 2) << "set 9 flags the jewellery tab";
    EXPECT_EQ(tujian::otherTabDot(red, 2), std::nullopt) << "the selected tab gets no dot from the rule";
    // The flags may also come as an object keyed by the set number as text, and a number such as 1
    // counts as set. Set 3 is marked here but lies outside 6 to 15, so only set 8 produces the dot
    // on tab 1.
    const Json sparse{{"8", 1}, {"3", true}};
    EXPECT_TRUE(tujian::marked(sparse, 3));
    EXPECT_EQ(tujian::otherTabDot(sparse, 2), 1);
    EXPECT_EQ(tujian::otherTabDot(Json{{"5", true}, {"16", true}}, 1), std::nullopt) << "only sets 6 to 15 count";
    // An explicit false and a null both read as unmarked.
    EXPECT_FALSE(tujian::marked(Json::array({false, nullptr}), 1));
    EXPECT_FALSE(tujian::marked(Json::array({false, nullptr}), 2));
}

// ---- the screens ----

// The same fields with the same values, in any order.
bool sameFields(const Json& a, const Json& b) {
    // Equal sizes together with every field of b found in a rule out extra fields on either side.
    // A value that is not an object fails here, so a request that was never found cannot pass as a
    // match.
    if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()) || a[it.key()] != it.value()) return false;
    return true;
}

// Shared ground for the three screens: a level 60 warrior without rebirth, a strong worn weapon, a
// record of notices, and helpers that feed items in as server messages and read the widgets back.
// Tests define their items before opening a screen, and call step() to let the clock, timers and
// server answers move on.
class RecycleScreens : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        alerts = std::make_unique<ListenerGroup>(net());
        // Only alerts with lv 1 are kept, so lastNotice() is not disturbed by messages of other
        // levels.
        alerts->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            const Json p = e.data.value("params", Json::object());
            if (p.value("lv", 0) == 1) notices.push_back(p.value("msg", std::string()));
        });
        role(60, 0);
        // A strong weapon is worn: bag weapons are not better than it.
        define({.name = "屠龙", .type = 20100, .needLevel = 1, .more = {{kEquipComp, 1000}}});
        // Negative positions are worn places, and -4 is the weapon. Its 1000 beats the 0 that
        // piece() gives by default, so bag weapons count as worse unless a test wears something
        // weaker.
        setBagCell(-4, 20100);
    }
    // Undoes SetUp in reverse: the listener and the provided inventory are released before the
    // base fixture goes down, and the global item source is cleared so that it does not reach into
    // the next test.
    void TearDown() override {
        alerts.reset();
        setItemSource(nullptr);
        inventoryToken.reset();
        ScreenTest::TearDown();
    }
    // The role is readable in two places, the attribute lookup and the inventory's traits, and
    // both are set here so that they agree. Attributes other than level, rebirth level and job
    // read as 0.
    void role(int level, int zs) {
        testkit::useAttrs([level, zs](int id) -> int64_t {
            return id == Const::net_level ? level : id == Const::net_zslevel ? zs : id == Const::net_job ? 100 : 0;
        });
        inventory.role = game::OwnRoleTraits{level, zs, 100, 200};
        // The inventory is provided by address and only once. A later call to role() updates the
        // same object, which the holder of that address sees without a second registration.
        if (!inventoryToken) inventoryToken = Session::current()->provided().provide<services::Inventory>(&inventory);
    }
    void define(ts::Def d) {
        // The definition is taken by value so that an unset icon can be filled in without touching
        // the caller's copy.
        if (d.icon == 0) d.icon = 1;
        deliver(ts::itemDesp(d));
    }
    // A recyclable piece of equipment (5 points, 100 gold) at a bag position.
    void piece(int pos, int type, int needLevel, int comp = 0) {
        // The definition is delivered before the cell, so the item is known by the time it appears
        // in the bag. Repeating a type at several positions just sends the same definition again.
        define({.name = "装备" + std::to_string(type), .type = type, .needLevel = needLevel,
                .more = {{kExp, 5}, {kMoney, 100}, {kEquipComp, comp}}});
        setBagCell(pos, type);
    }
    void open(const std::string& name) {
        // The function gate lets the screen open.
        push("FunManager", {{"cmd", "openData"}, {"data", {{name, {{"op", 1}, {"lv", 1}, {"init", 1}}}}}});
        panels().open(name);
        // Half a second on the stepped clock covers the opening and the answers to the requests
        // the screen sends. A test that needs the state before those answers has to open the panel
        // itself.
        step(0.5);
    }
    template <class P>
    P* panel(const char* name) {
        // Yields null when the panel is of another class, so callers that go on to use it assert
        // first.
        return dynamic_cast<P*>(panels().getPanelByName(name));
    }
    // Pages count from 1 and cells within a page from 0. An index past the end gives null, and so
    // does a negative one, because the cast turns it into a huge value.
    Com_item* cell(const char* grid, int page, int i) {
        auto g = Com_pageView::getWidget(find("Panel_recycle", grid));
        auto cells = g ? g->getItems(page) : std::vector<Widget*>{};
        return size_t(i) < cells.size() ? asItemCell(cells[size_t(i)]) : nullptr;
    }
    // The positions the bag grid shows with a tick, in order.
    std::vector<int> ticked() {
        std::vector<int> out;
        // Reads the cells of all pages, not just the visible one, so position 119 is found without
        // turning pages. Cells without a position are skipped.
        auto g = Com_pageView::getWidget(find("Panel_recycle", "page_bag"));
        for (Widget* w : g ? g->getItems() : std::vector<Widget*>{})
            if (Com_item* c = asItemCell(w); c && c->getPos() && c->isSelected()) out.push_back(*c->getPos());
        return out;
    }
    // Two taps 0.05 seconds apart are taken as one double tap. The same cell pointer serves both,
    // so this relies on the first tap not rebuilding the grid.
    void doubleTap(Com_item* c) {
        tap(c);
        step(0.05);
        tap(c);
        step(0.05);
    }
    // Rows are found by their visible title, and rows without a check box, such as group titles,
    // are passed over. The assertions leave only this helper on failure, so the calling test
    // carries on with the filter unchanged.
    void toggleFilter(const std::string& name) {
        auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_recycle", "list_filter"));
        ASSERT_NE(list, nullptr);
        for (const auto& row : list->getItems()) {
            auto* title = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row.get(), "txt_title"));
            auto* box = Widget::seekWidgetByName(row.get(), "ckbox");
            if (title && box && title->getString() == name) {
                tap(box);
                step(0.05);
                return;
            }
        }
        FAIL() << "no filter row " << name;
    }
    // Reads label and amount from the widgets on screen, in row order, unlike
    // recycle::previewRows, which computes them. Hidden rows are left out.
    std::vector<std::string> previewRows() {
        std::vector<std::string> out;
        auto grid = Com_listView::getWidget(find("Panel_recycle", "list_huishou"));
        for (Widget* row : grid ? grid->getItems() : std::vector<Widget*>{}) {
            auto* n = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row, "txt_name"));
            auto* v = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row, "txt_num"));
            if (n && v && row->isVisible()) out.push_back(n->getString() + v->getString());
        }
        return out;
    }

    std::string lastNotice() const { return notices.empty() ? "<none>" : notices.back(); }

    std::vector<std::string> notices;
    std::unique_ptr<ListenerGroup> alerts;
    screentest::InventoryStand inventory;
    // Declared after the inventory so that it is destroyed first, and the registration does not
    // outlive the object it points to.
    services::Provided::Token inventoryToken;
};

// Follows one item list through the whole path: ticks in the bag grid, transfer to the recycle
// grid, preview, request, and the server's removal coming back to empty the list.
TEST_F(RecycleScreens, RecyclingPreselectsPutsInPreviewsAndSends) {
    piece(0, 20101, 50);              // lower level: preselected
    piece(1, 20102, 70);              // higher: not
    piece(2, 20103, 0);               // no requirement: never
    define({.name = "石头", .type = 10191, .stackMax = 99, .more = {{kMoney, 7}}});
    setBagCell(3, 10191, 3);          // other material: preselected
    define({.name = "药", .type = 10002});  // not recyclable: not listed
    setBagCell(4, 10002);
    open("Panel_recycle");
    EXPECT_EQ(ticked(), (std::vector<int>{0, 3}));
    EXPECT_EQ(text("txt_page1"), items::pageText(1, 1));
    EXPECT_EQ(previewRows().size(), 5u) << "five rows with an empty list";
    for (const auto& r : previewRows()) EXPECT_EQ(r.back(), '0') << r;

    // A hand tick is lost when a filter changes.
    doubleTap(cell("page_bag", 1, 1));
    EXPECT_EQ(ticked(), (std::vector<int>{0, 1, 3}));
    toggleFilter("其它材料");
    EXPECT_EQ(ticked(), std::vector<int>{0}) << "filter change: the rule's ticks, the material unticked";
    toggleFilter("其它材料");
    EXPECT_EQ(ticked(), (std::vector<int>{0, 3}));

    tap("btn_input");
    step(0.5);
    auto* p = panel<Panel_recycle>("Panel_recycle");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->recycleList().positions(), (std::vector<int>{0, 3}));
    // Gold is 100 from the piece at position 0 plus 7 from the stones. The stack of three adds 7
    // and not 21. Points are the piece's 5, and the stone, which has no exp value, adds none.
    EXPECT_EQ(previewRows(), (std::vector<std::string>{"金    币:107", "装备积分:5", "元素精华:0", "绑定元宝:0", "经    验:0"}))
        << "a stack counts once per definition";
    EXPECT_TRUE(ticked().empty()) << "the moved pieces left the bag grid";

    // Out again by a double tap in the recycle grid.
    doubleTap(cell("page_recycle", 1, 1));
    EXPECT_EQ(p->recycleList().positions(), std::vector<int>{0});
    EXPECT_EQ(ticked(), std::vector<int>{3});

    // Requests from opening the screen are cleared so that only those of the tap are counted. They
    // are read before any step, so the request has to leave during the tap itself.
    clearScriptRequests();
    tap("btn_recycle");
    const auto sent = scriptsTo(Panel_recycle::kScript);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sameFields(sent[0], Json{{"cmd", "doRecycle"}, {"posTable", Json::array({0})}}));
    step(0.5);
    EXPECT_EQ(net().getNetItem(0), nullptr) << "the server removed the item";
    EXPECT_TRUE(p->recycleList().empty());
}

// A folded group has no rows in the list, so select all must change the filters themselves and not
// depend on finding their widgets. The lookup error count shows that no absent row was searched
// for.
TEST_F(RecycleScreens, SelectAllWithAFoldedGroupTicksItsRowsWhenUnfolded) {
    open("Panel_recycle");
    auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_recycle", "list_filter"));
    ASSERT_NE(list, nullptr);
    // Looked up again at each use, as folding may rebuild the title row and leave an earlier
    // pointer stale.
    auto groupSwitch = [this] {
        Widget* title = find("Panel_recycle", "title_1");
        return title ? Widget::seekWidgetByName(title, "btn_switch") : nullptr;
    };
    auto filterBoxes = [list] {
        std::vector<engine::ui::CheckBox*> out;
        for (const auto& row : list->getItems())
            if (auto* box = dynamic_cast<engine::ui::CheckBox*>(Widget::seekWidgetByName(row.get(), "ckbox"))) out.push_back(box);
        return out;
    };
    const size_t unfolded = filterBoxes().size();
    // The counter runs on, so the test compares with this starting value and not with zero.
    const size_t errors = kit::lookupErrorCount();
    tapInView(groupSwitch());
    step(0.2);
    ASSERT_LT(filterBoxes().size(), unfolded) << "the first group folded away its rows";
    // The select-all button is itself a row of the list and is recognised by its caption.
    Widget* all = nullptr;
    for (const auto& row : list->getItems())
        if (auto* b = dynamic_cast<engine::ui::Button*>(row.get()); b && b->getTitleText() == "全  选") all = b;
    tapInView(all);
    step(0.5);
    EXPECT_EQ(kit::lookupErrorCount(), errors) << (kit::lookupErrors().empty() ? "" : kit::lookupErrors().back());
    for (engine::ui::CheckBox* box : filterBoxes()) EXPECT_TRUE(box->isSelected());
    tapInView(groupSwitch());
    step(0.2);
    ASSERT_EQ(filterBoxes().size(), unfolded);
    for (engine::ui::CheckBox* box : filterBoxes()) EXPECT_TRUE(box->isSelected()) << "unfolded rows show the selection";
    EXPECT_EQ(kit::lookupErrorCount(), errors);
}

// The level 70 piece is above the role and gets no tick, and nothing is moved over in any case, so
// the recycle list is empty at the tap. The screen answers with a notice and leaves the server out
// of it.
TEST_F(RecycleScreens, EmptyListAsksFirstAndSendsNothing) {
    piece(0, 20101, 70);
    open("Panel_recycle");
    clearScriptRequests();
    tap("btn_recycle");
    step(0.1);
    EXPECT_TRUE(scriptsTo(Panel_recycle::kScript).empty());
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(lastNotice(), std::string(CString::select_item_to_recycle));
}

TEST_F(RecycleScreens, BetterThanWornIsNeverPreselectedButCanBeTicked) {
    // Replaces the fixture's weapon with one rated 50, so the ratings 10 and 99 fall on either
    // side of it. Both pieces need level 50 and pass the level filter, which leaves the rating as
    // the only reason to treat them differently.
    define({.name = "穿戴", .type = 20200, .needLevel = 1, .more = {{kEquipComp, 50}}});
    setBagCell(-4, 20200);
    piece(0, 20201, 50, 10);  // worse than the worn one
    piece(1, 20202, 50, 99);  // better
    open("Panel_recycle");
    EXPECT_EQ(ticked(), std::vector<int>{0});
    EXPECT_NE(cell("page_bag", 1, 1)->get_child("_img_up_"), nullptr) << "the better piece has its arrow";
    // A tick set by hand overrides the rule's refusal, and the piece is moved over together with
    // the preselected one.
    doubleTap(cell("page_bag", 1, 1));
    tap("btn_input");
    step(0.5);
    EXPECT_EQ(panel<Panel_recycle>("Panel_recycle")->recycleList().positions(), (std::vector<int>{0, 1}));
}

// Removals come one message at a time, so the redraw waits for a pause, while the list drops each
// position immediately. The list is therefore right even while the grid still shows the old state.
TEST_F(RecycleScreens, RemovalsRedrawOnceAfterTheBurst) {
    for (int i = 0; i < 4; ++i) piece(i, 20101 + i, 50);
    open("Panel_recycle");
    tap("btn_input");
    step(0.5);
    auto* p = panel<Panel_recycle>("Panel_recycle");
    const int before = p->redraws();
    // Type 0 with number 0 empties the position. The messages are 0.1 seconds apart, less than the
    // wait, so no redraw falls between them.
    for (int pos : {0, 1, 2}) {
        deliver(ts::itemChange({.pos = pos, .type = 0, .number = 0, .showFlag = 0}));
        step(0.1);
    }
    EXPECT_EQ(p->redraws(), before) << "each removal restarts the wait";
    EXPECT_EQ(p->recycleList().positions(), std::vector<int>{3}) << "the list follows at once";
    // Brings the time since the last removal to 0.25 seconds, which is past the wait. The full
    // second afterwards shows that the three removals leave no further redraw behind.
    step(0.15);
    EXPECT_EQ(p->redraws(), before + 1);
    step(1);
    EXPECT_EQ(p->redraws(), before + 1);
    // Position 3 still holds its listed type 20104, so the entry stays and nothing needs drawing.
    // A redraw is due only when the list loses an entry.
    deliver(ts::itemChange({.pos = 3, .type = 20104, .number = 1, .showFlag = 1}));  // the listed item, refreshed
    deliver(ts::itemChange({.pos = 30, .type = 20104, .number = 1, .showFlag = 1}));  // an unlisted position
    step(0.5);
    EXPECT_EQ(p->redraws(), before + 1);
}

// Two lines of defence are tried. A change that raises an event removes its entry from the list
// straight away, and a silent one is caught when the recycle button compares the types again
// before sending.
TEST_F(RecycleScreens, APositionWhoseItemChangedIsNeverSent) {
    piece(0, 20101, 50);
    piece(1, 20102, 50);
    piece(2, 20103, 50);
    open("Panel_recycle");
    tap("btn_input");
    step(0.5);
    auto* p = panel<Panel_recycle>("Panel_recycle");
    ASSERT_EQ(p->recycleList().positions(), (std::vector<int>{0, 1, 2}));
    // Another item arrives at a listed position with an event, another without one.
    define({.name = "新剑", .type = 20999, .needLevel = 1});
    deliver(ts::itemChange({.pos = 1, .type = 20999, .number = 1, .showFlag = 1}));
    // This flag raises no event, so position 2 stays in the list with its old type until the
    // button is tapped.
    deliver(ts::itemChange({.pos = 2, .type = 20999, .number = 1, .showFlag = -1000}));
    step(0.5);
    EXPECT_EQ(p->recycleList().positions(), (std::vector<int>{0, 2})) << "the changed item left the list";
    clearScriptRequests();
    tap("btn_recycle");
    const auto sent = scriptsTo(Panel_recycle::kScript);
    ASSERT_EQ(sent.size(), 1u);
    // Position 2 is still listed but now holds 20999 where 20103 was recorded, so only position 0
    // goes out. Without the comparison at this point the player would lose the new item.
    EXPECT_EQ(sent[0]["posTable"], Json::array({0}));
    step(0.5);
    EXPECT_NE(net().getNetItem(2), nullptr) << "the new item is kept";
}

// Twenty pieces spill onto a second page of the recycle grid. What is visible may limit the
// effects but not the request, which must carry all twenty positions.
TEST_F(RecycleScreens, EffectsOnTheCurrentPageButEveryPositionSent) {
    for (int i = 0; i < 20; ++i) piece(i, 20101, 50);
    open("Panel_recycle");
    tap("btn_input");
    step(0.5);
    auto g = Com_pageView::getWidget(find("Panel_recycle", "page_recycle"));
    ASSERT_EQ(g->getTotalPage(), 2);
    clearScriptRequests();
    tap("btn_recycle");
    const auto sent = scriptsTo(Panel_recycle::kScript);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["posTable"].size(), 20u);
    // A longer wait than in the other tests, so that the removals of both pages have come through.
    step(2);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(net().getNetItem(i), nullptr) << i;
}

// Positions count from 0, so 119 is the last of 120 slots. The pieces are put in back to front,
// and the ticks still come out in grid order.
TEST_F(RecycleScreens, ScansBoughtSlotsToTheLast) {
    deliver(ts::slotAdd(0, 40, 120));
    piece(119, 20101, 50);
    piece(79, 20102, 50);
    open("Panel_recycle");
    EXPECT_EQ(ticked(), (std::vector<int>{79, 119}));
}

// ---- special rings ----

class TejieScreen : public RecycleScreens {
protected:
    // Gives a ring an attack of s to 3s and the stored numbers behind the effect texts: 1550 reads
    // as 15.5% and 2000 as 2 seconds.
    void ring(int type, int s) {
        define({.name = "戒指" + std::to_string(type), .type = type,
                .more = {{kDC, s}, {kDCMax, s * 3}, {kRandAC, 1550}, {kRandMAC, 2000}, {kRandMC, 3000},
                         {kRandSC, 1500}, {kRandDC, 1000}}});
    }
    // The search starts at a box so that a text name used in more than one box finds the intended
    // one. The fallback colour is one no test expects, so an absent text fails the comparison and
    // does not pass by chance.
    engine::Color3B colourOf(const char* box, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(find("Panel_tejie", box), name));
        return t ? t->getTextColor() : engine::Color3B{1, 2, 3};
    }
    std::string textOf(const char* box, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(find("Panel_tejie", box), name));
        return t ? t->getString() : "<none>";
    }
    // Returns the item cell inside a holder, or null when the holder is not there.
    Com_item* cellIn(const char* holder) {
        Widget* h = find("Panel_tejie", holder);
        return h ? asItemCell(h->getChildByName("cell")) : nullptr;
    }
};

TEST_F(TejieScreen, MergeViewCountsAndEffect) {
    // Seven pieces against a need of ten. The ring is defined as well, because the effect text is
    // built from its numbers.
    define({.name = "麻痹戒指碎片", .type = 10187, .stackMax = 99});
    ring(150901, 2);
    setBagCell(0, 10187, 7);
    open("Panel_tejie");
    EXPECT_EQ(panel<Panel_tejie>("Panel_tejie")->kind(), 1);
    EXPECT_TRUE(shown("box_hecheng"));
    EXPECT_FALSE(shown("box_up"));
    EXPECT_EQ(textOf("box_hecheng", "txt_num"), "7");
    EXPECT_EQ(colourOf("box_hecheng", "txt_num"), (engine::Color3B{255, 0, 0}));
    // Bright style 1 is the greyed look and 0 the normal one.
    EXPECT_EQ(cellIn("img_suip")->getBrightStyle(), 1) << "greyed below ten";
    EXPECT_EQ(textOf("box_need", "txt_has"), "7");
    EXPECT_EQ(textOf("box_need", "txt_need"), "/10");
    EXPECT_EQ(textOf("box_need", "txt_item"), "麻痹戒指碎片");
    auto* rich = dynamic_cast<UIRichText*>(find("Panel_tejie", "rich_effect"));
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->getString(),
              "攻击命中目标时,有<font color='#00ff00'>15.5%</font>几率麻痹目标,持续时间<font color='#00ff00'>2秒</font>");
    // The pieces now lie in two stacks, and the count adds them: 7 + 3 = 10. Reaching the need
    // exactly is enough to turn the number green and light the cell.
    setBagCell(1, 10187, 3);
    push("Panel_tejie", {{"actionid", "resTejieInfo"}});
    EXPECT_EQ(textOf("box_hecheng", "txt_num"), "10");
    EXPECT_EQ(colourOf("box_hecheng", "txt_num"), (engine::Color3B{0, 255, 0}));
    EXPECT_EQ(cellIn("img_suip")->getBrightStyle(), 0);
    clearScriptRequests();
    tap("btn_hecheng");
    tap("btn_hecheng");  // no guard delay: each tap asks
    const auto sent = scriptsTo(Panel_tejie::kScript);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sameFields(sent[0], Json{{"actionid", "reqTejieHecheng"}, {"index", 1}}));
}

// Walks from the kind tab through the tier chooser to the request. The tier picked is the fifth of
// kind 2, whose index is 2 + 3 * 4 = 14.
TEST_F(TejieScreen, UpgradeTiersSendTheIndexTable) {
    // The six stages of the kind 2 chain, from the first ring to the result of the last tier.
    for (int type : {150902, 150922, 150942, 150962, 150982, 150985}) ring(type, 1);
    define({.name = "复活戒指碎片", .type = 10188, .stackMax = 99});
    // Tier 5 needs two rings of 150982. One is in the bag and the other is worn, so the screen
    // shows 1 of 2 and lights only the first of the two cells.
    setBagCell(0, 150982);
    setBagCell(-30, 150982);  // a worn ring does not count
    open("Panel_tejie");
    tap("tab_2");
    step(0.1);
    EXPECT_EQ(panel<Panel_tejie>("Panel_tejie")->kind(), 2);
    tap("tab_up");
    step(0.1);
    EXPECT_TRUE(shown("box_modes"));
    auto grid = Com_listView::getWidget(find("Panel_tejie", "list_tejie"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->getItems().size(), 5u);
    // List rows count from 0 and tiers from 1, so row 4 is tier 5.
    tap(grid->getItems()[4]);
    step(0.1);
    EXPECT_FALSE(shown("box_modes")) << "picking a tier hides the chooser";
    EXPECT_TRUE(shown("box_up"));
    EXPECT_TRUE(shown("btn_up"));
    EXPECT_FALSE(shown("btn_hecheng"));
    EXPECT_EQ(cellIn("img_suip1")->getBrightStyle(), 0) << "one ring lights the first cell";
    EXPECT_EQ(cellIn("img_suip2")->getBrightStyle(), 1);
    EXPECT_EQ(textOf("box_need", "txt_has"), "1");
    EXPECT_EQ(colourOf("box_need", "txt_has"), (engine::Color3B{255, 0, 0}));
    EXPECT_EQ(textOf("box_need", "txt_need"), "/2");
    clearScriptRequests();
    // The request goes out although only one of the two rings is held. The red number is a hint to
    // the player and does not hold the tap back.
    tap("btn_up");
    auto sent = scriptsTo(Panel_tejie::kScript);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sameFields(sent[0], Json{{"actionid", "reqTejieUp"}, {"index", 14}}));
    // A second tap on the mode tab opens and closes the chooser; the tier stays.
    tap("tab_up");
    step(0.1);
    tap("tab_up");
    step(0.1);
    EXPECT_FALSE(shown("box_modes"));
    EXPECT_TRUE(shown("box_up"));
    EXPECT_EQ(panel<Panel_tejie>("Panel_tejie")->tier(), 5);
    // Changing the kind returns to the merge view.
    tap("tab_3");
    step(0.1);
    EXPECT_TRUE(shown("box_hecheng"));
    EXPECT_FALSE(shown("btn_up"));
}

// ---- collection sets ----

class TujianScreen : public RecycleScreens {
protected:
    // Opens the screen; the test server's demo sets answer (the same list as showList below).
    void open() { RecycleScreens::open("Panel_tujian"); }
    Panel_tujian* screen() { return panel<Panel_tujian>("Panel_tujian"); }
    // The outer array has one list per tab: sets 6 and 8 for tab 1, sets 7 and 9 for tab 2. Both
    // tabs use the same names, so only the set number tells which half a request is for.
    void showList() {
        const Json list = Json::array({Json::array({{{"name", "赤月"}, {"ind", 6}}, {{"name", "魔龙"}, {"ind", 8}}}),
                                       Json::array({{{"name", "赤月"}, {"ind", 7}}, {{"name", "魔龙"}, {"ind", 9}}})});
        push("Panel_tujian", {{"cmd", "showList"}, {"list", list}});
        step(0.1);
    }
    // Builds the state of set 7, which belongs to the jewellery tab. Each piece has the number
    // already handed in and the number needed. The weapon half stays at tier 0, so only the
    // jewellery tier and the maximum vary between tests.
    Json info(Json pieces, int tzShouShi = 0, int maxTz = 5) {
        return {{"cmd", "tzInfo"}, {"ind", 7}, {"eqInfo", pieces}, {"tzWeapon", 0}, {"tzShouShi", tzShouShi},
                {"maxTz", maxTz}, {"weaponZslv", 0}, {"shouShiZslv", 0}, {"myZslv", 0},
                {"shoushiJhNeed", Json::array({{{"name", "金币"}, {"num", 1000000}}})}};
    }
    // A dot is a child node with a fixed name. An absent widget also reads as having no dot.
    bool dotOn(const char* name) {
        Widget* w = find("Panel_tujian", name);
        return w && w->getChildByName("__redNode__");
    }
    // Keeps the order of sending, so a comparison with a list also proves that nothing else was
    // sent.
    std::vector<std::string> sentCmds() {
        std::vector<std::string> out;
        for (const Json& j : scriptsTo(Panel_tujian::kScript)) out.push_back(j.value("cmd", std::string()));
        return out;
    }
};

// Opens the panel without the helper, whose half-second step would already bring in the list. This
// way the moment between the request and the answer can be examined.
TEST_F(TujianScreen, TabsWaitForTheListAndRowsAskForTheirSet) {
    push("FunManager", {{"cmd", "openData"}, {"data", {{"Panel_tujian", {{"op", 1}, {"lv", 1}, {"init", 1}}}}}});
    panels().open("Panel_tujian");
    // Before the answer has arrived (the next poll).
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(sentCmds(), std::vector<std::string>{"onOpen"});
    EXPECT_EQ(scriptsTo(Panel_tujian::kScript)[0]["src"], "Panel_tujian");
    clearScriptRequests();
    // There are no sets to choose from yet, so the tap must neither change the tab nor ask for set
    // 6.
    tap("btn_wqyf");
    EXPECT_EQ(screen()->selectedTab(), 2) << "no tab before the list";
    for (const Json& j : scriptsTo(Panel_tujian::kScript)) EXPECT_NE(j.value("ind", 0), 6) << "tab 1 asked nothing";
    step(0.5);
    EXPECT_EQ(screen()->selectedTab(), 2);
    clearScriptRequests();
    // A new list selects the first row of the current tab and asks for its set at once, here
    // number 7.
    showList();
    auto sent = scriptsTo(Panel_tujian::kScript);
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sameFields(sent[0], Json{{"cmd", "getTaoZhuang"}, {"ind", 7}, {"src", "Panel_tujian"}})) << "the jewellery half, row 1";
    EXPECT_EQ(screen()->selectedInd(), 7);
    auto grid = Com_listView::getWidget(find("Panel_tujian", "list_tujian"));
    ASSERT_EQ(grid->getItems().size(), 2u);
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(grid->getItems()[0])->getTitleText(), "赤月装备");
    // A set of number 8 or more is not a row position: the tab change chooses the first row.
    clearScriptRequests();
    step(0.3);
    tap(grid->getItems()[1]);
    step(0.3);
    EXPECT_EQ(screen()->selectedInd(), 9);
    clearScriptRequests();
    tap("btn_wqyf");
    step(0.1);
    EXPECT_EQ(screen()->selectedTab(), 1);
    sent = scriptsTo(Panel_tujian::kScript);
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sameFields(sent[0], Json{{"cmd", "getTaoZhuang"}, {"ind", 6}, {"src", "Panel_tujian"}}));
}

// Level 60 meets one piece below it and one exactly at it, so putting in has to ask. The test then
// follows the declined answer through to what is submitted.
TEST_F(TujianScreen, PutInAsksForHigherPiecesAndSubmitArms) {
    define({.name = "低头盔", .type = 40101, .needLevel = 50});
    define({.name = "同级项链", .type = 70101, .needLevel = 60});
    setBagCell(0, 70101);
    setBagCell(1, 40101);
    open();
    showList();
    // The types decide the pictures: 40101 is picture 1, 70101 picture 2 and 20301 picture 3.
    // Picture 3 belongs to the first half, so the jewellery tab hides it.
    push("Panel_tujian", info(Json::array({{{"id", 40101}, {"num", 0}, {"need", 1}},
                                           {{"id", 70101}, {"num", 0}, {"need", 1}},
                                           {{"id", 20301}, {"num", 0}, {"need", 1}}})));
    step(0.3);
    EXPECT_TRUE(shown("btn_put"));
    EXPECT_TRUE(shown("btn_tijiao"));
    EXPECT_FALSE(shown("btn_jihuo"));
    EXPECT_FALSE(shown("img_equip3")) << "the weapon belongs to the other half";
    EXPECT_EQ(text("txt_tzname"), "赤月首饰套装(0阶)");
    EXPECT_EQ(text("txt_tzstate"), "赤月首饰套装尚未激活");
    EXPECT_EQ(colour("txt_tzstate"), (engine::Color3B{255, 0, 0}));
    EXPECT_TRUE(dotOn("btn_put"));

    // Submit before putting in.
    clearScriptRequests();
    // Submitting works only on what was put in before. Until then the tap gives a notice and sends
    // nothing.
    tap("btn_tijiao");
    step(0.4);
    EXPECT_EQ(lastNotice(), "请先放入装备.");
    EXPECT_TRUE(sentCmds().empty());

    tap("btn_put");
    step(0.1);
    ASSERT_TRUE(panels().isPanelOpened("Panel_prompt")) << "a piece at the player's level asks";
    // Cancel does not abandon the put-in. It restricts it to the pieces known to be below the
    // player, so the helmet goes in and the submit button is armed.
    tap(find("Panel_prompt", "btn_cancel"));
    step(0.5);
    EXPECT_TRUE(screen()->submitArmed());
    EXPECT_FALSE(dotOn("btn_put"));
    EXPECT_TRUE(find("Panel_tujian", "img_equip1")->getChildByName("__redNode__")) << "the helmet was put in";
    EXPECT_FALSE(find("Panel_tujian", "img_equip2")->getChildByName("__redNode__")) << "declined: the necklace stays out";
    tap("btn_tijiao");
    step(0.4);
    // Stays null if no such request was sent, and the field comparison then fails.
    Json submitted;
    for (const Json& j : scriptsTo(Panel_tujian::kScript))
        if (j.value("cmd", std::string()) == "tjEquip") submitted = j;
    EXPECT_TRUE(sameFields(submitted, Json{{"cmd", "tjEquip"}, {"ind", 7}, {"mType", 2}, {"equips", Json::array({{{"id", 40101}}})},
                                 {"src", "Panel_tujian"}}));
    // Sending uses up what was put in, so the same pieces cannot be submitted by a second tap.
    EXPECT_FALSE(screen()->submitArmed());
    tap("btn_tijiao");
    step(0.4);
    EXPECT_EQ(lastNotice(), "暂无匹配的装备可以提交.");
}

TEST_F(TujianScreen, PutInWithoutPromptAndUnknownDefinitions) {
    define({.name = "低头盔", .type = 40101, .needLevel = 50});
    setBagCell(1, 40101);
    open();
    showList();
    // One helmet in the bag and none handed in gives 0 + 1 = 1 of the 2 needed. A part of the need
    // is enough to put in and arm.
    push("Panel_tujian", info(Json::array({{{"id", 40101}, {"num", 0}, {"need", 2}}})));
    step(0.3);
    tap("btn_put");
    step(0.1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_prompt")) << "only pieces below the player";
    EXPECT_TRUE(screen()->submitArmed());
    auto* count = dynamic_cast<engine::ui::Text*>(find("Panel_tujian", "img_equip1")->getChildByName("txt_count"));
    EXPECT_EQ(count->getString(), "1/2") << "num + bag count, at most need";

    // A candidate whose definition has not arrived counts as at or above the player.
    setBagCell(2, 50777);
    push("Panel_tujian", info(Json::array({{{"id", 40101}, {"num", 0}, {"need", 2}}, {{"id", 50777}, {"num", 0}, {"need", 1}}})));
    step(0.4);
    EXPECT_FALSE(screen()->submitArmed()) << "a new set state disarms";
    tap("btn_put");
    step(0.1);
    ASSERT_TRUE(panels().isPanelOpened("Panel_prompt"));
    // Declining leaves only the known helmet. The unknown piece belongs to picture 5, whose dot
    // therefore stays off.
    tap(find("Panel_prompt", "btn_cancel"));
    step(0.5);
    EXPECT_TRUE(find("Panel_tujian", "img_equip1")->getChildByName("__redNode__"));
    EXPECT_FALSE(find("Panel_tujian", "img_equip5")->getChildByName("__redNode__")) << "declined: left out";

    // Nothing to put in.
    push("Panel_tujian", info(Json::array({{{"id", 40101}, {"num", 2}, {"need", 2}}, {{"id", 50777}, {"num", 1}, {"need", 1}},
                                           {{"id", 60101}, {"num", 0}, {"need", 1}}})));
    step(0.4);
    EXPECT_TRUE(shown("btn_put"));
    EXPECT_TRUE(bright("btn_put"));
    tap("btn_put");
    step(0.1);
    EXPECT_EQ(lastNotice(), "暂无匹配的装备可以放入.");
}

// Covers a complete set below the top tier and then at it. The first can be activated and shows
// its cost, while the second has nothing left to do and loses both the cost and the dot.
TEST_F(TujianScreen, ActivateCaptionsNeedsAndDots) {
    open();
    showList();
    // One short of the 1000000 that info() asks for, which places the colour change right at the
    // boundary. The shortage only colours the number red: the button stays lit and the request is
    // sent.
    setMoney(999999, 0, 0, 0);
    define({.name = "金币", .type = 19000});
    const Json complete = Json::array({{{"id", 40101}, {"num", 1}, {"need", 1}}});
    push("Panel_tujian", info(complete, 2, 5));
    step(0.3);
    EXPECT_FALSE(shown("btn_put"));
    EXPECT_TRUE(shown("btn_jihuo"));
    EXPECT_EQ(text("btn_jihuo"), "激 活");
    EXPECT_TRUE(bright("btn_jihuo"));
    EXPECT_TRUE(dotOn("btn_jihuo"));
    EXPECT_TRUE(shown("box_jhNeed"));
    EXPECT_EQ(text("txt_num"), "1000000");
    EXPECT_EQ(colour("txt_num"), (engine::Color3B{255, 0, 0})) << "999 999 held";
    EXPECT_EQ(text("txt_tzstate"), "赤月首饰套装已激活至2/5阶");
    EXPECT_EQ(colour("txt_tzstate"), (engine::Color3B{0, 255, 0}));
    clearScriptRequests();
    tap("btn_jihuo");
    auto sent = scriptsTo(Panel_tujian::kScript);
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sameFields(sent[0], Json{{"cmd", "tjJihuo"}, {"ind", 7}, {"mType", 2}, {"src", "Panel_tujian"}}));
    // The dot goes at the tap itself, before an answer has come.
    EXPECT_FALSE(dotOn("btn_jihuo"));

    // Tier 5 of 5 is the maximum, so the caption changes and the button dims.
    push("Panel_tujian", info(complete, 5, 5));
    step(0.3);
    EXPECT_EQ(text("btn_jihuo"), "已激活");
    EXPECT_FALSE(bright("btn_jihuo"));
    EXPECT_FALSE(dotOn("btn_jihuo"));
    EXPECT_FALSE(shown("btn_put"));
    EXPECT_FALSE(shown("btn_tijiao"));
    EXPECT_FALSE(shown("box_jhNeed"));
}

TEST_F(TujianScreen, ListRedDotsAndTheOtherTab) {
    open();
    showList();
    // Only set 9 is flagged, at index 8. It is the second row of tab 2, the tab selected on
    // opening, so the row itself carries the dot and the other tab stays clear.
    Json red = Json::array();
    for (int ind = 1; ind <= 9; ++ind) red.push_back(ind == 9);
    push("Panel_tujian", {{"cmd", "getListRed"}, {"redData", red}});
    auto grid = Com_listView::getWidget(find("Panel_tujian", "list_tujian"));
    ASSERT_EQ(grid->getItems().size(), 2u);
    EXPECT_FALSE(grid->getItems()[0]->getChildByName("__redNode__"));
    EXPECT_TRUE(grid->getItems()[1]->getChildByName("__redNode__")) << "set 9";
    EXPECT_FALSE(dotOn("btn_wqyf"));
    // After the change the flagged set is out of sight, and its mark moves to the tab that leads
    // to it. The flags are kept from the earlier message, as no new one is sent here.
    tap("btn_wqyf");
    step(0.1);
    EXPECT_TRUE(dotOn("btn_shoushi")) << "set 9 marked while tab 1 is selected";
    for (Widget* row : grid->getItems()) EXPECT_FALSE(row->getChildByName("__redNode__")) << "sets 6 and 8 unmarked";
    // Attributes arrive as field names with values, and the screen turns the name into its label:
    // mHpMax is shown as "生命:".
    push("Panel_tujian", {{"cmd", "getAttr"}, {"attr", Json::array({{{"k", "mHpMax"}, {"v", 300}}})}});
    auto attrs = Com_listView::getWidget(find("Panel_tujian", "list_nowAttr"));
    ASSERT_TRUE(attrs);
    ASSERT_EQ(attrs->getItems().size(), 1u);
    auto* name = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(attrs->getItems()[0], "txt_name"));
    auto* value = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(attrs->getItems()[0], "txt_value"));
    ASSERT_TRUE(name && value);
    EXPECT_EQ(name->getString(), "生命:");
    EXPECT_EQ(value->getString(), "300");
}

}  // namespace
