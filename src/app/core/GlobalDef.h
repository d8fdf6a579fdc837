#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

// The "G_..." globals: one table of named values, written by the defaults, the settings store
// and the server's pushed settings. The known names are an enum, so hot readers index the table
// directly (G().num(GKey::G_DANGER_HP)); reading by name costs one hash lookup.

// X(name, default) for every number default, T(name, default) for the text ones, in load order.
#define CLIENT_GLOBAL_DEFAULTS(X, T)                                                               \
    X(G_AutoLiehuo, 1) X(G_AutoZhuri, 1) X(G_AutoShield, 0) X(G_AutoCall, 1) X(G_ShieldGSM, 0)     \
    X(G_SmartGoHome, 0) X(G_SmartGoHomePercent, 0) X(G_AutoRetrieve, 0) X(G_AutoBanyue, 0)         \
    X(G_AutoRoar, 0) X(G_AutoLock, 1) X(G_AutoHuoqiang, 0) X(G_PerformanceModel, 0)                \
    X(G_ShieldEffect, 0) X(G_AutoPick, 1) X(G_SwitchMusic, 0) X(G_SwitchEffect, 0)                 \
    X(G_IsAutoDrugHp, 1) X(G_AutoDrugHp, 60) X(G_IsAutoFlyHp, 1) X(G_AutoFlyHp, 30)                \
    X(G_AutoBuyDrug, 0) X(G_AutoFightBack, 0)                                                      \
    X(G_AutoPickDrug, 0) X(G_AutoPickJinbi, 0) X(G_AutoPickCaiLiao, 1) X(G_AutoPickOther, 1)       \
    X(G_IsAutoPickEquip, 1) X(G_AutoPickEquip, 0)                                                  \
    X(G_AutoYYWorld, 1) X(G_AutoYYGuild, 1) X(G_AutoYYPrivate, 1) X(G_AutoYYNear, 1)               \
    X(G_AutoYYGroup, 1) X(G_AutoYYHorn, 1)                                                         \
    X(G_ShieldMon, 0) X(G_ShieldPet, 0) X(G_ShieldWing, 0) X(G_ShieldGuild, 0) X(G_ShieldTitle, 0) \
    X(G_ShieldMusic, 0) X(G_ShieldSound, 0)                                                        \
    X(G_RefuseFriend, 0) X(G_RefuseTrade, 0) X(G_ShieldSZWeapon, 0) X(G_ShieldSZCloth, 0)          \
    X(G_RefuseMarry, 0)                                                                            \
    X(G_AVATAR_PLAYER_SCALE, 10000)                                                                \
    T(G_AnonymName, "<神秘人>")                                                                    \
    X(G_AnonymClothMale, 20001) X(G_AnonymClothFemale, 25001) X(G_AnonymWeaponMale, 10001)         \
    X(G_AnonymWeaponFemale, 10001) X(G_WakuangWeaponMale, 10005) X(G_WakuangWeaponFemale, 10005)   \
    X(G_AttackGuild, 0) X(G_AttackCamp, 0) X(G_AttackWwdz, 0) X(G_Chat_Show_Voice_Msg, 0)          \
    X(G_Chat_Auto_Voice, 0)                                                                        \
    X(TILE_CENTER_WIDTH, 32) X(TILE_CENTER_HEIGHT, 21.5)                                           \
    X(G_AVATAR_NPC_SCALE, 9000) X(G_AVATAR_MON_SCALE, 10000) X(G_MOFADUN_SCALEX, 100)              \
    X(G_MOFADUN_SCALEY, 100) X(G_SHUNZHAN_MINBLOOD, 30000) X(G_SHUNZHAN_DELAYTIME, 2)              \
    X(G_DANGER_HP, 20) X(G_WEAPON_GENDER_DIFF, 0) X(G_LOGIN_DAYS, 1) X(G_DART_TYPE_PLAYER, 1)      \
    X(G_DART_TYPE_PLAYER_WING1, 1005) X(G_DART_TYPE_PLAYER_WING2, 1006)                            \
    X(G_DART_TYPE_PLAYER_WING3, 1007) X(G_DART_TYPE_PLAYER_WING4, 1008)                            \
    X(G_DART_TYPE_PLAYER_HUTI1, 5) X(G_DART_TYPE_PLAYER_HUTI2, 6) X(G_DART_TYPE_PLAYER_HUTI3, 7)   \
    X(G_DART_TYPE_PLAYER_HUTI4, 8)                                                                 \
    X(G_Cache_Limit, 300) X(G_RENDER_TICK, 23) X(G_RUN_RENDER_TICK, 26) X(G_AVATAR_LIMIT, 60)      \
    X(G_RECOVERHP_IMGSCALE, 70) X(G_IDLE_CHECK_STEP, 5) X(G_PREPARE_NETTIME, 200)                  \
    X(G_PREPARE_TIME_ZS, 140) X(G_PREPARE_TIME_OTHER, 410) X(G_PREPARE_TIME_MAX, 750)              \
    X(G_WALK_KEYFRAMECOUNT, 8)

enum class GKey : std::size_t {
#define CLIENT_GLOBAL_KEY(name, value) name,
    CLIENT_GLOBAL_DEFAULTS(CLIENT_GLOBAL_KEY, CLIENT_GLOBAL_KEY)
#undef CLIENT_GLOBAL_KEY
    Count_
};

class Globals {
public:
    using Value = std::variant<double, std::string>;

    Globals();

    double num(GKey key) const { return asNum(values_[static_cast<std::size_t>(key)]); }
    const Value& value(GKey key) const { return values_[static_cast<std::size_t>(key)]; }
    // A text global; a number global reads as its decimal text.
    std::string text(GKey key) const { return asText(values_[static_cast<std::size_t>(key)]); }
    void set(GKey key, Value v) { values_[static_cast<std::size_t>(key)] = std::move(v); }

    // By name. An unknown name reads as 0 / "" and has() is false.
    bool has(std::string_view name) const;
    double num(std::string_view name) const;
    std::string text(std::string_view name) const;
    // Sets a global by name; a name outside the defaults becomes a new global (settings mirrors).
    void set(std::string_view name, Value v);
    // Sets only a global that the defaults know (server-pushed settings); false otherwise.
    bool setKnown(std::string_view name, Value v);
    // The key of a known name.
    static bool keyOf(std::string_view name, GKey& out);

    // Writes every default over the current values and drops names added by set().
    void loadDefaults();

    static std::string_view name(GKey key);

private:
    static double asNum(const Value& v);
    static std::string asText(const Value& v);
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<Value> values_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> extraIndex_;
};

// The process-wide globals table.
Globals& G();

namespace GlobalDef {
// Loads the defaults (every full reload does, before the settings store writes its mirrors).
void load();
}  // namespace GlobalDef
