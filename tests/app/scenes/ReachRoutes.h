#pragma once

// The routes of local play: every registered screen that no main-screen button opens, with the
// way a player reaches it, in groups walked one test each (ReachRoutesTest.cpp).
#include <span>
#include <vector>

#include "testserver/script/overlays.h"

namespace reach {

// How a player reaches a screen.
enum class Way {
    MainScreen,  // shown with the main screen from the entry on
    OpensWith,   // opened by `from` as it opens (its first page)
    Control,     // a tap on the control `via` of the open screen `from` (controls joined by ">":
                 // tapped in turn, each shown by the one before; "LIST:ROW:NAME" a control in a
                 // row of a list, "LIST:ROW:#K" its K-th cell; "*TITLE" a button of that title
                 // anywhere, as an item's tips has; "item:TYPE" the cell of an item of that type
                 // id; "SCREEN/NAME" a control of a screen that the taps before opened)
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
    // A wish item chosen by its tips' action, then the wish: the wish pool.
    {"Panel_xuyuan", Way::Control, "Panel_lottery_xuyuan", "list_items:0:#0>*许愿>btn_ok"},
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
    // The warehouse keeper's wardrobe.
    {"Panel_fashion_yigui", Way::Npc, "比奇仓库", "【时装衣柜】"},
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
    // The game master's commands: the siege's count-down, the test recharge's rebate page, the
    // question before the server-opening time is reset.
    {"Panel_countdown", Way::Titled, "Panel_GM", "开启攻城战"},
    {"Panel_kaiqu_fanli", Way::Titled, "Panel_GM", "测试充值5K"},
    {"Panel_prompt", Way::Titled, "Panel_GM", "重置开区时间"},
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

// The bag's choice gift used through its tips: the server's choice list; the gold pouch chosen comes
// into the bag, and the client offers its use.
const Route kChoiceGiftRoutes[] = {
    {"Panel_confirm", Way::Control, "Panel_bag", "item:10150>*使用"},
    {"Panel_prompt_use", Way::Control, "Panel_confirm", "list_item:0:btn_get"},
};

// A role whose companion rests as it enters: the mini map's companion check brings the summon
// prompt.
const Route kRestingCompanionRoutes[] = {
    {"Panel_zhaohuan", Way::Push, "summoner"},
};

// A role at rebirth 4: the role page's zodiac button opens its page.
const Route kRebirthFourRoutes[] = {
    {"Panel_birth", Way::Control, "Panel_avatar", "btn_birth"},
};

const Route kTowerRoutes[] = {
    // The tower's get-stronger link and its challenge, which takes the role out of the village.
    {"Panel_item_source", Way::Control, "Panel_zhenyuanta", "txt_tisheng"},
    // The floor passed (the lower row's first pedestal) chosen: its sweep.
    {"Panel_zhenyuanta_saodang", Way::Control, "Panel_zhenyuanta", "list_lt:1:img_dun1>btn_saodang"},
    {"Panel_guwu", Way::Control, "Panel_zhenyuanta", "btn_chuangta"},
    // On the tower's map the automatic fight fells its guardian: the floor passed brings the
    // server-opening event's tower-floor race.
    {"Panel_kaiqu_zhen", Way::Fight, "rightcenter", "btn_guaji"},
    // The tower event's entry page lets the role in: its dice board.
    {"Panel_zongyunta_board", Way::Control, "Panel_module_zongyunta", "btn_enter"},
};

// The wing activated (its first stage) brings the server-opening event's wing awards; then its
// four feathers spent on cultivation, the fifth tap asks where feathers are found, and the shop
// way's go button opens the quick buy of the shop that sells them.
const Route kWingRoutes[] = {
    {"Panel_kaiqu_wing", Way::Control, "Panel_wing_jinjie", "btn_jinjie"},
    {"Panel_quickshop", Way::Control, "Panel_wing_jinjie",
     "btn_startPeiyang>btn_startPeiyang>btn_startPeiyang>btn_startPeiyang>btn_startPeiyang>Panel_item_source/list_source:1:btn_go"},
};

// Where a player knows an object lies that cannot be seen from afar: the dungeon's ore in its
// corner, the wolves' open ground, the guard in the field and the warehouse keeper at the
// village's east side.
struct Spot {
    const char* name;
    const char* map;
    int x, y;
};
const Spot kSpots[] = {{testserver::script::kOre, testserver::script::kDungeonMap, testserver::script::kOreX - 1, testserver::script::kOreY},
                       {"野狼", "field", 36, 22}, {"守卫", "field", 11, 18}, {"比奇仓库", "novice", 23, 13}};

// Every row of every group.
inline std::vector<Route> allRoutes() {
    std::vector<Route> all;
    for (std::span<const Route> group : {std::span<const Route>(kHubRoutes), std::span<const Route>(kNpcRoutes),
                                         std::span<const Route>(kGuildRoutes), std::span<const Route>(kDungeonRoutes),
                                         std::span<const Route>(kPushRoutes), std::span<const Route>(kTowerRoutes),
                                         std::span<const Route>(kNewRoleRoutes), std::span<const Route>(kNewRoleRunRoutes),
                                         std::span<const Route>(kFallRoutes), std::span<const Route>(kPlayLimitRoutes),
                                         std::span<const Route>(kGuideRoutes), std::span<const Route>(kWarGodGuideRoutes),
                                         std::span<const Route>(kRebirthFourRoutes), std::span<const Route>(kWingRoutes),
                                         std::span<const Route>(kRestingCompanionRoutes), std::span<const Route>(kChoiceGiftRoutes)})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

}  // namespace reach
