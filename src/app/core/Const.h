#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/Geometry.h"

// The client's shared numbers and names. Codes are shared with the server or the native layer,
// so their values are part of those interfaces.
namespace Const {

// ---- Screen geometry -------------------------------------------------------------------------

// The layout design size of the original screens. Note: the running design size is 1334 x 750
// (config), so nothing that places a node on screen should centre with these; use the visible
// area anchors below. center() stays as it is for callers that rely on it.
inline constexpr float WIN_WIDTH = 1136;
inline constexpr float WIN_HEIGHT = 640;

// Samples the visible area (origin and size in design points). Called by every load of the
// table (session build); until then the visible area is the full design size.
void load(engine::Rect visibleArea);
float VISIBLE_X();
float VISIBLE_Y();
float VISIBLE_WIDTH();
float VISIBLE_HEIGHT();
float SCALE_X();
float SCALE_Y();
// Unset until gameScale() first runs after a load.
std::optional<float> SCALE();
// The smaller of SCALE_X and SCALE_Y, computed once per load.
float gameScale();

engine::Vec2 left(float x = 0, float y = 0);
engine::Vec2 right(float x = 0, float y = 0);
engine::Vec2 top(float x = 0, float y = 0);
engine::Vec2 bottom(float x = 0, float y = 0);
// The centre of WIN_WIDTH x WIN_HEIGHT, not of the visible area.
engine::Vec2 center(float x = 0, float y = 0);
engine::Vec2 leftTop(float x = 0, float y = 0);
engine::Vec2 rightTop(float x = 0, float y = 0);
engine::Vec2 leftBottom(float x = 0, float y = 0);
engine::Vec2 rightBottom(float x = 0, float y = 0);

// Colour 1..9 of the shared palette; none for any other index.
std::optional<engine::Color3B> color(int index);

inline constexpr std::string_view FontFile = "DFYuan.ttf";
inline constexpr std::string_view MiniClothPath = "miniavatar/cloth/";
inline constexpr std::string_view MiniWeaponPath = "miniavatar/weapon/";
inline constexpr std::string_view MiniWingPath = "miniavatar/wing/";
inline constexpr std::string_view EffectPath = "effect/";
inline constexpr engine::Color3B COLOR_RED1{255, 0, 0};
inline constexpr engine::Color3B COLOR_GREEN1{0, 255, 0};
inline constexpr engine::Color4B OUTLINE_COLOR1{19, 10, 3, 255};
inline constexpr int WING_TEXTURE_START_ID = 1001;

// The look of the anonymous stranger.
struct AnonymLook {
    std::string_view map;
    int clothMale, clothFemale, weaponMale, weaponFemale;
};
inline constexpr AnonymLook SHENMIREN{"wwdz", 2001, 2002, 2001, 2001};

inline constexpr int SHOW_R_MENU = 1, SHOW_R_VIP = 2, SHOW_R_ACTIVE = 3, SHOW_R_BOSS_ = 4,
                     SHOW_R_TASK = 5;
inline constexpr int MODEL_WING_ID = 1, MODEL_MOUNT_JIE_ID = 2, MODEL_MOUNT_XING_ID = 3;

// ---- Animation data groups, automatic movement, tasks ------------------------------------------

inline constexpr int BIZ_GROUP_CLOTH = 0, BIZ_GROUP_WEAPON = 1, BIZ_GROUP_WEAPON1 = 2,
                     BIZ_GROUP_FABAO = 3, BIZ_GROUP_EFFECT = 4;

inline constexpr int move_to_pos = 0, walk_to_pos = 1, move_to_npc = 2, walk_to_npc = 3,
                     move_to_ghost = 4, move_to_fight = 5;

inline constexpr int TASK_STATE_NUM = 10;
inline constexpr int TASK_STATE_NULL = 0, TASK_STATE_UNACCEPTABLE = 1, TASK_STATE_ACCEPTABLE = 2,
                     TASK_STATE_ACCEPTED = 3, TASK_STATE_COMPLATABLE = 4, TASK_STATE_PASSED = 5;
// The tracker's label of a task state 1..4; empty for any other state.
std::string_view TASK_STATE(int state);
// A task's state value carries the state in its last digit and a further number above it.
constexpr int taskState(int value) { return value % TASK_STATE_NUM; }
constexpr int taskStateExtra(int value) { return value / TASK_STATE_NUM; }

// ---- Actors ----------------------------------------------------------------------------------

inline constexpr int GHOST_NPC = 500, GHOST_PLAYER = 501, GHOST_MONSTER = 502, GHOST_ITEM = 503,
                     GHOST_SLAVE = 504, GHOST_NEUTRAL = 505, GHOST_ROBOT = 507, GHOST_DART = 508,
                     GHOST_MINERAL = 509, GHOST_MONNPC = 510, GHOST_THIS = 999;

// Actor attribute ids (native attribute indexes), then the two client-side ones.
enum GhostAttr : int {
    net_id, net_type, net_cloth, net_weapon, net_mount, net_wing, net_exp, net_x, net_y, net_dir,
    net_speed, net_hp, net_maxhp, net_mp, net_maxmp, net_burden, net_state, net_show, net_fabao,
    net_fashion,
    net_level, net_zslevel, net_job, net_gender, net_dead, net_teamid, net_pkstate, net_pkvalue,
    net_fabaolv, net_collecttime,
    net_isboss, net_china_lv, net_china_id, net_china_online, net_vip, net_name, net_seedname,
    net_love_name, net_team_name, net_guild_name,
    net_guild_title, net_name_pre, net_name_pro, net_item_owner, net_itemtype, net_fight_point,
    net_show_head, net_show_count, net_disapear_time, net_power,
    net_maxpower, net_bemonster, net_attacked_time, net_touch, net_low, net_owner_id, net_ceffect,
    net_create_time, net_img_name, net_scale, net_canstopprepare,
    net_attr_num,
    net_huti, net_dun,
};

enum AvatarAttr : int {
    avatar_id, avatar_type, avatar_state, avatar_x, avatar_y, avatar_dir, avatar_target_x,
    avatar_target_y, avatar_deadanim, avatar_disable_magic, avatar_disable_pre, avatar_disable_run,
    avatar_attr_max,
};
inline constexpr int AVATAR_X = avatar_x, AVATAR_Y = avatar_y;

enum ActionState : int {
    STATE_IDLE, STATE_WALK, STATE_RUN, STATE_PREPARE, STATE_ATTACK, STATE_MAGIC, STATE_INJURY,
    STATE_DIE, STATE_DAZUO, STATE_CAIKUANG, STATE_MIDLE, STATE_MWALK, STATE_MRUN, STATE_JUMP,
    STATE_COUNT,
};

enum MapSwitch : int {
    map_runplayer, map_runmonster, map_pkprohibit, map_pkallow, map_autoalive, map_nointeract,
    map_lockaction, map_wanderfight, map_fightstate, map_count,
};

// ---- Items -----------------------------------------------------------------------------------

inline constexpr int ITEM_BAG_BEGIN = 0, ITEM_BAG_SIZE = 80, ITEM_BAG_END = 120;
inline constexpr int ITEM_DEPOT_BEGIN = 1000, ITEM_DEPOT_SIZE = 25, ITEM_DEPOT_END = 1099;
inline constexpr int ITEM_FASHION_BEGIN = 1500, ITEM_FASHION_SIZE = 80;
inline constexpr int ITEM_LOTTERYDEPOT_BEGIN = 3000, ITEM_LOTTERYDEPOT_SIZE = 300;
inline constexpr int ITEM_XUANJING_BEGIN = 3500, ITEM_XUANJING_SIZE = 140;

inline constexpr int ITEM_WEAPON_POSITION = -4, ITEM_CLOTH_POSITION = -6, ITEM_HAT_POSITION = -8,
                     ITEM_RING1_POSITION = -10, ITEM_RING2_POSITION = -11,
                     ITEM_GLOVE1_POSITION = -12, ITEM_GLOVE2_POSITION = -13,
                     ITEM_NICKLACE_POSITION = -14, ITEM_HUIZHANG_POSITION = -16,
                     ITEM_BELT_POSITION = -18, ITEM_BOOT_POSITION = -20,
                     ITEM_HUJIAN_POSITION = -22, ITEM_HUTUI_POSITION = -24,
                     ITEM_DIAOZHUI_POSITION = -26, ITEM_MIANJU_POSITION = -28,
                     ITEM_TEJIE1_POSITION = -30, ITEM_TEJIE2_POSITION = -31;
inline constexpr int ITEM_BIRTH_POSITION1 = -32, ITEM_BIRTH_POSITION2 = -34,
                     ITEM_BIRTH_POSITION3 = -36, ITEM_BIRTH_POSITION4 = -38,
                     ITEM_BIRTH_POSITION5 = -40, ITEM_BIRTH_POSITION6 = -42,
                     ITEM_BIRTH_POSITION7 = -44, ITEM_BIRTH_POSITION8 = -46;
inline constexpr int ITEM_FASHION_WEAPON_POSITION = -56, ITEM_FASHION_CLOTH_POSITION = -58,
                     ITEM_FABAO_POSITION = -60;
// The worn position of an equipment type id: -2 x floor(t / 10000).
constexpr int wornPosition(int typeId) { return -2 * (typeId / 10000); }

inline constexpr int ITEM_FLAG_BIND = 0x1, ITEM_FLAG_USE_BIND = 0x2, ITEM_FLAG_JIPING = 0x4,
                     ITEM_FLAG_JIANDING = 0x8;

// Where an item cell sits, which decides the actions of its tips window.
inline constexpr std::array<std::pair<std::string_view, int>, 14> TIPS_TYPE{{
    {"bag", 1}, {"body", 2}, {"guild_bag", 4}, {"guild_depot", 5}, {"chat", 6},
    {"chat_item", 7}, {"lottery_depot", 8}, {"depot_bag", 9}, {"depot", 10}, {"trade", 11},
    {"fumo", 12}, {"fabao", 13}, {"xuyuan", 14}, {"huanzhuang", 15},
}};
std::optional<int> tipsType(std::string_view key);

// ---- Codes -----------------------------------------------------------------------------------

inline constexpr int JOB_ZS = 100, JOB_FS = 101, JOB_DS = 102;
inline constexpr int SEX_MALE = 200, SEX_FEMALE = 201, GENDER_MALE = 200, GENDER_FEMALE = 201;
std::string_view job_name(int job);
std::string_view gender_name(int gender);

inline constexpr int ATTACK_MODE_TYPE_ALL = 100, ATTACK_MODE_TYPE_PEACE = 101,
                     ATTACK_MODE_TYPE_GROUP = 102, ATTACK_MODE_TYPE_GUILD = 103,
                     ATTACK_MODE_TYPE_TEAM = 105;

inline constexpr int GUILD_NONE = 0, GUILD_MEMBER = 102, GUILD_DEPUTY = 200, GUILD_LEADER = 1000;
// The title the member screen sends to expel a member (the game server's code).
inline constexpr int GUILD_OUT = 1;
// A title's display name; a title without an entry shows as a member.
std::string_view GUILD_TITLE(int title);
inline constexpr int GUILD_MEMBER_TYPE_ENTERING = 100, GUILD_MEMBER_TYPE_REAL = 101;

inline constexpr int DIR_UP = 0, DIR_UP_RIGHT = 1, DIR_RIGHT = 2, DIR_DOWN_RIGHT = 3,
                     DIR_DOWN = 4, DIR_DOWN_LEFT = 5, DIR_LEFT = 6, DIR_UP_LEFT = 7;
// One tile step of each direction, y growing downward, indexed by direction.
inline constexpr std::array<std::pair<int, int>, 8> DIR_STEP{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

inline constexpr int SKILL_TYPE_PuTongGongJi = 100, SKILL_TYPE_QuanYueDaoFa = 103,
                     SKILL_TYPE_ZhanShenChongZhuang = 104, SKILL_TYPE_LieYanZhan = 105,
                     SKILL_TYPE_ZhuRiJianFa = 106, SKILL_TYPE_TianLeiShu = 201,
                     SKILL_TYPE_HuoQiangShu = 203, SKILL_TYPE_DiYuLeiGuang = 204,
                     SKILL_TYPE_FaShenDun = 205, SKILL_TYPE_BingXuePaoXiao = 206,
                     SKILL_TYPE_LiuXingHuoYu = 207, SKILL_TYPE_TianHunLingFu = 301,
                     SKILL_TYPE_QunYinShu = 302, SKILL_TYPE_QunFuShu = 303,
                     SKILL_TYPE_YouLingZhanJiaShu = 304, SKILL_TYPE_QunTiZhiLiaoShu = 305,
                     SKILL_TYPE_WuJiZhaoHuan = 306, SKILL_TYPE_KuangFengZhou = 307;
// The mining skill (the game server's id).
inline constexpr int SKILL_TYPE_WAKUANG = 401;

struct ChannelTags {
    int ALL, WORLD, CURRENT, GUILD, GROUP, PRIVATE, HORN;
};
inline constexpr ChannelTags CHANNEL_TAG{1, 2, 3, 4, 5, 6, 7};
inline constexpr int CHANNEL_SYSTEM_WILDCARD = 10, CHANNEL_WORLD_WILDCARD = 11,
                     CHANNEL_GUILD_WILDCARD = 12, CHANNEL_GROUP_WILDCARD = 13,
                     CHANNEL_MASTER_WILDCARD = 14;
// Line colours by channel index 1 all, 2 world, 3 private, 4 guild, 5 team, 6 map.
inline constexpr std::array<std::string_view, 6> CHANNEL_CHAT_COLOR{
    "FFFFFF", "FFD700", "FF66CC", "33CCFF", "66FF66", "F0E68C"};

inline constexpr int NETWORK_WIFI = 1, NETWORK_2G = 2, NETWORK_3G = 3, NETWORK_4G = 4;
inline constexpr int NETWORK_IOS_WWAN = 1, NETWORK_IOS_WIFI = 2;

inline constexpr int SDK_SUBMIT_QX_LOGIN_SERVER = 2, SDK_SUBMIT_QX_CREATE_ROLEINFO = 3,
                     SDK_SUBMIT_QX_POST_ROLELEVEL = 4, SDK_SUBMIT_QX_ENTER_GAMEVIEW = 5;

// ---- Name and list tables --------------------------------------------------------------------

// Groups of family names; a random name takes a random family name of a random group.
const std::array<std::array<std::string_view, 8>, 3>& familyName();
// Given names: [0] male (the first is "路人"), [1] female.
const std::array<std::array<std::string_view, 12>, 2>& firstName();
// The numeral word of n from 1 up; empty beyond the table.
std::string_view nums(int n);
// Emoticon codes: entry k (from 1) is shown as "img_biaoqing" + k + ".png".
const std::array<std::string_view, 56>& expressions_item();
// A worn position's slot name; empty for an unknown position.
std::string_view equipTypeName(int position);
// Worn positions of the role sheet's cells img_1.., the zodiac and the illusion cells.
inline constexpr std::array<int, 10> bodyPoses{ITEM_WEAPON_POSITION,   ITEM_CLOTH_POSITION,
                                               ITEM_HAT_POSITION,      ITEM_NICKLACE_POSITION,
                                               ITEM_GLOVE1_POSITION,   ITEM_GLOVE2_POSITION,
                                               ITEM_RING1_POSITION,    ITEM_RING2_POSITION,
                                               ITEM_BELT_POSITION,     ITEM_BOOT_POSITION};
inline constexpr std::array<int, 12> birthPoses{-32, -34, -36, -38, -40, -42,
                                                -44, -46, -48, -50, -52, -54};
inline constexpr std::array<int, 9> huanZhuangPoses{-62, -64, -66, -68, -70, -72, -74, -76, -78};

// ---- Texts -----------------------------------------------------------------------------------

inline constexpr std::string_view str_accept_task = "接受任务";
inline constexpr std::string_view str_finish_task = "完成任务";
inline constexpr std::string_view str_npc = "NPC";
inline constexpr std::string_view str_transfer_point = "传送点";
inline constexpr std::string_view str_relive = "后复活";
inline constexpr std::string_view str_second = "秒";
inline constexpr std::string_view str_soon_relive = "即将复活";
inline constexpr std::string_view str_msg_too_long = "发送内容过长";
inline constexpr std::string_view str_change_voice_model1 = "将语音模式切换为行会模式";
inline constexpr std::string_view str_change_voice_model2 = "将语音模式切换为队伍模式";
inline constexpr std::string_view str_change_voice_model3 = "将语音模式切换为自由模式";
inline constexpr std::string_view str_gLeader = "队长";
inline constexpr std::string_view str_guild_leader = "会长";
inline constexpr std::string_view str_you = "您";
inline constexpr std::string_view str_chat_private = "【私聊】";
inline constexpr std::string_view str_chat_system = "【系统】";

}  // namespace Const
