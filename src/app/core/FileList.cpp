/*
 * Builds the names of the expected resource files once, on first use, and checks them against the
 * search paths. The names come from number ranges and small grids, not from reading a folder, so a
 * new file is covered only after its range here is changed.
 */
#include "app/core/FileList.h"

#include <fmt/format.h>

#include "platform/Files.h"

namespace FileList {

namespace {
// The names run from first to first + count - 1: series("cloth/", 100000, 100) gives 100000.png to
// 100099.png.
List series(std::string folder, int first, int count) {
    List l{std::move(folder), {}};
    for (int i = 0; i < count; ++i) l.names.push_back(fmt::format("{:06d}.png", first + i));
    return l;
}
}  // namespace

const std::vector<List>& lists() {
    static const std::vector<List> all = [] {
        std::vector<List> v;
        v.push_back(series("cloth/", 100000, 100));
        v.push_back(series("weapon/", 110000, 199));
        v.push_back(series("mount/", 200110, 40));
        v.push_back(series("wing/", 100100, 93));
        List tiles{"map/", {}};
        for (int r = 1; r <= 8; ++r)
            for (int c = 1; c <= 8; ++c) tiles.names.push_back(fmt::format("v113/v113_r{}_c{}.jpg", r, c));
        v.push_back(std::move(tiles));
        List states{"stateitem/", {}};
        for (int f = 2; f <= 9; ++f) states.names.push_back(fmt::format("1001/{:05d}.png", f));
        v.push_back(std::move(states));
        return v;
    }();
    return all;
}

std::pair<std::vector<std::string>, size_t> getList(const platform::FileUtils& files) {
    std::vector<std::string> missing;
    size_t total = 0;
    for (const List& l : lists()) {
        for (const std::string& name : l.names) {
            // Counts found and missing names alike. The lists hold 100 + 199 + 40 + 93 + 64 + 8 =
            // 504 names.
            ++total;
            std::string path = l.folder + name;
            if (!files.isFileExist(path)) missing.push_back(std::move(path));
        }
    }
    return {std::move(missing), total};
}

std::pair<std::vector<std::string>, size_t> getList() { return getList(platform::fileUtils()); }

}  // namespace FileList
