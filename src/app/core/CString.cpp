/*
 * Serves display labels by key and answers which characters a name may contain. Label lookups scan
 * small constant tables or forward to Const. The name functions all start from one external code
 * point array: nameCodePoints() views it directly, while GB2312() and the sorted copy behind
 * isAllowedNameChar() are built once on first use and then kept for the life of the program.
 */
#include "app/core/CString.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/core/Const.h"

namespace CString::detail {
extern const char32_t kNameChars[];
extern const std::size_t kNameCharCount;
}  // namespace CString::detail

namespace CString {

namespace {
constexpr std::array<BaseAttr, 17> kBaseAttrs{{
    {"mDC"}, {"mDCMax"}, {"mMC"}, {"mMCMax"}, {"mSC"}, {"mSCMax"}, {"mAC"}, {"mACMax"},
    {"mMAC"}, {"mMACMax"}, {"mHpMax"}, {"mMpMax"}, {"mHpMaxPres"}, {"mMpMaxPres"}, {"mLuck"},
    {"mBaoji"}, {"mDrop_luck"},
}};

using Label = std::pair<std::string_view, std::string_view>;
// Current and maximum fields share a label, so "mDC" and "mDCMax" both give "攻击". The array size
// must follow the number of entries, since missing ones would become empty pairs.
constexpr std::array<Label, 40> kAttrLabels{{
    {"mDC", "攻击"}, {"mDCMax", "攻击"}, {"mMC", "魔法"}, {"mMCMax", "魔法"},
    {"mSC", "道术"}, {"mSCMax", "道术"}, {"mAC", "物防"}, {"mACMax", "物防"},
    {"mMAC", "魔防"}, {"mMACMax", "魔防"}, {"mHp", "生命"}, {"mHpMax", "生命"},
    {"mMp", "魔法值"}, {"mMpMax", "魔法值"}, {"mHpMaxPres", "生命加成"},
    {"mMpMaxPres", "魔法值加成"}, {"mLuck", "幸运"}, {"mBaoji", "暴击"},
    {"mDrop_luck", "暴击伤害"}, {"mAccuracy", "准确"}, {"mDodge", "敏捷"},
    {"mAntiMagic", "魔法躲避"}, {"mAntiPoison", "中毒躲避"}, {"mHpRecover", "生命恢复"},
    {"mMpRecover", "魔法恢复"}, {"mPoisonRecover", "中毒恢复"}, {"mMabiProb", "麻痹几率"},
    {"mMabiDura", "麻痹时长"}, {"mDixiaoPres", "伤害抵消"}, {"mFuyuanCd", "复原冷却"},
    {"mFuyuanPres", "复原比例"}, {"mXishouProb", "吸收几率"}, {"mXishouPres", "吸收比例"},
    {"mFantanProb", "反弹几率"}, {"mFantanPres", "反弹比例"}, {"mCurse", "诅咒"},
    {"mAddPower", "内力"}, {"mAddFight", "战斗力"}, {"mHolyDam", "神圣伤害"},
    {"mPkAdd", "PK伤害"},
}};

constexpr std::array<Label, 10> kGuildSkillLabels{{
    {"mDC", "下级攻击"}, {"mMC", "下级魔法"}, {"mSC", "下级道术"}, {"mAC", "下级物防"},
    {"mMAC", "下级魔防"}, {"mHpMax", "下级生命"}, {"mMpMax", "下级魔法值"},
    {"mAccuracy", "下级准确"}, {"mDodge", "下级敏捷"}, {"mBaoji", "下级暴击"},
}};

// Linear search with an exact, case-sensitive match; the first hit wins. The returned view points
// at a string literal, so callers may keep it.
template <std::size_t N>
std::string_view find(const std::array<Label, N>& table, std::string_view key) {
    for (const auto& [k, v] : table)
        if (k == key) return v;
    return {};
}

// Sorted code points for the membership test; the public list keeps code-table order.
const std::vector<char32_t>& sortedNameChars() {
    static const std::vector<char32_t> sorted = [] {
        std::vector<char32_t> v(detail::kNameChars, detail::kNameChars + detail::kNameCharCount);
        // binary_search in isAllowedNameChar() needs ascending order. Sorting a copy leaves the
        // code-table order of the source array intact.
        std::sort(v.begin(), v.end());
        return v;
    }();
    return sorted;
}

// Appends one code point as one, two or three UTF-8 bytes. The three-byte form ends at U+FFFF, so
// c must not be higher; the GB 2312 characters all lie below that.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // For U+4E00 the top four bits give E4, the middle six B8 and the low six 80.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
}  // namespace

std::span<const BaseAttr> BaseAttrs() { return kBaseAttrs; }
std::string_view BaseAttrs2(std::string_view key) { return find(kAttrLabels, key); }
std::string_view BaseAttrs3(std::string_view key) { return find(kGuildSkillLabels, key); }

std::string_view JobName(int job) { return Const::job_name(job); }
std::string_view Nums(int n) { return Const::nums(n); }
std::string_view equipTypeName(int position) { return Const::equipTypeName(position); }

std::span<const char32_t> nameCodePoints() {
    return {detail::kNameChars, detail::kNameCharCount};
}

// Entry i is the UTF-8 form of nameCodePoints()[i], so an index is valid in both lists. The first
// call pays for building all the strings.
const std::vector<std::string>& GB2312() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        v.reserve(detail::kNameCharCount);
        for (char32_t c : nameCodePoints()) {
            std::string s;
            appendUtf8(s, c);
            v.push_back(std::move(s));
        }
        return v;
    }();
    return list;
}

bool isAllowedNameChar(char32_t c) {
    const auto& s = sortedNameChars();
    return std::binary_search(s.begin(), s.end(), c);
}

}  // namespace CString
