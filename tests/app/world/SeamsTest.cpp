// The seams of a production session: everything is wired except what modules that are not built
// yet own, and the three that were left unconnected work end to end.
#include "WorldFixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <cctype>
#include <cstring>
#include <set>
#include <sstream>

#include "../manager/FrameworkFixture.h"
#include "app/ui/ActionLink.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/services/Exits.h"
#include "app/services/Scenes.h"
#include "app/services/Seams.h"
#include "engine/Scene.h"
#include "app/util/Text.h"
#include "platform/Log.h"
#include "testserver/GameState.h"
#include "testserver/SocialState.h"
#include "SourceDir.h"

namespace {

// Runs the production game scene and feeds it server messages without a socket round trip. Call
// enter() before withRecordingScreens(), which needs the live layer framework and its root.
struct SeamsTest : worldtest::Fixture {
    // An ASSERT that fails in here leaves only this helper; the calling test goes on.
    void enter() {
        const services::SceneFactory* f = services::scenes().find("MainScene");
        ASSERT_TRUE(f);
        auto scene = engine::Scene::create();
        scene->addChild((*f)(*session, "MainScene"));
        engine::director().runWithScene(scene);
        ASSERT_TRUE(session->mainIsInGame);
    }
    // Hands the bytes straight to the client's parser, so a test can read the resulting state and
    // events right after the call.
    void deliver(const testserver::Writer& w) {
        native::ByteArray m(w.bytes());
        net().ParseMsg(m);
    }
    // The framework started again with the shipped rows plus recording screens of these names.
    LayerManager& withRecordingScreens(std::initializer_list<const char*> names) {
        LayerManager* lm = world::liveLayers();
        PanelRegistry reg = PanelRegistry::load();
        platform::Json rows = platform::Json::object();
        for (const char* n : names) rows[n] = {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}};
        // The extra rows go in after the shipped ones, so a recording screen replaces a shipped
        // screen of the same name.
        for (auto& [k, row] : PanelRegistry::fromJson({{"rows", rows}}).rows) reg.rows[k] = row;
        // The parent has to be fetched before dispose(), while the old root still hangs under it;
        // the new root is then attached to the same node. The manager object itself stays, so the
        // returned reference is the live one.
        auto* parent = lm->root()->getParent();
        lm->dispose();
        parent->addChild(lm->init(reg), 10);
        // Entries written during the restart are dropped, so the journal starts with the test's
        // own actions.
        fwtest::journal().clear();
        return *lm;
    }
};

// A file that can't be opened reads as an empty string, with no error; the scans below therefore
// also check how many files they saw.
std::string readFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The check runs both ways: a seam that is not wired must be on the unbuilt list, and a listed
// seam must still be unwired. Wiring a seam thus means removing its entry as well.
TEST_F(SeamsTest, EveryUnwiredSeamIsOwnedByAModuleStillToBuild) {
    enter();
    step(0.1);
    std::set<std::string> unwired, names;
    for (const services::SeamState& s : services::auditSeams(*session)) {
        // insert() reports false for a name it already holds, which is how a repeated row shows
        // up.
        EXPECT_TRUE(names.insert(s.name).second) << s.name << " is audited twice";
        if (!s.wired) unwired.insert(s.name);
    }
    for (const std::string& n : unwired)
        EXPECT_TRUE(services::unbuiltSeam(n)) << n << " is not wired and no module still to build owns it";
    std::set<std::string_view> listed;
    for (const services::UnbuiltSeam& u : services::kUnbuilt) {
        EXPECT_TRUE(listed.insert(u.seam).second) << u.seam << " is listed twice";
        EXPECT_FALSE(u.owner.empty()) << u.seam;
        EXPECT_TRUE(unwired.count(std::string(u.seam))) << u.seam << " is wired now: take it off the unbuilt list";
    }
}

TEST_F(SeamsTest, AProvidedServiceIsWiredWhileItsTokenLasts) {
    enter();
    // An empty optional means the audit has no row of this name. It equals neither true nor false,
    // so a renamed or dropped row fails the test instead of passing as unwired.
    auto wired = [this]() -> std::optional<bool> {
        for (const services::SeamState& s : services::auditSeams(*session))
            if (s.name == "service ChannelExit") return s.wired;
        return std::nullopt;
    };
    EXPECT_EQ(wired(), false);
    // The service object is declared outside the inner block and so outlives the token that
    // registers it.
    struct Exit : services::ChannelExit {
        void sdkExit() override {}
    } exit;
    {
        // The token's lifetime is the registration: it ends with the block, and the next audit
        // sees the service unwired again.
        auto token = session->provided().provide<services::ChannelExit>(&exit);
        EXPECT_EQ(wired(), true);
    }
    EXPECT_EQ(wired(), false);
}

TEST_F(SeamsTest, NoModuleDeclaresAHookTable) {
    // The client's modules (src/app) reach each other through services and events; a table of
    // std::function slots named "Hooks" (a struct, or a function handing one out) must not come
    // back.
    auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // "struct xHooks", "class Hooks" or "xHooks(": a table, or a function handing one out.
    auto declaresTable = [&](const std::string& line) {
        for (size_t at = line.find("Hooks"); at != std::string::npos; at = line.find("Hooks", at + 1)) {
            const size_t end = at + 5;
            // The word must end here, so "HooksList" is no match.
            if (end < line.size() && ident(line[end])) continue;
            // Walks back to the start of the identifier: for "sceneHooks" begin lands on the "s".
            size_t begin = at;
            while (begin > 0 && ident(line[begin - 1])) --begin;
            size_t next = line.find_first_not_of(' ', end);
            // A function needs a prefix before "Hooks" to count: "sceneHooks(" does, a bare
            // "Hooks(" doesn't.
            if (begin < at && next != std::string::npos && line[next] == '(') return true;
            size_t before = line.find_last_not_of(' ', begin == 0 ? std::string::npos : begin - 1);
            // Nothing but blanks before the word, or a character touching it as in "&Hooks", means
            // no struct or class keyword precedes it directly.
            if (before == std::string::npos || begin == 0 || before + 1 == begin) continue;
            const std::string head = line.substr(0, before + 1);
            for (const char* kw : {"struct", "class"})
                if (head.size() >= std::strlen(kw) && head.compare(head.size() - std::strlen(kw), std::string::npos, kw) == 0)
                    return true;
        }
        return false;
    };
    std::vector<std::string> found;
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(testenv::sourceDir() + "/src/app")) {
        const auto ext = e.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        ++files;
        std::istringstream lines(readFile(e.path().string()));
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n)
            if (declaresTable(line)) found.push_back(e.path().filename().string() + ":" + std::to_string(n) + ": " + line);
    }
    // A wrong source directory or a filter that matches too little would otherwise let the test
    // pass with nothing examined.
    EXPECT_GT(files, 100u);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

namespace tables {

// The source without comments and with empty literals, so that braces and semicolons are code.
std::string code(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
            // The loop above stopped on the line break and the for steps past it, so it is put
            // back here to keep the lines apart.
            out += '\n';
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            // Leaves i on the closing slash for the loop to step over; an unclosed comment ends
            // the scan.
            i = end == std::string::npos ? s.size() : end + 1;
        } else if (s.compare(i, 2, "R\"") == 0) {
            // A raw literal ends at its own delimiter, so R"x( is closed by )x" and quotes inside
            // don't count. This branch has to come before the plain quote, which would stop at the
            // first inner one.
            const size_t open = s.find('(', i);
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const size_t end = s.find(close, open);
            i = end == std::string::npos ? s.size() : end + close.size() - 1;
            out += "\"\"";
        } else if (s[i] == '"' || s[i] == '\'') {
            const char q = s[i];
            // A backslash takes the next character with it, so an escaped quote doesn't end the
            // literal.
            for (++i; i < s.size() && s[i] != q; ++i)
                if (s[i] == '\\') ++i;
            out += q;
            out += q;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The statements at the top level of a class body (nested bodies left out).
std::vector<std::string> members(const std::string& body) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (char c : body) {
        // Only the outermost braces are kept and their content is dropped: "int a{3};" becomes
        // "int a{}". Semicolons inside a body therefore split nothing, and text after the last
        // top-level semicolon is not returned.
        if (c == '{' && depth++ == 0) cur += '{';
        else if (c == '}' && --depth == 0) cur += '}';
        else if (depth == 0 && c == ';') out.push_back(std::exchange(cur, {}));
        else if (depth == 0) cur += c;
    }
    return out;
}

enum class Kind { Function, Data, Other };
// Sorts one statement from members(). What is neither a std::function nor a plain variable, such
// as a method or an alias, is Other and counts for neither side.
Kind kindOf(std::string st) {
    // An access label ends in a colon, not a semicolon, so it arrives glued to the front of the
    // member after it; the loop strips several in a row.
    static const std::regex access(R"(^\s*(public|private|protected)\s*:\s*)");
    while (std::regex_search(st, access)) st = std::regex_replace(st, access, "", std::regex_constants::format_first_only);
    static const std::regex function(R"(^\s*((static|inline|mutable)\s+)*std::function\s*<)");
    if (std::regex_search(st, function)) return Kind::Function;
    // The initialiser is cut off before the search for a parenthesis, so "int x = f()" is still
    // data.
    const std::string decl = st.substr(0, st.find_first_of("={"));
    static const std::regex data(R"(^\s*[\w:<>,\s\*&\[\]]+\s+[\*&]?\w+(\s*\[\w*\])?\s*$)");
    // Without this, "using A = B" or "friend class A" would have the type-then-name shape of a
    // variable.
    static const std::regex keyword(R"(^\s*(using|friend|typedef|template|static_assert|enum)\b)");
    if (decl.find('(') == std::string::npos && !std::regex_search(decl, keyword) && std::regex_match(decl, data))
        return Kind::Data;
    return Kind::Other;
}

// The classes of a file whose data are mostly std::function members (two or more).
std::vector<std::string> functionTables(const std::string& text) {
    std::vector<std::string> out;
    // The excluded characters rule out forward declarations while still allowing a base class list
    // before the brace.
    static const std::regex head(R"(\b(struct|class)\s+(\w+)\b[^;{}()]*\{)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), head); it != std::sregex_iterator(); ++it) {
        size_t j = size_t(it->position() + it->length());
        const size_t begin = j;
        // Starts just inside the opening brace at depth 1 and stops one past the matching one,
        // hence the - 1 when the body is cut out. The iterator itself goes on from the opening
        // brace, so nested classes are examined in their own right.
        for (int depth = 1; j < text.size() && depth; ++j) depth += text[j] == '{' ? 1 : text[j] == '}' ? -1 : 0;
        int functions = 0, data = 0;
        for (const std::string& m : members(text.substr(begin, j - begin - 1))) {
            const Kind k = kindOf(m);
            functions += k == Kind::Function;
            data += k == Kind::Data;
        }
        // Functions must outnumber the data: two callbacks beside three data members make a
        // record, two beside one make a table. Several names in one declaration count once.
        if (functions >= 2 && functions > data) out.push_back((*it)[2]);
    }
    return out;
}

// Whether a text keeps one instance of the type for the process: a function handing out a
// reference to it, or a static variable of it.
bool heldProcessWide(const std::string& text, const std::string& type) {
    // The word boundary keeps a longer type name that merely ends in this one from matching.
    const std::regex accessor("\\b" + type + R"(\s*&\s*(\w+::)*\w+\s*\()");
    // The name must be followed by =, { or ;, so a static function returning the type by value,
    // which has a parenthesis there, is not an instance.
    const std::regex instance(R"(\bstatic\s+(inline\s+)?)" + type + R"(\s+\w+\s*(=|\{|;))");
    return std::regex_search(text, accessor) || std::regex_search(text, instance);
}

}  // namespace tables

TEST(SeamTables, TheDetectorFindsAProcessWideTableOfFunctionsWhateverItsName) {
    const std::string table = tables::code(R"(
        struct Scene {  // what the joystick calls; tests replace it
            std::function<void(Vec2)> move, end;
            std::function<bool(Vec2)> touched;
            int unused = 0;
        };
        Scene& scene();)");
    // "move, end" is one statement, so this is two functions against one data member.
    EXPECT_EQ(tables::functionTables(table), std::vector<std::string>{"Scene"});
    EXPECT_TRUE(tables::heldProcessWide(table, "Scene"));
    const std::string kept = tables::code("class Ops { public: std::function<void()> a; std::function<void()> b; };\n"
                                          "void f() { static Ops ops{}; }");
    // Held by a static variable inside a function, with no accessor returning a reference.
    EXPECT_TRUE(tables::heldProcessWide(kept, "Ops"));
    // An event record with callbacks among its data, an interface and a parameter are no such tables.
    const std::string others = tables::code(R"(
        struct Event { Json data; bool given = false; std::function<void()> ok; std::function<void()> cancel; Node* target = nullptr; };
        class Source { public: virtual ~Source() = default; virtual int attr(int id) { return 0; } };
        struct Channel { std::function<Widget*()> root; std::function<void(Json)> send; };
        Channel channelOf(std::function<Widget*()> root);
        static Channel defaultChannel();)");
    // Channel has the shape of a table, yet it is only returned by value, so the second condition
    // fails. Event has two callbacks against three data members, and Source has none.
    EXPECT_EQ(tables::functionTables(others), std::vector<std::string>{"Channel"});
    EXPECT_FALSE(tables::heldProcessWide(others, "Channel"));
}

TEST(SeamTables, NoModuleKeepsAProcessWideTableOfFunctions) {
    // A module asks another through that module's service or takes what it needs as a parameter;
    // a table of std::function members kept for the whole process, which tests overwrite, must
    // not come back under any name.
    std::map<std::string, std::string> texts;
    for (const auto& e : std::filesystem::recursive_directory_iterator(testenv::sourceDir() + "/src/app")) {
        const auto ext = e.path().extension();
        // All texts are stripped and kept first, because a type declared in one file may be held
        // in another.
        if (ext == ".h" || ext == ".cpp" || ext == ".inl") texts[e.path().string()] = tables::code(readFile(e.path().string()));
    }
    EXPECT_GT(texts.size(), 100u);
    std::vector<std::string> found;
    for (const auto& [path, text] : texts)
        for (const std::string& type : tables::functionTables(text))
            for (const auto& [other, otherText] : texts)
                if (tables::heldProcessWide(otherText, type)) {
                    found.push_back(type + " (" + std::filesystem::path(path).filename().string() + ") held in " +
                                    std::filesystem::path(other).filename().string());
                    // One holder is enough to report a type; the rest would repeat it.
                    break;
                }
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST_F(SeamsTest, NoticesColourTheNamesOfHeldItems) {
    testserver::state::Def def;
    def.name = "屠龙";
    def.type = 21001;
    // The definition has to arrive before the alert, since only names of held definitions are
    // coloured. The expected colour is taken from the stored definition, not written out here.
    deliver(testserver::state::itemDesp(def));
    ASSERT_TRUE(net().state().mItemDesp.count(21001));
    const std::string coloured = "<font color='#" + util::getColorHex(net().state().mItemDesp.at(21001).mColor) + "'>屠龙</font>";
    auto defRequests = [this] {
        int n = 0;
        // Each sent message begins with its id as an unsigned short. The sent list keeps growing,
        // so the test compares counts from before and after the alert.
        for (const auto& bytes : socket->sent) n += native::ByteArray(bytes).readUShort() == NetProtocol::cReqGetItemDesp;
        return n;
    };
    const int before = defRequests();
    listen({Notify::EVENT_NOTIFY_ALERT});
    deliver(testserver::state::alert(1, 0, "获得 屠龙 一把"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second["params"]["msg"], "获得 " + coloured + " 一把");
    EXPECT_GT(defRequests(), before) << "the pieces without a held definition are asked for";
}

TEST_F(SeamsTest, OpenLinksOpenTheirScreen) {
    enter();
    LayerManager& lm = *world::liveLayers();
    // The text after "open_" is JSON whose pName names the screen.
    util::clickAction(R"(open_{"pName":"Panel_set"})");
    step(0.5);
    EXPECT_TRUE(lm.isPanelOpened("Panel_set"));
    // The capture has to exist before the click whose line it is to catch.
    platform::LogCapture log;
    util::clickAction(R"(open_{"pName":"Panel_nosuch"})");
    EXPECT_TRUE(log.contains("no registry row")) << "an unknown screen is a console line";
}

TEST_F(SeamsTest, ARedPacketOpensItsScreenOnlyWhileNeitherPacketScreenIsOpen) {
    enter();
    // Both screens are replaced by recording ones, so an opening leaves a journal line to count.
    LayerManager& lm = withRecordingScreens({"Panel_hongbao", "Panel_hongbaolog"});
    auto gift = [](const std::string& giver, int date) {
        testserver::social::Gift g;
        g.giver = giver;
        g.date = date;
        g.now = date + 10;
        return g;
    };
    auto opens = [] {
        int n = 0;
        // Compares the whole line, so opening Panel_hongbaolog isn't counted as well.
        for (const auto& line : fwtest::journal()) n += line == "open Panel_hongbao" ? 1 : 0;
        return n;
    };
    deliver(testserver::social::giftGuildInfo(gift("甲", 1000)));
    step(0.5);
    ASSERT_TRUE(lm.isPanelOpened("Panel_hongbao"));
    EXPECT_EQ(opens(), 1);
    // Cleared so that an empty journal after the second packet proves that nothing was opened
    // again.
    fwtest::journal().clear();
    deliver(testserver::social::giftGuildInfo(gift("乙", 1001)));
    step(0.5);
    EXPECT_TRUE(fwtest::journal().empty()) << "the open screen is not opened again";

    lm.close("Panel_hongbao", true);
    // Gives the closing time to finish, so the next packet doesn't meet a screen that still counts
    // as open.
    step(1.0);
    ASSERT_FALSE(lm.isPanelOpened("Panel_hongbao"));
    ASSERT_TRUE(lm.open("Panel_hongbaolog"));
    step(0.5);
    fwtest::journal().clear();
    deliver(testserver::social::giftGuildInfo(gift("丙", 1002)));
    step(0.5);
    EXPECT_FALSE(lm.isPanelOpened("Panel_hongbao")) << "the log screen counts as open too";

    lm.close("Panel_hongbaolog", true);
    step(1.0);
    // With both screens closed a packet opens its screen again, so it was the open log screen that
    // held back the one before.
    deliver(testserver::social::giftGuildInfo(gift("丁", 1003)));
    step(0.5);
    EXPECT_TRUE(lm.isPanelOpened("Panel_hongbao"));
}

}  // namespace
