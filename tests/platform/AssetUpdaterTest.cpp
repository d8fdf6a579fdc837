#include "platform/AssetUpdater.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TempDir.h"
#include "BackgroundWork.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/MainQueue.h"
#include "platform/Zip.h"
#include "testserver/web/UpdateStandIn.h"

using platform::AssetUpdater;
using platform::Manifest;
using testserver::UpdateStandIn;
using Event = AssetUpdater::Event;

namespace {

std::string digestOf(const std::string& s) { return UpdateStandIn::digest(s); }

TEST(Manifest, ParsesAndRefuses) {
    const std::string d = digestOf("x");
    // The two assets leave out different fields: the Lua file has no compressed flag and the
    // package has no size, so both fields are optional while sha256 is given for each.
    auto good = Manifest::parse(R"({"version":"2","isNeedRestart":true,"assets":{"src/a.lua":{"sha256":")" + d +
                                R"(","size":1},"p.zip":{"sha256":")" + d + R"(","compressed":true}}})");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->version, "2");
    EXPECT_TRUE(good->needRestart);
    ASSERT_EQ(good->assets.size(), 2u);
    EXPECT_TRUE(good->assets.at("p.zip").compressed);
    EXPECT_EQ(good->assets.at("src/a.lua").size, 1);
    // What it writes it reads back the same.
    auto again = Manifest::parse(good->dump());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->dump(), good->dump());

    // Each text breaks one rule: not JSON, a root that is no object, no version, a digest of three
    // characters, no digest, a negative size, and a restart flag that is a string instead of a
    // boolean. A refusal must also fill in the reason.
    for (const std::string& bad : std::vector<std::string>{std::string("not json"), std::string("[1]"), std::string(R"({"assets":{}})"),
                                  R"({"version":"1","assets":{"a":{"sha256":"abc"}}})",
                                  R"({"version":"1","assets":{"a":{"size":1}}})",
                                  R"({"version":"1","assets":{"a":{"sha256":")" + d + R"(","size":-1}}})",
                                  std::string(R"({"version":"1","isNeedRestart":"yes"})")}) {
        std::string why;
        EXPECT_FALSE(Manifest::parse(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(Unzip, WritesEntriesAndRefusesNamesOutsideTheFolder) {
    platform_test::TempDir tmp;
    const std::string dest = tmp / "dest/";
    ASSERT_TRUE(platform::writeFile(tmp / "ok.zip", UpdateStandIn::zip({{"a/b.txt", "hello"}, {"c.txt", "world"}})));
    auto r = platform::unzipInto(tmp / "ok.zip", dest, true);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.files, 2);
    EXPECT_EQ(platform::readFile(dest + "a/b.txt"), "hello");
    EXPECT_EQ(platform::readFile(dest + "c.txt"), "world");

    struct Case {
        const char* what;
        std::string bytes;
    };
    // A zip keeps its directory at the end, so half of the bytes still begins like a zip but has
    // lost the list of its entries.
    const std::string whole = UpdateStandIn::zip({{"x.txt", std::string(5000, 'x')}});
    // In the first two cases a harmless entry comes before the bad one. A reader that checked
    // names one by one while writing would leave first.txt behind, so its absence shows that the
    // whole archive is judged before the first write.
    const Case cases[] = {
        {"climbs out", UpdateStandIn::zip({{"first.txt", "1"}, {"../escaped.txt", "evil"}})},
        {"absolute", UpdateStandIn::zip({{"first.txt", "1"}, {tmp / "absolute.txt", "evil"}})},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"not a zip", "plain text"},
    };
    for (const Case& c : cases) {
        // The target is one level below the box, so "../escaped.txt" would land in the box itself,
        // where the check below can see it. The absolute name points to the outer temporary folder
        // instead.
        platform_test::TempDir box;
        const std::string inside = box / "inside/";
        ASSERT_TRUE(platform::writeFile(box / "p.zip", c.bytes));
        auto bad = platform::unzipInto(box / "p.zip", inside, true);
        EXPECT_FALSE(bad.ok) << c.what;
        EXPECT_FALSE(bad.error.empty()) << c.what;
        // Nothing at all is written, inside or out.
        EXPECT_FALSE(platform::isFile(inside + "first.txt")) << c.what;
        EXPECT_FALSE(platform::isFile(box / "escaped.txt")) << c.what;
        EXPECT_FALSE(platform::isFile(tmp / "absolute.txt")) << c.what;
    }
}

namespace {
// The zip with every stated uncompressed size of its entries set to `size` (local headers and
// the directory), as a package that lies about what it unpacks to.
std::string withStatedSizes(std::string zip, uint32_t size) {
    // Zip fields are little-endian: a size of 1000, which is 0x3E8, is stored as the bytes E8 03
    // 00 00.
    auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    // A directory header has 46 fixed bytes, so the bound keeps the write at offset 24 inside the
    // string. Local headers are shorter and come before the directory, so the bound doesn't skip
    // them. The uncompressed size is at offset 22 in a local header and at 24 in a directory
    // header.
    for (size_t at = 0; at + 46 <= zip.size(); ++at) {
        if (zip.compare(at, 4, "PK\x03\x04") == 0) put(at + 22);
        if (zip.compare(at, 4, "PK\x01\x02") == 0) put(at + 24);
    }
    return zip;
}
}  // namespace

// A small package that unpacks to far more than it may (its digest comes from the same server).
TEST(Unzip, PackagesUnpackWithinTheirTotalAndRatioBounds) {
    // Runs of a single byte compress to almost nothing, which gives small packages with a very
    // high ratio.
    const std::string mib(1 << 20, '\0');
    auto zeros = [&](int mibs) {
        std::string s;
        for (int i = 0; i < mibs; ++i) s += mib;
        return s;
    };
    const std::string eight = zeros(8), twenty = zeros(20);
    // Lowers the total to 12 MiB and the floor to 1 MiB but keeps the default ratio. The 2 MiB
    // entry used with it is far under the total, so only the ratio can refuse it.
    platform::UnzipLimits small;
    small.totalBytes = 12 << 20;
    small.floorBytes = 1 << 20;
    struct Case {
        const char* what;
        std::string zip;
        platform::UnzipLimits limits;
        bool ok;
    };
    // The limits are hit one at a time. 8 MiB passes by the default floor although its ratio is
    // huge, and 28 MiB does not. The third case raises the ratio to 1048576 so that 16 MiB fails
    // on the 12 MiB total alone. The last states 1000 bytes for entries of 20 MiB, so the bound
    // must hold for the bytes really unpacked, not for the stated sizes.
    const Case cases[] = {
        {"within the floor, whatever its ratio", UpdateStandIn::zip({{"a.bin", eight}}), {}, true},
        {"past the ratio and the floor", UpdateStandIn::zip({{"a.bin", eight}, {"b.bin", twenty}}), {}, false},
        {"past the total", UpdateStandIn::zip({{"a.bin", eight}, {"b.bin", eight}}), [] {
             platform::UnzipLimits l;
             l.totalBytes = 12 << 20;
             l.ratio = 1 << 20;
             return l;
         }(), false},
        {"past the ratio of a small bound", UpdateStandIn::zip({{"a.bin", std::string(2 << 20, 'x')}}), small, false},
        {"sizes stated small", withStatedSizes(UpdateStandIn::zip({{"a.bin", twenty}, {"b.bin", twenty}}), 1000), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform_test::TempDir box;
        ASSERT_TRUE(platform::writeFile(box / "p.zip", c.zip));
        auto r = platform::unzipInto(box / "p.zip", box / "inside/", true, c.limits);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (c.ok) continue;
        EXPECT_FALSE(r.error.empty());
        // The bound depends on the size of the package, so it is worked out for each case. A
        // refused package may leave some output, but neither the reported count nor the files on
        // disk may go beyond it.
        const int64_t bound = c.limits.boundFor(int64_t(c.zip.size()));
        EXPECT_LE(r.bytes, bound);
        // With an error code the iterator becomes an empty range if the folder was never created,
        // where the other constructor would throw.
        std::error_code ec;
        int64_t onDisk = 0;
        for (const auto& f : std::filesystem::recursive_directory_iterator(box / "inside/", ec))
            if (f.is_regular_file()) onDisk += int64_t(f.file_size());
        EXPECT_LE(onDisk, bound);
        // In the cases with two entries, b.bin is the one that crosses the bound, so it must not
        // remain, not even in part.
        EXPECT_FALSE(platform::isFile(box / "inside/b.bin"));
    }
}

// An updater on a folder of its own against the stand-in, with every event kept.
struct UpdaterRun {
    UpdateStandIn& web;
    platform_test::TempDir dir;
    std::vector<AssetUpdater::EventData> events;
    std::shared_ptr<AssetUpdater> updater;

    UpdaterRun(UpdateStandIn& w, const std::string& localManifest, const std::string& folder = "pass")
        : web(w) {
        make(localManifest, folder);
    }
    // Also serves as a restart of the client: a second call replaces the updater but keeps the
    // folder, so the new one meets whatever the last run stored there.
    void make(const std::string& localManifest, const std::string& folder) {
        AssetUpdater::Config c;
        c.packageUrl = web.baseUrl() + "/" + folder + "/";
        c.localManifestText = localManifest;
        c.storagePath = dir / "store";
        c.installPath = dir / "store/update";
        c.versionFileName = "version.json";
        c.manifestFileName = "project.manifest";
        updater = AssetUpdater::create(c, platform::httpClient());
        updater->setListener([this](const AssetUpdater::EventData& e) {
            // The event is kept before update() is called, so events raised from within that call
            // still come after NewVersionFound in the list.
            events.push_back(e);
            // Starting the update from the callback is what carries a run past the check; run()
            // itself calls only checkUpdate().
            if (e.code == Event::NewVersionFound) updater->update();
        });
    }
    // Any event besides these three counts as an ending, so a new intermediate event has to be
    // added here or runs would stop early.
    bool ended() const {
        for (const auto& e : events)
            if (e.code != Event::NewVersionFound && e.code != Event::FileUpdated && e.code != Event::Progress) return true;
        return false;
    }
    // Runs until an ending event (network and worker waits only).
    Event run() {
        // The loop is bounded so that a lost ending fails the test instead of hanging it: the last
        // code is then not the expected ending. With no events at all the result is Progress,
        // which is never an ending. The updater is joined before the events are read.
        updater->checkUpdate();
        for (int i = 0; i < 3000 && !ended(); ++i) {
            platform::pollServices();
            testwork::waitForWork();
        }
        updater->join();
        return events.empty() ? Event::Progress : events.back().code;
    }
    // Progress is left out because the number of reports is not part of what the tests fix, while
    // the order of the other events is.
    std::vector<Event> codes() const {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.code != Event::Progress) out.push_back(e.code);
        return out;
    }
    std::string installed(const std::string& name) const { return platform::readFile(dir / ("store/update/" + name)).value_or("<none>"); }
};

// Lists no assets, so each file of a newer manifest counts as changed and has to be fetched.
const char* kShipped = R"({"version":"1.0.0","assets":{}})";

TEST(AssetUpdater, BringsTheFolderUpToDateAndKeepsTheManifest) {
    UpdateStandIn web;
    const std::string big(300000, 'b');
    web.setPass("pass", "1.0.1", true,
                {{"src/main.lua", {"print('v2')"}},
                 {"res/big.bin", {big}},
                 {"res/pack.zip", {UpdateStandIn::zip({{"res/img/a.png", "png"}, {"src/b.lua", "b"}}), true}}});
    UpdaterRun run(web, kShipped);
    ASSERT_TRUE(run.updater->isLocalManifestLoaded());
    EXPECT_EQ(run.run(), Event::UpdateFinished);
    // The package counts as one updated file although it unpacks to two, hence three FileUpdated
    // events and a total of 3 below.
    EXPECT_EQ(run.codes(), (std::vector<Event>{Event::NewVersionFound, Event::FileUpdated, Event::FileUpdated,
                                               Event::FileUpdated, Event::UpdateFinished}));
    EXPECT_EQ(run.installed("src/main.lua"), "print('v2')");
    EXPECT_EQ(run.installed("res/big.bin"), big);
    EXPECT_EQ(run.installed("res/img/a.png"), "png");
    EXPECT_EQ(run.installed("src/b.lua"), "b");
    // A compressed asset is only the carrier: its entries are installed and the package itself
    // does not stay.
    EXPECT_FALSE(platform::isFile(run.dir / "store/update/res/pack.zip"));
    EXPECT_TRUE(run.updater->getNeedRestart());
    EXPECT_EQ(run.updater->getTotalToDownload(), 3);
    EXPECT_EQ(run.updater->getTotalWaitToDownload(), 0);
    // Progress of the files rises to 100; the control files report under their own ids.
    double last = -1;
    bool fileProgress = false;
    for (const auto& e : run.events) {
        if (e.code != Event::Progress || e.assetId == AssetUpdater::kVersionId || e.assetId == AssetUpdater::kManifestId) continue;
        fileProgress = true;
        EXPECT_GE(e.percent, last);
        last = e.percent;
    }
    EXPECT_TRUE(fileProgress);
    EXPECT_DOUBLE_EQ(last, 100.0);
    // The manifest is kept beside the install folder, not in it.
    auto kept = platform::readFile(run.dir / "store/project.manifest");
    ASSERT_TRUE(kept);
    EXPECT_EQ(Manifest::parse(*kept)->version, "1.0.1");

    // The next check finds the kept manifest up to date: only the version file is asked.
    const size_t asked = web.requests().size();
    // ended() looks through all events, so the old ending must go or the second run would stop
    // before its first poll.
    run.events.clear();
    // The shipped text still says 1.0.0, so the up-to-date answer can only come from the kept
    // 1.0.1 manifest.
    run.make(kShipped, "pass");
    EXPECT_EQ(run.run(), Event::AlreadyUpToDate);
    EXPECT_EQ(web.requests().size(), asked + 1);
}

TEST(AssetUpdater, OnlyChangedFilesAreFetched) {
    UpdateStandIn web;
    web.setPass("pass", "2", false, {{"same.txt", {"same"}}, {"new.txt", {"new"}}});
    const std::string local = R"({"version":"1","assets":{"same.txt":{"sha256":")" + digestOf("same") + R"("}}})";
    UpdaterRun run(web, local);
    EXPECT_EQ(run.run(), Event::UpdateFinished);
    EXPECT_EQ(run.updater->getTotalToDownload(), 1);
    // Three bytes is the length of "new" alone; the unchanged file adds nothing to the size.
    EXPECT_EQ(run.updater->getTotalSize(), 3);
    EXPECT_EQ(run.installed("new.txt"), "new");
    // An asset whose digest matches the local manifest is neither fetched nor copied to the
    // install folder.
    EXPECT_EQ(run.installed("same.txt"), "<none>");
}

TEST(AssetUpdater, FailuresEndWithTheirEventAndPutNothingInPlace) {
    struct Case {
        const char* what;
        std::function<void(UpdateStandIn&)> serve;
        Event end;
    };
    // The cases follow the order of a run: version file, manifest, files, unpacking. Each one
    // serves valid data up to the step that should fail, so the ending event tells which step
    // refused it.
    const Case cases[] = {
        {"no version file", [](UpdateStandIn&) {}, Event::ManifestDownloadError},
        {"bad version file", [](UpdateStandIn& w) { w.setFile("pass/version.json", "{\"version\":"); }, Event::ManifestParseError},
        {"no manifest", [](UpdateStandIn& w) { w.setFile("pass/version.json", R"({"version":"2"})"); }, Event::ManifestDownloadError},
        {"bad manifest",
         [](UpdateStandIn& w) {
             w.setFile("pass/version.json", R"({"version":"2"})");
             w.setFile("pass/project.manifest", R"({"version":"2","assets":{"a.txt":{"sha256":"zz"}}})");
         },
         Event::ManifestParseError},
        {"name outside the folder",
         [](UpdateStandIn& w) { w.setPass("pass", "2", false, {{"../../evil.txt", {"evil"}}, {"a.txt", {"a"}}}); },
         Event::ManifestParseError},
        {"wrong digest",
         [](UpdateStandIn& w) { w.setPass("pass", "2", false, {{"a.txt", {"a", false, std::string(64, '0')}}}); },
         Event::UpdatingError},
        {"missing file",
         [](UpdateStandIn& w) {
             w.setPass("pass", "2", false, {{"a.txt", {"a"}}});
             // Has to follow setPass, since it overrides the content already served for a name
             // that the manifest lists.
             w.setFile("pass/a.txt", "");
         },
         Event::UpdatingError},
        {"zip entry outside the folder",
         [](UpdateStandIn& w) {
             w.setPass("pass", "2", false, {{"p.zip", {UpdateStandIn::zip({{"ok.txt", "1"}, {"../../evil.txt", "evil"}}), true}}});
         },
         Event::DecompressionError},
        {"truncated zip",
         [](UpdateStandIn& w) {
             // The end record of a zip without a comment takes 22 bytes, so cutting 40 removes it
             // and part of the directory before it.
             const std::string z = UpdateStandIn::zip({{"a.txt", std::string(9000, 'a')}});
             w.setPass("pass", "2", false, {{"p.zip", {z.substr(0, z.size() - 40), true}}});
         },
         Event::DecompressionError},
    };
    for (const Case& c : cases) {
        UpdateStandIn web;
        c.serve(web);
        UpdaterRun run(web, kShipped);
        EXPECT_EQ(run.run(), c.end) << c.what;
        EXPECT_EQ(run.installed("a.txt"), "<none>") << c.what;
        EXPECT_EQ(run.installed("ok.txt"), "<none>") << c.what;
        // The install folder is store/update, so "../../evil.txt" would reach the run's own
        // folder, and one level less would reach store.
        EXPECT_FALSE(platform::isFile(run.dir / "evil.txt")) << c.what;
        EXPECT_FALSE(platform::isFile(run.dir / "store/evil.txt")) << c.what;
        // The kept manifest is not advanced: the next start tries again.
        EXPECT_FALSE(platform::isFile(run.dir / "store/project.manifest")) << c.what;
    }
}

TEST(AssetUpdater, WithoutALocalManifestItSaysSo) {
    UpdateStandIn web;
    UpdaterRun run(web, "");
    EXPECT_FALSE(run.updater->isLocalManifestLoaded());
    EXPECT_EQ(run.run(), Event::NoLocalManifest);
    // The run ends before the server is asked for anything.
    EXPECT_TRUE(web.requests().empty());
}

}  // namespace
