#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// Answers by name (a path, "" for none) kept while filesGeneration() (platform/Files.h) stays;
// any thread.
class NameCache {
public:
    // The kept answer for the name, else what look() gives, kept unless the files changed
    // while it looked.
    std::string get(std::string_view name, const std::function<std::string()>& look);
    void clear();

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::mutex mutex_;
    uint64_t generation_ = 0;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> answers_;
};

}  // namespace platform
