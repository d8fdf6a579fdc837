#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Finds the file behind a resource name ("images/bag.png", "fonts/x.ttf"). The engine asks this
// for every image, sheet and font it opens; the client installs a resolver over its search paths.
// The default tries the name as given, then under $CLIENT_RES_DIR, then under "res/", then under
// the generated art folder (platform::generatedResPath()).
// Returns "" when nothing readable is found.
using AssetResolver = std::function<std::string(std::string_view name)>;
void setAssetResolver(AssetResolver resolver);
std::string resolveAsset(std::string_view name);

}  // namespace engine
