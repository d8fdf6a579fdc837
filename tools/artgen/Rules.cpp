/*
 * Turns the name of a picture, with optional hints, into a Look that says what to draw: its kind,
 * size, colour, text and details. lookFor cuts the name into a folder and lower-case words, and
 * classify runs them through a long chain of tests where the first match wins, so the order of the
 * tests is part of the rules. A size is then chosen from a table by kind, overridden by the
 * request and then by the hints. The only shared data are constant tables, so calls don't affect
 * one another.
 */
#include "Rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <iterator>

namespace artgen {

namespace {

// A picture's name as classify sees it. Both parts are lower case, and the tests compare with
// lower-case literals, so a part stored in its original case would stop matching.
struct Words {
    std::string folder;  // lower case, with its trailing '/'
    std::vector<std::string> list;
    // Matches whole words only: "tab" is found in "btn_tab" but not in "table". Use starts for
    // prefixes.
    bool has(std::string_view w) const { return std::find(list.begin(), list.end(), w) != list.end(); }
    bool any(std::initializer_list<std::string_view> ws) const {
        return std::any_of(ws.begin(), ws.end(), [&](std::string_view w) { return has(w); });
    }
    bool starts(std::string_view p) const {
        return std::any_of(list.begin(), list.end(), [&](const std::string& w) { return w.starts_with(p); });
    }
    // Finds f anywhere in the path, so "role/" also matches "createrole/". The trailing '/' in f
    // ties the match to the end of a folder's name.
    bool inFolder(std::string_view f) const { return folder.find(f) != std::string::npos; }
    // Searches from the end, so "img_15tnr_3" gives 3 and not 15. Returns -1 when no word is a
    // number; callers test for that or raise it with max. Looking at the first character is
    // enough, because nameWords doesn't mix digits and other characters in one word.
    int lastNumber() const {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (!it->empty() && std::isdigit(static_cast<unsigned char>((*it)[0]))) {
                // Digits too large for an int leave n at 0, since from_chars doesn't write a value
                // that is out of range.
                int n = 0;
                std::from_chars(it->data(), it->data() + it->size(), n);
                return n;
            }
        return -1;
    }
};

struct Colour {
    std::string_view word;
    uint32_t rgb;
};
// Several words may share one colour. "h" stands for yellow here but for the pressed state in
// stateOf; which one applies depends on the branch of classify that is reached.
constexpr Colour kColours[] = {
    {"red", 0xd2463c},  {"hong", 0xd2463c},   {"green", 0x58b84c}, {"lv", 0x58b84c},    {"blue", 0x4a86d8},
    {"lan", 0x4a86d8},  {"yellow", 0xe2b640}, {"huang", 0xe2b640}, {"h", 0xe2b640},     {"grey", 0x8a8a8a},
    {"gray", 0x8a8a8a}, {"hui", 0x8a8a8a},    {"purple", 0x9a5cd0}, {"zi", 0x9a5cd0},   {"orange", 0xe58a32},
    {"cheng", 0xe58a32}, {"white", 0xe8e8e8}, {"bai", 0xe8e8e8},
};

std::optional<uint32_t> colourWord(const std::string& w) {
    for (const auto& c : kColours)
        if (c.word == w) return c.rgb;
    return std::nullopt;
}

// Works byte by byte. The cast matters because tolower is undefined for negative values, which
// plain char can hold for non-ASCII bytes.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& ch : out) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// The fallback also covers a hint that doesn't start with a number or overflows an int. Trailing
// text is ignored, so "12px" reads as 12.
int hintInt(const Request& r, const char* key, int fallback) {
    auto it = r.hints.find(key);
    if (it == r.hints.end()) return fallback;
    int n = fallback;
    std::from_chars(it->second.data(), it->second.data() + it->second.size(), n);
    return n;
}

// A missing hint and an empty one look the same to callers: both give an empty string.
std::string hint(const Request& r, const char* key) {
    auto it = r.hints.find(key);
    return it == r.hints.end() ? std::string() : it->second;
}

// Needs an exact lower-case match. None means no class was named, and classify then picks one from
// the picture's number.
ItemClass itemClassNamed(std::string_view s) {
    static constexpr std::pair<std::string_view, ItemClass> kNames[] = {
        {"sword", ItemClass::Sword},   {"weapon", ItemClass::Sword},     {"armour", ItemClass::Armour},
        {"helmet", ItemClass::Helmet}, {"ring", ItemClass::Ring},        {"necklace", ItemClass::Necklace},
        {"boots", ItemClass::Boots},   {"potion", ItemClass::Potion},    {"gem", ItemClass::Gem},
        {"scroll", ItemClass::Scroll}, {"box", ItemClass::Box},          {"material", ItemClass::Material},
    };
    for (const auto& [n, c] : kNames)
        if (n == s) return c;
    return ItemClass::None;
}

// Disabled is tested first, so a name with both kinds of word, such as "btn_sel_dis", is Disabled.
State stateOf(const Words& w) {
    if (w.any({"disabled", "disable", "dis", "grey", "gray", "hui", "off"})) return State::Disabled;
    if (w.any({"pressed", "press", "down", "sel", "selected", "on", "light", "h"})) return State::Pressed;
    return State::Normal;
}

// The default size of a look when no widget gives one.
void defaultSize(Look& l) {
    struct Size {
        Kind kind;
        int w, h;
    };
    // Portrait and DollWeapon must keep equal sizes, because the role page stacks the two
    // pictures.
    static constexpr Size kSizes[] = {
        {Kind::Background, 1334, 750}, {Kind::Panel, 96, 96},     {Kind::Header, 320, 48},   {Kind::Button, 160, 60},
        {Kind::Key, 72, 64},           {Kind::Tab, 132, 52},      {Kind::Close, 56, 56},     {Kind::Plus, 48, 48},
        {Kind::Minus, 48, 48},         {Kind::Arrow, 48, 48},     {Kind::CheckBox, 40, 40},  {Kind::CheckMark, 40, 40},
        {Kind::SliderBar, 300, 16},    {Kind::SliderBall, 36, 36}, {Kind::BarTrack, 300, 20}, {Kind::BarFill, 300, 20},
        {Kind::BarLight, 48, 32},      {Kind::Globe, 120, 120},   {Kind::TextField, 240, 44}, {Kind::RedDot, 22, 22},
        {Kind::Badge, 44, 26},         {Kind::Slot, 84, 84},      {Kind::LockedSlot, 84, 84}, {Kind::Lock, 28, 32},
        {Kind::Highlight, 300, 60},    {Kind::Glow, 220, 90},     {Kind::Spinner, 72, 72},   {Kind::Logo, 460, 170},
        {Kind::Portrait, 360, 520},    {Kind::EmptyRole, 220, 320}, {Kind::Marker, 40, 40},  {Kind::ItemIcon, 72, 72},
        {Kind::SkillIcon, 72, 72},     {Kind::Coin, 32, 32},      {Kind::Ingot, 32, 32},     {Kind::Check, 40, 40},
        {Kind::UpArrow, 24, 28},       {Kind::Tag, 44, 44},       {Kind::Emblem, 26, 26},    {Kind::Dot, 24, 24},
        {Kind::ClickRing, 96, 64},     {Kind::Bubble, 60, 40},    {Kind::Banner, 220, 60},    {Kind::Blank, 16, 16},
        {Kind::Shade, 88, 88},         {Kind::DollWeapon, 360, 520}, {Kind::Vignette, 334, 188},
        {Kind::CoinPile, 72, 72},      {Kind::Joystick, 200, 200}, {Kind::JoystickKnob, 90, 90},
    };
    // A kind without a row keeps the size the Look already has.
    for (const auto& s : kSizes)
        if (s.kind == l.kind) l.width = s.w, l.height = s.h;
}

// Tries the specific meanings before the general ones: "btn_close" is a Close because that test
// comes before the button test. Before moving or adding a test, check which names the later ones
// would lose. Gives nullopt when nothing matches.
std::optional<Look> classify(const Words& w, const Request& r, bool jpg) {
    Look l;
    // Returns a copy of l, so the other fields must be set before the call; anything set
    // afterwards would be lost.
    auto is = [&](Kind k) { l.kind = k; return l; };
    // Uses the size asked for, not the default one, which is filled in only after classify
    // returns. A request without a size is therefore not big.
    const bool big = r.width >= 600 || r.height >= 400;

    // An empty picture: a box that shows what lies behind it.
    if (w.any({"null", "empty", "blank", "transparent"})) return is(Kind::Blank);
    // The on-screen joystick: its ring and its knob.
    if (w.any({"rocker", "yaogan", "joystick"}))
        return is(w.any({"btn", "ball", "knob", "point"}) ? Kind::JoystickKnob : Kind::Joystick);
    // Gold, as its icon in bags and on the ground: a pile of coins.
    if (hint(r, "item") == "gold") return is(Kind::CoinPile);
    if (w.inFolder("picicon/") || !hint(r, "item").empty()) {
        l.kind = Kind::ItemIcon;
        l.number = w.lastNumber();
        l.item = itemClassNamed(hint(r, "item"));
        // With no class named, the number picks one, so an icon keeps its class between runs. This
        // takes None as the count of real classes: it must stay the last enumerator.
        if (l.item == ItemClass::None && l.number >= 0) l.item = ItemClass(l.number % int(ItemClass::None));
        // Without a hint, quality goes up one step every 11 numbers and wraps after six: 25 gives
        // 25 / 11 = 2, and 80 gives 7 % 6 = 1. The clamp keeps a hinted value within the six
        // qualities.
        l.quality = std::clamp(hintInt(r, "quality", l.number >= 0 ? (l.number / 11) % 6 : 0), 0, 5);
        return l;
    }
    // A full-screen warning frame: clear in the middle, white toward the edges (tinted by the screen).
    if (w.any({"vignette", "danger"})) return is(Kind::Vignette);
    // A cool-down sweep: a translucent dark disc over a skill icon.
    if (w.starts("skillmask") || w.has("mask")) return is(Kind::Shade);
    // The bottom bar's fold arrows: "z" points left, "y" right.
    if (w.list.size() == 3 && w.list[0] == "n" && w.list[1] == "img" && (w.list[2] == "z" || w.list[2] == "y")) {
        // Directions run clockwise from up: 0 up, 1 right, 2 down, 3 left.
        l.direction = w.list[2] == "z" ? 3 : 1;
        return is(Kind::Arrow);
    }
    // Has to follow the mask test, since "skillmask" also starts with "skill".
    if (w.inFolder("skill/") || w.starts("skill")) {
        l.number = std::max(0, w.lastNumber());
        return is(Kind::SkillIcon);
    }
    // Function icons ("icon-qianghua01.png"): a skill-style badge whose glyph the function's
    // word chooses, so each function keeps its own.
    if (!w.list.empty() && w.list[0] == "icon" && w.list.size() >= 2) {
        // Taking the remainder at each step keeps h below 9973, so h * 31 + c can't overflow an
        // int. Only the second word counts: "icon-qianghua01" and "icon-qianghua02" get the same
        // number.
        int h = 0;
        for (unsigned char c : w.list[1]) h = (h * 31 + c) % 9973;
        l.number = h;
        return is(Kind::SkillIcon);
    }
    // Status icons: an emblem in a colour of the name's own.
    if (w.inFolder("buff/")) {
        static constexpr uint32_t kTints[] = {0x5a8ad0, 0xd05040, 0x3c9a50, 0xe0b040, 0x9a5cd0, 0x40a0b0};
        size_t h = 0;
        // All the words feed the hash in order, numbers included, so names that differ only in
        // their number can get different tints.
        for (const std::string& word : w.list) h = h * 31 + std::hash<std::string>{}(word);
        l.colour = kTints[h % std::size(kTints)];
        return is(Kind::Emblem);
    }
    // A .jpg that got this far is a background whatever its words say. Others need a matching word
    // and a big size; a small picture named just "bg" falls through to the Panel test near the
    // end.
    if (jpg || (w.any({"bg", "back", "background", "beijing"}) && big) || w.starts("bgdadi")) return is(Kind::Background);
    // The role pages' paper doll: clothes as a figure (odd ids a woman's), weapons as a sword,
    // wings as a glow behind them.
    // The role page's doll: the figure and its weapon as two pictures of one size, stacked.
    if (w.inFolder("miniavatar/cloth/")) {
        // Gender is 1 for a man and 2 for a woman. Id 11 gives 2 and id 10 gives 1; a name without
        // a number also gives 1, because -1 % 2 is -1.
        l.gender = w.lastNumber() % 2 == 1 ? 2 : 1;
        l.bare = true;
        return is(Kind::Portrait);
    }
    if (w.inFolder("miniavatar/weapon/")) {
        // Female weapons: 1001 and the ids 5000 above the male ones.
        const int id = w.lastNumber();
        l.gender = id == 1001 || id >= 6000 ? 2 : 1;
        l.number = id;
        return is(Kind::DollWeapon);
    }
    if (w.inFolder("miniavatar/wing/")) return is(Kind::Glow);
    if (w.inFolder("createrole/") || w.inFolder("role/")) {
        if (w.has("mark")) return is(Kind::Marker);
        if (w.has("wu") || w.has("none")) return is(Kind::EmptyRole);
        static constexpr std::pair<std::string_view, int> kJobs[] = {{"zs", 0}, {"zhan", 0}, {"fs", 1},
                                                                     {"fa", 1}, {"ds", 2},   {"dao", 2}};
        // The first job in table order wins: "createrole/zs_2" is job 0, gender 2. With no job
        // word, the name goes on to the tests below.
        for (const auto& [word, job] : kJobs)
            if (w.has(word)) {
                l.job = job;
                l.gender = w.lastNumber() == 2 ? 2 : 1;
                return is(Kind::Portrait);
            }
    }
    // Head portraits of the main screen, "head_" + gender (m, f) + job (zs, fs, ds).
    if (w.list.size() == 2 && w.list[0] == "head" && w.list[1].size() == 3 &&
        (w.list[1][0] == 'm' || w.list[1][0] == 'f')) {
        // Drops the gender letter, so "head_mzs" leaves "zs". The job numbers below must agree
        // with kJobs above.
        const std::string_view job = std::string_view(w.list[1]).substr(1);
        if (job == "zs" || job == "fs" || job == "ds") {
            l.job = job == "zs" ? 0 : job == "fs" ? 1 : 2;
            l.gender = w.list[1][0] == 'f' ? 2 : 1;
            return is(Kind::Portrait);
        }
    }
    // Monster heads, emoticons, VIP marks and the voice bubble of the chat lines.
    if (w.inFolder("monhead/") || w.any({"biaoqing", "qipao"})) return is(Kind::Emblem);
    // "xv3" is split into "xv" and "3" and gives "V3"; without a number the text is "V0".
    if (w.has("xv")) {
        l.text = "V" + std::to_string(std::max(0, w.lastNumber()));
        return is(Kind::Badge);
    }
    // Stage badges of the growth lines, "img_wjie" + the stage.
    if (w.has("img") && w.has("wjie") && w.lastNumber() >= 0) {
        l.text = std::to_string(w.lastNumber()) + "阶";
        return is(Kind::Badge);
    }
    // Rebirth-level pictures, "img_zs_" + the level.
    if (w.has("img") && w.has("zs") && w.lastNumber() >= 0) {
        l.text = std::to_string(w.lastNumber()) + "转";
        return is(Kind::Badge);
    }
    if (w.has("logo")) return is(Kind::Logo);
    if (w.has("close") || w.has("guanbi")) return is(Kind::Close);
    if (w.any({"add", "plus", "jia"})) return is(Kind::Plus);
    if (w.any({"dec", "minus", "sub", "jian"})) return is(Kind::Minus);
    // A name with a word starting with "btn" is kept out, so "btn_arrow_up" becomes an Arrow with
    // direction 0 below.
    if (w.has("up") && w.has("arrow") && !w.starts("btn")) return is(Kind::UpArrow);
    if (w.any({"arrow", "jiantou", "left", "right", "prev", "next"})) {
        // Left is tested before up and down, and a plain "arrow" points right.
        l.direction = w.any({"left", "prev"}) ? 3 : w.has("up") ? 0 : w.has("down") ? 2 : 1;
        return is(Kind::Arrow);
    }
    if (w.any({"cbox", "checkbox", "check", "chk", "fuxuan"}))
        return is(w.any({"cross", "tick", "gou", "mark", "sel", "selected"}) ? Kind::CheckMark : Kind::CheckBox);
    if (w.has("slider") || w.has("huakuai"))
        return is(w.any({"ball", "thumb", "knob"}) ? Kind::SliderBall : Kind::SliderBar);
    // Must come before the bar test, which also accepts "hp" and "mp" and would turn "hp_globe"
    // into a bar.
    if (w.any({"globe", "orb", "qiu"})) {
        l.colour = w.has("mp") || w.has("blue") || w.has("lan") ? 0x3a6fd0 : 0xc8323a;
        return is(Kind::Globe);
    }
    // Comes before the general glow and panel tests, so "bar_light" and "bar_bg" stay parts of a
    // bar. With neither kind of word it is the fill, coloured by what it measures.
    if (w.any({"bar", "progress", "jindu", "exp", "hp", "mp", "loadingbar"})) {
        if (w.any({"light", "glow", "guang"})) return is(Kind::BarLight);
        if (w.any({"bg", "di", "track", "back"})) return is(Kind::BarTrack);
        l.colour = w.has("hp") ? 0xc8423a : w.has("mp") ? 0x3a78d0 : w.has("exp") ? 0x6cc048 : 0xe0a840;
        return is(Kind::BarFill);
    }
    if (w.any({"input", "edit", "textfield", "shuru"})) return is(Kind::TextField);
    if (w.any({"reddot", "redpoint", "rednode", "hongdian", "dot"})) return is(Kind::RedDot);
    // The welfare pages' numbers ("shuzi_" N), day tags ("img_4zi_" N), day backdrops
    // ("img_15tnr_" N) and the kill mark.
    if (w.has("shuzi") || (w.has("zi") && w.has("4")) || w.has("yjs")) {
        const std::string n = std::to_string(std::max(0, w.lastNumber()));
        // A text hint wins. Otherwise "img_4zi_3" gives "第3天", while "shuzi_5" gives plain "5",
        // since "shuzi" is one word and doesn't count as "zi".
        l.text = !hint(r, "text").empty() ? hint(r, "text") : w.has("zi") ? "第" + n + "天" : n;
        l.colour = 0xc89a3a;
        return is(Kind::Tag);
    }
    if (w.has("tnr")) return is(Kind::Panel);
    // The boss screens' privilege and alive marks, difficulties and result words.
    if (w.any({"bosshj", "bosszs", "bosszz", "bossys", "bossws", "nandu", "putong", "kunnan", "mshengli", "mshibai"})) {
        l.text = hint(r, "text");
        return is(Kind::Badge);
    }
    if (w.any({"badge", "jiaobiao", "calingqu", "num"})) {
        l.text = hint(r, "text");
        return is(Kind::Badge);
    }
    // Tabs and keys are tested before buttons, so "btn_tab_sel" is a pressed Tab.
    if (w.any({"tab", "yeqian"})) {
        l.state = stateOf(w);
        return is(Kind::Tab);
    }
    if (w.has("key")) {
        l.state = stateOf(w);
        return is(Kind::Key);
    }
    if (w.any({"btn", "button", "anniu"})) {
        l.state = stateOf(w);
        return is(Kind::Button);
    }
    if (w.any({"title", "header", "biaoti"})) {
        l.text = hint(r, "text");
        return is(Kind::Header);
    }
    if (w.has("gezifeng")) return is(Kind::LockedSlot);
    if (w.any({"lock", "bdlock", "suo"})) return is(Kind::Lock);
    // "selected" and "light" count as looks of their own only here, after tabs, keys and buttons
    // have read them as a state.
    if (w.any({"selected", "select", "xuanzhong", "highlight"})) return is(Kind::Highlight);
    if (w.any({"blink", "glow", "light", "guang"})) return is(Kind::Glow);
    if (w.has("loading") || w.has("spinner")) return is(Kind::Spinner);
    if (w.any({"vcoin", "yuanbao", "ingot"})) {
        l.colour = w.has("bind") ? 0xb8c8e0 : 0xf0c040;
        return is(Kind::Ingot);
    }
    if (w.any({"gmoney", "gold", "coin", "money"})) return is(Kind::Coin);
    if (w.any({"correct", "ok", "gou"})) return is(Kind::Check);
    if (w.has("click")) {
        // Numbers start at 1, so "click" and "click_1" give the same look.
        l.number = std::max(1, w.lastNumber());
        return is(Kind::ClickRing);
    }
    if (w.has("mark") || w.has("arrowhead") || w.has("destination")) return is(Kind::Marker);
    // Title plates (the titles screen, over players' names): the title's name on a gold banner.
    if (w.inFolder("title/")) {
        l.text = hint(r, "text");
        l.colour = 0xc89a3a;
        return is(Kind::Banner);
    }
    if (w.any({"bqfm", "bqjb", "bqxy", "weared", "wear", "equipped"})) {
        l.text = hint(r, "text");
        l.colour = w.has("bqxy") ? 0x9a5cd0 : w.has("bqjb") ? 0xd06a2a : w.has("bqfm") ? 0x707070 : 0x3c9a50;
        return is(Kind::Tag);
    }
    if (w.any({"shen", "sheng"}) || (w.has("item") && w.lastNumber() >= 0 && w.list.size() <= 3)) {
        l.number = std::max(0, w.lastNumber());
        l.colour = w.has("shen") ? 0xe0b040 : w.has("sheng") ? 0xd05040 : 0x5a8ad0;
        return is(Kind::Emblem);
    }
    if (w.any({"itembg", "slot", "cell", "grid", "gezi", "kuang"}) || (w.has("item") && w.has("bg"))) {
        // Names count from 1 and qualities from 0: "slot_3" gives 2. Without a number, -1 - 1 is
        // raised to 0. There is no upper limit here.
        l.quality = std::max(0, w.lastNumber() - 1);
        return is(Kind::Slot);
    }
    if (w.has("bubble")) return is(Kind::Bubble);
    if (w.any({"bg", "panel", "di", "board", "back", "frame", "tips"})) return is(Kind::Panel);
    // A name plate the manifest gives its word: the word level on a gold banner.
    if (!hint(r, "text").empty()) {
        l.text = hint(r, "text");
        l.colour = 0xc89a3a;
        return is(Kind::Banner);
    }
    // Reached only without a text hint, since the block above returns for any text. Only the last
    // word is looked up: "point_red" is a red dot.
    if (!w.list.empty())
        if (auto c = colourWord(w.list.back())) {
            l.colour = *c;
            return is(Kind::Dot);
        }
    // Any other name given a text: that text level on a gold banner (name plates, portraits).
    if (!hint(r, "text").empty()) {
        l.text = hint(r, "text");
        l.colour = 0xc89a3a;
        return is(Kind::Banner);
    }
    return std::nullopt;
}

}  // namespace

// Splits the file name, without folder and extension, at separators, between digits and other
// characters, and where a capital follows a non-capital: "ui/btnClose2.png" gives "btn", "close",
// "2".
std::vector<std::string> nameWords(std::string_view name) {
    size_t slash = name.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    // Cuts at the last dot only; earlier dots act as separators in the loop.
    if (size_t dot = base.find_last_of('.'); dot != std::string_view::npos) base = base.substr(0, dot);
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        // Words are lowered only here because the loop still needs the original case of cur to see
        // where a capital starts a new word. Empty words are dropped, so doubled separators do no
        // harm.
        if (!cur.empty()) out.push_back(lower(cur));
        cur.clear();
    };
    for (size_t i = 0; i < base.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(base[i]);
        if (c == '_' || c == '-' || c == ' ' || c == '.') {
            flush();
            continue;
        }
        const bool digit = std::isdigit(c), upper = std::isupper(c);
        if (!cur.empty()) {
            const bool curDigit = std::isdigit(static_cast<unsigned char>(cur.back()));
            // A run of capitals stays together: "btnOK" gives "btn" and "ok", not "o" and "k".
            if (digit != curDigit || (upper && !std::isupper(static_cast<unsigned char>(cur.back())))) flush();
        }
        cur += char(c);
    }
    // The last word has no separator after it, so it must be stored here.
    flush();
    return out;
}

// Returns nullopt when no rule knows the name; no size or text is worked out then.
std::optional<Look> lookFor(const Request& r) {
    Words w;
    size_t slash = r.name.find_last_of('/');
    w.folder = slash == std::string::npos ? std::string() : lower(r.name.substr(0, slash + 1));
    w.list = nameWords(r.name);
    // The length test keeps the subtraction from wrapping below zero for short names.
    const bool jpg = r.name.size() > 4 && lower(r.name.substr(r.name.size() - 4)) == ".jpg";
    auto look = classify(w, r, jpg);
    if (!look) return std::nullopt;
    defaultSize(*look);
    // The request's size counts only when both sides are given; otherwise the default pair stays
    // whole and its proportions are kept.
    if (r.width > 0 && r.height > 0) look->width = r.width, look->height = r.height;
    // The hints come last and may change one side alone. The clamp covers every source: a 300 x 60
    // request with a "w" of 3000 gives 2048 x 60.
    look->width = std::clamp(hintInt(r, "w", look->width), 4, 2048);
    look->height = std::clamp(hintInt(r, "h", look->height), 4, 2048);
    // Fills only a gap: text built by classify, such as "V3", is kept even when there is a hint.
    if (look->text.empty()) look->text = hint(r, "text");
    return look;
}

// Out-of-range qualities take the nearest end of the table: -1 gives the first colour and 9 the
// last.
uint32_t qualityColour(int quality) {
    static constexpr uint32_t kQuality[] = {0xc8c8c8, 0x5cc050, 0x4a8ae0, 0xa05ce0, 0xe89a30, 0xe04a40};
    return kQuality[std::clamp(quality, 0, 5)];
}

}  // namespace artgen
