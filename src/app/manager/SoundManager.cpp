/*
 * Plays the music and effects named in one table, and monster sounds whose file is built from a
 * look id, through the platform audio layer. Two bus events drive it, a panel message and entering
 * a map, and the methods can also be called directly. It remembers the ids of what it started, to
 * tell whether a sound still plays and to stop it later. One music track runs at a time, and
 * starting one silences everything else. Delayed monster sounds hold a pointer to the manager, so
 * dispose() must cancel them before it goes away.
 */
#include "app/manager/SoundManager.h"

#include "app/core/GlobalDef.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/session/Live.h"
#include "engine/Director.h"
#include "engine/display/AssetPaths.h"
#include "platform/Audio.h"
#include "platform/Clock.h"

// The key is what callers pass, the map id for map music; the value is file, volume and kind. The
// "defaultMap" row must stay, because playBackgroundMusic() uses it without a check when a name
// has no row.
const std::map<std::string, SoundEntry>& SoundManager::SOUND_RESOURCE() {
    static const std::map<std::string, SoundEntry> rows = {
        {"defaultMap", {"map_dongxue.mp3", 0.8f, 0}},
        {"v001", {"map_xinshou.mp3", 1, 0}},
        {"v002", {"map_cheng.mp3", 1, 0}},
        {"v003", {"map_yewai.mp3", 1, 0}},
        {"v198", {"map_shaba.mp3", 1, 0}},
        {"v199", {"map_shaba.mp3", 1, 0}},
        {"fubensc", {"map_shaba.mp3", 1, 0}},
        {"fubenhg", {"map_shaba.mp3", 1, 0}},
        {"selectRole", {"bajian.mp3", 1, 0}},
        {"createRole", {"juese.mp3", 1, 0}},
        {"login", {"entergame.mp3", 1, 0}},
        {"role", {"role.mp3", 1, 0}},
        {"0", {"zhang_attack.mp3", 1, 1}},
        {"11031", {"cishajianjue.mp3", 1, 1}},
        {"11041", {"banyuezhan.mp3", 1, 1}},
        {"11051", {"yemanchongzhuang.mp3", 1, 1}},
        {"11061", {"lieyanjianfa.mp3", 1, 1}},
        {"11081", {"guanrihongjianjue.mp3", 1, 1}},
        {"24051", {"tianleishu.mp3", 1, 1}},
        {"24021", {"kangjuguanghuan.mp3", 1, 1}},
        {"24091", {"huoqiang.mp3", 1, 1}},
        {"24111", {"leiguangfengbao.mp3", 1, 1}},
        {"24121", {"mofadunpai.mp3", 1, 1}},
        {"24141", {"bingxuepaoxiao.mp3", 1, 1}},
        {"24151", {"huoqiushu.mp3", 1, 1}},
        {"35031", {"jingshenjizhong.mp3", 1, 1}},
        {"35041", {"linghuofu.mp3", 1, 1}},
        {"35071", {"yinshenshu.mp3", 1, 1}},
        {"35092", {"youlinghuzhao.mp3", 1, 1}},
        {"35121", {"zhiliaoshu.mp3", 1, 1}},
        {"35131", {"zhaohuanshenshou.mp3", 1, 1}},
        {"35141", {"dahuoqiushu.mp3", 1, 1}},
        {"66011", {"dao_attack2.mp3", 1, 1}},
        {"injureMan", {"injure_m.mp3", 1, 1}},
        {"injureWomen", {"injure_w.mp3", 1, 1}},
        {"dieMan", {"die_m.mp3", 1, 1}},
        {"dieWomen", {"die_f.mp3", 1, 1}},
        {"heyao", {"heyao.mp3", 1, 1}},
        {"walk", {"walk3.mp3", 1, 1}},
        {"run", {"walking.mp3", 1, 1}},
        {"money", {"shiqumoney.mp3", 1, 1}},
        {"acceptTask", {"accept_task.mp3", 1, 1}},
        {"completeTask", {"complete_task.mp3", 1, 1}},
        {"transfer", {"convey.mp3", 1, 1}},
        {"click1", {"open.mp3", 1, 1}},
        {"panelOpen", {"openwin3.mp3", 1, 1}},
        {"panelClose", {"closewin3.mp3", 1, 1}},
        {"guoguan", {"guoguan_chengjiu.mp3", 1, 1}},
        {"jinjie", {"qianghua_jinjie.mp3", 1, 1}},
        {"shengji", {"shengji_fuhuo.mp3", 1, 1}},
        {"taskGet", {"task_get.mp3", 1, 1}},
        {"taskDone", {"task_done.mp3", 1, 1}},
        {"opendoor", {"opendoor.mp3", 1, 1}},
    };
    return rows;
}

SoundManager::SoundManager(EventBus* bus) : bus_(bus) { init(); }

std::string SoundManager::currentMapId() {
    NetClient* net = util::live::netClient();
    return net && net->state().mNetMap.mMapID ? *net->state().mNetMap.mMapID : std::string();
}

SoundManager::~SoundManager() { dispose(); }

// May be called again: dispose() first drops the old listeners, so one event does not play twice.
// Without a bus no event is heard, and only direct calls make sound.
void SoundManager::init() {
    dispose();
    if (bus_) {
        listeners_ = std::make_unique<ListenerGroup>(*bus_);
        listeners_->addEventListener(Notify::EVENT_PUSH_PANEL_DATA, [this](Event& e) {
            if (e.data.value("type", std::string()) != "SoundManager") return;
            const auto& d = e.data.contains("data") ? e.data["data"] : platform::Json();
            if (!d.is_object()) return;
            const std::string cmd = d.value("cmd", std::string());
            if (cmd == "clickSound") {
                playClickSound();
            } else if (cmd == "playEffect") {
                std::string name = d.contains("name") && d["name"].is_string() ? d["name"].get<std::string>() : "";
                if (!name.empty()) playEffect(name);
            }
        });
        listeners_->addEventListener(Notify::EVENT_MAP_ENTER, [this](Event&) {
            playBackgroundMusic(currentMapId());
        });
    }
}

void SoundManager::dispose() {
    if (listeners_) stopAll();
    listeners_.reset();
    // The callbacks capture this, so a timer left running would call into a destroyed manager.
    for (auto t : timers_) engine::director().scheduler().cancel(t);
    timers_.clear();
    bgMusic_.reset();
    effects_.clear();
    monVoices_.clear();
    idleGaps_.clear();
    lastOpen_.reset();
    lastClose_.reset();
}

bool SoundManager::exists(const std::string& path) const {
    return !engine::resolveAsset(path).empty();
}

// For both switches a value of 1 means off and any other number means on. They are read at each
// call, so a change counts from the next sound.
bool SoundManager::isMusicOn() const { return G().num("G_ShieldMusic") != 1; }
bool SoundManager::isEffectOn() const { return G().num("G_ShieldSound") != 1; }

std::optional<bool> SoundManager::isSoundPlaying(std::optional<int> id) const {
    if (!id) return std::nullopt;
    if (*id == kMusicId) return platform::audio().isMusicPlaying();
    return platform::audio().isEffectPlaying(*id);
}

// Unlike playBackgroundMusic(), this drops an unknown name instead of taking the default track.
// play("v001") finds kind 0 and goes to the music, play("walk") finds kind 1 and goes to the
// effects.
void SoundManager::play(const std::string& sName, bool loop, std::optional<float> vol) {
    auto it = SOUND_RESOURCE().find(sName);
    if (it == SOUND_RESOURCE().end()) return;
    if (it->second.mType == 0)
        playBackgroundMusic(sName, loop, vol);
    else
        playEffect(sName, loop, vol);
}

int SoundManager::playEffect(const std::string& name, bool loop, std::optional<float> vol) {
    if (!isEffectOn()) return -1;
    auto it = SOUND_RESOURCE().find(name);
    if (it == SOUND_RESOURCE().end()) return -1;
    const std::string file = "sound/" + it->second.filename;
    if (!exists(file)) return -1;
    const int id = platform::audio().playEffect(file, loop, vol.value_or(it->second.vol));
    effects_[name] = id;
    if (name == "panelOpen") lastOpen_ = id;
    if (name == "panelClose") lastClose_ = id;
    return -1;
}

// The loop argument is not used: music always repeats. With the music off this returns before
// stopAll(), so running effects go on; otherwise effects and monster voices are cut even if the
// new file turns out to be missing.
int SoundManager::playBackgroundMusic(const std::string& name, bool, std::optional<float> vol) {
    if (!isMusicOn()) return -1;
    stopAll();
    auto it = SOUND_RESOURCE().find(name);
    if (it == SOUND_RESOURCE().end()) it = SOUND_RESOURCE().find("defaultMap");
    const std::string file = "sound/" + it->second.filename;
    if (!exists(file)) return -1;
    platform::audio().setMusicVolume(vol.value_or(it->second.vol));
    platform::audio().playMusic(file, true);
    bgMusic_ = kMusicId;
    return kMusicId;
}

int SoundManager::playClickSound() {
    if (!isEffectOn()) return -1;
    if (isSoundPlaying(lastOpen_).value_or(false)) return -1;
    return playEffect("click1");
}

// False only if the last open sound is still playing; true does not promise a sound, since
// playEffect() may have found effects off or the file missing. The panel name has no influence.
bool SoundManager::playPanelOpenSound(const std::string&) {
    if (isSoundPlaying(lastOpen_).value_or(false)) return false;
    playEffect("panelOpen");
    return true;
}

bool SoundManager::playPanelCloseSound(const std::string&) {
    if (isSoundPlaying(lastClose_).value_or(false)) return false;
    playEffect("panelClose");
    return true;
}

// One voice per file: monsters of the same look share it, and a second request is dropped while
// the first plays. The switch and the file are not checked here, so callers must do that first.
int SoundManager::playMonster(const std::string& file, bool loop, float vol) {
    auto it = monVoices_.find(file);
    if (it != monVoices_.end() && platform::audio().isEffectPlaying(it->second)) return -1;
    const int id = platform::audio().playEffect(file, loop, vol);
    monVoices_[file] = id;
    return id;
}

// Look 7 gives "sound/monster/7-1.mp3"; injury and death use the endings -2 and -5. The times in
// idleGaps_ outlast stopAll(), and so a change of music; only dispose() clears them.
int SoundManager::playIdle(int lookId, bool loop, std::optional<float> vol) {
    const std::string file = "sound/monster/" + std::to_string(lookId) + "-1.mp3";
    if (!isEffectOn() || !exists(file)) return -1;
    const int64_t now = platform::nowMs();
    auto it = idleGaps_.find(file);
    if (it == idleGaps_.end()) {
        idleGaps_[file] = now;
        return playMonster(file, loop, vol.value_or(1.f));
    }
    if (now - it->second < 10) return -1;
    it->second = now;
    return playMonster(file, loop, 0.5f);
}

void SoundManager::playInjury(int lookId, bool loop, std::optional<float> vol) {
    const std::string file = "sound/monster/" + std::to_string(lookId) + "-2.mp3";
    if (!isEffectOn() || !exists(file)) return;
    const float v = vol.value_or(1.f);
    // The delay is 0.25 here and 0.5 for death, so if both are asked for at once the injury starts
    // first. The timer id is kept for dispose().
    timers_.push_back(engine::director().scheduler().scheduleOnce([this, file, loop, v] { playMonster(file, loop, v); }, 0.25));
}

void SoundManager::playDie(int lookId, bool loop) {
    const std::string file = "sound/monster/" + std::to_string(lookId) + "-5.mp3";
    if (!isEffectOn() || !exists(file)) return;
    timers_.push_back(engine::director().scheduler().scheduleOnce([this, file, loop] { playMonster(file, loop, 1.2f); }, 0.5));
}

void SoundManager::stopBackgroundMusic() {
    if (bgMusic_) platform::audio().stopMusic();
}

// Starts the current map's track anew instead of continuing the stopped one, and cuts running
// effects on the way through stopAll().
void SoundManager::resumeBackgroundMusic() {
    if (isMusicOn()) playBackgroundMusic(currentMapId());
}

// Reaches the sounds from the table only; monster voices are kept in monVoices_ and play on.
void SoundManager::stopAllEffects() {
    for (auto& [name, id] : effects_) platform::audio().stopEffect(id);
    effects_.clear();
}

void SoundManager::resumeAllEffects() {
    // Effects stopped by stopAllEffects are forgotten; only still-tracked ones come back.
    if (!isEffectOn()) return;
    if (!effects_.empty()) platform::audio().resumeAll();
}

// Forgets the ids as well, since they no longer name a running sound. Timers stay, so a delayed
// monster sound can still start afterwards; dispose() is what cancels them.
void SoundManager::stopAll() {
    platform::audio().stopMusic();
    platform::audio().stopAllEffects();
    bgMusic_.reset();
    effects_.clear();
    monVoices_.clear();
}
