#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/manager/RedNodeManager.h"
#include "app/services/RedDots.h"
#include "app/manager/ServiceRecorders.h"
#include "app/manager/FrameworkFixture.h"

namespace reddottest {

// Screens registered under the red-dot paths' names (main-screen keys too), each holding every
// control that a path of the shipped table names on it. A list named by row numbers gets as many
// rows as the highest number, or `rows()[screen + "/" + list]` when set.
std::map<std::string, size_t>& rows();
// Called by the bottom bar's summary check (after every mark set on it).
std::function<void()>& onBottomBarCheck();
int& bottomBarChecks();

class RedScreen : public Panel {
public:
    engine::NodePtr init(const PanelEvent& e) override;
};

class RedBottomBar : public RedScreen, public services::RedDotSummary {
public:
    void checkRedNode() override;
};

class RedDotTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The control at a NodeSpec of an open screen, or null.
    engine::Node* at(const std::string& panel, const platform::Json& spec) { return lm->getTargetNode(panel, spec); }
    bool dot(const std::string& panel, const platform::Json& spec);
    bool glow(const std::string& panel, const platform::Json& spec, int effectId);
    // A "RedNodeManager" push.
    void push(const std::string& cmd, const platform::Json& list);
    // Marks on every control of every open screen, as "panel/path mark" lines.
    std::vector<std::string> marks();

    // The session's bag-full flag, which the bag check reads.
    void setBagFull(bool full) { session->gameVars().bagFullFlag = full; }
    // Bag checks run so far (each checks the bag-full entry's steps on the bottom bar).
    int bagChecks() const { return bottomBarChecks() / bagSteps; }

    std::unique_ptr<RedNodeManager> red;
    int bagSteps = 1;
    // The server-script requests sent (entry, JSON text).
    fwtest::ScriptRecorder script;
    services::Provided::Token scriptToken;
    const std::vector<std::pair<std::string, std::string>>& requests = script.sent;
};

}  // namespace reddottest
