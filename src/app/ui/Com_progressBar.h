#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/ProgressTimer.h"

// The client's progress bar: a progress-timer node showing an image in part, as a bar growing
// from the left ("horizontal") or bottom ("virtical") edge, or as a radial sweep ("radial").
class Com_progressBar : public engine::ProgressTimer {
public:
    // From a frame name: the bar is added to parent (and fitted to it), optionally offset.
    static std::shared_ptr<Com_progressBar> create(const std::string& frameName, engine::Node* parent,
                                                   std::optional<engine::Vec2> offset = std::nullopt,
                                                   const std::string& direction = "horizontal");
    // From a scene image: the bar takes the image's place in its parent.
    static std::shared_ptr<Com_progressBar> create(const engine::NodePtr& sceneImage,
                                                   const std::string& direction = "horizontal");
    // An empty bar that shows nothing.
    static std::shared_ptr<Com_progressBar> create();

    // fraction 0..1
    Com_progressBar& setPercent(double fraction);
    // 0..100
    double getPercent() const { return getPercentage(); }
    Com_progressBar& runPercentTo(double seconds, double target, std::function<void()> cb = {});
    Com_progressBar& runPercentFromTo(double seconds, double from, double target, std::function<void()> cb = {});
    Com_progressBar& autoAdjustSize(std::optional<double> fx, std::optional<double> fy);
    void clean() {}

private:
    void shapeFor(const std::string& direction);
    engine::NodeRef parent_;
};
