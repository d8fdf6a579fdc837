#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Display texts shared by several screens, and the characters allowed in player-typed names.
namespace CString {

inline constexpr std::string_view str_level = "等级";
inline constexpr std::string_view str_zslv = "转生等级";
inline constexpr std::string_view str_nolimit = "不限";
inline constexpr std::string_view str_male = "男";
inline constexpr std::string_view str_female = "女";
inline constexpr std::string_view str_zs = "战士";
inline constexpr std::string_view str_fs = "法师";
inline constexpr std::string_view str_ds = "道士";
inline constexpr std::string_view str_tip_bind = "【绑定】";
inline constexpr std::string_view str_item_desp = "物品描述";
inline constexpr std::string_view str_not_have = "暂无";
inline constexpr std::string_view str_huishou_exp = "回收可得装备积分";
inline constexpr std::string_view str_huishou_jinbi = "回收可得金币";
inline constexpr std::string_view str_buy = "购买";
inline constexpr std::string_view str_use = "使用";
inline constexpr std::string_view str_buy_and_use = "购买并使用";
inline constexpr std::string_view str_weapon = "武器";
inline constexpr std::string_view str_cloth = "衣服";
inline constexpr std::string_view str_hat = "帽子";
inline constexpr std::string_view str_ring = "戒指";
inline constexpr std::string_view str_glove = "手套";
inline constexpr std::string_view str_necklace = "项链";
inline constexpr std::string_view str_belt = "腰带";
inline constexpr std::string_view str_boot = "鞋子";
inline constexpr std::string_view str_wing_advance = "翅膀进阶";
inline constexpr std::string_view str_star_peiyang = "开始培养";

// Chat channel labels stamped on chat lines.
inline constexpr std::string_view str_chat_shout = "【喊话】";
inline constexpr std::string_view str_chat_private = "【私聊】";
inline constexpr std::string_view str_chat_guild = "【行会】";
inline constexpr std::string_view str_chat_group = "【组队】";
inline constexpr std::string_view str_chat_common = "【普通】";
inline constexpr std::string_view str_chat_world = "【世界】";
inline constexpr std::string_view str_chat_horn = "【喇叭】";
inline constexpr std::string_view str_chat_system = "【系统】";
inline constexpr std::string_view str_chat_all = "【综合】";

// Item names of the town-return stone and of the random-teleport stone, as the server spells them.
inline constexpr std::string_view HuiChengShi = "回城石";
inline constexpr std::string_view SuiJiShi = "随机传送石";

inline constexpr std::string_view select_item_to_recycle = "请选择要回收的装备";
inline constexpr std::string_view str_auto_peiyang = "自动培养";
inline constexpr std::string_view str_click_to_stop = "点击停止";
inline constexpr std::string_view str_depot_jifen = "仓库积分";
inline constexpr std::string_view str_huishou_vcoin = "回收可得元宝";
inline constexpr std::string_view str_my_guild = "行会";
// fmt formats: the missing material and the number needed; the page and the page count.
inline constexpr std::string_view str_not_enough = "{}不足，需要{}个";
inline constexpr std::string_view str_pageindex = "页码：{}";
inline constexpr std::string_view str_yabiao_start = "开始押镖";
inline constexpr std::string_view str_yabiao_contine = "继续押镖";
inline constexpr std::string_view str_yabiao_hsing = "正在押镖中";
inline constexpr std::string_view str_yabiao_countfull = "今日押镖次数已用完";
inline constexpr std::string_view str_yabiao_levelfull = "镖车已是最高品质";
inline constexpr std::string_view str_zhaohuanhuwei = "召唤护卫";
inline constexpr std::string_view str_zhaohuihuwei = "召回护卫";

// Item-definition attribute fields that the tips and the better-equipment prompt copy, in order.
struct BaseAttr {
    std::string_view str;
};
std::span<const BaseAttr> BaseAttrs();
// Display label of an attribute key (with or without "Max"); empty when unknown.
std::string_view BaseAttrs2(std::string_view key);
// Labels for the next-level descriptions of the guild skills; empty when unknown.
std::string_view BaseAttrs3(std::string_view key);

std::string_view JobName(int job);
// Numeral word of n from 1 up; empty beyond the table.
std::string_view Nums(int n);
struct NumUnitWords {
    std::string_view wan;
};
inline constexpr NumUnitWords NumUnits{"万"};
// Slot name of a worn position for the enhancement screen; empty when unknown.
std::string_view equipTypeName(int position);

// The allowed name characters: "0".."9", "a".."z", "A".."Z", then the 6763 GB 2312 Chinese
// characters in code-table order. Generated at build time from the code table.
std::span<const char32_t> nameCodePoints();
// The same list as one-character UTF-8 texts.
const std::vector<std::string>& GB2312();
bool isAllowedNameChar(char32_t c);

}  // namespace CString
