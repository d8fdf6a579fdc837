#pragma once

#include <string>
#include <vector>

#include "app/Const.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/ItemSource.h"

// The growth screens' tests: the screen-test fixture with the own role's job set and the payloads
// sent to one server-script entry.
class GrowthScreenTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        setJob(100);
    }
    void TearDown() override {
        itemSource().ownAttr = nullptr;
        ScreenTest::TearDown();
    }
    void setJob(int job) {
        itemSource().ownAttr = [job](int id) -> int64_t { return id == Const::net_job ? job : 0; };
    }
    // The payloads sent to an entry, as sent; with a command, only the requests of that `cmd`.
    std::vector<std::string> sentTo(const std::string& entry, const std::string& cmd = "") const {
        std::vector<std::string> out;
        for (const auto& r : scriptRequests())
            if (r.entry == entry && (cmd.empty() || (r.data.is_object() && r.data.value("cmd", std::string()) == cmd)))
                out.push_back(r.payload);
        return out;
    }
};
