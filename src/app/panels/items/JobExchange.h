#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

// The job change's equipment points and the old-job exchange table, without dependencies: the
// exchange screen and the test server's job-change answers read the same table.
namespace itempages {

// Equipment exchange points of a rebirth level (1..16; 0 otherwise).
inline int equipJifen(int64_t zsLevel) {
    constexpr int kPoints[] = {100, 200, 400, 400, 800, 800, 1600, 1600, 3200, 3200};
    if (zsLevel >= 1 && zsLevel <= 10) return kPoints[zsLevel - 1];
    if (zsLevel >= 11 && zsLevel <= 16) return 6400;
    return 0;
}

struct ExchangeRow {
    int warriorId = 0;  // the warrior's piece; the mage's is +1, the taoist's +2
    int points = 0;
};
inline constexpr int kTiers = 13;

namespace detail {

// Rows of the ids in order; the last price stands for the rest.
inline std::vector<ExchangeRow> rows(std::initializer_list<int> ids, std::initializer_list<int> points) {
    std::vector<ExchangeRow> out;
    auto p = points.begin();
    for (int id : ids) {
        out.push_back({id, *p});
        if (p + 1 != points.end()) ++p;
    }
    return out;
}

// Weapon, clothes, divine and holy weapon, divine and holy clothes of one suffix.
inline std::vector<ExchangeRow> weaponTier(int suffix, std::initializer_list<int> points) {
    return rows({20000 + suffix, 30000 + suffix, 21000 + suffix, 22000 + suffix, 31000 + suffix, 32000 + suffix},
                points);
}

// Helmet, necklace, bracelet, ring, belt and boots of one suffix: plain, then divine and holy
// when they have a price.
inline std::vector<ExchangeRow> jewelTier(int suffix, int plain, int divine = 0, int holy = 0) {
    std::vector<ExchangeRow> out;
    const std::pair<int, int> kinds[] = {{0, plain}, {1000, divine}, {2000, holy}};
    for (const auto& [variant, price] : kinds) {
        if (price <= 0) continue;
        for (int c : {40000, 70000, 60000, 50000, 90000, 100000}) out.push_back({c + variant + suffix, price});
    }
    return out;
}

}  // namespace detail

// Tier t (1..13) at index t - 1.
inline const std::array<std::vector<ExchangeRow>, kTiers>& exchangeTiers() {
    using namespace detail;
    static const std::array<std::vector<ExchangeRow>, kTiers> tiers{
        rows({20018, 30018, 40020, 70020, 60020, 50020, 90020, 100020}, {50, 32, 16}),
        rows({20021, 30021, 40023, 70023, 60023, 50023, 90023, 100023}, {100, 64, 32}),
        weaponTier(24, {200, 128, 300, 192, 600, 384}),
        jewelTier(26, 64, 96, 192),
        weaponTier(27, {400, 256, 600, 384, 1200, 768}),
        jewelTier(29, 128, 192, 384),
        weaponTier(30, {800, 512, 1200, 768, 2400, 1536}),
        jewelTier(32, 256, 384, 768),
        weaponTier(33, {1600, 1024, 2400, 1536, 4800, 3072}),
        jewelTier(35, 512, 768, 1536),
        rows({20036, 30036}, {3200, 2048}),
        jewelTier(38, 1024),
        jewelTier(41, 1536),
    };
    return tiers;
}

inline constexpr int kGenderFemale = 201;

// The piece of a row for a job (100, 101, 102) and gender: clothes of a female role +5000.
inline int pieceOf(int warriorId, int job, int gender) {
    int id = warriorId + std::clamp(job - 100, 0, 2);
    if (gender == kGenderFemale && id / 10000 == 3) id += 5000;
    return id;
}

// The row of a tier (1..13) and index (from 1), if any.
inline const ExchangeRow* exchangeRow(int tier, int index) {
    if (tier < 1 || tier > kTiers) return nullptr;
    const auto& rows = exchangeTiers()[size_t(tier - 1)];
    return index >= 1 && size_t(index) <= rows.size() ? &rows[size_t(index - 1)] : nullptr;
}

}  // namespace itempages
