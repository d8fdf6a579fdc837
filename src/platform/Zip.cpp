/*
 * Unpacks an archive in two passes with libzip. The first resolves every name and adds up the
 * stated sizes without touching the folder; the second reads each entry into a temporary file and
 * renames it over its target. A failure in the second pass removes the current temporary file but
 * leaves the entries already renamed, and its result still reports zero files and bytes. Handles
 * are owned by unique_ptr, so every early return closes them.
 */
#include "platform/Zip.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Files.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct ZipCloser {
    // Closes the archive without writing anything back; it is only read here.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

UnzipResult fail(std::string why) {
    UnzipResult r;
    r.error = std::move(why);
    return r;
}

}  // namespace

// With the default limits, a 1 MiB archive may unpack to 100 MiB, one of 10 KiB is raised to the
// 16 MiB floor, and one of 20 MiB gets the full 1 GiB. Comparing against totalBytes / ratio keeps
// the product from overflowing, and the max with 1 avoids dividing by zero. A size of 0, also
// passed when the size cannot be read, gives totalBytes.
int64_t UnzipLimits::boundFor(int64_t archiveBytes) const {
    const int64_t byRatio = archiveBytes > 0 && archiveBytes <= totalBytes / std::max<int64_t>(ratio, 1)
                                ? archiveBytes * ratio
                                : totalBytes;
    return std::min(totalBytes, std::max(floorBytes, byRatio));
}

UnzipResult unzipInto(const std::string& zipPath, const std::string& folder, bool checkConsistency,
                      const UnzipLimits& limits) {
    std::error_code sizeError;
    const auto archiveBytes = fs::file_size(zipPath, sizeError);
    const int64_t bound = limits.boundFor(sizeError ? 0 : static_cast<int64_t>(archiveBytes));
    auto tooBig = [&](int64_t bytes) {
        return fail("the package unpacks to more than " + std::to_string(bound) + " bytes (at least " +
                    std::to_string(bytes) + " from " + std::to_string(archiveBytes) + ")");
    };
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(zipPath.c_str(), ZIP_RDONLY | (checkConsistency ? ZIP_CHECKCONS : 0), &err));
    if (!zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string why = std::string("cannot open the package: ") + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return fail(why);
    }
    const zip_int64_t n = zip_get_num_entries(zip.get(), 0);
    if (n < 0) return fail("cannot read the package's directory");

    // Every name first: one bad name and nothing is written.
    struct Entry {
        zip_uint64_t index;
        std::string path;
        bool folder;
    };
    std::vector<Entry> entries;
    int64_t stated = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!raw) return fail("an entry without a name");
        std::string name(raw);
        std::string why;
        auto path = resolveInside(folder, name, &why);
        if (!path) return fail("the entry '" + name + "' " + why);
        // back() needs a name that is not empty; resolveInside has already refused an empty one.
        const bool isFolder = name.back() == '/' || name.back() == '\\';
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            // The stated size is an unsigned 64-bit number from the archive. Capping it at bound +
            // 1 keeps the cast from going negative and the sum from overflowing, yet is still
            // enough to exceed the bound. An entry without a stated size adds nothing here and is
            // held to the bound while it is read.
            stated += static_cast<int64_t>(std::min<zip_uint64_t>(st.size, static_cast<zip_uint64_t>(bound) + 1));
            if (stated > bound) return tooBig(stated);
        }
        entries.push_back({static_cast<zip_uint64_t>(i), *path, isFolder});
    }

    UnzipResult r;
    std::vector<char> buffer(1 << 16);
    for (const Entry& e : entries) {
        if (e.folder) {
            if (!createDirectory(e.path)) return fail("cannot create the folder '" + e.path + "'");
            continue;
        }
        const fs::path target(e.path);
        if (!createDirectory(target.parent_path().string())) return fail("cannot create the folder of '" + e.path + "'");
        std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(zip.get(), e.index, 0));
        if (!in) return fail(std::string("cannot read the entry '") + e.path + "': " + zip_strerror(zip.get()));
        const std::string temp = e.path + ".unzip";
        {
            std::unique_ptr<FILE, FileCloser> out(std::fopen(temp.c_str(), "wb"));
            if (!out) return fail("cannot create '" + temp + "'");
            for (;;) {
                // libzip reports a CRC mismatch as an error once the entry's data has been read,
                // so the file counts as good only when 0 comes back.
                const zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
                if (got < 0) {
                    std::string why = std::string("the entry '") + e.path + "' is damaged: " + zip_file_strerror(in.get());
                    // Closed before removal, since Windows does not delete a file opened this way.
                    out.reset();
                    removeFile(temp);
                    return fail(why);
                }
                if (got == 0) break;
                // Written as a subtraction because r.bytes never exceeds bound, so nothing can
                // overflow. With a bound of 100 and 90 bytes written, a block of 11 is refused
                // before it is written.
                if (got > bound - r.bytes) {
                    out.reset();
                    removeFile(temp);
                    return tooBig(r.bytes + got);
                }
                if (std::fwrite(buffer.data(), 1, static_cast<size_t>(got), out.get()) != static_cast<size_t>(got)) {
                    out.reset();
                    removeFile(temp);
                    return fail("cannot write '" + temp + "'");
                }
                r.bytes += got;
            }
            // fwrite may only have filled the stream's buffer; a full disk can first show up here.
            if (std::fflush(out.get()) != 0) {
                out.reset();
                removeFile(temp);
                return fail("cannot write '" + temp + "'");
            }
        }
        std::error_code ec;
        // The block above has closed the file by now. The temporary file lies in the target's
        // folder, so the rename stays on one file system and a reader does not see a half-written
        // target.
        fs::rename(temp, target, ec);
        if (ec) {
            removeFile(temp);
            return fail("cannot put '" + e.path + "' in place: " + ec.message());
        }
        ++r.files;
    }
    r.ok = true;
    return r;
}

}  // namespace platform
