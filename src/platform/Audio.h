#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

class FileUtils;

// Music and sound effects. File names are looked up along the search paths; a name that finds no
// file is a console line and plays nothing. Volumes run from 0 to 1. Main thread only.
class Audio {
public:
    virtual ~Audio() = default;

    // Plays a music file in place of the current one, looped or once.
    virtual void playMusic(const std::string& file, bool loop) = 0;
    // Stops the music and lets go of it.
    virtual void stopMusic() = 0;
    // Pauses the music where it is; resumeMusic goes on from there.
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // The music's volume, from 0 to 1.
    virtual void setMusicVolume(float volume) = 0;
    virtual float musicVolume() const = 0;
    // True while music plays (paused music counts).
    virtual bool isMusicPlaying() const = 0;

    // Plays an effect at a volume (times the effects volume); returns its id, 0 when it cannot.
    virtual int playEffect(const std::string& file, bool loop = false, float volume = 1.0f) = 0;
    // Stops one effect; an id that has ended or is unknown is ignored.
    virtual void stopEffect(int id) = 0;
    // Stops every effect.
    virtual void stopAllEffects() = 0;
    // True while the effect of that id plays.
    virtual bool isEffectPlaying(int id) const = 0;
    // The volume all effects are scaled by, from 0 to 1.
    virtual void setEffectsVolume(float volume) = 0;
    virtual float effectsVolume() const = 0;

    // Loads an effect ahead of its first play; unload lets it go.
    virtual void preloadEffect(const std::string& file) = 0;
    virtual void unloadEffect(const std::string& file) = 0;

    // Pauses and resumes the music and every effect.
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
};

// Plays nothing and records every call, for headless runs and tests.
class NullAudio final : public Audio {
public:
    struct Call {
        std::string op;    // the function's name, e.g. "playEffect"
        std::string file;  // the name as given, "" for calls without one
        float volume = 0;
        bool loop = false;
        int id = 0;
    };

    // Looks names up with files (the client's file utilities when null).
    explicit NullAudio(const FileUtils* files = nullptr);

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }
    bool isMusicPlaying() const override { return !music_.empty(); }
    int playEffect(const std::string& file, bool loop = false, float volume = 1.0f) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    bool isEffectPlaying(int id) const override { return playing_.count(id) > 0; }
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return effectsVolume_; }
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    void pauseAll() override;
    void resumeAll() override;

    // Every call so far, in order.
    const std::vector<Call>& calls() const { return calls_; }
    // The files of the effects played so far, in order.
    std::vector<std::string> playedEffects() const;
    // The music that plays ("" when none) and whether everything is paused.
    const std::string& music() const { return music_; }
    bool paused() const { return paused_; }
    // Forgets the recorded calls (not the state).
    void clear() { calls_.clear(); }

private:
    bool found(const std::string& file) const;

    const FileUtils* files_;
    std::vector<Call> calls_;
    std::string music_;
    std::set<int> playing_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    bool paused_ = false;
    int nextId_ = 1;
};

// SDL2_mixer playback. open() gives nothing (and the reason) when there is no audio device.
class SdlAudio final : public Audio {
public:
    // Opens the audio device; names are looked up with files (the client's when null).
    static std::unique_ptr<SdlAudio> open(std::string* why = nullptr, const FileUtils* files = nullptr);
    ~SdlAudio() override;

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }
    bool isMusicPlaying() const override;
    int playEffect(const std::string& file, bool loop = false, float volume = 1.0f) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    bool isEffectPlaying(int id) const override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return effectsVolume_; }
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    void pauseAll() override;
    void resumeAll() override;

private:
    explicit SdlAudio(const FileUtils* files);
    struct Chunk;
    Chunk* load(const std::string& file);
    int channelOf(int id) const;

    const FileUtils* files_;
    std::map<std::string, std::shared_ptr<Chunk>> chunks_;  // by resolved path
    std::vector<int> channelIds_;                            // id playing on each channel
    std::vector<float> channelVolume_;
    void* music_ = nullptr;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    int nextId_ = 1;
};

// The client's audio: SDL2_mixer, opened on first use; without an audio device (or with
// CLIENT_AUDIO=null) a NullAudio, announced in one console line.
Audio& audio();
// Installs an audio backend (tests) and returns the previous one; nullptr reopens on next use.
std::shared_ptr<Audio> setAudio(std::shared_ptr<Audio> backend);

}  // namespace platform
