#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/display/SpriteFrame.h"

namespace engine {

// Frames by name, from sheet files (docs/assets.md: a JSON atlas beside its image). A sheet is
// named by any extension ("images/bag.plist" reads "images/bag.json"). A missing frame gives a
// placeholder and one console line per name, never a crash.
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Loads every frame of the sheet; false for a missing or malformed sheet, with one console
    // line per sheet (a later request tries again: the file may have been downloaded since).
    // Loading a loaded sheet again is a no-op.
    bool addSpriteFramesWithFile(const std::string& sheet);
    bool isSheetLoaded(const std::string& sheet) const;
    void addSpriteFrame(std::shared_ptr<SpriteFrame> frame, const std::string& name);
    // The frame or null (no console line): for code that asks whether a frame exists.
    std::shared_ptr<SpriteFrame> getSpriteFrameByName(const std::string& name) const;
    // The frame; when no loaded sheet has it, the image file of that name; else a labelled
    // placeholder with one console line per missing name.
    std::shared_ptr<SpriteFrame> frameOrPlaceholder(const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    // Drops the sheet's frames (and its texture from the texture cache when nothing else holds it).
    void removeSpriteFramesFromFile(const std::string& sheet);
    // Drops frames nothing else holds.
    void removeUnusedSpriteFrames();
    void removeAll();
    size_t size() const { return frames_.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::vector<std::string>> sheets_;  // sheet -> its frame names
    std::unordered_map<std::string, std::shared_ptr<SpriteFrame>> placeholders_;
    std::unordered_set<std::string> reportedSheets_;
};

}  // namespace engine
