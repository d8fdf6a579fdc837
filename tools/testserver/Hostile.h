#pragma once

#include <string>
#include <vector>

#include "testserver/GameServer.h"

namespace testserver::script {
struct Request;
}

// Server messages far outside what the game sends, for measuring the client against a hostile
// server: texts far longer than the game allows, a huge picture name, a huge reward list and a
// flood of pushes with a null field.
namespace testserver::hostile {

struct Attack {
    std::string name;
    std::vector<Writer> messages;  // sent in this order
};

// The hostile texts: another player whose name, spouse and guild are 300,000 bytes (then a map
// chat line from it), alerts of a million "A", of 100,000 "A" and of 50,000 "1 ", and a world chat
// line from a 300 KB sender name.
std::vector<Attack> texts();
// The texts, then a 200 KB picture name on an opened screen, a dungeon result of 9,259 rewards
// and 20,000 pushes whose screen name is null.
std::vector<Attack> all();

// Whether the server sends all() to every client that enters the game view (`--hostile`).
bool& onEntry();
// Sends all() to the client of the request, with one console line per attack.
void send(const script::Request& r);

}  // namespace testserver::hostile
