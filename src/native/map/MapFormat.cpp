#include "native/map/MapFormat.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Log.h"

namespace native::mapfile {

namespace {

constexpr char kMagic[4] = {'L', 'M', 'A', 'P'};

uint32_t fnv1a(std::span<const uint8_t> bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 16777619u;
    }
    return h;
}

class Writer {
public:
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) {
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t((v >> (8 * i)) & 0xFF));
    }
    void str(const std::string& s) {
        u16(uint16_t(std::min<size_t>(s.size(), 0xFFFF)));
        out.insert(out.end(), s.begin(), s.begin() + std::ptrdiff_t(std::min<size_t>(s.size(), 0xFFFF)));
    }
    std::vector<uint8_t> out;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : bytes(b) {}
    bool u8(uint8_t& v) {
        if (pos + 1 > bytes.size()) return false;
        v = bytes[pos++];
        return true;
    }
    bool u16(uint16_t& v) {
        if (pos + 2 > bytes.size()) return false;
        v = uint16_t(bytes[pos] | (bytes[pos + 1] << 8));
        pos += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (pos + 4 > bytes.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(bytes[pos + size_t(i)]) << (8 * i);
        pos += 4;
        return true;
    }
    bool str(std::string& s) {
        uint16_t n;
        if (!u16(n) || pos + n > bytes.size()) return false;
        s.assign(reinterpret_cast<const char*>(bytes.data() + pos), n);
        pos += n;
        return true;
    }
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

}  // namespace

bool isSafeMapId(std::string_view mapId) {
    if (mapId.empty() || mapId.size() > 64) return false;
    for (char c : mapId) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::vector<uint8_t> encode(const LogicMap& map) {
    Writer w;
    for (char c : kMagic) w.u8(uint8_t(c));
    w.u16(kVersion);
    w.u16(uint16_t(map.LogicWidth()));
    w.u16(uint16_t(map.LogicHeight()));
    w.u16(uint16_t(map.tileWidth()));
    w.u16(uint16_t(map.tileHeight()));
    w.u8(uint8_t(map_count));
    for (int i = 0; i < map_count; ++i) w.u32(uint32_t(map.getSwitch(i)));
    w.str(map.name());
    w.u16(uint16_t(std::min<size_t>(map.gates().size(), 0xFFFF)));
    for (size_t i = 0; i < map.gates().size() && i < 0xFFFF; ++i) {
        const MapGate& g = map.gates()[i];
        w.u16(uint16_t(g.x));
        w.u16(uint16_t(g.y));
        w.str(g.targetMap);
        w.str(g.targetName);
        w.u16(uint16_t(g.targetX));
        w.u16(uint16_t(g.targetY));
        w.u8(uint8_t(std::clamp(g.size, 0, 255)));
    }
    const auto& blocks = map.blocks();
    std::vector<uint8_t> bits((blocks.size() + 7) / 8, 0);
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i]) bits[i / 8] |= uint8_t(1u << (i % 8));
    w.out.insert(w.out.end(), bits.begin(), bits.end());
    w.u32(fnv1a(w.out));
    return std::move(w.out);
}

std::unique_ptr<LogicMap> decode(std::span<const uint8_t> bytes, std::string mapId, std::string* error) {
    auto fail = [&](const char* why) -> std::unique_ptr<LogicMap> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.size() < 8 || !std::equal(kMagic, kMagic + 4, bytes.begin())) return fail("not a logic map");
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= uint32_t(bytes[bytes.size() - 4 + size_t(i)]) << (8 * i);
    if (fnv1a(bytes.first(bytes.size() - 4)) != stored) return fail("checksum mismatch");
    Reader r(bytes.first(bytes.size() - 4));
    r.pos = 4;
    uint16_t version, w, h, tw, th;
    if (!r.u16(version) || !r.u16(w) || !r.u16(h) || !r.u16(tw) || !r.u16(th)) return fail("short header");
    if (version != kVersion) return fail("unknown version");
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return fail("bad size");
    if (tw < 1 || th < 1 || tw > kMaxTileSide || th > kMaxTileSide) return fail("bad tile size");
    auto map = std::make_unique<LogicMap>(std::move(mapId), w, h, tw, th);
    uint8_t switches;
    if (!r.u8(switches) || switches > kMaxSwitches) return fail("bad switches");
    for (int i = 0; i < switches; ++i) {
        uint32_t v;
        if (!r.u32(v)) return fail("short switches");
        map->setSwitch(i, int32_t(v));
    }
    std::string name;
    if (!r.str(name)) return fail("short name");
    map->setName(std::move(name));
    uint16_t gates;
    if (!r.u16(gates)) return fail("short gates");
    for (int i = 0; i < gates; ++i) {
        MapGate g;
        uint16_t x, y, tx, ty;
        uint8_t size;
        if (!r.u16(x) || !r.u16(y) || !r.str(g.targetMap) || !r.str(g.targetName) || !r.u16(tx) || !r.u16(ty) || !r.u8(size))
            return fail("short gate");
        if (x >= w || y >= h) return fail("gate outside the map");
        g.x = x, g.y = y, g.targetX = tx, g.targetY = ty, g.size = size;
        map->addGate(std::move(g));
    }
    size_t tiles = size_t(w) * size_t(h);
    size_t need = (tiles + 7) / 8;
    if (r.bytes.size() - r.pos != need) return fail("block bits do not match the size");
    for (size_t i = 0; i < tiles; ++i) {
        if (r.bytes[r.pos + i / 8] & (1u << (i % 8))) map->setLogicBlock(int(i % w), int(i / w), true);
    }
    return map;
}

std::unique_ptr<LogicMap> load(const std::string& dir, const std::string& mapId) {
    if (!isSafeMapId(mapId)) {
        platform::log("map: refused map id \"{}\"", mapId);
        return nullptr;
    }
    std::string path = dir + "/" + mapId + ".map";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        platform::log("map: no logic map {}", path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto map = decode(bytes, mapId, &error);
    if (!map) platform::log("map: broken logic map {}: {}", path, error);
    return map;
}

bool save(const LogicMap& map, const std::string& path) {
    std::vector<uint8_t> bytes = encode(map);
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            platform::log("map: cannot write {}", tmp);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        platform::log("map: cannot rename {} to {}: {}", tmp, path, ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

std::string defaultDir() {
    const char* res = std::getenv("CLIENT_RES_DIR");
    if (res && *res) return std::string(res) + "/map";
    return "res/map";
}

}  // namespace native::mapfile
