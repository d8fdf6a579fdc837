#include "engine/display/AssetPaths.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/NameCache.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace engine {

namespace {
AssetResolver& resolver() {
    static AssetResolver r;
    return r;
}

platform::NameCache& answers() {
    static platform::NameCache a;
    return a;
}

// A relative name is looked up inside the working folder, $CLIENT_RES_DIR, "res" and the
// generated art folder only.
std::string defaultResolve(std::string_view name) {
    if (name.empty()) return {};
    std::filesystem::path p{std::string(name)};
    if (p.is_absolute()) return platform::isFile(p.string()) ? p.string() : std::string();
    std::vector<std::string> folders{"."};
    if (const char* env = std::getenv("CLIENT_RES_DIR"); env && *env) folders.emplace_back(env);
    folders.emplace_back("res");
    if (std::string generated = platform::generatedResPath(); !generated.empty()) folders.push_back(generated);
    std::string why;
    for (const std::string& folder : folders) {
        std::optional<std::string> q = platform::resolveInside(folder, name, &why);
        if (q && platform::isFile(*q)) return folder == "." ? p.string() : *q;
    }
    if (!why.empty()) platform::log("assets: refused the name '{}' ({})", name, why);
    return {};
}
}  // namespace

void setAssetResolver(AssetResolver r) {
    resolver() = std::move(r);
    // Another resolver may find other files: every kept answer (and failed texture) goes.
    platform::filesChanged();
}

std::string defaultResolveAsset(std::string_view name) { return defaultResolve(name); }

std::string resolveAsset(std::string_view name) {
    return answers().get(name, [&] { return resolver() ? resolver()(name) : defaultResolve(name); });
}

}  // namespace engine
