#pragma once

#include <cstdlib>
#include <string>

#include "platform/Files.h"

namespace testenv {

// The checkout the tests read their data from: $CLIENT_SOURCE_DIR (set by the test runner), else
// the nearest folder above the executable that holds the shipped res/ (the build tree lies inside
// the checkout), else the working folder. Found at run time so that no checkout path is compiled
// in and the compiler cache serves every clone.
inline const std::string& sourceDir() {
    static const std::string dir = [] {
        if (const char* env = std::getenv("CLIENT_SOURCE_DIR"); env && *env) return std::string(env);
        std::string res = platform::findAboveExecutable("res/uilayout", 4);
        if (!res.empty()) return res.substr(0, res.size() - std::string("/res/uilayout").size());
        return std::string(".");
    }();
    return dir;
}

}  // namespace testenv
