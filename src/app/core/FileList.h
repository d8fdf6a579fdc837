#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {
class FileUtils;
}

// Lists of resource files the client expects to find, by folder: clothes, weapons, mounts, wings,
// map tiles and state items. Nothing of the client calls getList; it is a check for tools.
namespace FileList {

struct List {
    std::string folder;
    std::vector<std::string> names;
};

// The six lists, in the order clothes, weapons, mounts, wings, map tiles, state items.
const std::vector<List>& lists();

// The paths (folder + name) of every listed file the search paths do not find, in list order,
// and the number of names in all six lists.
std::pair<std::vector<std::string>, size_t> getList(const platform::FileUtils& files);
std::pair<std::vector<std::string>, size_t> getList();

}  // namespace FileList
