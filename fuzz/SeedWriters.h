#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Json.h"

// The seed writers of the fuzz targets; each writes its seeds into the folder and returns the
// program's exit status (non-zero when it wrote too few).
namespace seeds {
int writeNet(const std::string& dir, const std::string& maps);
int writeHostile(const std::string& dir);
// The network seeds beyond the roads: a message for each handler they miss (bodies, the own role's
// id given), and an aimed input that plays the sign-in road with the client's own steps between
// (actor 7 met, then hunted).
std::vector<std::vector<uint8_t>> handlerMessages(uint32_t self);
std::string playedRoad(const std::vector<std::vector<uint8_t>>& signIn, const std::vector<uint8_t>& meetDeer,
                       uint32_t self);
// The sign-in road, then actors in looks that have animations (a player with a weapon, a wing and
// a foot effect, a boss, an NPC) moving, fighting, casting effects and talking in bubbles, with
// frames between, and the own figure's actions among them.
std::string sceneRoad(const std::vector<std::vector<uint8_t>>& signIn);
// The sign-in road, then steps of the socket layer's own: a burst, a large send and one over the
// frame limit, a stop, connects refused, to ports out of range and while switched off.
std::string socketRoad(const std::vector<std::vector<uint8_t>>& signIn);
// The native layer's inputs (fuzz/seed_net_native.cpp): actors of every kind met in the test
// server's world and changed, fighting and leaving ("native-actors"), the own figure's walks on
// every map of res/map ("native-walks-MAP"), its actions on "novice" ("native-figure"), a fight
// in the play world's living world as its clock runs ("native-living"), map entries of every kind
// ("native-maps"), and the sign-in road through the real socket layer in pieces ("native-wire").
std::vector<std::pair<std::string, std::string>> nativeRoads(const std::vector<std::vector<uint8_t>>& signIn);
// The sign-in road as aimed messages, then every request of the client's own once (fuzz/NetRequests.h)
// with numbers and texts of the road.
std::string requestsRoad(const std::vector<std::vector<uint8_t>>& signIn);
// The play script's world (testserver::installPlayScript) over loopback: a role created and
// entered, then every request of the client's own sent once with values of that world. One input
// per request (named "play-" and the request): the entry as aimed messages, the request as a step
// and the answers it heard; and "play-road", all of it as the raw stream.
std::vector<std::pair<std::string, std::string>> playScriptRoads(const std::string& resDir);
// The markup seeds of every element the markup reader knows.
int writeMarkupElements(const std::string& dir);
// The screens' seeds and the markup seeds come from one visit of every screen; with `dict`, the
// panel target's dictionary (fuzz/dict/json.dict and the data's keys) is written there too.
int writeScreens(const std::string& panelDir, const std::string& markupDir, const std::string& dict = {});
// Every push the script areas send a screen (its number, the push's type and data).
using ScreenPushSink = std::function<void(size_t screen, const std::string& type, const platform::Json& data)>;
void visitScreens(const ScreenPushSink& seen);
// Every screen's controls tapped while the script areas answer, as panel inputs (fuzzpanel::Input).
void tapScreens(const std::function<void(const std::string& input)>& add);
// A dictionary of the tokens file's entries and every object key of the values, as `"key":`.
bool writeJsonDict(const std::string& path, const std::string& tokens, const std::vector<platform::Json>& values);
int writeLayout(const std::string& dir, const std::string& layouts);
int writeMap(const std::string& dir, const std::string& maps);
int writeUpdate(const std::string& dir);
int writeSettings(const std::string& dir);
}  // namespace seeds
