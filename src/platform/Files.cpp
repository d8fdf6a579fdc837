/*
 * Reads and writes whole files and turns names into paths along an ordered list of search folders.
 * A lookup goes from fullPathForFilename through the NameCache to resolveInside, which keeps a
 * relative name within its folder, and then to isFile; the first folder that has the file wins.
 * Answers, misses included, are remembered until the generation counter rises, which happens on
 * filesChanged and so on each change of the search paths. An installed FileLookupProbe records the
 * paths that lookups and reads try. The default folders come from the environment.
 */
#include "platform/Files.h"

#include "platform/Log.h"
#include "platform/NameCache.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_map>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::atomic<uint64_t> generation{1};
std::atomic<FileLookupProbe*> probe{nullptr};

void noteLookup(std::string_view path) {
    if (FileLookupProbe* p = probe.load(std::memory_order_acquire)) p->record(path);
}

// An empty folder stays empty; a slash added to it would name the root.
std::string withSlash(std::string_view folder) {
    std::string s(folder);
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

// A console line shows the head of a long name only.
std::string shownName(std::string_view name) {
    constexpr size_t kShown = 120;
    if (name.size() <= kShown) return std::string(name);
    return std::string(name.substr(0, kShown)) + "... (" + std::to_string(name.size()) + " bytes)";
}

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take only part of the data; the loop goes on with the rest.
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The path with every symbolic link resolved, also links whose target does not exist (a write
// through them would land there); empty on a loop.
fs::path resolveLinks(const fs::path& path, int& hops) {
    // Needs an absolute path, since the walk starts at the root. cur is resolved at each step, so
    // ".." after a link leaves the link's target, not the folder that holds the link.
    fs::path cur = "/";
    for (const auto& part : path.relative_path()) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur.parent_path();
            continue;
        }
        fs::path next = cur / part;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(next, ec))) {
            // hops is shared with the nested calls, so links that point at each other end at the
            // 41st instead of recursing forever.
            if (++hops > 40) return {};
            fs::path link = fs::read_symlink(next, ec);
            if (ec) return {};
            // A relative link counts from the folder it lies in: "../c" found in /a becomes
            // /a/../c and so /c.
            next = resolveLinks(link.is_absolute() ? link : cur / link, hops);
            if (next.empty()) return {};
        }
        cur = next;
    }
    return cur;
}

}  // namespace

void filesChanged() { generation.fetch_add(1, std::memory_order_acq_rel); }

uint64_t filesGeneration() { return generation.load(std::memory_order_acquire); }

FileLookupProbe::FileLookupProbe() { probe.store(this, std::memory_order_release); }

FileLookupProbe::~FileLookupProbe() {
    FileLookupProbe* self = this;
    // Uninstalls itself only while it is still the installed one, so a probe made later stays in
    // place.
    probe.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

std::vector<std::string> FileLookupProbe::paths() const {
    std::lock_guard lock(mutex_);
    return paths_;
}

void FileLookupProbe::clear() {
    std::lock_guard lock(mutex_);
    paths_.clear();
}

void FileLookupProbe::record(std::string_view path) {
    std::lock_guard lock(mutex_);
    paths_.emplace_back(path);
}

std::optional<std::string> readFile(const std::string& path) {
    noteLookup(path);
    if (path.empty()) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // A folder can be opened for reading too, so it is turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Read at the size found; a file that grows meanwhile (or reports no size) is read on.
    std::string data(st.st_size > 0 ? size_t(st.st_size) : 0, '\0');
    size_t got = 0;
    char more[4096];
    for (;;) {
        // Once the expected size is in, reads go to the side buffer: usually one that returns 0
        // and ends the loop, else the file has grown and the bytes are appended.
        const bool inPlace = got < data.size();
        ssize_t n = inPlace ? ::read(fd, data.data() + got, data.size() - got) : ::read(fd, more, sizeof more);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            log("files: cannot read '{}': {}", path, std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        if (!inPlace) data.append(more, size_t(n));
        got += size_t(n);
    }
    ::close(fd);
    // A file that shrank meanwhile would otherwise leave zeros at the end.
    data.resize(got);
    return data;
}

bool writeFile(const std::string& path, std::string_view data) {
    if (path.empty()) return false;
    fs::path target(path);
    fs::path parent = target.parent_path();
    if (!parent.empty() && !createDirectory(parent.string())) {
        log("files: cannot create the folder of '{}'", path);
        return false;
    }
    // The temporary file lies beside the target because rename replaces a file in one step only
    // within one file system. Readers see the old contents or the complete new ones.
    std::string tmpl = path + ".tmpXXXXXX";
    // mkstemp puts the real name into tmpl and makes the file readable by its owner only; fchmod
    // then opens it to other readers.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        log("files: cannot create a temporary file for '{}': {}", path, std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, data);
    // Kept at once, as the close and unlink below may overwrite errno.
    int err = ok ? 0 : errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmpl.c_str());
        log("files: cannot write '{}': {}", path, std::strerror(err));
        return false;
    }
    // The rename itself is durable once the folder is synced.
    int dir = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool removeFile(const std::string& path) {
    std::error_code ec;
    // The status is that of the link itself: a link to a folder is no folder here and gets removed
    // as a link.
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        log("files: '{}' is a folder, not removed as a file", path);
        return false;
    }
    fs::remove(path, ec);
    if (ec) log("files: cannot remove '{}': {}", path, ec.message());
    // Success means that nothing is left at the path, so a file that was not there counts as
    // removed.
    return !fs::exists(fs::symlink_status(path, ec));
}

bool removeDirectory(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) log("files: cannot remove the folder '{}': {}", path, ec.message());
    return !fs::exists(fs::symlink_status(path, ec));
}

bool createDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool isFile(const std::string& path) {
    if (path.empty()) return false;
    noteLookup(path);
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isDirectory(const std::string& path) {
    if (path.empty()) return false;
    noteLookup(path);
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<std::string> resolveInside(const std::string& folder, std::string_view name, std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why) *why = reason;
        else log("files: refused the name '{}' ({})", shownName(name), reason);
        return std::nullopt;
    };
    if (name.empty()) return refuse("empty");
    if (name.size() > kMaxNameBytes) return refuse("too long");
    if (name.find('\0') != std::string_view::npos) return refuse("holds a NUL byte");
    std::string n(name);
    // Backslashes count as separators, so "..\x" meets the same checks as "../x".
    for (char& c : n)
        if (c == '\\') c = '/';
    if (n.front() == '/') return refuse("absolute");
    if (n.size() >= 2 && n[1] == ':' && std::isalpha(static_cast<unsigned char>(n[0])))
        return refuse("absolute");

    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == std::string::npos) end = n.size();
        std::string part = n.substr(start, end - start);
        // Resolved on the text alone: "a/../b" becomes "b", while "a/../../b" finds no part left
        // to drop at the second ".." and is refused.
        if (part == "..") {
            if (parts.empty()) return refuse("climbs out of its folder");
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    if (parts.empty()) return refuse("names the folder itself");

    std::string joined = withSlash(folder);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) joined += '/';
        joined += parts[i];
    }

    // Links already on disk may point elsewhere: compare the resolved forms.
    noteLookup(joined);
    std::error_code ec;
    int hops = 0;
    fs::path base = resolveLinks(fs::absolute(folder, ec), hops);
    if (ec || base.empty()) return refuse("its folder cannot be resolved");
    hops = 0;
    fs::path target = resolveLinks(fs::absolute(joined, ec), hops);
    if (ec || target.empty()) return refuse("cannot be resolved");
    // Compared by whole components: with base /res, /res/a.png gives "a.png", but /res2/a.png
    // gives "../res2/a.png" and is refused although the texts begin alike.
    fs::path rel = target.lexically_relative(base);
    if (rel.empty() || *rel.begin() == ".." || rel == ".") return refuse("leads out through a link");
    return joined;
}

struct FileUtils::Lookups : NameCache {};

std::string NameCache::get(std::string_view name, const std::function<std::string()>& look) {
    // Read before the search, so an answer found while files change carries the older number and
    // is dropped at the next call.
    const uint64_t now = filesGeneration();
    {
        std::lock_guard lock(mutex_);
        if (generation_ != now) {
            answers_.clear();
            generation_ = now;
        } else if (auto it = answers_.find(name); it != answers_.end()) {
            return it->second;
        }
    }
    // Searches without the lock, so other names can be answered meanwhile. Two threads may search
    // for one name; the first answer stored stays.
    std::string answer = look();
    std::lock_guard lock(mutex_);
    // Another thread may have moved the cache to a newer generation during the search; then the
    // answer is returned but not kept.
    if (generation_ == now) answers_.emplace(std::string(name), answer);
    return answer;
}

void NameCache::clear() {
    std::lock_guard lock(mutex_);
    answers_.clear();
}

FileUtils::FileUtils() : writablePath_(defaultWritablePath()), lookups_(std::make_shared<Lookups>()) {}

void FileUtils::addSearchPath(std::string_view folder, bool front) {
    std::string entry = withSlash(folder);
    if (entry.empty()) return;
    auto it = std::find(searchPaths_.begin(), searchPaths_.end(), entry);
    // With A/ and B/ in the list, adding B at the back changes nothing, while adding it at the
    // front moves it there and gives B/, A/.
    if (!front) {
        if (it != searchPaths_.end()) return;
        searchPaths_.push_back(entry);
    } else {
        if (it != searchPaths_.end() && it == searchPaths_.begin()) return;
        if (it != searchPaths_.end()) searchPaths_.erase(it);
        searchPaths_.insert(searchPaths_.begin(), entry);
    }
    // Copies of this instance may share the old answers; this one starts afresh, and so do the
    // engine's lookups, which may go through these paths.
    lookups_ = std::make_shared<Lookups>();
    filesChanged();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& folders) {
    searchPaths_.clear();
    // Done here as well as in addSearchPath, which does not run for an empty list.
    lookups_ = std::make_shared<Lookups>();
    filesChanged();
    for (const auto& f : folders) addSearchPath(f, false);
}

std::string FileUtils::fullPathForFilename(std::string_view name) const {
    if (name.empty()) return {};
    if (name.size() > kMaxNameBytes) {
        log("files: refused the name '{}' (too long)", shownName(name));
        return {};
    }
    return lookups_->get(name, [&] {
        std::string n(name);
        // An absolute name is taken as it stands, without going through the search folders.
        if (n.front() == '/') return isFile(n) ? n : std::string();
        std::string why;
        for (const auto& folder : searchPaths_) {
            std::optional<std::string> candidate = resolveInside(folder, n, &why);
            if (candidate && isFile(*candidate)) return *candidate;
        }
        // why keeps the last refusal, so a name refused in several folders gives one line instead
        // of one for each.
        if (!why.empty()) log("files: refused the name '{}' ({})", shownName(name), why);
        return std::string();
    });
}

bool FileUtils::isFileExist(std::string_view name) const { return !fullPathForFilename(name).empty(); }

std::optional<std::string> FileUtils::getContents(std::string_view name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readFile(path);
}

const std::string& FileUtils::writablePath() const {
    // Checked at each call, so a folder deleted during the run is made again; the path is returned
    // even if that fails.
    if (!isDirectory(writablePath_) && !createDirectory(writablePath_))
        log("files: cannot create the writable folder '{}'", writablePath_);
    return writablePath_;
}

void FileUtils::setWritablePath(std::string_view folder) { writablePath_ = withSlash(folder); }

FileUtils& fileUtils() {
    static FileUtils utils;
    return utils;
}

std::string defaultDataPath() {
    std::string dir = envValue("CLIENT_DATA_DIR");
    if (!dir.empty()) return withSlash(dir);
    std::string xdg = envValue("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over. With only HOME=/home/u set, the result is
    // /home/u/.local/share/mmoclient/, to which defaultWritablePath adds "files/".
    if (!xdg.empty() && xdg.front() == '/') return withSlash(xdg) + "mmoclient/";
    std::string home = envValue("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) return "userdata/";
    return withSlash(home) + ".local/share/mmoclient/";
}

std::string defaultWritablePath() {
    std::string dir = envValue("CLIENT_WRITABLE_DIR");
    if (!dir.empty()) return withSlash(dir);
    return defaultDataPath() + "files/";
}

std::string findAboveExecutable(std::string_view relative, int levels) {
    std::error_code ec;
    fs::path dir = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    dir = dir.parent_path();
    // With levels 2, a file beside /w/build/tests/t is sought in /w/build/tests, /w/build and /w.
    for (int i = 0; i <= levels && !dir.empty(); ++i) {
        fs::path candidate = dir / std::string(relative);
        if (fs::exists(candidate, ec)) return candidate.string();
        if (dir == dir.root_path()) break;
        dir = dir.parent_path();
    }
    return {};
}

std::string generatedResPath() {
    // The variable is read at each call and wins over the folder found once below.
    std::string dir = envValue("CLIENT_GEN_RES_DIR");
    if (!dir.empty()) return withSlash(dir);
    // The client sits at the build tree's top, tests and benchmarks one folder down. Every asset
    // lookup asks, and the executable does not move: found once.
    static const std::string beside = [] {
        std::string built = findAboveExecutable("gen/res", 2);
        return !built.empty() && isDirectory(built) ? withSlash(built) : std::string("gen/res/");
    }();
    return beside;
}

}  // namespace platform
