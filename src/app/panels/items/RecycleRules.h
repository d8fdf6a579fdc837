#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ItemDef;

// The rules of the recycling screen without its widgets: the filter table, the preselection of
// one bag item, the recycle list with the item each position held when it was listed, and the
// reward preview.
namespace recycle {

enum class Kind { Job, Level, Material };

struct Filter {
    std::string name;
    bool def = true;
    bool selected = true;
    int jobId = 0;  // job sub-items only
};

struct FilterGroup {
    std::string title;
    Kind kind;
    std::vector<Filter> items;
};

using Filters = std::vector<FilterGroup>;

inline constexpr const char* kFabaoMohe = "法宝魔核";
inline constexpr const char* kOtherMaterial = "其它材料";

// The three groups in their defaults, as every opening sets them.
Filters defaultFilters();
// "全  选": every sub-item on.
void selectAll(Filters& filters);
// "恢复默认": every sub-item back to its default.
void restoreDefaults(Filters& filters);

// What the preselection reads of one bag item.
struct Candidate {
    int typeId = 0;
    bool magic = false;       // a magic weapon or a magic core
    int job = 0;              // the definition's mJob
    int needLevel = 0;        // mNeedParam
    int needZsLevel = 0;      // mNeedZsLevel
    bool recyclable = false;  // one of the three recycle values above 0
    bool betterThanWorn = false;
};

struct Role {
    int64_t level = 0;
    int64_t zsLevel = 0;
};

bool isRecyclable(const ItemDef& def);
bool isJobOk(const Filters& filters, const Candidate& item);
bool isLevelOk(const Filters& filters, const Candidate& item, const Role& role);
// Preselected: recyclable, both tests pass and not better than the worn piece.
bool isShouldSelected(const Filters& filters, const Candidate& item, const Role& role);

// The element essence a magic weapon's boost level adds: half of 1 to 20, else nothing.
int boostBonus(int luck);

struct Preview {
    int64_t essence = 0, points = 0, vcoinBind = 0, gold = 0, exp = 0;
    // Adds one item; a magic weapon's boost level is its record's mLuck.
    void add(const ItemDef& def, bool fabao, bool mohe, int luck);
};

struct PreviewRow {
    std::string label;
    int64_t amount = 0;
};
// The five rows, largest amount first; equal amounts keep the label order.
std::vector<PreviewRow> previewRows(const Preview& preview);

// One listed position and the type of the item it held when it was listed.
struct Listed {
    int pos = 0;
    int typeId = 0;
};

// The recycle list: positions in the order added, each once.
class RecycleList {
public:
    // Appends a position unless it is listed already; false for a repeat.
    bool add(int pos, int typeId);
    // Removes every occurrence of a position; true when one was listed.
    bool remove(int pos);
    bool contains(int pos) const;
    // Keeps only the positions whose current item is still the listed one (`typeAt` gives the
    // type at a position, 0 for none); answers the positions dropped.
    template <class TypeAt>
    std::vector<int> keepUnchanged(TypeAt typeAt) {
        std::vector<int> dropped;
        std::vector<Listed> kept;
        for (const Listed& l : items_) {
            if (typeAt(l.pos) == l.typeId)
                kept.push_back(l);
            else
                dropped.push_back(l.pos);
        }
        items_ = std::move(kept);
        return dropped;
    }
    std::vector<int> positions() const;
    const std::vector<Listed>& items() const { return items_; }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }

private:
    std::vector<Listed> items_;
};

}  // namespace recycle
