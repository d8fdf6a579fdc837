#include "engine/display/AssetPaths.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
AssetResolver& resolver() {
    static AssetResolver r;
    return r;
}

// The answers by name ("" for none), kept while platform::filesGeneration() stays and the
// resolver is the same; lookups may come from any thread.
struct Answers {
    std::mutex mutex;
    uint64_t generation = 0;
    std::unordered_map<std::string, std::string> byName;
};

Answers& answers() {
    static Answers a;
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
    forgetResolvedAssets();
}

void forgetResolvedAssets() {
    Answers& a = answers();
    std::lock_guard lock(a.mutex);
    a.byName.clear();
}

std::string defaultResolveAsset(std::string_view name) { return defaultResolve(name); }

std::string resolveAsset(std::string_view name) {
    Answers& a = answers();
    const uint64_t now = platform::filesGeneration();
    std::string key(name);
    {
        std::lock_guard lock(a.mutex);
        if (a.generation != now) {
            a.byName.clear();
            a.generation = now;
        } else if (auto it = a.byName.find(key); it != a.byName.end()) {
            return it->second;
        }
    }
    std::string path = resolver() ? resolver()(name) : defaultResolve(name);
    std::lock_guard lock(a.mutex);
    if (a.generation == now) a.byName.emplace(std::move(key), path);
    return path;
}

}  // namespace engine
