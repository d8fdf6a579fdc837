#pragma once

// The packs bought or opened: the gift box (`Panel_module_lihe`), the seven-day pack
// (`Panel_module_qirilibao`), the discount pack (`Panel_module_tehuilibao`) and the mystery pack
// (`Panel_module_smlibao`). The rules hold no widgets.
#include <array>
#include <string_view>

namespace activity {

// The gift box's yuanbao opening is expected to pay with this many yuanbao.
inline constexpr long long kGiftBoxVcoin = 588;
// The seven-day pack: openings left, never below 0; boxes in the layout.
inline int restOpenings(double limit, double opened) { return limit > opened ? int(limit - opened) : 0; }
inline constexpr int kSevenDayBoxes = 7;
// The mystery pack's calendar.
inline constexpr std::array<std::string_view, 8> kMysteryDates{"9月30日", "10月1日", "10月2日", "10月3日",
                                                               "10月4日", "10月5日", "10月6日", "10月7日"};

}  // namespace activity
