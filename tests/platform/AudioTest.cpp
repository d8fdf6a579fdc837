/*
 * Checks the silent and the SDL audio backends, and the choice between them. Both play from a
 * temporary folder of generated WAV files, found through a search path. The null backend is judged
 * by its record of calls, the SDL one by what it reports as playing under the dummy driver. The
 * process-wide backend is chosen on first use from environment variables, so a test sets these
 * before audio() and resets the backend afterwards.
 */
#include "platform/Audio.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

using platform_test::TempDir;

namespace {

// A PCM WAV file of silence: 16-bit stereo at 44.1 kHz.
std::string silentWav(int milliseconds) {
    const uint32_t rate = 44100, channels = 2, bytesPerSample = 2;
    // For 3000 ms this is 44100 * 2 * 2 * 3000 / 1000 = 529200 bytes. The product is taken in 32
    // bits before the division, so it holds up to 24347 ms.
    const uint32_t dataSize = rate * channels * bytesPerSample * static_cast<uint32_t>(milliseconds) / 1000;
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    };
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the header has 44, so 36 plus the data.
    u32(36 + dataSize);
    out += "WAVEfmt ";
    // The format chunk has 16 bytes, and the format code 1 after it means plain PCM.
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * bytesPerSample);
    u16(channels * bytesPerSample);
    u16(16);
    out += "data";
    u32(dataSize);
    out.append(dataSize, '\0');
    return out;
}

// The sounds last three seconds so that they are still playing when a test asks. The search path
// is res, so names begin with "sound/". Declare it before the audio object, which is given a
// pointer to files.
struct SoundFolder {
    TempDir dir;
    platform::FileUtils files;
    SoundFolder() {
        platform::writeFile(dir / "res/sound/click.wav", silentWav(3000));
        platform::writeFile(dir / "res/sound/map_cheng.wav", silentWav(3000));
        files.addSearchPath(dir / "res");
    }
};

}  // namespace

TEST(Audio, NullBackendRecordsWhatWasPlayed) {
    SoundFolder sounds;
    platform::NullAudio audio(&sounds.files);
    // Comes first, so it is call 0 in the record, and the music started next must carry this
    // volume.
    audio.setMusicVolume(0.7f);
    audio.playMusic("sound/map_cheng.wav", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(audio.music(), "sound/map_cheng.wav");
    int a = audio.playEffect("sound/click.wav", false, 0.5f);
    int b = audio.playEffect("sound/click.wav");
    // Zero is the id of a sound that did not start, so a real id must differ from it.
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    audio.stopEffect(a);
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_TRUE(audio.isEffectPlaying(b));
    audio.pauseAll();
    EXPECT_TRUE(audio.paused());
    audio.resumeAll();
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());

    // The record keeps both effects, although one was stopped.
    EXPECT_EQ(audio.playedEffects(), (std::vector<std::string>{"sound/click.wav", "sound/click.wav"}));
    const auto& calls = audio.calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1].op, "playMusic");
    EXPECT_TRUE(calls[1].loop);
    EXPECT_FLOAT_EQ(calls[1].volume, 0.7f);
    EXPECT_EQ(calls[2].op, "playEffect");
    EXPECT_FLOAT_EQ(calls[2].volume, 0.5f);
    EXPECT_EQ(calls[2].id, a);
}

TEST(Audio, MissingSoundFileIsAConsoleLine) {
    SoundFolder sounds;
    platform::NullAudio audio(&sounds.files);
    platform::LogCapture logs;
    EXPECT_EQ(audio.playEffect("sound/none.mp3"), 0);
    audio.playMusic("sound/none_music.mp3", true);
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_TRUE(logs.contains("audio: no sound file 'sound/none.mp3'"));
    EXPECT_TRUE(logs.contains("audio: no sound file 'sound/none_music.mp3'"));
    EXPECT_TRUE(audio.playedEffects().empty());
}

TEST(Audio, WithoutADeviceTheClientFallsBackToSilence) {
    // Drops the current backend so that the next audio() call chooses again under the changed
    // environment.
    platform::setAudio(nullptr);
    setenv("CLIENT_AUDIO", "null", 1);
    platform::LogCapture logs;
    platform::Audio& audio = platform::audio();
    EXPECT_NE(dynamic_cast<platform::NullAudio*>(&audio), nullptr);
    EXPECT_EQ(&platform::audio(), &audio) << "opened once";
    // One line after two calls shows that the second call did not open a backend again.
    EXPECT_EQ(logs.lines().size(), 1u);
    unsetenv("CLIENT_AUDIO");

    // No device at all: SDL cannot open one.
    platform::setAudio(nullptr);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    logs.clear();
    EXPECT_NE(dynamic_cast<platform::NullAudio*>(&platform::audio()), nullptr);
    EXPECT_TRUE(logs.contains("audio: no audio device"));
    unsetenv("SDL_AUDIODRIVER");
    // Leaves no backend behind, so a later user does not inherit the silent one chosen here.
    platform::setAudio(nullptr);
}

TEST(Audio, SdlMixerPlaysStopsByIdAndPauses) {
    // SDL's dummy driver consumes audio in real time without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundFolder sounds;
    std::string why;
    auto audio = platform::SdlAudio::open(&why, &sounds.files);
    // Unset before the assertion, which would otherwise leave the test early with the variable
    // still set.
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(audio) << why;

    audio->preloadEffect("sound/click.wav");
    int a = audio->playEffect("sound/click.wav", false, 0.7f);
    // Looped, so it cannot run out by itself before the later checks on it.
    int b = audio->playEffect("sound/click.wav", true, 1.0f);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_TRUE(audio->isEffectPlaying(a));
    EXPECT_TRUE(audio->isEffectPlaying(b));
    audio->stopEffect(a);
    EXPECT_FALSE(audio->isEffectPlaying(a));
    EXPECT_TRUE(audio->isEffectPlaying(b)) << "only that id stops";
    int c = audio->playEffect("sound/click.wav");
    audio->stopEffect(a);  // a stale id stops nothing, even if c took its channel
    EXPECT_TRUE(audio->isEffectPlaying(c));

    audio->setMusicVolume(0.7f);
    audio->playMusic("sound/map_cheng.wav", true);
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->pauseAll();
    EXPECT_TRUE(audio->isEffectPlaying(b)) << "paused, not stopped";
    audio->resumeAll();
    audio->stopAllEffects();
    EXPECT_FALSE(audio->isEffectPlaying(b));
    EXPECT_FALSE(audio->isEffectPlaying(c));
    audio->stopMusic();
    EXPECT_FALSE(audio->isMusicPlaying());

    platform::LogCapture logs;
    EXPECT_EQ(audio->playEffect("sound/missing.wav"), 0);
    EXPECT_TRUE(logs.contains("audio: no sound file 'sound/missing.wav'"));
    // This file is found but cannot be decoded, which must give a different message from a missing
    // one, with the same id 0.
    ASSERT_TRUE(platform::writeFile(sounds.dir / "res/sound/broken.wav", "RIFF not really"));
    EXPECT_EQ(audio->playEffect("sound/broken.wav"), 0);
    EXPECT_TRUE(logs.contains("audio: cannot load the sound 'sound/broken.wav'"));
}
