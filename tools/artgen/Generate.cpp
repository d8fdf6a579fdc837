/*
 * Collects the pictures named by the interface layouts and the manifest, draws those that the
 * rules have a look for, and saves them under the output folder. Pictures requested as frames are
 * also kept in memory and packed into sheets once the loop over the requests has finished. Ground
 * tiles and minimaps are then drawn from the map files. One Report runs through all the steps: a
 * failure is added to it and the work goes on, so the caller must read it to learn whether the run
 * succeeded.
 */
#include "Generate.h"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "Ground.h"
#include "Image.h"
#include "Names.h"
#include "Paint.h"
#include "Rules.h"
#include "native/map/MapFormat.h"
#include "platform/Files.h"

namespace artgen {

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The pointer owns the surface and destroys it at the end of its scope. A context made from it
// holds its own reference, so it needs its own cairo_destroy.
SurfacePtr surface(int w, int h, cairo_format_t f = CAIRO_FORMAT_ARGB32) {
    return {cairo_image_surface_create(f, w, h), &cairo_surface_destroy};
}

// A file that cannot be opened yields an empty string, not an error.
std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The output path of a resource name, kept inside the generated folder.
std::optional<std::string> outPath(const Options& o, const std::string& name) {
    return platform::resolveInside(o.out.string(), name);
}

// The count is raised only after a successful write, so the caller picks which total of the report
// the picture belongs to.
void write(cairo_surface_t* s, const Options& o, const std::string& name, Report& report, int& count) {
    auto path = outPath(o, name);
    std::string error;
    if (!path) report.errors.push_back(name + ": not a name inside the generated folder");
    else if (!writeImage(s, *path, error)) report.errors.push_back(error);
    else ++count;
}

// A JPEG has no alpha: flatten the picture over the dark ground of the house style.
SurfacePtr opaque(cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    SurfacePtr out = surface(w, h, CAIRO_FORMAT_RGB24);
    cairo_t* cr = cairo_create(out.get());
    // The ground is painted first and the picture over it, so half-transparent edges blend with
    // this colour instead of turning black.
    setColour(cr, 0x1b1713);
    cairo_paint(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

// A JSON string of a name.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    // Read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and get caught by the
    // control character test; they pass through unchanged.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += char(c);
        else if (c < 0x20) out += fmt::format("\\u{:04x}", c);
        else out += char(c);
    }
    return out + "\"";
}

// A picture waiting for its sheet. x and y mean nothing until writeSheet has placed it.
struct Frame {
    std::string name;
    SurfacePtr pixels;
    int x = 0, y = 0;
};

// Shelf packing, tallest first, two pixels apart.
void writeSheet(const std::string& sheet, std::vector<Frame>& frames, const Options& o, Report& report) {
    // Names break ties between equal heights, so the same frames get the same places in each run.
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) {
        int ha = cairo_image_surface_get_height(a.pixels.get()), hb = cairo_image_surface_get_height(b.pixels.get());
        return ha != hb ? ha > hb : a.name < b.name;
    });
    int widest = 0;
    for (const auto& f : frames) widest = std::max(widest, cairo_image_surface_get_width(f.pixels.get()));
    // A frame wider than usual widens the page, with the 2 pixel margin on both sides, so the
    // widest frame fits on an empty shelf.
    const int pageW = std::max(1024, widest + 4);
    int x = 2, y = 2, shelf = 0;
    for (auto& f : frames) {
        const int w = cairo_image_surface_get_width(f.pixels.get()), h = cairo_image_surface_get_height(f.pixels.get());
        // On a page 1024 wide, a frame of 1000 leaves x at 1004. One of 100 would then need 1106,
        // so it starts a new shelf at x = 2, below the tallest frame of the old one.
        if (x + w + 2 > pageW) x = 2, y += shelf + 2, shelf = 0;
        f.x = x, f.y = y;
        x += w + 2;
        shelf = std::max(shelf, h);
    }
    const int pageH = y + shelf + 2;
    SurfacePtr page = surface(pageW, pageH);
    cairo_t* cr = cairo_create(page.get());
    // The places are settled by now, so sorting again affects only the order of drawing and of the
    // JSON entries.
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.name < b.name; });
    std::string json = fmt::format("{{\n \"image\": {},\n \"frames\": {{", quoted(sheet + ".png"));
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        cairo_set_source_surface(cr, f.pixels.get(), f.x, f.y);
        cairo_paint(cr);
        json += fmt::format("{}\n  {}: {{\"x\": {}, \"y\": {}, \"w\": {}, \"h\": {}}}", i ? "," : "", quoted(f.name), f.x,
                            f.y, cairo_image_surface_get_width(f.pixels.get()), cairo_image_surface_get_height(f.pixels.get()));
    }
    json += "\n }\n}\n";
    cairo_destroy(cr);
    // A throwaway count: report.sheets goes up with the JSON, not with the page image.
    int pages = 0;
    write(page.get(), o, "images/" + sheet + ".png", report, pages);
    auto jsonPath = outPath(o, "images/" + sheet + ".json");
    if (!jsonPath || !platform::writeFile(*jsonPath, json)) report.errors.push_back("images/" + sheet + ".json: cannot write");
    else ++report.sheets;
}

void generateMaps(const Options& o, const std::map<std::string, int>& minimaps, const Face& face, Report& report) {
    const std::filesystem::path dir = o.res / "map";
    std::error_code ec;
    std::vector<std::string> ids;
    // With the error code, a missing map folder gives an empty loop instead of an exception, so a
    // project without maps is accepted.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".map") ids.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of work and of errors stable.
    std::sort(ids.begin(), ids.end());
    for (const auto& id : ids) {
        auto map = native::mapfile::load(dir.string(), id);
        if (!map) {
            report.errors.push_back("map " + id + ": cannot be read");
            continue;
        }
        // One surface serves all tiles of the map, so anything drawGroundTile left unpainted would
        // show the tile before it.
        SurfacePtr tile = surface(kGroundTile, kGroundTile, CAIRO_FORMAT_RGB24);
        const GroundPlan plan(*map);
        for (int r = 1; r <= groundRows(*map); ++r)
            for (int c = 1; c <= groundColumns(*map); ++c) {
                drawGroundTile(tile.get(), *map, plan, r, c, face);
                write(tile.get(), o, groundTileName(id, r, c), report, report.groundTiles);
            }
        if (auto it = minimaps.find(id); it != minimaps.end()) {
            SurfacePtr mini{drawMinimap(*map, 512), &cairo_surface_destroy};
            // The number is padded to five digits: 42 becomes minimap/00042.jpg.
            write(mini.get(), o, fmt::format("minimap/{:05d}.jpg", it->second), report, report.minimaps);
        }
    }
}

}  // namespace

Report generate(const Options& o) {
    Report report;
    Face face(o.font);
    // An unreadable font is reported but does not stop the run.
    if (!face.ok()) report.errors.push_back("font " + o.font + ": cannot be read");
    Requests requests;
    collectLayouts(o.res / "uilayout", requests, report.errors);
    std::string manifest = o.manifest.empty() ? std::string() : readText(o.manifest);
    readManifest(manifest, requests, report.errors);

    std::map<std::string, std::vector<Frame>> sheets;
    for (const auto& [name, request] : requests) {
        // write checks the name again; testing it here saves the drawing and keeps the name out of
        // the sheets.
        if (!outPath(o, name)) {
            report.errors.push_back(name + ": not a name inside the generated folder");
            continue;
        }
        auto look = lookFor(request);
        if (!look) {
            report.uncovered.push_back(name);
            continue;
        }
        SurfacePtr s = surface(look->width, look->height);
        cairo_t* cr = cairo_create(s.get());
        // The seed comes from the name alone, so adding or removing other requests does not change
        // this picture.
        paint(cr, *look, face, seedOf(name));
        cairo_destroy(cr);
        // Frames are files too: the client falls back to the file before the sheet is loaded.
        {
            // The flattened copy is a temporary that lives until write returns. The original keeps
            // its alpha, and that is what a sheet receives.
            if (name.ends_with(".jpg")) write(opaque(s.get()).get(), o, name, report, report.files);
            else write(s.get(), o, name, report, report.files);
        }
        if (request.frame) {
            // Ownership passes to the sheet's list, so this must stay after the file is written; s
            // is empty afterwards.
            sheets[sheetOf(request)].push_back({name, std::move(s)});
            ++report.frames;
        }
    }
    for (auto& [sheet, frames] : sheets) writeSheet(sheet, frames, o, report);
    generateMaps(o, manifestMinimaps(manifest), face, report);
    return report;
}

}  // namespace artgen
