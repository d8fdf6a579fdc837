#pragma once

#include <string>
#include <utility>
#include <vector>

namespace util {

// The address of a GET with its query: base, then "?" (or "&" when the base has a query already),
// then the keys and values percent-encoded, so a typed code or a role name can never add a field
// or end the address.
std::string queryUrl(const std::string& base, const std::vector<std::pair<std::string, std::string>>& params);
// The gift-code request of the gift-code screen: `code`, `seedname` and `platformid`.
std::string giftCodeUrl(const std::string& giftUrl, const std::string& code, const std::string& seedName,
                        const std::string& platformId);

}  // namespace util
