/*
 * Compares a local manifest with a remote one and brings the files that differ into the install
 * folder, one at a time. checkUpdate() leads through the version file and the manifest to a queue
 * of files; update() then walks that queue, each file going from download to verify() and back to
 * downloadNext(). The slow disk work runs on worker_ with copies of what it needs, and its result
 * is posted to the main queue, where the members are changed. The first failed file ends the walk,
 * and the new manifest is written only after the last file.
 */
#include "platform/AssetUpdater.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/Crypto.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Zip.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Takes lower-case digits only, so parse() lowers the text first; verify() later compares digests
// as plain strings.
bool isDigest(const std::string& s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string withSlash(std::string s) {
    // An empty path stays empty, as adding a slash would turn it into the root folder.
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

}  // namespace

// The first check that fails ends the parse with its reason. Fields that may be absent keep their
// defaults: no restart, size 0, not compressed.
std::optional<Manifest> Manifest::parse(std::string_view text, std::string* why) {
    auto refuse = [&](std::string reason) -> std::optional<Manifest> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::string err;
    std::optional<Json> j = decodeJson(text, &err);
    if (!j) return refuse("not JSON: " + err);
    if (!j->is_object()) return refuse("not a record");
    Manifest m;
    auto v = j->find("version");
    if (v == j->end() || !v->is_string() || v->get<std::string>().empty()) return refuse("no version");
    m.version = v->get<std::string>();
    if (auto r = j->find("isNeedRestart"); r != j->end()) {
        if (!r->is_boolean()) return refuse("isNeedRestart is not true or false");
        m.needRestart = r->get<bool>();
    }
    // A manifest without assets is accepted and simply lists no files.
    if (auto a = j->find("assets"); a != j->end()) {
        if (!a->is_object()) return refuse("assets is not a record");
        for (const auto& [name, entry] : a->items()) {
            if (!entry.is_object()) return refuse("the asset '" + name + "' is not a record");
            ManifestAsset asset;
            auto d = entry.find("sha256");
            if (d == entry.end() || !d->is_string()) return refuse("the asset '" + name + "' has no digest");
            asset.sha256 = lower(d->get<std::string>());
            if (!isDigest(asset.sha256)) return refuse("the asset '" + name + "' has a malformed digest");
            if (auto s = entry.find("size"); s != entry.end()) {
                if (!s->is_number_integer() || s->get<int64_t>() < 0) return refuse("the asset '" + name + "' has a bad size");
                asset.size = s->get<int64_t>();
            }
            if (auto c = entry.find("compressed"); c != entry.end()) {
                if (!c->is_boolean()) return refuse("the asset '" + name + "' has a bad compressed flag");
                asset.compressed = c->get<bool>();
            }
            m.assets.emplace(name, asset);
        }
    }
    return m;
}

std::string Manifest::dump() const {
    Json assetsJson = Json::object();
    for (const auto& [name, a] : assets) {
        Json e{{"sha256", a.sha256}, {"size", a.size}};
        // Written only when true, since parse() reads a missing flag as false.
        if (a.compressed) e["compressed"] = true;
        assetsJson[name] = std::move(e);
    }
    return encodeJson(Json{{"version", version}, {"isNeedRestart", needRestart}, {"assets", std::move(assetsJson)}});
}

std::shared_ptr<AssetUpdater> AssetUpdater::create(Config config, HttpClient& http) {
    return std::shared_ptr<AssetUpdater>(new AssetUpdater(std::move(config), http));
}

AssetUpdater::AssetUpdater(Config config, HttpClient& http) : config_(std::move(config)), http_(http) {
    config_.storagePath = withSlash(config_.storagePath);
    config_.installPath = withSlash(config_.installPath);
    config_.packageUrl = config_.packageUrl;
    // A manifest kept by an earlier update wins over the shipped one.
    const std::string kept = config_.storagePath + std::string(kLocalManifestName);
    if (isFile(kept)) {
        std::string why;
        if (auto text = readFile(kept)) local_ = Manifest::parse(*text, &why);
        if (!local_) log("updater: the kept manifest '{}' is unreadable ({}); using the shipped one", kept, why);
    }
    // Reached with local_ still empty when no kept manifest exists or it could not be parsed. If
    // this one fails too, checkUpdate() answers NoLocalManifest.
    if (!local_ && !config_.localManifestText.empty()) {
        std::string why;
        local_ = Manifest::parse(config_.localManifestText, &why);
        if (!local_) log("updater: the shipped manifest is unreadable ({})", why);
    }
}

// Destroying a std::thread that is still joinable ends the program, so the worker is waited for.
// It holds only a weak pointer and never locks it on its own thread, so it cannot end up joining
// itself.
AssetUpdater::~AssetUpdater() { join(); }

void AssetUpdater::join() {
    if (worker_.joinable()) worker_.join();
}

void AssetUpdater::emit(Event code, std::string assetId, double percent, std::string message) {
    if (listener_) listener_(EventData{code, std::move(assetId), percent, std::move(message)});
}

void AssetUpdater::checkUpdate() {
    if (!local_) {
        emit(Event::NoLocalManifest);
        return;
    }
    fetchControl(config_.versionFileName, kVersionId, [this](const HttpResponse& r) {
        std::string why;
        auto j = decodeJson(r.body, &why);
        if (!j || !j->is_object() || !j->contains("version") || !(*j)["version"].is_string()) {
            log("updater: the version file is unreadable ({})", why.empty() ? "no version" : why);
            emit(Event::ManifestParseError, std::string(kVersionId), 0, why);
            return;
        }
        // Versions are compared for equality, not order: with 1.2 local and 1.1 remote, the
        // manifest is fetched just the same.
        if ((*j)["version"].get<std::string>() == local_->version) {
            emit(Event::AlreadyUpToDate);
            return;
        }
        fetchManifest();
    });
}

void AssetUpdater::fetchManifest() {
    fetchControl(config_.manifestFileName, kManifestId, [this](const HttpResponse& r) {
        std::string why;
        remote_ = Manifest::parse(r.body, &why);
        if (remote_) {
            // Every name must stay inside the install folder.
            for (const auto& [name, asset] : remote_->assets) {
                std::string refusal;
                if (!resolveInside(config_.installPath, name, &refusal)) {
                    why = "the asset '" + name + "' " + refusal;
                    // name refers into remote_, so the reason is built before the reset and the
                    // loop is left at once.
                    remote_.reset();
                    break;
                }
            }
        }
        if (!remote_) {
            log("updater: the manifest is unreadable ({})", why);
            emit(Event::ManifestParseError, std::string(kManifestId), 0, why);
            return;
        }
        // Compares with the local manifest, not with the files on disk. With a=1, b=2 local and
        // a=1, b=3, c=4 remote, b and c are queued and a is skipped. Files listed only in the
        // local manifest are left alone.
        queue_.clear();
        totalSize_ = 0;
        for (const auto& [name, asset] : remote_->assets) {
            auto old = local_->assets.find(name);
            if (old != local_->assets.end() && old->second.sha256 == asset.sha256) continue;
            queue_.emplace_back(name, asset);
            totalSize_ += asset.size;
        }
        next_ = 0;
        if (queue_.empty()) {
            // Same files under a new version: keep the manifest, nothing to fetch.
            keepManifest(Event::AlreadyUpToDate);
            return;
        }
        emit(Event::NewVersionFound);
    });
}

// id is kept as a view by both callbacks, so it must outlive the request; the callers pass static
// constants. done runs only for a successful answer.
void AssetUpdater::fetchControl(const std::string& name, std::string_view id, std::function<void(const HttpResponse&)> done) {
    HttpRequest req;
    req.url = config_.packageUrl + name;
    req.timeoutMs = config_.controlTimeoutMs;
    std::weak_ptr<AssetUpdater> weak = weak_from_this();
    req.onProgress = [weak, id](int64_t got, int64_t total) {
        // Without a known total there is no percentage to give, and the check also avoids dividing
        // by zero.
        if (auto self = weak.lock(); self && total > 0)
            self->emit(Event::Progress, std::string(id), 100.0 * static_cast<double>(got) / static_cast<double>(total));
    };
    http_.send(std::move(req), [this, name, id, done = std::move(done)](const HttpResponse& r) {
        if (!r.ok()) {
            log("updater: {} failed (status {}, {})", urlForLog(config_.packageUrl + name), r.status, r.error);
            emit(Event::ManifestDownloadError, std::string(id), 0, r.error);
            return;
        }
        done(r);
    }, weak_from_this());
}

// Does nothing until a remote manifest has been accepted. started_ is never cleared, so one
// updater runs the download at most once, even after an error.
void AssetUpdater::update() {
    if (!remote_ || started_) return;
    started_ = true;
    doneBytes_ = 0;
    downloadNext();
}

// Handles the file at next_ and returns; the task posted by verify() advances next_ and calls this
// again, so one file is in progress at a time.
void AssetUpdater::downloadNext() {
    if (next_ >= queue_.size()) {
        finish();
        return;
    }
    const auto& [name, asset] = queue_[next_];
    // Staged under its queue index, so the asset name plays no part in the path until the digest
    // has been checked.
    const std::string staged = config_.storagePath + ".download/file-" + std::to_string(next_);
    HttpRequest req;
    req.url = config_.packageUrl + name;
    req.saveTo = staged;
    req.timeoutMs = 0;  // large files: the low-speed limit ends a stalled transfer
    // Size 0 is also what an entry without a size gets, so it sets no limit here.
    if (asset.size > 0) req.maxBytes = asset.size;
    std::weak_ptr<AssetUpdater> weak = weak_from_this();
    // name is copied because the callback outlives this call and its reference into the queue.
    req.onProgress = [weak, name = name](int64_t got, int64_t) {
        auto self = weak.lock();
        if (!self || self->totalSize_ <= 0) return;
        // With 400 bytes in total, 100 done and 50 received, this gives 37.5. The cap matters when
        // an asset has no size in the manifest: its bytes count as received but are not in the
        // total.
        const double pct = std::min(100.0, 100.0 * static_cast<double>(self->doneBytes_ + got) / static_cast<double>(self->totalSize_));
        self->emit(Event::Progress, name, pct);
    };
    http_.send(std::move(req), [this, name = name, asset = asset, staged](const HttpResponse& r) {
        if (!r.ok()) {
            log("updater: the file '{}' failed (status {}, {})", name, r.status, r.error);
            // The chain stops here: next_ is not advanced and no further file is requested.
            removeFile(staged);
            emit(Event::UpdatingError, name, 0, r.error.empty() ? "status " + std::to_string(r.status) : r.error);
            return;
        }
        verify(name, asset, staged);
    }, weak_from_this());
}

// Checks the staged file and puts it in place on the worker, then carries on from the main queue.
// The join comes first because assigning to a thread that is still joinable ends the program; the
// previous worker has already posted its result by then, so the wait is short.
void AssetUpdater::verify(const std::string& name, const ManifestAsset& asset, const std::string& staged) {
    join();
    std::weak_ptr<AssetUpdater> weak = weak_from_this();
    // Copied so that the worker reads no members while the main thread may be changing them.
    const std::string install = config_.installPath;
    const bool zipCheck = zipCheck_;
    worker_ = std::thread([weak, name, asset, staged, install, zipCheck] {
        Event code = Event::FileUpdated;
        std::string why;
        std::string placed;
        // The digest is taken from the staged file before anything reaches the install folder; for
        // a package it covers the zip, not its entries.
        const std::optional<std::string> digest = sha256FileHex(staged);
        if (!digest || *digest != asset.sha256) {
            code = Event::UpdatingError;
            why = digest ? "digest mismatch" : "cannot read the download";
        } else if (asset.compressed) {
            UnzipResult u = unzipInto(staged, install, zipCheck);
            if (!u.ok) {
                code = Event::DecompressionError;
                why = u.error;
            }
            // Set even when unpacking failed, because some entries may already be written and
            // filesChanged() must then run. It reaches updated_ only on success.
            placed = install + name;
        } else if (auto target = resolveInside(install, name, &why)) {
            std::error_code ec;
            fs::create_directories(fs::path(*target).parent_path(), ec);
            // A rename swaps the file in whole but fails across file systems, so the storage and
            // install folders must share one. It also overwrites ec, so a folder that could not be
            // created shows up as a failed rename.
            fs::rename(staged, *target, ec);
            if (ec) {
                code = Event::UpdatingError;
                why = "cannot put it in place: " + ec.message();
            }
            placed = *target;
        } else {
            code = Event::UpdatingError;
        }
        // Clears a refused download or an unpacked package; after a successful rename nothing is
        // left under this name.
        removeFile(staged);
        if (!placed.empty()) filesChanged();  // cached lookups may name the files replaced
        // Progress is recorded in this task, not on the worker. If the updater is gone by then,
        // the result is dropped.
        mainQueue().post([weak, code, name, why, placed] {
            auto self = weak.lock();
            if (!self) return;
            if (code != Event::FileUpdated) {
                log("updater: the file '{}' is not put in place ({})", name, why);
                self->emit(code, name, 0, why);
                return;
            }
            self->updated_.push_back(placed);
            // Adds the manifest's size for the file just placed, so it must come before next_
            // moves on.
            self->doneBytes_ += self->queue_[self->next_].second.size;
            ++self->next_;
            self->emit(Event::FileUpdated, name);
            self->downloadNext();
        });
    });
}

void AssetUpdater::finish() { keepManifest(Event::UpdateFinished); }

// Needs remote_ to be set. The path and text are made before the thread starts, so the worker
// touches no members.
void AssetUpdater::keepManifest(Event done) {
    join();
    std::weak_ptr<AssetUpdater> weak = weak_from_this();
    // The write syncs to disk (tens to hundreds of milliseconds on a busy disk): off the frame.
    worker_ = std::thread([weak, done, path = config_.storagePath + std::string(kLocalManifestName), text = remote_->dump()] {
        const bool kept = writeFile(path, text);
        mainQueue().post([weak, done, kept] {
            auto self = weak.lock();
            if (!self) return;
            if (!kept) {
                self->emit(Event::UpdatingError, {}, 0, "cannot keep the manifest");
                return;
            }
            // Done only after the write succeeded, so a failure leaves the old version as the
            // local one. It precedes the event, so a listener already sees the new state.
            self->local_ = self->remote_;
            self->emit(done);
        });
    });
}

}  // namespace platform
