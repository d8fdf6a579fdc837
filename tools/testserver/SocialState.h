#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testserver/GameServer.h"

// The social messages of the test server, builders in wire order (docs/protocol.md): relations,
// chat lines, the team, guild red packets, trade, mail.
namespace testserver::social {

Writer friendChange(const std::string& name, int32_t relation, int32_t online = 1);
// A chat notify of another player on the channel of `id` (the sender id is written only for the
// channels whose notify carries it; the world notify gets its trailing flag).
Writer chatNotify(uint16_t id, uint32_t senderId, const std::string& name, const std::string& text);
// The own echo of a sent line; `partner` only for the private channel.
Writer chatEcho(uint16_t id, const std::string& text, const std::string& partner = "");

struct Member {
    std::string name;
    int32_t level = 1, job = 1, gender = 1, power = 0;
};
Writer groupInfoChange(int32_t groupId, const std::string& groupName, const std::string& leader,
                       const std::vector<Member>& members, int32_t pickMode = 0);

struct Gift {
    std::string giver;
    int32_t date = 0, shares = 5, total = 100, left = 100, sharesLeft = 5, now = 0, lifetime = 3600, picked = 0;
    int32_t jobGender = 1001;
    std::vector<std::string> takers;
};
Writer giftGuildInfo(const Gift& g);

Writer tradeInfo(int32_t vcoin, const std::string& partner, int32_t desVcoin, int32_t result);
Writer tradeItem(int32_t side, int32_t pos, int32_t typeId, int32_t number);

struct Mail {
    std::string seed, title;
    int32_t isOpen = 0, isReceive = 0;
    std::vector<std::pair<int32_t, int32_t>> items;  // {type id, count}
};
Writer mails(const std::vector<Mail>& box);

// Another player's summary (cResInfoPlayer) and one worn item of his (cNotifyInfoItemChange).
struct Summary {
    int32_t id = 0;
    std::string name = {}, guild = {};
    int32_t gender = 200, power = 0, level = 1, vip = 0, wing = 0, job = 100, rebirth = 0;
};
Writer infoPlayer(const Summary& p);
Writer infoItem(uint32_t owner, int32_t pos, int32_t typeId);

// What a play world adds to the answers: a reply of the player a private line was sent to.
struct Talk {
    std::function<void(Session& from, const std::string& target, const std::string& text)> privateLine;
};

// The answers of the play script: chat echoes, relation changes and refreshes (the mailbox is
// answered by team::install).
std::shared_ptr<Talk> install(GameServer& server);

}  // namespace testserver::social
