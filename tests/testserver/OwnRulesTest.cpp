// The test server keeps its own game rules: it shares only the message id table with the client,
// so a fault in a rule of the client's screens shows as a disagreement in the integration tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SourceDir.h"
#include "app/panels/items/JobExchange.h"
#include "testserver/script/jobchange.h"

namespace {

// The header an include line names under app/ ("app/..."), or "" for any other line.
std::string appInclude(const std::string& line) {
    std::string s;
    for (char c : line)
        if (c != ' ' && c != '\t') s += c;
    const std::string head = "#include\"app/";
    if (s.rfind(head, 0) != 0) return {};
    const size_t end = s.find('"', head.size());
    return end == std::string::npos ? std::string() : s.substr(head.size() - 4, end - head.size() + 4);
}

TEST(TestServerOwnRules, IncludesNothingOfTheClientButTheMessageIds) {
    EXPECT_EQ(appInclude("  # include \"app/ui/MyUtil.h\""), "app/ui/MyUtil.h");
    EXPECT_EQ(appInclude("#include \"testserver/GameState.h\""), "");
    std::vector<std::string> found;
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(testenv::sourceDir() + "/tools/testserver")) {
        const auto ext = e.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        ++files;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::string header = appInclude(line);
            if (!header.empty() && header != "app/net/NetProtocol.h")
                found.push_back(e.path().filename().string() + ":" + std::to_string(n) + ": " + header);
        }
    }
    EXPECT_GT(files, 50u);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// The job-change book of the server and the exchange table of the client's screen describe the
// same game: every row, piece and point count agrees.
TEST(TestServerOwnRules, JobChangeBookAgreesWithTheExchangeScreen) {
    namespace jc = testserver::script::jobchange;
    for (int lvzs = -1; lvzs <= 17; ++lvzs) EXPECT_EQ(jc::pointsForRebirth(lvzs), itempages::equipJifen(lvzs)) << lvzs;
    for (int tab = 0; tab <= itempages::kTiers + 1; ++tab)
        for (int index = 0; index <= 20; ++index) {
            const jc::Offer* server = jc::offer(tab, index);
            const itempages::ExchangeRow* client = itempages::exchangeRow(tab, index);
            ASSERT_EQ(server != nullptr, client != nullptr) << "tab " << tab << " row " << index;
            if (!server) continue;
            EXPECT_EQ(server->warriorPiece, client->warriorId) << "tab " << tab << " row " << index;
            EXPECT_EQ(server->price, client->points) << "tab " << tab << " row " << index;
            for (int job : {100, 101, 102})
                for (int gender : {200, 201})
                    EXPECT_EQ(jc::pieceFor(server->warriorPiece, job, gender), itempages::pieceOf(client->warriorId, job, gender))
                        << "tab " << tab << " row " << index << " job " << job << " gender " << gender;
        }
}

}  // namespace
