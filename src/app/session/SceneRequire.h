#pragma once

#include <array>
#include <string_view>

// The reload list behind the full reload: every module of the client set up afresh in this fixed
// order on every return to login or role selection. The session's requireAll walks it; a module
// that this build does not have (or that has no state to rebuild) is a named step only.
namespace SceneRequire {

struct Step {
    int number;              // 1 to 41
    std::string_view module;  // path under the client's source root
};

inline constexpr std::array<Step, 41> kOrder{{
    {1, "NetProtocol"},
    {2, "NetClient"},
    {3, "Notify"},
    {4, "GlobalDef"},
    {5, "Const"},
    {6, "CString"},
    {7, "util"},
    {8, "GameEvent"},
    {9, "UserConfig"},
    {10, "extends/init"},
    {11, "ui/init"},
    {12, "MyUtil"},
    {13, "manager/LoginManager"},
    {14, "manager/LayerManager"},
    {15, "manager/TipsManager"},
    {16, "manager/SoundManager"},
    {17, "manager/CmdManager"},
    {18, "manager/BufferManager"},
    {19, "manager/EnterMapManager"},
    {20, "manager/PromptManager"},
    {21, "manager/AIManager"},
    {22, "manager/RedNodeManager"},
    {23, "manager/FunManager"},
    {24, "manager/GuideManager"},
    {25, "manager/EffectManager"},
    {26, "manager/VoiceManager"},
    {27, "manager/LayoutManager"},
    {28, "manager/UpdateManager"},
    {29, "manager/AssetsManager"},
    {30, "FileList"},
    {31, "ui/UISceneGame"},
    {32, "ui/UIPixesGhost"},
    {33, "MainRole"},
    {34, "biz/effect.biz"},
    {35, "scenes/SceneLoading"},
    {36, "scenes/SceneWaiting"},
    {37, "scenes/SceneCreateRole"},
    {38, "scenes/SceneSelectRole"},
    {39, "scenes/SceneLogin"},
    {40, "scenes/SceneSelectServer"},
    {41, "scenes/SceneStart"},
}};

}  // namespace SceneRequire
