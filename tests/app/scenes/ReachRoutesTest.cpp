// Local play: every registered screen that no main-screen button opens is reached the way a player
// reaches it, against the test server on loopback under the stepped clock: shown with the main
// screen, a tap on a control or a row of a screen that holds its link, a line of an NPC's dialog
// walked to and tapped in the world, the server's push as an account enters, or a fight.
#include <gtest/gtest.h>

#include "ReachFixture.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/manager/PanelComponent.h"
#include "app/net/EventBus.h"
#include "app/net/Notify.h"
#include "app/services/GameWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "testserver/script/overlays.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/PlayWorld.h"
#include "testserver/world/World.h"

namespace {

using engine::ui::Widget;
using reach::Reach;

// How a player reaches a screen.
enum class Way {
    MainScreen,  // shown with the main screen from the entry on
    OpensWith,   // opened by `from` as it opens (its first page)
    Control,     // a tap on the control `via` of the open screen `from` (controls joined by ">":
                 // tapped in turn, each shown by the one before)
    Rows,        // a tap on a row of the list `via` of the open screen `from`
    Npc,         // the actor `from` walked to and tapped in the world, then the line `via` of its
                 // dialog when there is one (lines and buttons "btn_..." of the dialog joined by
                 // ">": tapped in turn)
    Push,        // opened as the account `from` enters the world (by the server or by the entry)
    Fight,       // the fight begun with the control `via` of `from` (once, the first such row) opens
                 // it as it goes on
    Titled,      // a tap on the button titled `via` of the open screen `from`
    Stand,       // the role walks to where the monsters `from` roam and stands among them, without
                 // fighting back (once, the first such row); the screens come as it goes on
    Strike,      // the actor `from` sought where it lies, tapped, then the control `via` of the
                 // skill wheel tapped
    Untaken,     // a route this test does not take yet: `from` is the screen or the moment of
                 // play that opens it, `via` what that route still lacks
};

struct Route {
    const char* screen;
    Way way;
    const char* from = "";
    const char* via = "";
};

// Every registered screen without a main-screen button, with its route, in groups walked one
// test each: the hubs and their pages, controls and rows; the NPCs' dialogs; the guild's screens
// (after founding one); a dungeon run; the server's pushes; the tower's links.
const Route kHubRoutes[] = {
    // The main screen's own layers.
    {"minibottom", Way::MainScreen},
    {"minitop", Way::MainScreen},
    {"minichat", Way::MainScreen},
    {"minimap", Way::MainScreen},
    {"minirocker", Way::MainScreen},
    {"miniself", Way::MainScreen},
    {"miniskill", Way::MainScreen},
    {"minitask", Way::MainScreen},
    {"rightcenter", Way::MainScreen},
    {"Bottom_notice", Way::MainScreen},
    {"Top_notice", Way::MainScreen},
    {"Center_notice", Way::MainScreen},
    {"Panel_addexp", Way::MainScreen},
    // The role sheet's pages.
    {"Panel_avatar", Way::OpensWith, "Panel_role"},
    {"Panel_skill", Way::Control, "Panel_role", "tab_2"},
    {"Panel_reborn", Way::Control, "Panel_role", "tab_3"},
    {"Panel_chenghao", Way::Control, "Panel_role", "tab_4"},
    {"Panel_shizhuang", Way::Control, "Panel_role", "tab_5"},
    {"Panel_bianqiang", Way::Control, "Panel_avatar", "btn_bianqiang"},
    {"Panel_tujian", Way::Control, "Panel_avatar", "btn_tujian"},
    {"Panel_huanzhuang", Way::Control, "Panel_avatar", "btn_huanzhuang"},
    // The main screen's own links.
    {"Panel_chat", Way::Control, "minichat", "btn_talk"},
    {"Panel_vip", Way::Control, "miniself", "btn_vip"},
    {"Panel_buff", Way::Control, "miniself", "btn_buff"},
    {"Panel_minimap", Way::Control, "minimap", "box_touch"},
    {"Panel_equip_vcoin", Way::Control, "rightcenter", "btn_timedvcoin"},
    // The bag's and the guard's links.
    {"Panel_minishop", Way::Control, "Panel_bag", "btn_shop"},
    {"Panel_depot", Way::Control, "Panel_bag", "btn_depot"},
    {"Panel_recycle", Way::Control, "Panel_bag", "btn_huishou"},
    {"Panel_zhenyuanta", Way::Control, "Panel_huti", "btn_challenge"},
    // Gems set all at once: the inlay screen shows the slot they went to behind its mask.
    {"Panel_mask", Way::Control, "Panel_xiangqian", "btn_embed"},
    // Daily tasks, wings, the demon seal.
    {"Panel_richang_task", Way::OpensWith, "Panel_richang"},
    {"Panel_richang_gongde", Way::Control, "Panel_richang", "tab_2"},
    {"Panel_wing_jinjie", Way::OpensWith, "Panel_wing"},
    {"Panel_wing_shenyou", Way::Control, "Panel_wing", "tab_2"},
    {"Panel_tumo_tmj", Way::OpensWith, "Panel_tumo"},
    {"Panel_tumo_lt", Way::Control, "Panel_tumo", "tab_2"},
    // Lottery.
    {"Panel_lottery_duihuan", Way::Control, "Panel_lottery", "btn_duihuan"},
    {"Panel_lottery_depot", Way::Control, "Panel_lottery", "btn_depot"},
    {"Panel_lottery_award", Way::Control, "Panel_lottery", "btn_award"},
    {"Panel_lottery_item", Way::Control, "Panel_lottery", "btn_one"},
    {"Panel_lottery_xuyuan", Way::Control, "Panel_lottery", "btn_freexy"},
    // The welfare centre's tabs.
    {"Panel_fuli_qiandao", Way::Rows, "Panel_fuli", "list_fuli"},
    {"Panel_fuli_fifteen", Way::Rows, "Panel_fuli", "list_fuli"},
    {"Panel_fuli_online", Way::Rows, "Panel_fuli", "list_fuli"},
    {"Panel_fuli_lixian", Way::Rows, "Panel_fuli", "list_fuli"},
    {"Panel_fuli_boss", Way::Rows, "Panel_fuli", "list_fuli"},
    {"Panel_fuli_caishen", Way::Rows, "Panel_fuli", "list_fuli"},
    {"Panel_fuli_guildgift", Way::Rows, "Panel_fuli", "list_fuli"},
    {"Panel_fuli_huoyue", Way::Rows, "Panel_fuli", "list_fuli"},
    {"Panel_fuli_shacheng", Way::Rows, "Panel_fuli", "list_fuli"},
    {"Panel_fuli_shouji", Way::Rows, "Panel_fuli", "list_fuli"},
    {"Panel_fuli_jihuoma", Way::Rows, "Panel_fuli", "list_fuli"},
    {"Panel_fuli_exp", Way::Rows, "Panel_fuli", "list_fuli"},
    // The server-opening menu's rows.
    {"Panel_kaiqu_libao", Way::OpensWith, "Panel_kaiqu"},
    {"Panel_kaiqu_jingji", Way::Rows, "Panel_kaiqu", "list_kaiqu"},
    {"Panel_kaiqu_money", Way::Rows, "Panel_kaiqu", "list_kaiqu"},
    {"Panel_kaiqu_leiji", Way::Rows, "Panel_kaiqu", "list_kaiqu"},
    {"Panel_kaiqu_lianxu", Way::Rows, "Panel_kaiqu", "list_kaiqu"},
    {"Panel_kaiqu_jijin", Way::Rows, "Panel_kaiqu", "list_kaiqu"},
    {"Panel_kaiqu_seven", Way::Rows, "Panel_kaiqu", "list_kaiqu"},
    {"Panel_kaiqu_leiji_new", Way::Rows, "Panel_kaiqu", "list_kaiqu"},
    {"Panel_kaiqu_zhekou", Way::Rows, "Panel_kaiqu", "list_kaiqu"},
    {"Panel_kaiqu_zhuanpan", Way::Rows, "Panel_kaiqu", "list_kaiqu"},
    // The merged-server event's rows.
    {"Panel_hequ_exp", Way::Rows, "Panel_hequ", "list_activity"},
    {"Panel_hequ_baolv", Way::Rows, "Panel_hequ", "list_activity"},
    {"Panel_hequ_libao", Way::Rows, "Panel_hequ", "list_activity"},
    {"Panel_hequ_lottery", Way::Rows, "Panel_hequ", "list_activity"},
    {"Panel_hequ_zhuanpan", Way::Rows, "Panel_hequ", "list_activity"},
    // The activity hub's rows.
    {"Panel_module_rank", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_chongzhi", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_leijijh", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_leijixiaofei", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_day_login", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_daycz", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_online", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_login", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_day_online", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_czlibao", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_czlibao_sec", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_czlibao_mul", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_hylibao", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_login_libao", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_xiaofei", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_daychongzhi", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_xfsongli", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_ontime", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_lihe", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_qirilibao", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_tehuilibao", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_smlibao", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_book", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_duihuan", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_birthdh", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_jizi", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_newtitle", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_plant", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_killboss", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_bagua", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_zongyunta", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_boss", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_drop", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_fanli", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_halloween", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_lottery", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_taozhuang", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_xunbao", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_yugao", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_zhuanpan", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_kaiqu_module_zhuanpan", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_kaiqu_module_zhekou", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_zkshop", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_xiaofei_shop", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_shop", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_kaiqu_module_leiji", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_xunbao_times", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_day_huoyue", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_hequ_chongzhi", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_huoyue", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_rankFabao", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_rankkb", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_rankxf", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_rankhy", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_rankcz", Way::Rows, "Panel_module_activity", "list_activity"},
    {"Panel_module_rank2", Way::Rows, "Panel_module_activity", "list_activity"},
    // Screens the event NPCs' dialogs lead on to, and the guild browser.
    {"Panel_better_equip", Way::Control, "Panel_reborn", "btn_duihuan"},
    {"Panel_cjob_equip", Way::Control, "Panel_changejob", "btn_gn3"},
    {"Panel_prompt_input", Way::Control, "Panel_jifenshop", "btn_buy"},
    {"Panel_guild_all", Way::OpensWith, "Panel_guild"},
    {"Panel_guild_create", Way::Control, "Panel_guild_all", "btn_create"},
};

const Route kNpcRoutes[] = {
    // The NPCs of the village and the demo player.
    {"Panel_npctalk", Way::Npc, "村长"},
    {"Panel_chuan", Way::Npc, "传送员"},
    {"Panel_ghosthead", Way::Npc, "龙城少主"},
    {"Panel_other_avatar", Way::Control, "Panel_ghosthead", "btn_operate>btn_checkequip"},
    {"Panel_trade", Way::Control, "Panel_ghosthead", "btn_operate>btn_applytrade"},
    {"Panel_huishou", Way::Npc, "转职使者", "【回收道具】"},
    {"Panel_changejob", Way::Npc, "转职使者", "【转职】"},
    {"Panel_chumo", Way::Npc, "降妖除魔使者", "【降妖除魔】"},
    {"Panel_xuanshang", Way::Npc, "降妖除魔使者", "【悬赏任务】"},
    {"Panel_bosshome", Way::Npc, "BOSS使者", "【BOSS之家】"},
    {"Panel_npc_showmon", Way::Npc, "BOSS使者", "【转生神殿】"},
    {"Panel_lycsy", Way::Npc, "BOSS使者", "【炼狱BOSS】"},
    {"Panel_fuben", Way::Npc, "BOSS使者", "【材料副本】"},
    {"Panel_drfuben", Way::Npc, "BOSS使者", "【组队副本】"},
    {"Panel_bagua", Way::Npc, "活动使者", "【勇闯八卦图】"},
    {"Panel_fmzl", Way::Npc, "活动使者", "【封魔之路】"},
    {"Panel_flsb", Way::Npc, "活动使者", "【福利送宝】"},
    {"Panel_fkwk", Way::Npc, "活动使者", "【疯狂挖矿】"},
    {"Panel_cbg", Way::Npc, "活动使者", "【藏宝阁】"},
    {"Panel_qixi_jfshop", Way::Npc, "活动使者", "【七夕积分商城】"},
    {"Panel_halloween_shop", Way::Npc, "活动使者", "【万圣节商店】"},
    {"Panel_fmshop", Way::Npc, "活动使者", "【封魔商店】"},
    {"Panel_tianguan", Way::Npc, "活动使者", "【勇闯天关】"},
    {"Panel_marry", Way::Npc, "月老", "【结婚】"},
    // The event maps' entrances.
    {"Panel_bagua_chose", Way::Control, "Panel_bagua", "btn_in"},
    {"Panel_fmzl_board", Way::Control, "Panel_fmzl", "btn_in"},
    {"Panel_fmcsy", Way::Control, "Panel_fmzl_board", "btn_exit"},
    {"Panel_yabiao", Way::Npc, "战场使者", "【护送镖车】"},
    {"Panel_yabiao_next", Way::Npc, "战场使者", "【交付镖车】"},
    {"Panel_smzc", Way::Npc, "战场使者", "【神魔战场】"},
    {"Panel_smzc_board", Way::Npc, "战场使者", "【战场积分】"},
    {"Panel_wczb", Way::Npc, "战场使者", "【王城争霸】"},
    {"Panel_mobai", Way::Npc, "战场使者", "【膜拜城主】"},
    {"Panel_wcshop", Way::Npc, "战场使者", "【王城商店】"},
    {"Panel_tianshenboard", Way::Npc, "战场使者", "【天神殿BOSS】"},
    {"Panel_wlzb", Way::Npc, "战场使者", "【武林争霸】"},
    {"Panel_swlx", Way::Npc, "战场使者", "【尸王炼狱】"},
    {"Panel_huanjing", Way::Npc, "战场使者", "【幻境迷宫】"},
    {"Panel_wwdz", Way::Npc, "战场使者", "【唯我独尊】"},
    {"Panel_tianshen", Way::Npc, "战场使者", "【天神殿】"},
    {"Panel_zhuanshensd", Way::Npc, "战场使者", "【转生神殿】"},
    {"Panel_baoshi", Way::Npc, "战场使者", "【宝石秘境】"},
    {"Panel_sxts", Way::Npc, "战场使者", "【生肖幻境】"},
};

const Route kGuildRoutes[] = {
    // The guild's tabs (the first opens with the window) and the links of its pages.
    {"Panel_guild_info", Way::OpensWith, "Panel_guild"},
    {"Panel_guild_member", Way::Control, "Panel_guild", "tab_2"},
    {"Panel_guild_depot", Way::Control, "Panel_guild", "tab_3"},
    {"Panel_guild_hongbao", Way::Control, "Panel_guild", "tab_4"},
    {"Panel_guild_skill", Way::Control, "Panel_guild", "tab_5"},
    {"Panel_guild_activity", Way::Control, "Panel_guild", "tab_6"},
    {"Panel_guild_log", Way::Control, "Panel_guild", "tab_7"},
    {"Panel_guild_list", Way::Control, "Panel_guild", "tab_8"},
    {"Panel_guild_shenhe", Way::Control, "Panel_guild_info", "btn_shenhe"},
    {"Panel_donate", Way::Control, "Panel_guild_info", "btn_juanxian"},
    {"Panel_guild_boss_desp", Way::Control, "Panel_guild_activity", "btn_view"},
    // A packet waiting in the guild brings up its grab pop-up with the tab.
    {"Panel_hongbao", Way::OpensWith, "Panel_guild_hongbao"},
    {"Panel_hongbaolog", Way::Control, "Panel_hongbao", "btn_qiang"},
    {"Panel_mini_computer", Way::Control, "Panel_guild_hongbao", "txt_vcoin"},
};

// A run through the demo dungeon: its board comes with the entry; the automatic fight fells its
// boss: the result board and the reward flown to the bag.
const Route kDungeonRoutes[] = {
    {"Miniboard_fuben", Way::Control, "Panel_fuben", "btn_enter"},
    {"Panel_fuben_result", Way::Fight, "rightcenter", "btn_guaji"},
    {"Panel_fly_item", Way::Fight, "rightcenter", "btn_guaji"},
};

// What the server opens as the game master's role enters.
const Route kPushRoutes[] = {
    {"Panel_GM", Way::Push, "gm"},
    // The game master's commands: the siege's count-down, the test recharge's rebate page.
    {"Panel_countdown", Way::Titled, "Panel_GM", "开启攻城战"},
    {"Panel_kaiqu_fanli", Way::Titled, "Panel_GM", "测试充值5K"},
};

// A new role's first entry and its first dungeon run: the greeting, the preview of the next
// function, then the automatic fight's kills and the dungeon's reward lift it across the gate's and
// its skills' levels (the war god's guide on the way); the ore in the corner is gathered with the
// attack button.
const Route kNewRoleRoutes[] = {
    {"Panel_helloworld", Way::Push, "rookie"},
    {"Panel_yugao", Way::MainScreen},
    {"Panel_show_yugao", Way::Control, "Panel_yugao", "img_bg"},
    // The guard's task taken: its effect plays over the main screen.
    {"Panel_effect", Way::Npc, "守卫", "btn_task"},
};
const Route kNewRoleRunRoutes[] = {
    {"Panel_fun_open", Way::Fight, "rightcenter", "btn_guaji"},
    {"Panel_skill_open", Way::Fight, "rightcenter", "btn_guaji"},
    {"Panel_attr", Way::Fight, "rightcenter", "btn_guaji"},
    {"Panel_levelup", Way::Fight, "rightcenter", "btn_guaji"},
    // The war god opened at level 15 starts its strong guide; level 10 passed opens the
    // server-opening event's level awards.
    {"Panel_guide", Way::Fight, "rightcenter", "btn_guaji"},
    {"Panel_kaiqu_level", Way::Fight, "rightcenter", "btn_guaji"},
    {"Panel_caijiprogress", Way::Strike, "矿石", "btn_ptgj"},
};

// A new role that walks among the field's wolves and does not fight back: its HP runs low, it
// falls, and the revive dialog opens.
const Route kFallRoutes[] = {
    {"Panel_danger", Way::Stand, "野狼"},
    {"Panel_relive", Way::Stand, "野狼"},
};

// An account under the minors' play-time limit: its self box shows the play-time button.
const Route kPlayLimitRoutes[] = {
    {"Panel_fcm", Way::Control, "miniself", "btn_fcm"},
};

// The village chief's guide links: the rebirth guide (a weak one: its first step's arrow), and
// the war god's strong guide, kept while it leads: to the companion button, then the summon,
// which awakens the companion.
const Route kGuideRoutes[] = {
    {"Panel_weakguide", Way::Npc, "村长", "【转生指引】>btn_close"},
};
const Route kWarGodGuideRoutes[] = {
    {"Panel_juexing", Way::Control, "Panel_hero", "btn_zhaohuan"},
};

// A role at rebirth 4: the role page's zodiac button opens its page.
const Route kRebirthFourRoutes[] = {
    {"Panel_birth", Way::Control, "Panel_avatar", "btn_birth"},
};

const Route kTowerRoutes[] = {
    // The tower's get-stronger link and its challenge, which takes the role out of the village.
    {"Panel_item_source", Way::Control, "Panel_zhenyuanta", "txt_tisheng"},
    {"Panel_guwu", Way::Control, "Panel_zhenyuanta", "btn_chuangta"},
    // The tower event's entry page lets the role in: its dice board.
    {"Panel_zongyunta_board", Way::Control, "Panel_module_zongyunta", "btn_enter"},
};

// Routes still to take: `from` is the screen or the moment of play that opens it, `via` what
// that route still lacks.
const Route kUntaken[] = {
    {"Panel_fashion_yigui", Way::Untaken, "Panel_huanzhuang", "its control"},
    {"Panel_zhaohuan", Way::Untaken, "minimap", "a companion to call"},
    {"Panel_prompt", Way::Untaken, "a question of a screen", "its control"},
    {"Panel_prompt_use", Way::Untaken, "a bag item used by number", "its control"},
    {"Panel_confirm", Way::Untaken, "a question of the server", "its push"},
    {"Panel_zhenyuanta_saodang", Way::Untaken, "Panel_zhenyuanta", "a tap on a passed floor's pedestal first (the sweep shows for a passed floor; the rows are clones, found by their floor's text)"},
    {"Panel_kaiqu_wing", Way::Untaken, "the server", "a push that opens it"},
    {"Panel_kaiqu_zhen", Way::Untaken, "the server", "a push that opens it"},
    {"Panel_quickshop", Way::Untaken, "the server", "a push that opens it"},
    {"Panel_xuyuan", Way::Untaken, "Panel_lottery_item", "its control"},
};

// Where a player knows an object lies that cannot be seen from afar: the dungeon's ore in its
// corner, the wolves' open ground and the guard in the field.
struct Spot {
    const char* name;
    const char* map;
    int x, y;
};
const Spot kSpots[] = {{testserver::script::kOre, testserver::script::kDungeonMap, testserver::script::kOreX - 1, testserver::script::kOreY},
                       {"野狼", "field", 36, 22}, {"守卫", "field", 11, 18}};

// Every row of every group.
std::vector<Route> allRoutes() {
    std::vector<Route> all;
    for (std::span<const Route> group : {std::span<const Route>(kHubRoutes), std::span<const Route>(kNpcRoutes),
                                         std::span<const Route>(kGuildRoutes), std::span<const Route>(kDungeonRoutes),
                                         std::span<const Route>(kPushRoutes), std::span<const Route>(kTowerRoutes),
                                         std::span<const Route>(kNewRoleRoutes), std::span<const Route>(kNewRoleRunRoutes),
                                         std::span<const Route>(kFallRoutes), std::span<const Route>(kPlayLimitRoutes),
                                         std::span<const Route>(kGuideRoutes), std::span<const Route>(kWarGodGuideRoutes),
                                         std::span<const Route>(kRebirthFourRoutes),
                                         std::span<const Route>(kUntaken)})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

struct ReachRoutes : Reach {
    std::string folder() const override { return "reach_routes"; }
    std::set<std::string> mainLayers;
    // Every screen opened since the entry, in order (one that closes at once is seen too).
    std::vector<std::string> seen;
    std::unique_ptr<ListenerGroup> watch;
    // Where in the log the fight of the Fight rows (or the stand of the Stand rows) began.
    std::optional<size_t> fightBegan;

    // Signs in and, once in the world, watches every screen opened later.
    void enterAndWatch(const std::string& account) {
        for (const Route& r : allRoutes())
            if (r.way == Way::MainScreen) mainLayers.insert(r.screen);
        // Watched from the start: what the entry itself opens comes first in the log.
        enterAs(account, [this] {
            watch = std::make_unique<ListenerGroup>(net());
            watch->addEventListener(Notify::EVENT_PANEL_OPENED, [this](Event& e) {
                const std::string name = e.data.value("pName", std::string());
                if (!mainLayers.count(name)) seen.push_back(name);
            });
        });
    }
    // The screen opened since the mark in the log, or is open now.
    bool appeared(const std::string& screen, size_t mark, int64_t ms = 3000) {
        return play_until([&] {
            if (layers().isPanelOpened(screen)) return true;
            for (size_t i = mark; i < seen.size(); ++i)
                if (seen[i] == screen) return true;
            return false;
        }, ms);
    }

    const std::vector<Route> routes = allRoutes();
    const Route* routeOf(const std::string& screen) const {
        for (const Route& r : routes)
            if (screen == r.screen) return &r;
        return nullptr;
    }
    bool opened(const std::string& screen, int64_t ms = 3000) {
        return play_until([&] { return layers().isPanelOpened(screen); }, ms);
    }
    // The shown button of an open screen whose title is that text, scrolled into view.
    engine::ui::Button* buttonTitled(const std::string& screen, const std::string& title) {
        engine::ui::Button* found = nullptr;
        const std::function<void(engine::Node*)> seek = [&](engine::Node* n) {
            for (const engine::NodePtr& child : n->getChildren()) {
                engine::Node* c = child.get();
                if (found) return;
                if (auto* b = dynamic_cast<engine::ui::Button*>(c); b && b->getTitleText() == title && shown(b)) found = b;
                else seek(c);
            }
        };
        if (auto* root = dynamic_cast<Widget*>(layers().getWidgetByName(screen))) seek(root);
        // Within a list: its row brought to the list's middle.
        engine::ui::ListView* list = nullptr;
        for (engine::Node* n = found ? found->getParent() : nullptr; n && !list; n = n->getParent())
            list = dynamic_cast<engine::ui::ListView*>(n);
        for (engine::Node* n = found; list && n && n != list; n = n->getParent())
            if (const int row = list->getIndex(dynamic_cast<Widget*>(n)); row >= 0) {
                list->jumpToItem(size_t(row), {0.5f, 0.5f}, {0.5f, 0.5f});
                break;
            }
        if (found) play_until([] { return false; }, 100);
        return found;
    }
    // Screens a group keeps open (the game master keeps his screen, which only the entry opens).
    std::set<std::string> kept;
    static std::vector<std::string> controlsOf(const std::string& via) {
        std::vector<std::string> names;
        for (size_t at = 0; at <= via.size();) {
            const size_t end = std::min(via.find('>', at), via.size());
            names.push_back(via.substr(at, end - at));
            at = end + 1;
        }
        return names;
    }
    // Back to the bare main screen: every screen but the main screen's layers closed; the target
    // frame, once nothing covers it, let go by its close button as a player lets it go.
    void bare() {
        // Twice: a pop-up that an answer brings up late closes too.
        for (int round = 0; round < 2; ++round) {
            for (const std::string& name : PanelRegistry::load().order)
                if (!mainLayers.count(name) && !kept.count(name) && name != "Panel_ghosthead" && layers().isPanelOpened(name))
                    layers().close(name, true);
            if (layers().isPanelOpened("Panel_ghosthead")) {
                // The closed screens' shade fades first.
                play_until([] { return false; }, 500);
                if (Widget* c = control("Panel_ghosthead", "btn_close"); c && shown(c)) touch(c);
                play_until([&] { return !layers().isPanelOpened("Panel_ghosthead"); }, 1000);
                layers().close("Panel_ghosthead", true);
            }
            // The bottom bar folded again, as it is at the entry.
            if (services::bottomBar()) services::bottomBar()->setToState("fold");
            play_until([] { return false; }, 500);
        }
    }
    // Walks next to an actor of this map (an NPC, another player) and taps it in the world; one out
    // of sight is sought where it is known to lie.
    bool walkAndTap(const std::string& name) {
        native::NetGhost* g = cc().findGhostByName(name);
        if (!g && goToSpot(name)) play_until([&] { return (g = cc().findGhostByName(name)) != nullptr; }, 20000);
        if (!g) return false;
        const uint32_t id = g->id();
        // To a free tile beside it.
        const int x = g->x(), y = g->y();
        bool walking = std::abs(me()->x() - x) <= 1 && std::abs(me()->y() - y) <= 1;
        for (auto [dx, dy] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{-1, 1}, std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, -1}})
            if (!walking) walking = avatar()->startAutoMoveToPos(x + dx, y + dy, native::move_to_pos);
        if (!walking) return false;
        play_until([&] { return !avatar()->autoMoving(); }, 20000);
        play_until([] { return false; }, 300);
        native::PixesGhost* v = net().ghosts()->getPixesGhostByID(id);
        if (!v || !v->getParent()) return false;
        // A tap on the actor already chosen would only let it go.
        net().ghosts()->selectSomeOne(0);
        const engine::Rect r = v->hitRect();
        const engine::Vec2 c = v->getParent()->convertToWorldSpace({r.midX(), r.midY()});
        engine::director().eventDispatcher().touchBegan(0, c);
        engine::director().eventDispatcher().touchEnded(0, c);
        return true;
    }
    // Taps a shown control of an open screen; false when it is not there.
    bool tapIn(const std::string& screen, const std::string& name) {
        Widget* w = nullptr;
        play_until([&] { return (w = control(screen, name)) && shown(w); }, 1000);
        if (!w || !shown(w)) return false;
        touch(w);
        return true;
    }
    // Walks (across maps) to where a player knows the actor lies; false when none is known.
    bool goToSpot(const std::string& name) {
        services::MainRole* role = services::mainRole();
        for (const Spot& spot : kSpots)
            if (name == spot.name && role) return role->startAutoMoveToMap(spot.map, spot.x, spot.y, native::move_to_pos);
        return false;
    }
    // Taps the line of the open NPC dialog that shows that text (a line broken over two rows of
    // the dialog is one link).
    bool chooseLine(const std::string& text) {
        auto* rich = dynamic_cast<engine::ui::RichText*>(control("Panel_npctalk", "rich_talk"));
        if (!rich) return false;
        std::map<std::string, std::string> shownBy;  // link -> its text
        std::map<std::string, engine::ui::RichElement*> first;
        for (engine::ui::RichElement* e : rich->getElements()) {
            if (e->getCueParam().empty()) continue;
            shownBy[e->getCueParam()] += e->getText();
            first.emplace(e->getCueParam(), e);
        }
        auto* scroll = dynamic_cast<engine::ui::ScrollView*>(control("Panel_npctalk", "npc_scroll"));
        for (const auto& [link, shownText] : shownBy) {
            if (shownText.find(text) == std::string::npos) continue;
            engine::ui::RichElement* e = first[link];
            // Dragged into view as a finger would, when the dialog is longer than its box.
            const auto centre = [e] {
                return e->convertToWorldSpace({e->getContentSize().width / 2, e->getContentSize().height / 2});
            };
            for (float percent : {100.f, 75.f, 50.f, 25.f, 0.f}) {
                if (!scroll || !e->isClippedOut(centre())) break;
                scroll->jumpToPercentVertical(percent);
                play_until([] { return false; }, 50);
            }
            touch(e);
            return true;
        }
        return false;
    }
    // The screens the rows of a list opened, each row scrolled into view and tapped in turn
    // (walked once per list).
    std::map<std::string, std::set<std::string>> rowsOpened;
    const std::set<std::string>& walkRows(const Route& r, size_t hubOpened) {
        const std::string key = std::string(r.from) + "/" + r.via;
        if (auto it = rowsOpened.find(key); it != rowsOpened.end()) return it->second;
        std::set<std::string>& got = rowsOpened[key];
        // The row chosen as the hub opens: its page came with the hub.
        for (size_t k = hubOpened; k < seen.size(); ++k) got.insert(seen[k]);
        auto* list = dynamic_cast<engine::ui::ListView*>(control(r.from, r.via));
        if (!list) return got;
        for (size_t i = 0; i < list->getItemCount(); ++i) {
            list->jumpToItem(i, {0.5f, 0.5f}, {0.5f, 0.5f});
            play_until([] { return false; }, 100);
            const size_t mark = seen.size();
            touch(list->getItem(i));
            play_until([] { return false; }, 800);
            for (size_t k = mark; k < seen.size(); ++k) {
                got.insert(seen[k]);
                rowOf.emplace(seen[k], i);
            }
        }
        return got;
    }
    // The row of its list that opened a page.
    std::map<std::string, size_t> rowOf;
    // A page of a list's rows open again, its row tapped once more (for a control on it).
    bool openRow(const Route& r) {
        auto* list = dynamic_cast<engine::ui::ListView*>(control(r.from, r.via));
        const auto it = rowOf.find(r.screen);
        if (layers().isPanelOpened(r.screen)) return true;
        if (!list || it == rowOf.end() || it->second >= list->getItemCount()) return false;
        list->jumpToItem(it->second, {0.5f, 0.5f}, {0.5f, 0.5f});
        play_until([] { return false; }, 100);
        touch(list->getItem(it->second));
        return opened(r.screen);
    }
    // Reaches a screen by its route (the screens it passes through first); false when it never
    // opened.
    bool reach(const std::string& screen, int depth = 0) {
        if (layers().isPanelOpened(screen)) return true;
        const size_t mark = seen.size();
        if (const reach::Button* b = buttonOf(screen)) return reachAndTap(*b) && appeared(screen, mark);
        const Route* r = routeOf(screen);
        if (!r || depth > 6) return false;
        switch (r->way) {
            case Way::MainScreen: return opened(screen);
            case Way::OpensWith: return reach(r->from, depth + 1) && appeared(screen, mark);
            case Way::Control: {
                if (!reach(r->from, depth + 1)) return false;
                // A finger's next tap comes a moment later (a guide takes no second tap within 0.5 s).
                play_until([] { return false; }, 600);
                letGoAbove(r->from);
                const size_t tapped = seen.size();
                for (const std::string& name : controlsOf(r->via))
                    if (!tapIn(r->from, name)) return false;
                return appeared(screen, tapped);
            }
            case Way::Rows:
                if (!reach(r->from, depth + 1) || !walkRows(*r, mark).count(screen)) return false;
                // A page that a control is tapped on stays up: its row tapped again.
                return depth == 0 || openRow(*r);
            case Way::Untaken: return false;
            case Way::Push: return appeared(screen, 0);
            case Way::Fight: {
                // One fight serves every screen it brings: begun once, then looked up in the log
                // since it began.
                if (!fightBegan) {
                    Widget* w = control(r->from, r->via);
                    if (!w || !shown(w)) return false;
                    fightBegan = seen.size();
                    touch(w);
                }
                return appeared(screen, *fightBegan, 60000);
            }
            case Way::Stand:
                if (!fightBegan) {
                    fightBegan = seen.size();
                    if (!goToSpot(r->from)) return false;
                }
                return appeared(screen, *fightBegan, 90000);
            case Way::Titled: {
                if (!reach(r->from, depth + 1) || !layers().isPanelOpened(r->from)) return false;
                engine::ui::Button* b = buttonTitled(r->from, r->via);
                if (!b) return false;
                const size_t tapped = seen.size();
                touch(b);
                return appeared(screen, tapped);
            }
            case Way::Strike: {
                if (!walkAndTap(r->from)) return false;
                play_until([] { return false; }, 300);
                Widget* w = control("miniskill", r->via);
                if (!w || !shown(w)) return false;
                const size_t tapped = seen.size();
                touch(w);
                return appeared(screen, tapped, 10000);
            }
            case Way::Npc:
                if (!walkAndTap(r->from)) return false;
                if (*r->via && !opened("Panel_npctalk")) return false;
                for (const std::string& step : *r->via ? controlsOf(r->via) : std::vector<std::string>{})
                    if (!(step.starts_with("btn_") ? tapIn("Panel_npctalk", step) : chooseLine(step))) return false;
                return appeared(screen, mark);
        }
        return false;
    }
    void walkGroup(std::span<const Route> group, const std::function<void()>& before = {}, const std::string& account = "master");
    // The screens drawn over `screen` (a pop-up that came with it, the dialog or entrance that led
    // to it) let go as a player lets them go: a tap on their close button or their shade.
    void letGoAbove(const std::string& screen) {
        for (const std::string& name : PanelRegistry::load().order) {
            if (name == screen || mainLayers.count(name) || !layers().isPanelOpened(name) || !above(name, screen)) continue;
            for (const char* closer : {"btn_close", "panel_shade"})
                if (Widget* c = control(name, closer); c && shown(c)) {
                    touch(c);
                    play_until([&] { return !layers().isPanelOpened(name); }, 1000);
                    break;
                }
        }
    }
    // Whether a screen is drawn above another (its layer, then its order in the layer).
    static bool above(const std::string& a, const std::string& b) {
        const PanelRegistry& registry = PanelRegistry::load();
        const auto ia = registry.rows.find(a), ib = registry.rows.find(b);
        if (ia == registry.rows.end() || ib == registry.rows.end()) return false;
        return std::pair{ia->second.layerLv, ia->second.zorder.value_or(0)} > std::pair{ib->second.layerLv, ib->second.zorder.value_or(0)};
    }
};

// Every registered screen has a route: a main-screen button or a row of the table.
TEST(ReachRoutesTable, EveryRegisteredScreenHasItsRoute) {
    std::vector<std::string> missing;
    for (const std::string& name : PanelRegistry::fromFile(roadtest::resDir() + "/config/panels.json").order) {
        bool routed = reach::Reach::buttonOf(name) != nullptr;
        for (const Route& r : allRoutes()) routed = routed || name == r.screen;
        if (!routed) missing.push_back(name);
    }
    EXPECT_TRUE(missing.empty()) << "no route: " << testing::PrintToString(missing);
    // Each row names a registered screen that no button opens, once.
    const PanelRegistry registry = PanelRegistry::fromFile(roadtest::resDir() + "/config/panels.json");
    std::set<std::string> rows;
    for (const Route& r : allRoutes()) {
        EXPECT_TRUE(registry.rows.count(r.screen)) << r.screen << " is not registered";
        EXPECT_EQ(reach::Reach::buttonOf(r.screen), nullptr) << r.screen << " has a button";
        EXPECT_TRUE(rows.insert(r.screen).second) << r.screen << " has two rows";
    }
}

// The automatic fight goes for the nearest monster in sight: in the demo dungeon every demon, the
// boss included, stays in sight of a role fighting any other, and the ore (a monster to the fight)
// out of its sight, so the fight clears the dungeon in every run.
TEST(ReachDungeon, EveryMonsterOfTheDemoDungeonStaysInSightOfAFightWithAnyOtherAndTheOreOutOfIt) {
    std::string error;
    const auto data = testserver::LiveWorldData::load(testserver::defaultWorldFile(), error);
    ASSERT_TRUE(data) << error;
    // Where a role striking each monster may stand: the monster's wandering box and a tile around.
    struct Box {
        std::string name;
        int x0, y0, x1, y1;
    };
    std::vector<Box> fights;
    for (const auto& m : data->monsters)
        if (m.map == testserver::script::kDungeonMap)
            for (auto [x, y] : m.at) fights.push_back({m.name, x - m.leash - 1, y - m.leash - 1, x + m.leash + 1, y + m.leash + 1});
    ASSERT_GE(fights.size(), 4u);
    const int sight = testserver::World::kSight;
    for (const Box& a : fights) {
        for (const Box& b : fights)
            EXPECT_LE(std::max({a.x1 - b.x0, b.x1 - a.x0, a.y1 - b.y0, b.y1 - a.y0}), sight) << a.name << " and " << b.name;
        const int ox = testserver::script::kOreX, oy = testserver::script::kOreY;
        EXPECT_GT(std::max({ox - a.x1, a.x0 - ox, oy - a.y1, a.y0 - oy}), sight) << "the ore in sight of a fight with " << a.name;
    }
}

// An account ("master": every function open) reaches each screen of a group by its route; the
// screens it could not reach are named. `before` plays what the group needs first.
void ReachRoutes::walkGroup(std::span<const Route> group, const std::function<void()>& before, const std::string& account) {
    enterAndWatch(account);
    if (HasFatalFailure()) return;
    if (before) before();
    if (HasFatalFailure()) return;
    std::string unreached;
    for (const Route& r : group) {
        bare();
        if (!reach(r.screen)) unreached += (unreached.empty() ? "" : ", ") + std::string(r.screen) + " (from " + r.from + " " + r.via + ")";
    }
    EXPECT_TRUE(unreached.empty()) << "not reached: " << unreached;
}

TEST_F(ReachRoutes, TheHubsPagesControlsAndRowsReachTheirScreens) { walkGroup(kHubRoutes); }

TEST_F(ReachRoutes, TheLinesOfTheNpcsDialogsReachTheirScreens) { walkGroup(kNpcRoutes); }

// A guild founded through the creation dialog, as a player founds one; then its screens.
TEST_F(ReachRoutes, AGuildFoundedThroughItsDialogOpensEveryGuildScreen) {
    walkGroup(kGuildRoutes, [this] {
        ASSERT_TRUE(reach("Panel_guild_create"));
        auto* name = dynamic_cast<engine::ui::TextField*>(control("Panel_guild_create", "txt_input"));
        ASSERT_NE(name, nullptr);
        name->setString("星辰阁");
        play_until([] { return false; }, 300);
        touch(control("Panel_guild_create", "btn_ok"));
        ASSERT_TRUE(opened("Panel_guild_info")) << "the guild window shows its first tab once founded";
    });
}

TEST_F(ReachRoutes, AMaterialDungeonRunBringsItsBoardResultAndReward) { walkGroup(kDungeonRoutes); }

TEST_F(ReachRoutes, TheServerOpensTheGmScreenAsAGameMasterEntersAndAnswersItsCommands) {
    walkGroup(kPushRoutes, [this] { kept.insert("Panel_GM"); }, "gm");
}

TEST_F(ReachRoutes, TheTowersLinksReachTheirScreens) { walkGroup(kTowerRoutes); }

// The target frame of a player closed by its button opens again at the next tap on the player,
// whatever the player chose since (the NPC beside him, talked to, let him go).
TEST_F(ReachRoutes, APlayersTargetFrameClosedByItsButtonOpensAgainAtTheNextTapOnHim) {
    enterAndWatch("master");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(reach("Panel_ghosthead"));
    ASSERT_TRUE(walkAndTap("比奇仓库"));
    ASSERT_TRUE(opened("Panel_npctalk"));
    layers().close("Panel_npctalk", true);
    Widget* close = control("Panel_ghosthead", "btn_close");
    ASSERT_TRUE(close && shown(close));
    touch(close);
    ASSERT_TRUE(play_until([&] { return !layers().isPanelOpened("Panel_ghosthead"); }, 1000));
    ASSERT_TRUE(walkAndTap("龙城少主"));
    EXPECT_TRUE(opened("Panel_ghosthead")) << "the frame did not open again";
}

TEST_F(ReachRoutes, AnAccountUnderThePlayTimeLimitShowsItsPlayTime) { walkGroup(kPlayLimitRoutes, {}, "minor"); }

TEST_F(ReachRoutes, TheChiefsGuideLinksStartTheirGuides) { walkGroup(kGuideRoutes); }

TEST_F(ReachRoutes, TheWarGodsGuideLeadsToTheSummonThatAwakensTheCompanion) {
    walkGroup(kWarGodGuideRoutes, [this] {
        kept.insert("Panel_guide");
        // The entry's greeting let go first: a guide waits while a screen is up.
        bare();
        ASSERT_TRUE(walkAndTap("村长"));
        ASSERT_TRUE(opened("Panel_npctalk") && chooseLine("【战神指引】"));
        play_until([] { return false; }, 500);
        ASSERT_TRUE(tapIn("Panel_npctalk", "btn_close"));
        play_until([] { return false; }, 500);
        ASSERT_TRUE(opened("Panel_guide")) << "the strong guide did not start";
    });
}

TEST_F(ReachRoutes, ARoleAtRebirthFourOpensItsZodiacPage) { walkGroup(kRebirthFourRoutes, {}, "elder"); }

// Any name but those of the stages' accounts creates a role at level 1.
TEST_F(ReachRoutes, ANewRolesFirstEntryGreetsItAndPreviewsItsNextFunction) { walkGroup(kNewRoleRoutes, {}, "rookie"); }

TEST_F(ReachRoutes, ANewRoleAmongTheWolvesRunsLowFallsAndIsOfferedItsRevival) { walkGroup(kFallRoutes, {}, "rookie"); }

// The demo dungeon entered from the boss envoy's material dungeons, as a new role enters it.
TEST_F(ReachRoutes, ANewRolesFirstDungeonRunLiftsItAcrossTheGateAndItsSkills) {
    walkGroup(kNewRoleRunRoutes, [this] {
        ASSERT_TRUE(reach("Miniboard_fuben"));
        ASSERT_TRUE(play_until([&] { return cc().getMap()->mapId() == testserver::script::kDungeonMap; }, 5000));
    }, "rookie");
}

}  // namespace

