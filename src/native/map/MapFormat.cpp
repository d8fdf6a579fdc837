/*
 * Turns a LogicMap into the bytes of a map file and back, and reads and writes those files on
 * disk. Numbers are stored low byte first. The map part holds header, switches, name, exits and
 * block bits; an optional path section follows, and a trailer closes the file with the map part's
 * length and check. decode() compares the checks before it parses what they cover, and load() and
 * save() wrap the two directions with file handling and console lines.
 */
#include "native/map/MapFormat.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Log.h"

namespace native::mapfile {

namespace {

constexpr char kMagic[4] = {'L', 'M', 'A', 'P'};
constexpr char kPathMagic[4] = {'P', 'A', 'T', '2'};
// The path section of the layout before it (the landmark bytes of a tile side by side): its
// tables are left out, and worked out again as for a map without them.
constexpr char kOldPathMagic[4] = {'P', 'A', 'T', 'H'};

// Starts from a fixed basis, so an empty run still gives 2166136261; each byte is mixed in by xor
// before the multiplication, which makes the result depend on byte order.
uint32_t fnv1aOf(std::span<const uint8_t> bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 16777619u;
    }
    return h;
}

// Appends values to a growing buffer; u32(0x01020304) adds the bytes 04 03 02 01. The read order
// in Reader's callers has to mirror the write order exactly, since no field carries a tag.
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
    // Little-endian 32-bit words, copied whole where the machine is little-endian too.
    template <class T>
    void words(const std::vector<T>& v) {
        static_assert(sizeof(T) == 4);
        size_t at = out.size();
        out.resize(at + v.size() * 4);
        if constexpr (std::endian::native == std::endian::little) {
            if (!v.empty()) std::memcpy(out.data() + at, v.data(), v.size() * 4);
        } else {
            for (size_t i = 0; i < v.size(); ++i)
                for (int b = 0; b < 4; ++b) out[at + i * 4 + size_t(b)] = uint8_t(uint32_t(v[i]) >> (8 * b));
        }
    }
    void str(const std::string& s) {
        // The length prefix has 16 bits, so a longer string is cut to 65535 bytes; prefix and body
        // use the same limit to stay in step.
        u16(uint16_t(std::min<size_t>(s.size(), 0xFFFF)));
        out.insert(out.end(), s.begin(), s.begin() + std::ptrdiff_t(std::min<size_t>(s.size(), 0xFFFF)));
    }
    std::vector<uint8_t> out;
};

// Walks a span it does not own, so the bytes must outlive it. A read returns false when too few
// bytes remain, and pos moves only past bytes that were there, which keeps pos at or below the
// size.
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
    template <class T>
    bool words(std::vector<T>& v, size_t count) {
        static_assert(sizeof(T) == 4);
        // Dividing the remaining bytes, rather than multiplying count by 4, keeps a huge count
        // from wrapping around, and the test comes before the resize so that a bad count allocates
        // nothing.
        if (count > (bytes.size() - pos) / 4) return false;
        v.resize(count);
        if constexpr (std::endian::native == std::endian::little) {
            if (count) std::memcpy(v.data(), bytes.data() + pos, count * 4);
        } else {
            for (size_t i = 0; i < count; ++i) {
                uint32_t w = 0;
                for (int b = 0; b < 4; ++b) w |= uint32_t(bytes[pos + i * 4 + size_t(b)]) << (8 * b);
                v[i] = T(w);
            }
        }
        pos += count * 4;
        return true;
    }
    bool str(std::string& s) {
        uint16_t n;
        // The length has to be read first: u16() fills n and moves pos, and only then does pos + n
        // mean the end of the string. If the body is short, pos stays after the prefix.
        if (!u16(n) || pos + n > bytes.size()) return false;
        s.assign(reinterpret_cast<const char*>(bytes.data() + pos), n);
        pos += n;
        return true;
    }
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

void writePaths(Writer& w, const PathTables& t) {
    // The payload is gathered in a writer of its own because its length goes in front of it and
    // its check behind it. The frame adds 16 bytes: 4 of magic, 4 of length and 8 of check.
    Writer p;
    p.u16(uint16_t(t.width));
    p.u16(uint16_t(t.height));
    p.u8(uint8_t(t.landmarks));
    // Both tables come in groups of 64 words, and the group count is stored; 640 words are written
    // as 10 and multiplied back by readPaths().
    p.u32(uint32_t(t.mixedRegions.size() / 64));
    p.u32(uint32_t(t.wide.size() / 64));
    p.words(t.blockRegion);
    p.words(t.mixedRegions);
    p.words(t.landmarkBase);
    p.out.insert(p.out.end(), t.landmarkOffset.begin(), t.landmarkOffset.end());
    p.words(t.wide);
    for (char c : kPathMagic) w.u8(uint8_t(c));
    w.u32(uint32_t(p.out.size()));
    w.out.insert(w.out.end(), p.out.begin(), p.out.end());
    uint64_t check = check64(p.out);
    // The check goes out as two words, low half first; decode() joins them in the same order.
    w.u32(uint32_t(check));
    w.u32(uint32_t(check >> 32));
}

// The path section's payload; nothing when its parts do not add up.
std::shared_ptr<PathTables> readPaths(std::span<const uint8_t> payload) {
    Reader r(payload);
    auto t = std::make_shared<PathTables>();
    uint16_t w, h;
    uint8_t l;
    uint32_t mixed, wide;
    // The counts for mixedRegions and wide stand ahead of the arrays; the other array sizes follow
    // from width, height and landmarks.
    if (!r.u16(w) || !r.u16(h) || !r.u8(l) || !r.u32(mixed) || !r.u32(wide)) return nullptr;
    t->width = w;
    t->height = h;
    t->landmarks = l;
    // Limits are tested before any array size is worked out from these values.
    if (l > PathTables::kMaxLandmarks || w < 1 || h < 1) return nullptr;
    const size_t blocks = t->blockCount();
    if (!r.words(t->blockRegion, blocks) || !r.words(t->mixedRegions, size_t(mixed) * 64) ||
        !r.words(t->landmarkBase, blocks * l))
        return nullptr;
    // One byte per landmark for each of a block's 64 entries: 100 blocks with 8 landmarks take
    // 51200 bytes. The size is compared with what is left before the copy.
    const size_t offsets = blocks * 64 * l;
    if (offsets > r.bytes.size() - r.pos) return nullptr;
    t->landmarkOffset.assign(r.bytes.begin() + std::ptrdiff_t(r.pos), r.bytes.begin() + std::ptrdiff_t(r.pos + offsets));
    r.pos += offsets;
    // The payload must be used up to its last byte, so extra data is refused as well as missing
    // data. consistent() comes last, when the arrays are filled.
    if (!r.words(t->wide, size_t(wide) * 64) || r.pos != r.bytes.size() || !t->consistent()) return nullptr;
    return t;
}

}  // namespace

uint32_t check32(std::span<const uint8_t> bytes) { return fnv1aOf(bytes); }

// Each 32-byte stripe feeds one 8-byte word to each of the four lanes, and the rest goes in byte
// by byte: 70 bytes make two stripes and 6 single bytes. The result is stored in files, so
// changing a constant or a rotation makes existing path sections fail their check.
uint64_t check64(std::span<const uint8_t> bytes) {
    constexpr uint64_t kMul1 = 0x9E3779B185EBCA87ull, kMul2 = 0xC2B2AE3D27D4EB4Full;
    uint64_t lane[4] = {kMul1 + kMul2, kMul2, 0, 0 - kMul1};
    auto round = [&](uint64_t acc, uint64_t word) { return std::rotl(acc + word * kMul2, 31) * kMul1; };
    auto word = [&](size_t at) {
        uint64_t v;
        // Copied rather than read through a pointer cast, since the payload can start at an
        // address that is not a multiple of 8.
        std::memcpy(&v, bytes.data() + at, 8);
        // Swapped on big-endian machines so that a file gives the same check everywhere.
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        return v;
    };
    size_t i = 0;
    for (; i + 32 <= bytes.size(); i += 32)
        for (int k = 0; k < 4; ++k) lane[k] = round(lane[k], word(i + size_t(k) * 8));
    uint64_t h = std::rotl(lane[0], 1) + std::rotl(lane[1], 7) + std::rotl(lane[2], 12) + std::rotl(lane[3], 18);
    h += uint64_t(bytes.size());
    for (; i < bytes.size(); ++i) h = std::rotl(h ^ (uint64_t(bytes[i]) * kMul1), 11) * kMul2;
    // The closing shifts carry high bits down into the low ones, which the multiplications alone
    // do not do.
    h ^= h >> 33;
    h *= kMul2;
    h ^= h >> 29;
    return h;
}

bool isSafeMapId(std::string_view mapId) {
    if (mapId.empty() || mapId.size() > 64) return false;
    for (char c : mapId) {
        // Spelled-out ranges do not depend on the locale. With dots and slashes refused, an id
        // cannot step out of the folder that load() puts in front of it.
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
    // The count and the loop below share the 65535 limit, so the reader finds as many exits as
    // announced.
    w.u16(uint16_t(std::min<size_t>(map.gates().size(), 0xFFFF)));
    for (size_t i = 0; i < map.gates().size() && i < 0xFFFF; ++i) {
        const MapGate& g = map.gates()[i];
        w.u16(uint16_t(g.x));
        w.u16(uint16_t(g.y));
        w.str(g.targetMap);
        w.str(g.targetName);
        w.u16(uint16_t(g.targetX));
        w.u16(uint16_t(g.targetY));
        // The size has one byte in the file: 300 is stored as 255 and a negative size as 0.
        w.u8(uint8_t(std::clamp(g.size, 0, 255)));
    }
    const auto& blocks = map.blocks();
    // Eight tiles share a byte, lowest bit first, and the byte count is rounded up: 10 tiles need
    // 2 bytes, and tile index 10 of a larger map is bit 2 of byte 1.
    std::vector<uint8_t> bits((blocks.size() + 7) / 8, 0);
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i]) bits[i / 8] |= uint8_t(1u << (i % 8));
    w.out.insert(w.out.end(), bits.begin(), bits.end());
    // Taken before the path section is appended, because both values cover the map part alone.
    const uint32_t baseLength = uint32_t(w.out.size()), baseCheck = fnv1aOf(w.out);
    if (const auto& tables = map.pathTables()) writePaths(w, *tables);
    w.u32(baseLength);
    w.u32(baseCheck);
    // A member of a local is not moved by a plain return, so without std::move the whole buffer
    // would be copied.
    return std::move(w.out);
}

std::unique_ptr<LogicMap> decode(std::span<const uint8_t> bytes, std::string mapId, std::string* error) {
    auto fail = [&](const char* why) -> std::unique_ptr<LogicMap> {
        if (error) *error = why;
        return nullptr;
    };
    // Ten bytes are 4 of magic, 2 of version and 4 of check, enough for the fixed-position reads
    // that follow.
    if (bytes.size() < 10 || !std::equal(kMagic, kMagic + 4, bytes.begin())) return fail("not a logic map");
    auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
        return v;
    };
    const uint16_t version = uint16_t(bytes[4] | (bytes[5] << 8));
    if (version != 1 && version != kVersion) return fail("unknown version");
    // Version 1 ends in the check of every byte before it; version 2 in the length of the map part
    // and its check, with the path section (if any) between the two.
    size_t baseLength = bytes.size() - 4;
    if (version == kVersion) {
        if (bytes.size() < 12) return fail("short file");
        baseLength = le32(bytes.size() - 8);
        // The map part has to hold at least magic and version, 6 bytes, and must end before the
        // 8-byte trailer: in a file of 100 bytes it is at most 92 long.
        if (baseLength < 6 || baseLength > bytes.size() - 8) return fail("bad map part length");
    }
    if (fnv1aOf(bytes.first(baseLength)) != le32(bytes.size() - 4)) return fail("checksum mismatch");
    Reader r(bytes.first(baseLength));
    r.pos = 6;
    uint16_t w, h, tw, th;
    if (!r.u16(w) || !r.u16(h) || !r.u16(tw) || !r.u16(th)) return fail("short header");
    // Checked before the map is created, which caps the block grid at 4096 * 4096 = 16777216
    // tiles.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return fail("bad size");
    if (tw < 1 || th < 1 || tw > kMaxTileSide || th > kMaxTileSide) return fail("bad tile size");
    auto map = std::make_unique<LogicMap>(std::move(mapId), w, h, tw, th);
    uint8_t switches;
    // More switches than map_count are accepted up to kMaxSwitches; setSwitch() ignores the ids it
    // does not know, and ids the file lacks stay 0.
    if (!r.u8(switches) || switches > kMaxSwitches) return fail("bad switches");
    for (int i = 0; i < switches; ++i) {
        uint32_t v;
        if (!r.u32(v)) return fail("short switches");
        // Brings negative values back: -1 is stored as 0xFFFFFFFF.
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
        // A second exit on the same tile replaces the first, so the map can end up with fewer
        // exits than the file lists.
        map->addGate(std::move(g));
    }
    size_t tiles = size_t(w) * size_t(h);
    size_t need = (tiles + 7) / 8;
    // The bits must fill the rest of the map part exactly; spare bytes are refused too.
    if (r.bytes.size() - r.pos != need) return fail("block bits do not match the size");
    for (size_t i = 0; i < tiles; ++i) {
        // Tiles run row by row: in a map 4 wide, index 10 is x 2, y 2. Free tiles need no call, as
        // a new map starts with none blocked.
        if (r.bytes[r.pos + i / 8] & (1u << (i % 8))) map->setLogicBlock(int(i % w), int(i / w), true);
    }
    const auto section = bytes.subspan(baseLength, bytes.size() - 8 - baseLength);
    if (version == kVersion && section.size() >= 4 && std::equal(kOldPathMagic, kOldPathMagic + 4, section.begin())) {
        platform::log("map: {}: path tables of an older layout left out; they are worked out again", map->mapId());
    } else if (version == kVersion && !section.empty()) {
        if (section.size() < 16 || !std::equal(kPathMagic, kPathMagic + 4, section.begin())) return fail("bad path section");
        Reader s(section);
        s.pos = 4;
        uint32_t length = 0, checkLow = 0, checkHigh = 0;
        // The results of these reads can be ignored: the section has at least 16 bytes, and the
        // length is matched against it before the check is read.
        s.u32(length);
        if (length != section.size() - 16) return fail("path section length does not match");
        const auto payload = section.subspan(8, length);
        s.pos = 8 + length;
        s.u32(checkLow);
        s.u32(checkHigh);
        if (check64(payload) != (uint64_t(checkHigh) << 32 | checkLow)) return fail("path section checksum mismatch");
        auto tables = readPaths(payload);
        if (!tables) return fail("path section parts do not add up");
        // Has to come after the block loop, because setLogicBlock() drops the tables whenever a
        // tile changes.
        if (!map->setPathTables(std::move(tables))) return fail("path section made for another size");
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
    std::vector<uint8_t> bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(size_t(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        // A failed read leaves no bytes, so decode() turns it down and the console line below
        // still appears; an empty file takes the same way.
        if (!in) bytes.clear();
    }
    std::string error;
    auto map = decode(bytes, mapId, &error);
    if (!map) platform::log("map: broken logic map {}: {}", path, error);
    return map;
}

bool save(const LogicMap& map, const std::string& path) {
    std::vector<uint8_t> bytes = encode(map);
    std::string tmp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename. Until then a file already at the
        // path keeps its old content.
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
        // Logged before the removal, which reuses ec and would overwrite the reason.
        platform::log("map: cannot rename {} to {}: {}", tmp, path, ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

std::string defaultDir() {
    const char* res = std::getenv("CLIENT_RES_DIR");
    // An empty variable counts as unset; otherwise the folder would become "/map" at the root.
    if (res && *res) return std::string(res) + "/map";
    return "res/map";
}

}  // namespace native::mapfile
