#include "engine/display/AssetPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"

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

std::string defaultResolve(std::string_view name) {
    if (name.empty()) return {};
    std::filesystem::path p{std::string(name)};
    if (isFile(p)) return p.string();
    if (p.is_absolute()) return {};
    if (const char* env = std::getenv("CLIENT_RES_DIR"); env && *env) {
        auto q = std::filesystem::path(env) / p;
        if (isFile(q)) return q.string();
    }
    auto q = std::filesystem::path("res") / p;
    if (isFile(q)) return q.string();
    q = std::filesystem::path(platform::generatedResPath()) / p;
    if (isFile(q)) return q.string();
    return {};
}
}  // namespace

void setAssetResolver(AssetResolver r) { resolver() = std::move(r); }

std::string resolveAsset(std::string_view name) {
    if (resolver()) return resolver()(name);
    return defaultResolve(name);
}

}  // namespace engine
