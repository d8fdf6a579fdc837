/*
 * Serves an in-memory set of files and two settable answers over local HTTP, so an update can be
 * played through without a real host. The setters fill files_, version_ and resource_, which the
 * request handler reads under mutex_, and the static helpers build the zips, digests and manifests
 * to put there. setPass and setPackages join both halves. Until a reply is set its path answers
 * 404, so content should be in place before the client asks.
 */
#include "testserver/web/UpdateStandIn.h"

#include <httplib.h>
#include <zip.h>

#include <stdexcept>

#include "platform/Crypto.h"
#include "testserver/web/ServeThread.h"
#include "platform/Json.h"

namespace testserver {

UpdateStandIn::UpdateStandIn(uint16_t port) : server_(std::make_unique<httplib::Server>()) {
    // One request per connection, so an idle kept-alive client cannot hold up the join in the
    // destructor.
    server_->set_keep_alive_max_count(1);
    server_->Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
        // Held for the whole handler: the body is copied into the response before a setter can
        // replace it.
        std::lock_guard lock(mutex_);
        requests_.push_back(req.path);
        // Compares the tail alone, so "/getVersion" and "/any/base/getVersion" get the same
        // answer.
        auto endsWith = [&](const std::string& tail) {
            return req.path.size() >= tail.size() && req.path.compare(req.path.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (endsWith("/getVersion") || endsWith("/getRemainingResource")) {
            const auto& [status, body] = endsWith("/getVersion") ? version_ : resource_;
            res.status = status;
            res.set_content(body, "application/json; charset=utf-8");
            return;
        }
        // Keys in files_ have no leading slash: "/pkg/a.zip" is looked up as "pkg/a.zip".
        auto it = files_.find(req.path.substr(1));
        if (it == files_.end()) {
            res.status = 404;
            return;
        }
        res.set_content(it->second, "application/octet-stream");
    });
    // Binding happens before the thread starts, so a taken port throws here and port_ is known
    // once the constructor returns.
    const int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) throw std::runtime_error("update stand-in: cannot listen on 127.0.0.1:" + std::to_string(port));
    port_ = static_cast<uint16_t>(bound);
    thread_ = serveOnThread(*server_);
}

UpdateStandIn::~UpdateStandIn() {
    // The handler uses the members, so the accept loop must have ended and been joined before they
    // are destroyed.
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string UpdateStandIn::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void UpdateStandIn::setFile(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(bytes);
}

void UpdateStandIn::setVersionReply(int status, std::string body) {
    std::lock_guard lock(mutex_);
    version_ = {status, std::move(body)};
}

void UpdateStandIn::setResourceReply(int status, std::string body) {
    std::lock_guard lock(mutex_);
    resource_ = {status, std::move(body)};
}

std::vector<std::string> UpdateStandIn::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string UpdateStandIn::zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* z = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &err) : nullptr;
    if (!z) throw std::runtime_error("update stand-in: cannot make a zip");
    // The archive takes over the source and drops its reference on closing; this extra one keeps
    // the finished bytes readable afterwards.
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : entries) {
        // The last argument 0 leaves ownership with the caller: libzip reads the bytes as late as
        // zip_close, so entries must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_RAW) < 0) {
            // A successful add hands src to the archive, so it is freed here just when the add
            // failed. The discard drops the archive's reference to buffer, the next call our own.
            if (src) zip_source_free(src);
            zip_discard(z);
            zip_source_free(buffer);
            throw std::runtime_error("update stand-in: cannot add '" + name + "' to a zip");
        }
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(z) < 0) {
        zip_discard(z);
        zip_source_free(buffer);
        throw std::runtime_error("update stand-in: cannot write a zip");
    }
    std::string out;
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        out.resize(st.size);
        const zip_int64_t got = zip_source_read(buffer, out.data(), st.size);
        // Cuts the string to what was read; a read error (-1) gives an empty string, not an
        // exception.
        out.resize(got > 0 ? static_cast<size_t>(got) : 0);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return out;
}

std::string UpdateStandIn::digest(const std::string& bytes) { return platform::sha256Hex(bytes); }

std::string UpdateStandIn::manifest(const std::string& version, bool restart, const std::map<std::string, Asset>& assets) {
    // Starts as an object so that no assets gives {} and not null.
    platform::Json list = platform::Json::object();
    for (const auto& [name, a] : assets) {
        // wrongDigest replaces the hash alone; the size still comes from the real bytes.
        platform::Json e{{"sha256", a.wrongDigest ? *a.wrongDigest : digest(a.bytes)},
                         {"size", static_cast<int64_t>(a.bytes.size())}};
        if (a.compressed) e["compressed"] = true;
        list[name] = std::move(e);
    }
    return platform::Json{{"version", version}, {"isNeedRestart", restart}, {"assets", std::move(list)}}.dump();
}

// Asset names take no prefix, so a main and a library pass in one folder share them, and a
// repeated name replaces the earlier bytes. Files are set one by one, so finish this before a
// client starts on the folder.
void UpdateStandIn::setPass(const std::string& folder, const std::string& version, bool restart,
                            const std::map<std::string, Asset>& assets, const std::string& prefix) {
    setFile(folder + "/" + prefix + "version.json", platform::Json{{"version", version}}.dump());
    setFile(folder + "/" + prefix + "project.manifest", manifest(version, restart, assets));
    for (const auto& [name, a] : assets) setFile(folder + "/" + name, a.bytes);
}

std::string UpdateStandIn::versionReply(const std::string& base, const std::string& folder, bool library) {
    // The url ends in a slash so that file names can be appended. Without a library both lib
    // fields stay empty strings.
    platform::Json e{{"url", base + "/" + folder + "/"}, {"platformid", 888}, {"version", "version.json"},
                     {"filename", "project.manifest"}, {"libversion", ""}, {"libfilename", ""}};
    if (library) {
        e["libversion"] = std::string(kLibPrefix) + "version.json";
        e["libfilename"] = std::string(kLibPrefix) + "project.manifest";
    }
    return platform::Json{{"result", platform::Json::array({e})}}.dump();
}

void UpdateStandIn::setPackages(const std::vector<Package>& packages) {
    std::string names, versions;
    for (size_t i = 0; i < packages.size(); ++i) {
        const Package& p = packages[i];
        setFile("pkg/" + p.name + ".zip", p.zipBytes);
        setFile("pkg/" + p.name + ".ver", platform::Json{{"version", "1"}, {"sha256", digest(p.zipBytes)}}.dump());
        // Both lists are joined in the same order, so positions match: packages a and b give "a,b"
        // and "a.ver,b.ver".
        names += (i ? "," : "") + p.name;
        versions += (i ? "," : "") + p.name + ".ver";
    }
    platform::Json entry{{"filename", names}, {"versionfile", versions}, {"url", baseUrl() + "/pkg/"}};
    // Set last, so the list names packages whose files are already served.
    setResourceReply(200, platform::Json{{"code", 20006}, {"message", platform::Json::array({entry})}}.dump());
}

void UpdateStandIn::loadSample() {
    std::vector<Package> packages;
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        // data.bin grows with the number: 200000 bytes of 'b', 400000 of 'c', 600000 of 'd'.
        packages.push_back({"respack" + n, zip({{"DownLoad/res/respack" + n + "/readme.txt", "sub-package " + n + "\n"},
                                                {"DownLoad/res/respack" + n + "/data.bin", std::string(200000 * i, static_cast<char>('a' + i))}})});
    }
    setPackages(packages);
}

}  // namespace testserver
