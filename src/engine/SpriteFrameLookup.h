#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"

namespace engine {

// Finds a loaded sprite frame by name. The frame cache of the display part installs the lookup;
// until then every name is missing.
using SpriteFrameLookup = std::function<SpriteFramePtr(const std::string& name)>;
void setSpriteFrameLookup(SpriteFrameLookup lookup);
// The frame of that name, or nullptr.
SpriteFramePtr findSpriteFrame(const std::string& name);

}  // namespace engine
