/*
 * Joins a base address and its encoded fields; giftCodeUrl is queryUrl with three fixed keys.
 */
#include "app/util/Query.h"

#include "platform/Http.h"

namespace util {

std::string queryUrl(const std::string& base, const std::vector<std::pair<std::string, std::string>>& params) {
    // Without fields the base comes back unchanged, with no trailing "?".
    if (params.empty()) return base;
    const char* sep = base.find('?') == std::string::npos ? "?" : "&";
    return base + sep + platform::buildQuery(params);
}

std::string giftCodeUrl(const std::string& giftUrl, const std::string& code, const std::string& seedName,
                        const std::string& platformId) {
    return queryUrl(giftUrl, {{"code", code}, {"seedname", seedName}, {"platformid", platformId}});
}

}  // namespace util
