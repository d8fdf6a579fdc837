/*
 * Computes the numbers and texts of the fabao screens from their arguments and constant tables,
 * without keeping state. Items and status descriptions are first brought into Values, a low and a
 * high end per attribute row, which can then be summed, scaled by a rate and turned into labelled
 * rows. The row order is shared by Values, kLabels and the marks, so a change to it has to reach
 * all of them. A second group handles the enchant slots: which are open, how they look and which
 * bag cores fit.
 */
#include "app/panels/growth/FabaoRules.h"

#include <array>

#include "app/ui/ItemSource.h"

namespace fabao {

namespace {

// Entry k is level k + 1, the order boostRow indexes by. Leaving out a row would still compile and
// put zeros at the end.
constexpr std::array<BoostRow, kTopBoost> kBoost{{
    {100, 500000, 1, 10000, 0, 0},     {250, 550000, 2, 9000, 0, 0},      {450, 600000, 3, 8000, 0, 0},
    {700, 700000, 4, 7000, 0, 0},      {1000, 800000, 5, 6000, 0, 0},     {1400, 1000000, 6, 5500, 1, 1},
    {1900, 1200000, 7, 5000, 1, 1},    {2500, 1400000, 8, 4500, 1, 1},    {3200, 1600000, 9, 4000, 1, 1},
    {4000, 1800000, 10, 3500, 1, 1},   {5100, 2000000, 12, 2500, 1, 1},   {6500, 2500000, 14, 1500, 1, 1},
    {8200, 3000000, 16, 1000, 1, 1},   {10200, 3500000, 18, 800, 1, 1},   {12500, 4000000, 20, 700, 1, 1},
    {15300, 4500000, 22, 600, 1, 1},   {18600, 5000000, 24, 500, 1, 1},   {22400, 5500000, 26, 400, 1, 1},
    {26700, 6000000, 28, 300, 1, 1},   {31500, 7000000, 30, 200, 1, 1},
}};

// Indexed by series first and grade second, both from 0, as lookOf reads it.
constexpr const char* kNames[5][5] = {
    {"img_renjie.png", "img_dijie.png", "img_tianjie.png", "img_dashenjie.png", "img_chuangshishenji.png"},
    {"fbname_qz1.png", "fbname_qz2.png", "fbname_qz3.png", "fbname_qz4.png", "fbname_qz5.png"},
    {"fbname_dhz1.png", "fbname_dhz2.png", "fbname_dhz3.png", "fbname_dhz4.png", "fbname_dhz5.png"},
    {"fbname_dfz1.png", "fbname_dfz2.png", "fbname_dfz3.png", "fbname_dfz4.png", "fbname_dfz5.png"},
    {"fbname_yhs1.png", "fbname_yhs2.png", "fbname_yhs3.png", "fbname_yhs4.png", "fbname_yhs5.png"},
};

// The first label is empty because the attack's label depends on the job and comes from
// attackLabel.
constexpr const char* kLabels[kRows] = {"", "物理防御:", "魔法防御:", "生命上限:", "暴击几率:", "暴击伤害加成:"};

// Ranges print both ends and Hp prints one number; the remaining rows hold hundredths of a
// percent, so 250 stands for 2.5 percent.
std::string valueText(const Values& v, int row) {
    if (isRange(row)) return std::to_string(v.lo[size_t(row)]) + "-" + std::to_string(v.hi[size_t(row)]);
    if (row == Hp) return std::to_string(v.lo[size_t(row)]);
    return percentText(v.lo[size_t(row)]);
}

// The decisive value of "has": the maximum of a range.
int64_t decisive(const Values& v, int row) { return isRange(row) ? v.hi[size_t(row)] : v.lo[size_t(row)]; }

}  // namespace

const BoostRow* boostRow(int level) { return level >= 1 && level <= kTopBoost ? &kBoost[size_t(level - 1)] : nullptr; }

// A level outside the table has rate 0, and boosted() then yields zeros.
int boostRate(int level) {
    const BoostRow* r = boostRow(level);
    return r ? r->zf : 0;
}

// The rate is in ten-thousandths. 333 at rate 250 is 83250, giving 8; -333 gives -9, where plain
// C++ division would cut toward zero to -8.
int64_t boostOf(int64_t value, int64_t rate) {
    const int64_t p = value * rate;
    // Floor division, also for a negative product.
    return p >= 0 ? p / 10000 : -((-p + 9999) / 10000);
}

Values& Values::operator+=(const Values& o) {
    for (size_t k = 0; k < kRows; ++k) {
        lo[k] += o.lo[k];
        hi[k] += o.hi[k];
    }
    return *this;
}

Values ofItem(const ItemDef& d, int job) {
    Values v;
    // Any job other than 100 and 101 takes the mSC pair.
    const auto [atk, atkMax] = job == 100 ? std::pair{d.mDC, d.mDCMax} : job == 101 ? std::pair{d.mMC, d.mMCMax} : std::pair{d.mSC, d.mSCMax};
    // Single values go into both ends, so sums and scaling treat them like ranges. mDrop_luck
    // fills the row labelled "暴击伤害加成".
    v.lo = {atk, d.mAC, d.mMAC, d.mHpMax, d.mBaoji, d.mDrop_luck};
    v.hi = {atkMax, d.mACMax, d.mMACMax, d.mHpMax, d.mBaoji, d.mDrop_luck};
    return v;
}

Values ofStatus(const StatusDesp& d, int job) {
    Values v;
    const auto [atk, atkMax] = job == 100 ? std::pair{d.mDC, d.mDCmax} : job == 101 ? std::pair{d.mMC, d.mMCmax} : std::pair{d.mSC, d.mSCmax};
    v.lo = {atk, d.mAC, d.mMAC, d.mHPmax, d.mBaojiProb, d.mBaojiPres};
    v.hi = {atkMax, d.mACmax, d.mMACmax, d.mHPmax, d.mBaojiProb, d.mBaojiPres};
    return v;
}

// Returns the product alone; the base values are not added in.
Values boosted(const Values& v, int64_t rate) {
    Values out;
    for (size_t k = 0; k < kRows; ++k) {
        out.lo[k] = boostOf(v.lo[k], rate);
        out.hi[k] = boostOf(v.hi[k], rate);
    }
    return out;
}

const StatusDesp* statusDespOf(const RoleStatus& status, const StatusDesps& desps) {
    // The key joins id and param: id 12 with param 3 looks up 12003. An unknown key gives null.
    auto it = desps.find(status.id * 1000 + status.param);
    return it == desps.end() ? nullptr : &it->second;
}

// Buffs the role lacks, or that have no description, are skipped. Values add up over the buffs,
// but a row has one mark, so when two buffs raise it the later one in kEnchantBuffs is named.
EnchantSum enchantSum(const std::map<int, RoleStatus>& statuses, const StatusDesps& desps, int job) {
    EnchantSum sum;
    for (int id : kEnchantBuffs) {
        auto st = statuses.find(id);
        if (st == statuses.end()) continue;
        const StatusDesp* d = statusDespOf(st->second, desps);
        if (!d) continue;
        const Values v = ofStatus(*d, job);
        sum.values += v;
        for (size_t k = 0; k < kRows; ++k)
            if (v.lo[k] > 0) sum.marks[k] = " [" + d->mName + "]";
    }
    return sum;
}

std::string attackLabel(int job) { return job == 100 ? "物理攻击:" : job == 101 ? "魔法攻击:" : "道术攻击:"; }

std::vector<AttrRow> rowsOf(const Values& v, int job) {
    std::vector<AttrRow> rows;
    for (int k = 0; k < kRows; ++k)
        rows.push_back({k == Attack ? attackLabel(job) : kLabels[k], valueText(v, k), decisive(v, k) > 0, {}});
    return rows;
}

std::vector<AttrRow> rowsOf(const EnchantSum& sum, int job) {
    std::vector<AttrRow> rows = rowsOf(sum.values, job);
    for (size_t k = 0; k < rows.size(); ++k) rows[k].mark = sum.marks[k];
    return rows;
}

// Drops rows whose low end is not positive, the same test that sets the marks in enchantSum.
std::vector<AttrRow> buffRows(const StatusDesp& desp, int job) {
    const Values v = ofStatus(desp, job);
    std::vector<AttrRow> all = rowsOf(v, job), out;
    for (size_t k = 0; k < all.size(); ++k)
        if (v.lo[k] > 0) out.push_back(all[k]);
    return out;
}

// The last digit is the series and the tens digit the grade; higher digits are ignored. 23 gives
// "880203", img_fabaodm2.png and fbname_dhz2.png.
std::optional<Look> lookOf(int typeId) {
    const int grade = typeId / 10 % 10, series = typeId % 10;
    if (typeId < 0 || grade < 1 || grade > 5 || series < 1 || series > 5) return std::nullopt;
    return Look{"88020" + std::to_string(series), "uiimage/img_fabaodm" + std::to_string(grade) + ".png",
                kNames[series - 1][grade - 1]};
}

std::string levelText(int64_t level) { return std::to_string(level) + "/20级"; }
// Rounds down to whole 万: 15500 reads "1万".
std::string wanText(int64_t amount) { return std::to_string(amount / 10000) + "万"; }
std::string percentText(int64_t hundredths) { return kit::numberText(double(hundredths) / 100) + "%"; }
std::string lossText(int64_t lvsub) { return "(本次失败增幅等级-" + std::to_string(lvsub) + ")"; }
std::string scrollText(int64_t count) { return "法宝增幅保护卷*" + std::to_string(count); }

std::optional<int> enchantBuff(int kind) {
    if (kind < 1 || kind > int(kEnchantBuffs.size())) return std::nullopt;
    return kEnchantBuffs[size_t(kind - 1)];
}

std::vector<int> slotCodes(const platform::Json& fumo) {
    std::vector<int> codes;
    if (!fumo.is_array()) return codes;
    // An entry that is not an integer becomes 0, an empty slot, instead of being skipped, so the
    // later codes keep their slot numbers.
    for (const auto& c : fumo) codes.push_back(c.is_number_integer() ? c.get<int>() : 0);
    return codes;
}

bool slotOpen(int slot, int64_t level) {
    return slot >= 1 && slot <= int(kSlotOpening.size()) && level >= kSlotOpening[size_t(slot - 1)];
}

// Lists the bag positions of cores that fit the slot. No kind may sit in two slots, so a core
// whose kind another slot holds is left out.
Candidates candidates(int slot, const std::vector<int>& codes, const std::vector<BagCore>& bag, bool open) {
    Candidates out;
    if (slot < 1 || size_t(slot) > codes.size()) return out;
    const int own = codes[size_t(slot - 1)];
    // The first slot (from 1) holding a core of this kind; 0 when none does.
    auto holder = [&](int code) {
        for (size_t k = 0; k < codes.size(); ++k)
            if (codes[k] > 0 && coreKind(codes[k]) == coreKind(code)) return int(k + 1);
        return 0;
    };
    for (const BagCore& core : bag) {
        const int at = holder(core.code);
        // A filled slot offers cores of unused kinds as replacements, and of its own kind just
        // those with a higher code; that upgrade alone makes it glow. The open flag is not
        // consulted here.
        if (own > 0) {
            if (core.code == own) continue;
            if (at == 0) {
                out.positions.push_back(core.pos);
            } else if (at == slot && own < core.code) {
                out.positions.push_back(core.pos);
                out.glow = true;
            }
        } else if (open && at == 0) {
            out.positions.push_back(core.pos);
            out.glow = true;
        }
    }
    return out;
}

SlotLook slotLook(int slot, int code, int64_t level) {
    SlotLook look;
    if (slotOpen(slot, level)) {
        look = {true, "btn_fb+02.png", "可附魔", "附 魔", {220, 250, 10}};
    } else {
        // A slot number outside the table shows level 0 instead of reading past the end.
        const int at = slot >= 1 && size_t(slot) <= kSlotOpening.size() ? kSlotOpening[size_t(slot - 1)] : 0;
        look = {false, "btn_fb+01.png", "增幅" + std::to_string(at) + "级开启", "附 魔", {220, 220, 220}};
    }
    // A filled slot offers replacement, whichever branch chose the look.
    if (code > 0) look.title = "更 换";
    return look;
}

}  // namespace fabao
