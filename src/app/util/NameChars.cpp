/*
 * Accepts a text only if it is exactly one well-formed UTF-8 character that CString's list allows.
 */
#include "app/util/NameChars.h"

#include <utf8.h>

#include "app/core/CString.h"

namespace util {

bool isAllowedNameChar(std::string_view ch) {
    if (ch.empty() || utf8::find_invalid(ch.begin(), ch.end()) != ch.end()) return false;
    auto it = ch.begin();
    char32_t cp = utf8::unchecked::next(it);
    return it == ch.end() && CString::isAllowedNameChar(cp);
}

}  // namespace util
