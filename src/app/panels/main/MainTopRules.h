#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct NetChat;

// The rules of the top of the main screen (top bar, target frame, mini map, mini chat, self box)
// that need no widget: kept apart so the screens and their tests share one version.
namespace maintop {

// ---- target frame: HP in layers of one million ----
inline constexpr int64_t BASE_HP = 1000000;

struct HpLayers {
    // Colour bar (1 to 5) of the layer that holds the HP now, and the fraction it is filled.
    int bar = 1;
    double fraction = 0;
    // Colour bar of the full layer beneath it; 0 when there is none (a single bar).
    int beneath = 0;
    // Number of layers that still hold HP; 0 while the lowest layer holds all that is left.
    int counter = 0;
};
// hp is clamped to [0, maxHp]; a maximum of 0 or less gives an empty single bar.
HpLayers hpLayers(int64_t hp, int64_t maxHp);
// hp / maxHp in [0, 1]; 0 for a maximum of 0 or less.
double hpFraction(int64_t hp, int64_t maxHp);
// The lag bar's slide time from one per cent value to another: 0.08 s per point.
double lagSeconds(double fromPercent, double toPercent);
// The drop text's pieces ("_" separated; an empty text is one piece).
std::vector<std::string> dropPieces(std::string_view text);
// A name without its digits.
std::string withoutDigits(std::string_view name);
// The portrait of a job (100..102) and gender (200, 201) ("head_mzs"), empty for any other pair;
// the team screens' heads are these pictures.
std::string portraitOf(int job, int gender);
// The same as a file name ("head_mzs.png"); "" as above.
std::string portraitFile(int job, int gender);

// ---- top bar ----
struct TopButton {
    std::string_view name;
    int rows;  // 1, 2 or 3 (both rows)
    bool hiddenAtBuild;
    std::string_view screen;
};
const std::vector<TopButton>& topButtons();
const TopButton* topButton(std::string_view name);
// One row laid out right-aligned at the anchor: x of each visible button, in row order (a
// hidden one keeps its x). widths and xs are in row order.
std::vector<float> layoutRow(const std::vector<float>& xs, const std::vector<float>& widths,
                             const std::vector<bool>& visible, float anchor);

// ---- mini map ----
std::span<const std::string_view> noMapWindowPieces();
std::span<const std::string_view> noCompanionPieces();
bool matchesAny(std::string_view mapId, std::span<const std::string_view> pieces);
// "minimap/00042.jpg"
std::string miniMapPicture(int miniMapId);
inline constexpr std::string_view kSafeArea = "安全区";
std::string clockText(int hours, int minutes);

// ---- mini chat ----
struct ChatView {
    std::string ownName;
    bool showVoiceText = false;  // G_Chat_Show_Voice_Msg == 1
};
// The rich-text line of one chat line. Names and texts typed by players are escaped (other
// players' texts pass the markup sanitizer) before they are put into markup.
std::string changeModel(const NetChat& chat, const ChatView& view);
// The emoticon codes of a line replaced by their pictures, at most four in all.
std::string replaceEmoticons(const std::string& text);
// The channel number (1 to 6) of a channel label.
int channelOf(std::string_view label);

// ---- self box ----
struct AttackMode {
    int code;
    std::string_view mainTitle, menuTitle, description;
};
const AttackMode* attackMode(int code);
// The menu after an answer: the button's mode and the three entries. A forced answer moves
// only the button; a normal one swaps the chosen entry with the button; an unknown code or one
// no entry holds changes nothing.
struct ModeMenu {
    int button = 101;
    int entries[3] = {100, 102, 103};
};
ModeMenu answerMode(ModeMenu menu, int mode, bool forced);
// "2时5分" for 7500 seconds.
std::string playTimeText(int64_t seconds);

}  // namespace maintop
