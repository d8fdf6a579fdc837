// maptool: writes and inspects logic map files.
//   maptool build SRC.txt OUT.map [--id ID]       text form -> binary file
//   maptool info FILE.map                          size, switches, exits, blocked share, path tables
// Written maps carry their path tables (regions and landmark distances), so the client sets up
// paths without working them out.
//   maptool random OUT.map --width W --height H [--block 0.2] [--seed N] [--tile 48x32]
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "native/map/MapFormat.h"
#include "maptool/MapText.h"

namespace {

// The file name without folder and extension: "maps/town.map" gives "town".
std::string stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// Reads the whole source, parses it, adds the path tables and saves. Each failing step returns 1,
// so nothing is saved from a text that does not parse.
int build(const std::string& src, const std::string& out, std::string id) {
    std::ifstream in(src, std::ios::binary);
    if (!in) {
        std::cerr << "maptool: cannot read " << src << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The default id comes from the output's name, not the source's, which matches how info
    // derives an id from the file it is given.
    if (id.empty()) id = stem(out);
    std::string error;
    auto map = maptool::parseText(text.str(), id, &error);
    if (!map) {
        std::cerr << "maptool: " << src << ": " << error << "\n";
        return 1;
    }
    // The tables depend on the blocked tiles, so they are built after parsing has set them all and
    // before the save that writes them.
    map->buildPathTables();
    if (!native::mapfile::save(*map, out)) return 1;
    std::cout << "maptool: wrote " << out << " (" << map->LogicWidth() << " x " << map->LogicHeight() << ")\n";
    return 0;
}

// load takes a folder and a map id instead of a path, so "maps/town.map" is split into "maps" and
// "town". A bare "town.map" has no parent folder and is looked up in ".".
int info(const std::string& file) {
    auto map = native::mapfile::load(std::filesystem::path(file).parent_path().string().empty()
                                         ? "."
                                         : std::filesystem::path(file).parent_path().string(),
                                     stem(file));
    if (!map) return 1;
    size_t blocked = 0;
    // Any nonzero byte counts as one blocked tile, whatever its value.
    for (uint8_t b : map->blocks()) blocked += b ? 1 : 0;
    std::cout << "id " << map->mapId() << "\nname " << map->name() << "\nsize " << map->LogicWidth() << " x "
              << map->LogicHeight() << " tiles of " << map->tileWidth() << " x " << map->tileHeight()
              << " pixels\nblocked " << blocked << " of " << map->blocks().size() << "\n";
    // The path tables are optional in a loaded map, so the pointer is tested before use.
    if (const auto& t = map->pathTables())
        std::cout << "path tables " << t->landmarks << " landmarks, " << t->bytes() << " bytes\n";
    else
        std::cout << "path tables none\n";
    for (int i = 0; i < native::map_count; ++i) std::cout << "switch " << i << " = " << map->getSwitch(i) << "\n";
    for (const auto& g : map->gates())
        std::cout << "gate " << g.x << " " << g.y << " -> " << g.targetMap << " " << g.targetX << " " << g.targetY
                  << " size " << g.size << "\n";
    return 0;
}

int random(const std::string& out, int w, int h, double block, unsigned seed, int tw, int th) {
    // The size is checked before the map is created, so an out-of-range width or height never
    // reaches its constructor.
    if (w < 1 || h < 1 || w > native::mapfile::kMaxSide || h > native::mapfile::kMaxSide) {
        std::cerr << "maptool: size out of range\n";
        return 1;
    }
    native::LogicMap map(stem(out), w, h, tw, th);
    // The seed alone starts the generator, so the same arguments give the same tiles again with
    // the same standard library.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    // Each tile takes one draw, row by row; another loop order would give a different map for the
    // same seed. Draws lie in [0, 1), so a share of 0 blocks nothing, 1 blocks everything, and 0.2
    // blocks about 20 tiles of a 10 x 10 map.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (u(rng) < block) map.setLogicBlock(x, y, true);
    map.buildPathTables();
    return native::mapfile::save(map, out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes and inspects logic map files"};
    // Exactly one subcommand must be given, which is why the last return can take "random" for
    // granted.
    app.require_subcommand(1);
    // The options write into these variables during parsing, so they must outlive it. `build` and
    // `random` can share `out` because only one of them runs.
    std::string src, out, id, file;
    auto* b = app.add_subcommand("build", "Turn the text form of a map into its binary file");
    b->add_option("source", src, "Text map")->required();
    b->add_option("output", out, "Binary map to write")->required();
    b->add_option("--id", id, "Map id (default: the output's file name)");
    auto* i = app.add_subcommand("info", "Describe a binary map");
    i->add_option("file", file, "Binary map")->required();
    int w = 0, h = 0, tw = 48, th = 32;
    double block = 0.2;
    unsigned seed = 1;
    auto* r = app.add_subcommand("random", "Write a map with randomly blocked tiles");
    r->add_option("output", out, "Binary map to write")->required();
    r->add_option("--width", w, "Width in tiles")->required();
    r->add_option("--height", h, "Height in tiles")->required();
    r->add_option("--block", block, "Share of blocked tiles");
    r->add_option("--seed", seed, "Random seed");
    r->add_option("--tile-width", tw, "Tile width in pixels");
    r->add_option("--tile-height", th, "Tile height in pixels");
    // The macro returns from main itself on a bad command line and after printing help.
    CLI11_PARSE(app, argc, argv);
    if (b->parsed()) return build(src, out, id);
    if (i->parsed()) return info(file);
    return random(out, w, h, block, seed, tw, th);
}
