#pragma once

#include <memory>

namespace util {

// Ends with its owner. A callback that may outlive the owner (a dialog's button, a delayed action,
// an animation's end) keeps a watch and does nothing once the owner is gone.
class LifeToken {
public:
    using Watch = std::weak_ptr<void>;
    Watch watch() const { return life_; }

private:
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace util
