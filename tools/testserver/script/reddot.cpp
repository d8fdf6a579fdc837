#include "testserver/script/reddot.h"

#include <string>

#include "platform/Log.h"

// The red dots' script requests. "checkRed" {pName, subIndex} asks the server to evaluate a
// screen's red dots again; the answer is a "redData" push of the demo state's numbers on that
// screen (an empty list for other screens).
namespace testserver::script {

namespace {

using J = platform::Json;

struct Demo {
    const char* pName;
    int subIndex;  // 0: every sub-index of the screen
    J elements;
};

const std::vector<Demo>& checks() {
    static const std::vector<Demo> d = {
        // The free draw is available again; items left in the depot.
        {"Panel_lottery", 1, J::array({{{"index", 16}, {"vis", {{"1", true}}}}})},
        {"Panel_lottery", 3, J::array({{{"index", 33}, {"vis", false}}})},
        {"Panel_fuli_caishen", 0, J::array({{{"index", 12}, {"vis", {{"1", false}, {"2", true}}}}})},
    };
    return d;
}

}  // namespace

void syncRedDots(const Request& r) {
    r.push("RedNodeManager", {{"cmd", "redData"},
                              {"data", J::array({{{"index", 10}, {"vis", true}},
                                                 {{"index", 11}, {"vis", true}},
                                                 {{"index", 12}, {"vis", {{"2", true}}}},
                                                 {{"index", 24}, {"vis", true}},
                                                 {{"index", 31}, {"vis", true}}})}});
    r.push("RedNodeManager", {{"cmd", "oneTimeRed"},
                              {"data", J::array({{{"index", 34}, {"vis", true}}, {{"index", 42}, {"vis", true}}})}});
}

void registerScriptArea_reddot(Router& router) {
    router.add("RedNodeManager", "checkRed", [](const Request& r) {
        const std::string pName = r.data.value("pName", std::string());
        const int sub = r.data.contains("subIndex") && r.data["subIndex"].is_number_integer() ? r.data["subIndex"].get<int>() : 0;
        J elements = J::array();
        for (const Demo& d : checks())
            if (pName == d.pName && (d.subIndex == 0 || d.subIndex == sub))
                for (const J& e : d.elements) elements.push_back(e);
        platform::log("testserver: session {}: checkRed {} {} answers {} numbers", r.session, pName, sub, elements.size());
        r.push("RedNodeManager", {{"cmd", "redData"}, {"data", elements}});
    });
}

}  // namespace testserver::script
