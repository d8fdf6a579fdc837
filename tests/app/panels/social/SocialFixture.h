/*
 * Puts a role with id 7 in view and turns what the social screens do into plain strings that tests
 * can compare. Outgoing messages and level-1 notices are two separate streams: sent() walks the
 * message log from a stored cursor, while notices() empties a list that a listener fills. Both
 * return only what is new since their last call, so a test can call them once before an action to
 * drop earlier traffic and again afterwards to check the result. Input goes the other way, through
 * hear() as a server message or through type() into a panel's text field.
 */
#pragma once

// The social screens in the running client: the own role in view with its level, VIP and guild
// title, the chat requests and notices the screens sent, and a chat line as the server sends it.
#include <string>
#include <utility>
#include <vector>

#include "../../screen/ScreenFixture.h"
#include "app/game/game.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "engine/ui/TextField.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/net/ByteArray.h"
#include "testserver/SocialState.h"

namespace socialtest {

using Lines = std::vector<std::string>;

inline NetFriend relationRecord(const std::string& name, int title) {
    NetFriend f;
    f.name = name;
    f.title = title;
    return f;
}

class SocialTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        game::vars().chrName = "我自己";
        self(10, 3, 0);
        listeners_ = std::make_unique<ListenerGroup>(net());
        // An alert without a level counts as 0 and is dropped like the other levels, so notices()
        // holds level-1 texts only.
        listeners_->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            if (e.data.is_object() && e.data["params"].value("lv", 0) == 1)
                notices_.push_back(e.data["params"].value("msg", std::string()));
        });
    }
    // The listener group is built on net() and its callback writes into this fixture, so it goes
    // before the base teardown. The two managers are singletons that outlive the test; clearing
    // them keeps role 7 out of the next one.
    void TearDown() override {
        listeners_.reset();
        native::CCGhostManager::getInstance().remAllPixesGhost();
        native::NetCC::getInstance().remAllNetGhost();
        ScreenTest::TearDown();
    }
    // The own role in view.
    void self(int level, int vip, int guildTitle) {
        native::NetGhost& g = native::NetCC::getInstance().putGhost(7, native::GHOST_THIS);
        g.setNetValue(native::net_id, int64_t(7));
        g.setNetValue(native::net_type, int64_t(native::GHOST_THIS));
        g.setNetValue(native::net_name, game::vars().chrName);
        g.setNetValue(native::net_level, int64_t(level));
        g.setNetValue(native::net_vip, int64_t(vip));
        g.setNetValue(native::net_guild_title, int64_t(guildTitle));
        g.setNetValue(native::net_x, int64_t(20));
        g.setNetValue(native::net_y, int64_t(12));
        native::CCGhostManager::getInstance().onGhostAdded(g);
    }
    // Dereferences without a check, so it needs the ghost that self() puts in place during SetUp.
    native::NetGhost& me() { return *native::NetCC::getInstance().getGhostByID(7); }
    // The chat and relation requests sent since the last call, as short lines.
    Lines sent() {
        Lines out;
        const auto& all = sentMessages();
        namespace np = NetProtocol;
        for (; seen_ < all.size(); ++seen_) {
            native::ByteArray b(all[seen_]);
            const uint16_t id = b.readUShort();
            const char* name = id == np::cReqWorldChat     ? "World"
                               : id == np::cReqMapChat     ? "Map"
                               : id == np::cReqGuildChat   ? "Guild"
                               : id == np::cReqGroupChat   ? "Group"
                               : id == np::cReqPrivateChat ? "Private"
                               : id == np::cReqFriendChange ? "FriendChange"
                               : id == np::cReqInfoPlayer  ? "InfoPlayer"
                                                           : nullptr;
            // A message of another kind is left out but still counts as seen, because the loop
            // header advances the cursor.
            if (!name) continue;
            std::string line = name;
            // A private chat carries two strings: the first is read here and the second by the
            // else branch below, giving "Private name text".
            if (id == np::cReqPrivateChat) line += " " + b.readString();
            if (id == np::cReqFriendChange) {
                line += " " + b.readString();
                line += " " + std::to_string(b.readInt());
            } else {
                line += " " + b.readString();
            }
            out.push_back(line);
        }
        return out;
    }
    Lines notices() { return std::exchange(notices_, {}); }
    // A chat line from the server (the text with or without the chat prefix).
    void hear(uint16_t id, const std::string& name, const std::string& text, uint32_t srcId = 900) {
        deliver(testserver::social::chatNotify(id, srcId, name, text));
    }
    engine::ui::TextField* input(std::string_view panel) {
        return dynamic_cast<engine::ui::TextField*>(find(panel, "txt_input"));
    }
    void type(std::string_view panel, const std::string& text) {
        if (auto* t = input(panel)) t->setString(text);
    }
    std::string typed(std::string_view panel) {
        auto* t = input(panel);
        return t ? t->getString() : "<none>";
    }

private:
    std::unique_ptr<ListenerGroup> listeners_;
    Lines notices_;
    size_t seen_ = 0;
};

}  // namespace socialtest
