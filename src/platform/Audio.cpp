/*
 * Plays music and effects through SDL_mixer, or stands in silently when sound is off or no device
 * opens. audio() picks the backend on first use and keeps it until setAudio() replaces it. Both
 * backends look files up in the same way, clamp volumes to 0..1 and name each started effect by an
 * id, with 0 meaning that nothing was started. The silent one records its calls, so what would
 * have been played can be read back.
 */
#include "platform/Audio.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Adding 0.5 rounds to the nearest step: 0.7 of 128 is 89.6 and gives 90, where plain truncation
// would give 89.
int mixVolume(float v) { return static_cast<int>(clamp01(v) * MIX_MAX_VOLUME + 0.5f); }

// The file behind a sound name, or "" with a console line.
std::string resolveSound(const FileUtils* files, const std::string& name) {
    // Without a lookup of its own, a backend uses the shared fileUtils().
    std::string path = (files ? *files : fileUtils()).fullPathForFilename(name);
    if (path.empty()) log("audio: no sound file '{}'", name);
    return path;
}

}  // namespace

NullAudio::NullAudio(const FileUtils* files) : files_(files) {}

bool NullAudio::found(const std::string& file) const { return !resolveSound(files_, file).empty(); }

void NullAudio::playMusic(const std::string& file, bool loop) {
    calls_.push_back({"playMusic", file, musicVolume_, loop, 0});
    // Cleared before the lookup, so a missing file leaves no music, as in SdlAudio::playMusic().
    // The call is recorded either way.
    music_.clear();
    if (found(file)) music_ = file;
}

void NullAudio::stopMusic() {
    calls_.push_back({"stopMusic", "", 0, false, 0});
    music_.clear();
}

void NullAudio::pauseMusic() { calls_.push_back({"pauseMusic", "", 0, false, 0}); }

void NullAudio::resumeMusic() { calls_.push_back({"resumeMusic", "", 0, false, 0}); }

void NullAudio::setMusicVolume(float volume) {
    musicVolume_ = clamp01(volume);
    calls_.push_back({"setMusicVolume", "", musicVolume_, false, 0});
}

int NullAudio::playEffect(const std::string& file, bool loop, float volume) {
    // A missing file gets id 0 and uses up no number; playedEffects() relies on that to leave it
    // out.
    int id = found(file) ? nextId_++ : 0;
    calls_.push_back({"playEffect", file, clamp01(volume), loop, id});
    if (id) playing_.insert(id);
    return id;
}

void NullAudio::stopEffect(int id) {
    calls_.push_back({"stopEffect", "", 0, false, id});
    playing_.erase(id);
}

void NullAudio::stopAllEffects() {
    calls_.push_back({"stopAllEffects", "", 0, false, 0});
    playing_.clear();
}

void NullAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clamp01(volume);
    calls_.push_back({"setEffectsVolume", "", effectsVolume_, false, 0});
}

void NullAudio::preloadEffect(const std::string& file) {
    calls_.push_back({"preloadEffect", file, 0, false, 0});
    // Called only for the console line about a missing file.
    found(file);
}

void NullAudio::unloadEffect(const std::string& file) { calls_.push_back({"unloadEffect", file, 0, false, 0}); }

void NullAudio::pauseAll() {
    paused_ = true;
    calls_.push_back({"pauseAll", "", 0, false, 0});
}

void NullAudio::resumeAll() {
    paused_ = false;
    calls_.push_back({"resumeAll", "", 0, false, 0});
}

std::vector<std::string> NullAudio::playedEffects() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.op == "playEffect" && c.id) out.push_back(c.file);
    return out;
}

// Owns one decoded sound. It must be freed while the mixer is still open, which the order in
// ~SdlAudio() ensures.
struct SdlAudio::Chunk {
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

// Each failure undoes the steps before it and returns null with the reason in why, so the caller
// can fall back to another backend.
std::unique_ptr<SdlAudio> SdlAudio::open(std::string* why, const FileUtils* files) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (why) *why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio(files));
    // The two tables are indexed by channel number and sized by the count the mixer reports, not
    // by the 32 asked for.
    int channels = Mix_AllocateChannels(32);
    audio->channelIds_.assign(static_cast<size_t>(channels), 0);
    audio->channelVolume_.assign(static_cast<size_t>(channels), 1.0f);
    return audio;
}

SdlAudio::SdlAudio(const FileUtils* files) : files_(files) {}

// Playback stops first, then the music and chunks are freed, and only then is the mixer closed,
// since freeing them needs it open.
SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    stopMusic();
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::playMusic(const std::string& file, bool loop) {
    stopMusic();
    std::string path = resolveSound(files_, file);
    if (path.empty()) return;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        log("audio: cannot load the music '{}': {}", file, Mix_GetError());
        return;
    }
    music_ = music;
    Mix_VolumeMusic(mixVolume(musicVolume_));
    // The count here is the number of plays, so 1 plays once; in playEffect() it is the number of
    // repeats, so 0 plays once. In both, -1 loops without end.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) log("audio: cannot play the music '{}': {}", file, Mix_GetError());
}

// Clearing music_ makes a second call harmless, which playMusic() and the destructor rely on.
void SdlAudio::stopMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(static_cast<Mix_Music*>(music_));
    music_ = nullptr;
}

void SdlAudio::pauseMusic() { Mix_PauseMusic(); }

void SdlAudio::resumeMusic() { Mix_ResumeMusic(); }

void SdlAudio::setMusicVolume(float volume) {
    musicVolume_ = clamp01(volume);
    Mix_VolumeMusic(mixVolume(musicVolume_));
}

bool SdlAudio::isMusicPlaying() const { return music_ && Mix_PlayingMusic(); }

// The cache is keyed by the resolved path, so two names for one file share a chunk. chunks_ keeps
// ownership, and the pointer is good until unloadEffect() or destruction. A failed load is not
// remembered and is tried again next time.
SdlAudio::Chunk* SdlAudio::load(const std::string& file) {
    std::string path = resolveSound(files_, file);
    if (path.empty()) return nullptr;
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second.get();
    auto chunk = std::make_shared<Chunk>();
    chunk->chunk = Mix_LoadWAV(path.c_str());
    if (!chunk->chunk) {
        log("audio: cannot load the sound '{}': {}", file, Mix_GetError());
        return nullptr;
    }
    return chunks_.emplace(path, std::move(chunk)).first->second.get();
}

int SdlAudio::playEffect(const std::string& file, bool loop, float volume) {
    Chunk* chunk = load(file);
    if (!chunk) return 0;
    // Channel -1 asks for any free one; when all are busy the call gives -1 and the new sound is
    // refused rather than cutting off another.
    int channel = Mix_PlayChannel(-1, chunk->chunk, loop ? -1 : 0);
    if (channel < 0 || static_cast<size_t>(channel) >= channelIds_.size()) {
        log("audio: cannot play '{}': {}", file, Mix_GetError());
        return 0;
    }
    int id = nextId_++;
    // Each play gets a new id, so a stale id never stops the sound that took its channel later.
    channelIds_[static_cast<size_t>(channel)] = id;
    channelVolume_[static_cast<size_t>(channel)] = clamp01(volume);
    // The play's own volume is scaled by the overall one: 0.5 of 0.5 is 0.25, which is 32 of 128.
    Mix_Volume(channel, mixVolume(clamp01(volume) * effectsVolume_));
    return id;
}

int SdlAudio::channelOf(int id) const {
    // Unused channels hold 0 in the table, so looking up id 0 would match one of them.
    if (id <= 0) return -1;
    auto it = std::find(channelIds_.begin(), channelIds_.end(), id);
    return it == channelIds_.end() ? -1 : static_cast<int>(it - channelIds_.begin());
}

void SdlAudio::stopEffect(int id) {
    int channel = channelOf(id);
    // An id stays in the table after its sound has ended, until the channel is reused, hence the
    // check that it is still playing.
    if (channel >= 0 && Mix_Playing(channel)) Mix_HaltChannel(channel);
}

void SdlAudio::stopAllEffects() { Mix_HaltChannel(-1); }

bool SdlAudio::isEffectPlaying(int id) const {
    int channel = channelOf(id);
    return channel >= 0 && Mix_Playing(channel);
}

void SdlAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clamp01(volume);
    // Works from the stored volume of each play, so repeated changes do not build up: going to 0
    // and back to 1 restores the earlier levels.
    for (size_t ch = 0; ch < channelVolume_.size(); ++ch)
        Mix_Volume(static_cast<int>(ch), mixVolume(channelVolume_[ch] * effectsVolume_));
}

void SdlAudio::preloadEffect(const std::string& file) { load(file); }

void SdlAudio::unloadEffect(const std::string& file) {
    // Looked up directly rather than through resolveSound(), so unloading an unknown name prints
    // nothing.
    std::string path = (files_ ? *files_ : fileUtils()).fullPathForFilename(file);
    // Freeing a chunk halts the channels that play it.
    if (!path.empty()) chunks_.erase(path);
}

void SdlAudio::pauseAll() {
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void SdlAudio::resumeAll() {
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

namespace {
std::shared_ptr<Audio>& installedAudio() {
    // A local static is built on first use, so the order in which other files initialise their
    // globals does not matter.
    static std::shared_ptr<Audio> backend;
    return backend;
}
}  // namespace

// The reference is good only while the backend stays alive, so callers should not hold it across
// setAudio().
Audio& audio() {
    auto& backend = installedAudio();
    if (backend) return *backend;
    const char* choice = std::getenv("CLIENT_AUDIO");
    if (choice && std::string_view(choice) == "null") {
        backend = std::make_shared<NullAudio>();
        log("audio: sound is off (CLIENT_AUDIO=null)");
        return *backend;
    }
    std::string why;
    // A device that cannot be opened is not an error for the caller: the silent backend is
    // installed and kept, so opening is not tried on every call.
    if (auto sdl = SdlAudio::open(&why)) {
        backend = std::move(sdl);
    } else {
        backend = std::make_shared<NullAudio>();
        log("audio: no audio device ({}); sound is off", why);
    }
    return *backend;
}

// Hands the previous backend to the caller, who can put it back later; it is null if none was
// chosen yet. Installing null makes the next audio() choose afresh.
std::shared_ptr<Audio> setAudio(std::shared_ptr<Audio> backend) {
    auto previous = installedAudio();
    installedAudio() = std::move(backend);
    return previous;
}

}  // namespace platform
