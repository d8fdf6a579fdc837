#include "app/util/NameChars.h"

#include <iconv.h>

#include <string>
#include <unordered_set>

#include "platform/Log.h"

namespace util {

namespace {

// The GB 2312 Chinese characters (rows 16 to 87), read from the system's code table.
std::unordered_set<std::string> buildHanziSet() {
    std::unordered_set<std::string> set;
    iconv_t cd = iconv_open("UTF-8", "GB2312");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        platform::log("util: no GB2312 code table; only ASCII letters and digits pass the name test");
        return set;
    }
    for (int row = 0xB0; row <= 0xF7; ++row) {
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            char in[2] = {static_cast<char>(row), static_cast<char>(cell)};
            char out[8];
            char* inp = in;
            char* outp = out;
            size_t inLeft = 2, outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && inLeft == 0) {
                set.emplace(out, static_cast<size_t>(outp - out));
            }
        }
    }
    iconv_close(cd);
    return set;
}

}  // namespace

bool isAllowedNameChar(std::string_view ch) {
    if (ch.size() == 1) {
        unsigned char b = static_cast<unsigned char>(ch[0]);
        return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    }
    static const std::unordered_set<std::string> hanzi = buildHanziSet();
    return hanzi.count(std::string(ch)) > 0;
}

}  // namespace util
