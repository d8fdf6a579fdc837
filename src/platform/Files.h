#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Plain file operations on UTF-8 paths. None of them throws; failures are console lines.

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
// Writes to a temporary file beside the target and renames it into place; the old file stays
// whole when anything fails. Creates missing parent folders.
bool writeFile(const std::string& path, std::string_view data);
// Removes one file; true when it is gone afterwards (also when it was never there).
bool removeFile(const std::string& path);
// Removes a folder with everything in it; true when it is gone afterwards.
bool removeDirectory(const std::string& path);
// Creates a folder and its missing parents; true when it exists afterwards.
bool createDirectory(const std::string& path);
// True when a regular file (or a link to one) is at the path.
bool isFile(const std::string& path);
// True when a folder is at the path.
bool isDirectory(const std::string& path);

// The longest name a lookup takes; a longer one (a picture name from a server, say) is refused
// before any path work.
inline constexpr size_t kMaxNameBytes = 1024;

// The path of an outside name (from a server, a download, a zip entry) inside folder, or nothing
// when the name is empty, too long, absolute, climbs out with "..", or leads out through a
// symbolic link.
// Refusals are console lines; with why given, the reason is put there instead.
std::optional<std::string> resolveInside(const std::string& folder, std::string_view name,
                                         std::string* why = nullptr);

// Cached lookups (FileUtils::fullPathForFilename, engine::resolveAsset) hold while the files
// stay as they are. Whatever adds or replaces files under the searched folders (a download, an
// unpacked package) calls filesChanged(), which drops every cached answer at the next lookup.
void filesChanged();
// Bumped by filesChanged(); a cache kept under an older value is stale. Any thread.
uint64_t filesGeneration();

// Records the paths the files layer asks the disk about (isFile, isDirectory, readFile and the
// link checks of resolveInside) while it lives, on any thread. Tests use it to see what a step
// touches on disk; nesting is not supported (the newest probe records).
class FileLookupProbe {
public:
    FileLookupProbe();
    ~FileLookupProbe();
    FileLookupProbe(const FileLookupProbe&) = delete;
    FileLookupProbe& operator=(const FileLookupProbe&) = delete;
    std::vector<std::string> paths() const;
    void clear();
    void record(std::string_view path);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
};

// Search paths and the writable folder. One instance serves the client (fileUtils()); tests make
// their own.
class FileUtils {
public:
    // Starts with no search paths and the default writable folder (defaultWritablePath()).
    FileUtils();

    // Appends a folder behind all others; a folder already in the list keeps its place.
    void addSearchPath(std::string_view folder) { addSearchPath(folder, false); }
    // Adds a folder in front (front = true, moving it there when already listed) or behind.
    void addSearchPath(std::string_view folder, bool front);
    // Replaces the whole list; earlier entries win.
    void setSearchPaths(const std::vector<std::string>& folders);
    // The list in order of precedence, each entry ending with "/".
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // The path of the first file of that name along the search paths ("" when none has it). A
    // relative name never leaves the search paths (resolveInside; a refusal is one console
    // line). An absolute name, which only the client's own code makes, is taken as it is.
    // Answers are kept per name, "none" too, until the search paths change or filesChanged().
    std::string fullPathForFilename(std::string_view name) const;
    // True when fullPathForFilename finds the file.
    bool isFileExist(std::string_view name) const;
    // The contents of the file found along the search paths, or nothing.
    std::optional<std::string> getContents(std::string_view name) const;

    // The folder the client may write to, ending with "/"; created when missing.
    const std::string& writablePath() const;
    // Points the writable folder elsewhere (tests, tools).
    void setWritablePath(std::string_view folder);

private:
    struct Lookups;  // the cached answers
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    std::shared_ptr<Lookups> lookups_;
};

// The client's file utilities.
FileUtils& fileUtils();

// Per-user data folder of the desktop build: $CLIENT_DATA_DIR, else $XDG_DATA_HOME/mmoclient,
// else ~/.local/share/mmoclient; ends with "/". The preference store lives here.
std::string defaultDataPath();
// The default writable folder: $CLIENT_WRITABLE_DIR, else defaultDataPath() + "files/".
std::string defaultWritablePath();

// The folder of the art the build generates (pictures, map tiles, packed animations), ending with
// "/": $CLIENT_GEN_RES_DIR when set; else "gen/res" in the executable's folder or one of the two
// above it (the build tree's top); else "gen/res/" of the working folder. The client searches it
// right after "res/", so shipped files win over generated ones.
std::string generatedResPath();

// `relative` under the running executable's folder or the nearest of the `levels` folders above
// it where it exists; empty when none holds it. Finds build-tree and checkout files without
// building their absolute paths into the program.
std::string findAboveExecutable(std::string_view relative, int levels);

}  // namespace platform
