#pragma once

#include <cstdint>

// The numbers the native layer shares with the server and with the game client: actor attribute
// ids, ghost types, action states, directions, avatar attribute ids and the ids of the callbacks
// it raises.
namespace native {

enum GhostAttr : int {
    net_id = 0, net_type, net_cloth, net_weapon, net_mount, net_wing, net_exp, net_x, net_y, net_dir,
    net_speed, net_hp, net_maxhp, net_mp, net_maxmp, net_burden, net_state, net_show, net_fabao, net_fashion,
    net_level, net_zslevel, net_job, net_gender, net_dead, net_teamid, net_pkstate, net_pkvalue, net_fabaolv,
    net_collecttime,
    net_isboss, net_china_lv, net_china_id, net_china_online, net_vip, net_name, net_seedname, net_love_name,
    net_team_name, net_guild_name,
    net_guild_title, net_name_pre, net_name_pro, net_item_owner, net_itemtype, net_fight_point, net_show_head,
    net_show_count, net_disapear_time, net_power,
    net_maxpower, net_bemonster, net_attacked_time, net_touch, net_low, net_owner_id, net_ceffect,
    net_create_time, net_img_name, net_scale, net_canstopprepare,
    net_attr_num,
};

// Attributes that hold texts; every other attribute is a number.
constexpr bool isTextAttr(int id) {
    return id == net_name || id == net_seedname || id == net_love_name || id == net_team_name ||
           id == net_guild_name || id == net_name_pre || id == net_name_pro || id == net_img_name;
}

enum GhostType : int {
    GHOST_NPC = 500, GHOST_PLAYER = 501, GHOST_MONSTER = 502, GHOST_ITEM = 503, GHOST_SLAVE = 504,
    GHOST_NEUTRAL = 505, GHOST_ROBOT = 507, GHOST_DART = 508, GHOST_MINERAL = 509, GHOST_MONNPC = 510,
    GHOST_THIS = 999,
};

// Types drawn with body parts (clothes, weapon, wing); escort carts are drawn like players.
constexpr bool isAvatarType(int type) {
    return type == GHOST_PLAYER || type == GHOST_THIS || type == GHOST_ROBOT || type == GHOST_NPC ||
           type == GHOST_SLAVE || type == GHOST_DART;
}

enum ActionState : int {
    STATE_IDLE = 0, STATE_WALK, STATE_RUN, STATE_PREPARE, STATE_ATTACK, STATE_MAGIC, STATE_INJURY, STATE_DIE,
    STATE_DAZUO, STATE_CAIKUANG, STATE_MIDLE, STATE_MWALK, STATE_MRUN, STATE_JUMP, STATE_COUNT,
};

enum AvatarAttr : int {
    avatar_id = 0, avatar_type, avatar_state, avatar_x, avatar_y, avatar_dir, avatar_target_x, avatar_target_y,
    avatar_deadanim, avatar_disable_magic, avatar_disable_pre, avatar_disable_run, avatar_attr_max,
};

// Kinds of an automatic walk (startAutoMoveToPos): the even kinds run where they can, the odd
// ones walk.
enum MoveKind : int {
    move_to_pos = 0, walk_to_pos, move_to_npc, walk_to_npc, move_to_ghost, move_to_fight,
};

// Directions: 0 up, then clockwise; tile y grows downward.
inline constexpr int kDirDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr int kDirDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// The direction of a step (dx, dy), each in -1..1; -1 for (0, 0).
constexpr int dirOf(int dx, int dy) {
    for (int d = 0; d < 8; ++d)
        if (kDirDX[d] == dx && kDirDY[d] == dy) return d;
    return -1;
}

// Callbacks this layer raises through the native event registry.
namespace Callback {
inline constexpr int AFTER_ADD_NET_GHOST = 5;
inline constexpr int WALK_UPDATE = 6;
inline constexpr int SCENE_GAME_ENTER = 12;
inline constexpr int SCENE_GAME_EXIT = 13;
inline constexpr int SCENE_GAME_UPDATE = 14;
inline constexpr int SELECT_SOME_ONE = 15;
inline constexpr int ON_ATTACKED = 16;
inline constexpr int DO_ACTION = 20;
inline constexpr int AUTOMOVE_END = 22;
inline constexpr int MAINROLE_ACTIONSTART = 27;
inline constexpr int MAINROLE_ACTIONEND = 28;
inline constexpr int MAP_MEET = 29;
inline constexpr int MAP_BYE = 30;
inline constexpr int GHOST_DIE = 31;
inline constexpr int MAINROLE_STATUS = 32;
inline constexpr int CAST_SKILL = 34;
inline constexpr int PROTECT_BODY = 38;
inline constexpr int HPMP_CHANGE = 39;
inline constexpr int SET_AVATAR_SCALE = 41;
inline constexpr int PIXES_EFFECT = 42;
inline constexpr int ATTACK_SHUNZHAN = 40;
inline constexpr int PRECHECK_USESKILL = 43;
}  // namespace Callback

}  // namespace native
