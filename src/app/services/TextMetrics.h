#pragma once

#include <string>

#include "engine/Geometry.h"

// How large a markup text draws unwrapped in a font size. The live session's provider
// (services::Provided) answers when there is one; tests give fixed metrics that way.
namespace services {

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual engine::Size measure(const std::string& markup, float fontSize) = 0;
};

}  // namespace services
