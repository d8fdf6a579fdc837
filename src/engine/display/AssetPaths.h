#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Finds the file behind a resource name ("images/bag.png", "fonts/x.ttf"). The engine asks this
// for every image, sheet and font it opens; the client installs a resolver over its search paths.
// The default tries the name inside the working folder, then under $CLIENT_RES_DIR, under "res/",
// then under the generated art folder (platform::generatedResPath()); a relative name never
// leaves these folders (platform::resolveInside).
// Returns "" when nothing readable is found.
// Each name is resolved once: the answer, "" too, is kept until the files change
// (platform::filesChanged(), which replacing the resolver calls too).
using AssetResolver = std::function<std::string(std::string_view name)>;
void setAssetResolver(AssetResolver resolver);
std::string resolveAsset(std::string_view name);
// The default lookup above, whatever resolver is installed (a resolver that adds folders).
std::string defaultResolveAsset(std::string_view name);

}  // namespace engine
