#pragma once

// The sound manager's switches that the settings store and the voice messages use: music and
// sound effects stopped and resumed as a whole.
namespace services {

class SoundControl {
public:
    virtual ~SoundControl() = default;
    virtual void stopBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
};

// A provider in the live session (services::Provided), else the live framework's sound manager;
// null while neither is there.
SoundControl* soundControl();

}  // namespace services
