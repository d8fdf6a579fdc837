/*
 * Carries an update through a chain of callbacks: the answer to the version request in
 * checkUpdate() leads to download(), the answer to the package request starts a worker thread, and
 * the worker's result returns through the main-thread queue. Strings needed later are handed on by
 * value, and the worker holds only a weak reference, so it neither reads members nor keeps the
 * downloader alive. A failure ends the chain with one call of fail(); success ends it with
 * onSuccess. Both answers and the posted result ask wanted() before they report anything.
 */
#include "platform/PackageDownloader.h"

#include <algorithm>

#include "platform/Crypto.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Zip.h"

namespace platform {

std::shared_ptr<PackageDownloader> PackageDownloader::create(HttpClient& http, std::string packageUrl,
                                                             std::string versionUrl, std::string storagePath,
                                                             int connectTimeoutSeconds, Callbacks callbacks) {
    // The constructor is private, so std::make_shared cannot reach it. The object must belong to a
    // shared_ptr, because weak_from_this() gives an empty pointer otherwise and the worker's
    // result would then be dropped.
    return std::shared_ptr<PackageDownloader>(new PackageDownloader(http, std::move(packageUrl), std::move(versionUrl),
                                                                    std::move(storagePath), connectTimeoutSeconds,
                                                                    std::move(callbacks)));
}

PackageDownloader::PackageDownloader(HttpClient& http, std::string packageUrl, std::string versionUrl,
                                     std::string storagePath, int connectTimeoutSeconds, Callbacks callbacks)
    : http_(http),
      packageUrl_(std::move(packageUrl)),
      versionUrl_(std::move(versionUrl)),
      connectTimeout_(connectTimeoutSeconds),
      cb_(std::move(callbacks)) {
    setStoragePath(std::move(storagePath));
}

// A std::thread destroyed while still joinable ends the program, so this waits for a running
// unpack. The worker never locks its weak pointer itself, so this destructor cannot run on the
// worker and make it join itself.
PackageDownloader::~PackageDownloader() { join(); }

void PackageDownloader::join() {
    if (worker_.joinable()) worker_.join();
}

void PackageDownloader::setStoragePath(std::string path) {
    // The other methods append names directly, so "data/pkg" must become "data/pkg/". An empty
    // path stays empty and means relative names; adding a slash would turn it into the root
    // folder.
    if (!path.empty() && path.back() != '/') path += '/';
    storagePath_ = std::move(path);
}

// For "pkg/v 1.json?t=5" the steps give "v 1.json?t=5", then "v 1.json", then "v_1.json". An
// address without a slash is taken whole, since npos + 1 wraps to 0.
std::string PackageDownloader::versionRecordPath(const std::string& versionUrl) const {
    // The last part of the address, reduced to a plain file name.
    std::string name = versionUrl.substr(versionUrl.find_last_of('/') + 1);
    name = name.substr(0, name.find_first_of("?#"));
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) c = '_';
    // These names would point at the record folder itself or its parent instead of a file in it.
    if (name.empty() || name == "." || name == "..") name = "package";
    return storagePath_ + ".pkgversion/" + name;
}

void PackageDownloader::fail(Error e) {
    if (cb_.onError) cb_.onError(e);
}

void PackageDownloader::checkUpdate() {
    HttpRequest req;
    req.url = versionUrl_;
    // Widened before the multiplication, so a large number of seconds does not overflow int.
    req.timeoutMs = int64_t{connectTimeout_} * 1000;
    req.connectTimeoutSeconds = connectTimeout_;
    http_.send(std::move(req), [this](const HttpResponse& r) {
        if (!wanted()) return;
        if (!r.ok()) {
            log("sub-package: the version file {} failed (status {}, {})", urlForLog(versionUrl_), r.status, r.error);
            fail(Error::Network);
            return;
        }
        std::string why;
        auto j = decodeJson(r.body, &why);
        // The order matters: each part relies on the one before it, and the reads below need both
        // fields to be text.
        const bool usable = j && j->is_object() && j->contains("version") && (*j)["version"].is_string() &&
                            j->contains("sha256") && (*j)["sha256"].is_string();
        if (!usable) {
            log("sub-package: the version file {} is unusable ({})", urlForLog(versionUrl_), why.empty() ? "no version or digest" : why);
            fail(Error::Network);
            return;
        }
        const std::string version = (*j)["version"].get<std::string>();
        std::string digest = (*j)["sha256"].get<std::string>();
        // The worker compares digests as plain strings, so "AB12" has to become "ab12" here.
        std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return std::tolower(c); });
        // Only equality counts, not which version is higher: with "1.2" in place, a version file
        // naming "1.1" still starts a download. A missing record reads as empty text. "Nothing to
        // do" is reported through onError, not onSuccess.
        if (readFile(versionRecordPath(versionUrl_)).value_or("") == version) {
            fail(Error::NoNewVersion);
            return;
        }
        download(version, digest);
    }, weak_from_this());
}

void PackageDownloader::download(const std::string& version, const std::string& digest) {
    const std::string staged = storagePath_ + ".pkgdownload/package.zip";
    if (!createDirectory(storagePath_ + ".pkgdownload")) {
        fail(Error::CreateFile);
        return;
    }
    HttpRequest req;
    req.url = packageUrl_;
    req.saveTo = staged;
    req.timeoutMs = 0;  // a large package: the low-speed limit ends a stalled transfer
    req.connectTimeoutSeconds = connectTimeout_;
    std::weak_ptr<PackageDownloader> weak = weak_from_this();
    req.onProgress = [weak](int64_t got, int64_t total) {
        auto self = weak.lock();
        // Without a known total there is no percentage, and the check also prevents a division by
        // zero. 512 of 2048 bytes gives 25.
        if (self && total > 0 && self->cb_.onProgress)
            self->cb_.onProgress(static_cast<int>(std::min<int64_t>(100, got * 100 / total)));
    };
    http_.send(std::move(req), [this, version, digest, staged](const HttpResponse& r) {
        if (!wanted()) {
            removeFile(staged);
            return;
        }
        if (!r.ok()) {
            log("sub-package: the package {} failed (status {}, {})", urlForLog(packageUrl_), r.status, r.error);
            removeFile(staged);
            fail(Error::Network);
            return;
        }
        // Assigning to a std::thread that is still joinable ends the program, so an earlier worker
        // is waited for first, which blocks this thread until it is done.
        join();
        std::weak_ptr<PackageDownloader> weak = weak_from_this();
        const std::string folder = storagePath_;
        const std::string record = versionRecordPath(versionUrl_);
        worker_ = std::thread([weak, staged, folder, record, version, digest] {
            std::optional<Error> error;
            std::string why;
            const auto got = sha256FileHex(staged);
            // Checked before unpacking, so a package that does not match leaves the files in the
            // folder untouched.
            if (!got || *got != digest) {
                error = Error::Network;
                why = got ? "digest mismatch" : "cannot read the download";
            } else {
                // The result is looked at only after filesChanged(), because a failed unpack may
                // already have put some entries in place. The version record is written last: if
                // unpacking fails, the old record stays and the next check fetches the package
                // again.
                UnzipResult u = unzipInto(staged, folder, true);
                filesChanged();  // cached lookups may name the files unpacked
                if (!u.ok) {
                    error = Error::Uncompress;
                    why = u.error;
                } else if (!writeFile(record, version)) {
                    error = Error::CreateFile;
                    why = "cannot keep the version";
                }
            }
            removeFile(staged);
            // The weak pointer is locked only when the queue runs this, so the callbacks stay off
            // the worker, and an owner that went away meanwhile hears nothing.
            mainQueue().post([weak, error, why] {
                auto self = weak.lock();
                if (!self || !self->wanted()) return;
                if (error) {
                    log("sub-package: the package is not in place ({})", why);
                    self->fail(*error);
                } else if (self->cb_.onProgress) {
                    self->cb_.onProgress(100);
                }
                if (!error && self->cb_.onSuccess) self->cb_.onSuccess();
            });
        });
    }, weak_from_this());
}

}  // namespace platform
