#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/net/EventBus.h"
#include "app/services/SoundControl.h"

// One row of the sound table: a file under "sound/", its volume and kind (0 music, 1 effect).
struct SoundEntry {
    std::string filename;
    float vol = 1;
    int mType = 1;
};

// Music of maps and scenes, sound effects, monster sounds, and the two switches.
class SoundManager final : public services::SoundControl {
public:
    // Music keeps no audio id of its own on the platform layer; this id stands for it.
    static constexpr int kMusicId = -2;

    // Sound files are looked up along the asset paths (engine::resolveAsset); the map music is
    // that of the live network client's current map.
    explicit SoundManager(EventBus* bus);
    ~SoundManager() override;
    void init();
    void dispose();

    static const std::map<std::string, SoundEntry>& SOUND_RESOURCE();

    void play(const std::string& sName, bool loop = false, std::optional<float> vol = {});
    int playEffect(const std::string& name, bool loop = false, std::optional<float> vol = {});
    int playBackgroundMusic(const std::string& name, bool loop = true, std::optional<float> vol = {});
    int playClickSound();
    bool playPanelOpenSound(const std::string& pName);
    bool playPanelCloseSound(const std::string& pName);
    int playIdle(int lookId, bool loop = false, std::optional<float> vol = {});
    void playInjury(int lookId, bool loop = false, std::optional<float> vol = {});
    void playDie(int lookId, bool loop = false);
    void stopBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopAllEffects() override;
    void resumeAllEffects() override;
    void stopAll();
    bool isMusicOn() const;
    bool isEffectOn() const;
    std::optional<bool> isSoundPlaying(std::optional<int> audioId) const;

    const std::map<std::string, int>& effects() const { return effects_; }

private:
    bool exists(const std::string& path) const;
    static std::string currentMapId();
    int playMonster(const std::string& file, bool loop, float vol);

    EventBus* bus_;
    std::unique_ptr<ListenerGroup> listeners_;
    std::optional<int> bgMusic_;
    std::map<std::string, int> effects_;
    std::map<std::string, int> monVoices_;
    std::map<std::string, int64_t> idleGaps_;
    std::optional<int> lastOpen_, lastClose_;
    std::vector<uint64_t> timers_;
};
