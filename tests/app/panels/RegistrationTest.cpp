// Every panel name the client's code and data use is registered or listed as still to build, and
// the list of screens still to build holds only screens that are not built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/manager/PanelComponent.h"
#include "app/manager/ScreensToBuild.h"
#include "app/manager/Panel.h"
#include "platform/Json.h"

namespace fs = std::filesystem;

namespace {

// The bytes come back unchanged because of the binary mode, so offsets found later index the text
// as stored. A file that cannot be opened gives an empty string, and the scan then finds no names
// in it.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An empty literal is no word, nor is one with a blank: "Panel_a" passes, "a Panel of g" does not.
// The cast to unsigned char is needed because isalnum is undefined for negative char values, which
// UTF-8 bytes can be.
bool isWord(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// The text before `at` without trailing blanks.
std::string_view before(const std::string& text, size_t at) {
    // The view points into `text`, so the caller's string must outlive it, and `at` must not lie
    // past the end of that string.
    std::string_view v(text.data(), at);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    return v;
}

// A string of blanks alone gives an empty result, so the callers' comparison with a lone "," or
// ":" fails on it.
std::string trimmed(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

struct Literal {
    // `begin` is the index of the opening quote and `end` that of the closing one, so the text
    // between two literals runs from the first one's end + 1 up to the next one's begin.
    size_t begin, end;  // of the quotes
    std::string text;
};

// The string literals of C++ source or JSON, skipping comments, character literals, escapes and
// raw strings.
std::vector<Literal> literals(const std::string& t) {
    // One pass from left to right in which each branch moves `i` past the whole construct it
    // recognised. A quote inside a comment or a character literal therefore never opens a string.
    std::vector<Literal> out;
    size_t i = 0;
    while (i < t.size()) {
        if (t.compare(i, 2, "//") == 0) {
            i = t.find('\n', i);
            if (i == std::string::npos) break;
        } else if (t.compare(i, 2, "/*") == 0) {
            i = t.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (t[i] == '\'') {
            // Steps over the escaped character as well, so the quote in '\'' does not end the
            // literal early.
            for (++i; i < t.size() && t[i] != '\''; ++i)
                if (t[i] == '\\') ++i;
            ++i;
        } else if (t[i] == 'R' && i + 1 < t.size() && t[i + 1] == '"') {
            // A raw string ends only at its own delimiter: R"x(...)x" is closed by )x", built here
            // from the text between the quote and the bracket. The contents are skipped and give
            // no literal. This branch must come before the plain quote, which would otherwise read
            // the text as an ordinary string.
            const size_t open = t.find('(', i);
            if (open == std::string::npos) break;
            const std::string close = ")" + t.substr(i + 2, open - i - 2) + "\"";
            const size_t end = t.find(close, open);
            if (end == std::string::npos) break;
            i = end + close.size();
        } else if (t[i] == '"') {
            Literal lit{i, i, {}};
            for (++i; i < t.size() && t[i] != '"'; ++i) {
                // Drops the backslash and keeps the character after it, so an escaped quote
                // becomes part of the text and does not end the literal.
                if (t[i] == '\\') ++i;
                if (i < t.size()) lit.text += t[i];
            }
            lit.end = i++;
            out.push_back(std::move(lit));
        } else {
            ++i;
        }
    }
    return out;
}

// Panel names in a text with where they stand: quoted screen class-like names, the first
// argument of the framework's calls, and the `str` / `pName` field of open and close records.
void collectNames(const std::string& text, const std::string& where, std::map<std::string, std::string>& out) {
    // Each entry includes its opening bracket, so a match means that the literal is the call's
    // first argument.
    static const char* calls[] = {"open(",          "close(",          "isPanelOpened(", "isPanelVisible(",
                                  "setPanelVisible(", "getPanelByName(", "getWidgetByName(", "getPanelState(",
                                  "getTargetNode(",   "setPanelData("};
    const std::vector<Literal> lits = literals(text);
    for (size_t k = 0; k < lits.size(); ++k) {
        const Literal& lit = lits[k];
        // The skipped literal stays in `lits`, so lits[k - 1] is still the true neighbour of the
        // next one.
        if (!isWord(lit.text)) continue;
        const std::string_view prev = before(text, lit.begin);
        // The prefix alone marks a name wherever it stands, even in a plain assignment such as n =
        // "Layer_f".
        bool panel = lit.text.rfind("Panel_", 0) == 0 || lit.text.rfind("Layer_", 0) == 0;
        for (const char* c : calls) {
            const std::string_view call(c);
            // The character before the call must not be a letter or digit: `lm->open("x")` counts,
            // `fopen("x")` does not. The size test covers a call that starts the text, where there
            // is no character before it.
            if (prev.ends_with(call) &&
                (prev.size() == call.size() || !std::isalnum(static_cast<unsigned char>(prev[prev.size() - call.size() - 1]))))
                panel = true;
        }
        // {"str", "NAME"} and {"pName", "NAME"}
        if (k > 0 && (lits[k - 1].text == "str" || lits[k - 1].text == "pName") &&
            trimmed(text.substr(lits[k - 1].end + 1, lit.begin - lits[k - 1].end - 1)) == "," &&
            before(text, lits[k - 1].begin).ends_with("{")) {
            // The record must close right after the name, so only a pair such as {"str", "d"}
            // counts and a longer list does not.
            const size_t close = text.find_first_not_of(" \t\r\n", lit.end + 1);
            if (close != std::string::npos && text[close] == '}') panel = true;
        }
        // A layout's control names: a layout's "name" field, and the scenes' find("NAME") of
        // their own layout's controls.
        if (k > 0 && lits[k - 1].text == "name" &&
            trimmed(text.substr(lits[k - 1].end + 1, lit.begin - lits[k - 1].end - 1)) == ":")
            panel = false;
        // Runs after the checks above because it has to overrule them: find("Panel_box") was
        // already taken for a panel by its prefix. The 5 is the length of "find(", and size() - 6
        // is the character before it.
        if (prev.ends_with("find(") && (prev.size() == 5 || !std::isalnum(static_cast<unsigned char>(prev[prev.size() - 6]))))
            panel = false;
        // emplace keeps the first place a name was seen, and later uses do not replace it.
        if (panel) out.emplace(lit.text, where);
    }
}

// The extensions are compared exactly, with their dot. The directory has to exist, since the
// iterator throws otherwise, and its order is unspecified, so the place reported for a name used
// in several files may be any of them.
std::map<std::string, std::string> namesUsedIn(const fs::path& dir, std::set<std::string> exts, const fs::path& skip) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || !exts.count(e.path().extension().string())) continue;
        // Compares the files themselves and not their paths, so it does not matter how the two
        // paths are spelled.
        if (!skip.empty() && fs::equivalent(e.path(), skip)) continue;
        collectNames(readFile(e.path()), e.path().string(), out);
    }
    return out;
}

// The path is relative, so the tests must run from the source root.
PanelRegistry shippedRegistry() { return PanelRegistry::fromJson(platform::Json::parse(readFile("res/config/panels.json"))); }

TEST(PanelRegistration, TheScannerFindsEachKindOfUse) {
    std::map<std::string, std::string> got;
    collectNames(R"(lm->open("Panel_a", e); panels_->isPanelOpened("mini_b"); close("c");
                    DispatchEvent(X, {{"str", "d"}}); add("x", "openPanel", {{"pName", "e"}});
                    const char* n = "Layer_f"; setName("panel_shade"); log("a Panel of g");
                    show(find("Panel_box")); {"kind": "Layout", "name": "Panel_Message"})",
                 "here", got);
    std::set<std::string> names;
    for (auto& [n, w] : got) names.insert(n);
    // The names left out each test one exclusion: "panel_shade" has neither the prefix nor a
    // listed call, "Panel_box" is looked up with find, and "Panel_Message" is the value of a
    // "name" field.
    EXPECT_EQ(names, (std::set<std::string>{"Panel_a", "mini_b", "c", "d", "e", "Layer_f"}));
}

TEST(PanelRegistration, EveryNameUsedHasARowOrIsStillToBuild) {
    ASSERT_TRUE(fs::exists("src/app") && fs::exists("res/config/panels.json")) << "run from the source root";
    linkRegisteredPanels();
    PanelRegistry reg = shippedRegistry();
    ASSERT_FALSE(reg.rows.empty());

    // The list of screens still to build is left out because its entries are not uses; panels.json
    // is left out of the next scan for the same reason.
    auto used = namesUsedIn("src", {".h", ".cpp", ".inl", ".def"}, "src/app/manager/ScreensToBuild.h");
    for (auto& [n, w] : namesUsedIn("res", {".json"}, "res/config/panels.json")) used.emplace(n, w);
    // Guards against a scan that finds nothing, for which the loop below would pass without
    // checking a name.
    ASSERT_TRUE(used.count("Panel_set")) << "the scan finds the names the code opens";
    for (const auto& [name, where] : used) {
        if (reg.find(name) || panels::screenToBuild(name)) continue;
        // Class names of registry rows are not names to open.
        bool isClass = false;
        for (const auto& [key, row] : reg.rows) isClass = isClass || row.className == name;
        if (isClass) continue;
        // Not fatal, so one run reports all the missing names together.
        ADD_FAILURE() << "'" << name << "' (" << where
                      << ") has no row in res/config/panels.json and is not in the screens still to build";
    }

    // A row whose screen class is not linked is a screen still to build.
    for (const auto& [key, row] : reg.rows) {
        if (PanelClasses::instance().has(row.className)) continue;
        EXPECT_TRUE(panels::screenToBuild(key)) << "row '" << key << "' names the class '" << row.className
                                                << "', which is not linked, and is not in the screens still to build";
    }
    // The target must itself be a row or a listed screen. An alias that points to another alias
    // fails unless that name is also on the list.
    for (const auto& [alias, target] : reg.aliases)
        EXPECT_TRUE(reg.rows.count(target) || panels::screenToBuild(target)) << "alias " << alias << " -> " << target;
}

TEST(PanelRegistration, TheListHoldsOnlyScreensNotBuilt) {
    linkRegisteredPanels();
    PanelRegistry reg = shippedRegistry();
    std::set<std::string_view> seen;
    for (const panels::ScreenToBuild& s : panels::kScreensToBuild) {
        EXPECT_TRUE(seen.insert(s.name).second) << s.name << " is listed twice";
        EXPECT_FALSE(s.owner.empty()) << s.name;
        const PanelComponent* row = reg.find(std::string(s.name));
        // A row alone does not make a screen built; its class must be linked too. An entry may
        // therefore stay on the list while its row already exists.
        EXPECT_FALSE(row && PanelClasses::instance().has(row->className))
            << s.name << " is built and registered: remove it from the screens still to build";
    }
}

}  // namespace
