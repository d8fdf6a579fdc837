#include "engine/display/AssetPaths.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace engine {

namespace {
AssetResolver& resolver() {
    static AssetResolver r;
    return r;
}

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// A relative name is looked up inside the working folder, $CLIENT_RES_DIR, "res" and the
// generated art folder only.
std::string defaultResolve(std::string_view name) {
    if (name.empty()) return {};
    std::filesystem::path p{std::string(name)};
    if (p.is_absolute()) return isFile(p) ? p.string() : std::string();
    std::vector<std::string> folders{"."};
    if (const char* env = std::getenv("CLIENT_RES_DIR"); env && *env) folders.emplace_back(env);
    folders.emplace_back("res");
    if (std::string generated = platform::generatedResPath(); !generated.empty()) folders.push_back(generated);
    std::string why;
    for (const std::string& folder : folders) {
        std::optional<std::string> q = platform::resolveInside(folder, name, &why);
        if (q && isFile(*q)) return folder == "." ? p.string() : *q;
    }
    if (!why.empty()) platform::log("assets: refused the name '{}' ({})", name, why);
    return {};
}
}  // namespace

void setAssetResolver(AssetResolver r) { resolver() = std::move(r); }

std::string defaultResolveAsset(std::string_view name) { return defaultResolve(name); }

std::string resolveAsset(std::string_view name) {
    if (resolver()) return resolver()(name);
    return defaultResolve(name);
}

}  // namespace engine
