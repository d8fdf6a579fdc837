#pragma once

#include <string>

namespace screentest {

// A notice's text without the markup around its numbers ("<...>" left out).
inline std::string withoutMarkup(const std::string& msg) {
    std::string plain;
    for (size_t i = 0; i < msg.size(); ++i) {
        if (msg[i] == '<') i = msg.find('>', i);
        if (i == std::string::npos) break;
        if (msg[i] != '>') plain += msg[i];
    }
    return plain;
}

}  // namespace screentest
