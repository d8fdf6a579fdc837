#pragma once

// The guild screens in the running client: the own role's guild and title, the guild world's
// messages as the test server writes them, the guild requests the screens sent as short lines,
// and the texts of the rows on the page a page view shows.
#include <string>
#include <utility>
#include <vector>

#include "../social/SocialFixture.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetProtocol.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "testserver/GuildWorld.h"

namespace guildtest {

using socialtest::Lines;
namespace gw = testserver::guild;

class GuildTest : public socialtest::SocialTest {
protected:
    // The own role's guild and title as the role's record has them (no change event).
    void belong(const std::string& name, int title) {
        me().setNetValue(native::net_guild_name, name);
        me().setNetValue(native::net_guild_title, int64_t(title));
    }
    // The server's report of a change of the own guild (EVENT_GUILD_MSG).
    void report(const std::string& name, int title) {
        deliver(gw::ownGuild(name, title));
        step(0.3);
    }
    // The guild list as the server sends it.
    void list(const std::vector<gw::Guild>& guilds, const std::vector<int>& entering = {}) {
        deliver(gw::listBegin());
        for (size_t i = 0; i < guilds.size(); ++i) deliver(gw::listItem(guilds[i], i < entering.size() ? entering[i] : 0));
        deliver(gw::listEnd());
        step(0.1);
    }
    static gw::Guild guildOf(const std::string& name, int level, int members, const std::string& leader = "头领") {
        gw::Guild g;
        g.name = name;
        g.level = level;
        g.leader = leader;
        for (int i = 0; i < members; ++i) g.members.push_back({.name = leader + std::to_string(i)});
        return g;
    }
    bool open(const std::string& name) { return panels().isPanelOpened(name); }

    // The guild requests sent since the last call.
    Lines requests() {
        namespace np = NetProtocol;
        Lines out;
        const auto& all = sentMessages();
        for (; seen_ < all.size(); ++seen_) {
            native::ByteArray b(all[seen_]);
            const uint16_t id = b.readUShort();
            // Fields read in their wire order, one after the other.
            auto z = [&b](std::string& line) { line += " " + b.readString(); };
            auto i = [&b](std::string& line) { line += " " + std::to_string(b.readInt()); };
            std::string line;
            if (id == np::cReqListGuild) line = "ListGuild", i(line);
            else if (id == np::cReqGetGuildInfo) line = "GetGuildInfo", z(line), i(line);
            else if (id == np::cReqCreateGuild) line = "CreateGuild", z(line), i(line);
            else if (id == np::cReqJoinGuild) line = "JoinGuild", z(line), i(line);
            else if (id == np::cReqLeaveGuild) line = "LeaveGuild", z(line);
            else if (id == np::cReqListGuildMember) line = "ListGuildMember", z(line), i(line);
            else if (id == np::cReqChangeGuildMemberTitle) line = "ChangeTitle", z(line), z(line), i(line);
            else if (id == np::cReqSetGuildInfo) line = "SetGuildInfo", z(line), z(line), z(line);
            else if (id == np::cReqGuildNotices) line = "GuildNotices", z(line), i(line);
            else if (id == np::cReqGuildGift) line = "MyGuildGift";
            else if (id == np::cReqListGuildItem) line = "GuildDepot";
            else continue;
            out.push_back(line);
        }
        return out;
    }
    // The texts of the shown rows' controls of that name on the page the page view shows.
    Lines rows(const std::string& panel, const std::string& pageView, const std::string& control) {
        Lines out;
        auto* pv = dynamic_cast<engine::ui::PageView*>(find(panel, pageView));
        if (!pv || pv->getPageCount() == 0) return out;
        engine::ui::Widget* page = pv->getPage(pv->getCurrentPageIndex());
        collect(page, control, out);
        return out;
    }
    engine::ui::Widget* rowControl(const std::string& panel, const std::string& pageView, const std::string& control,
                                   size_t index) {
        auto* pv = dynamic_cast<engine::ui::PageView*>(find(panel, pageView));
        if (!pv || pv->getPageCount() == 0) return nullptr;
        std::vector<engine::ui::Widget*> found;
        gather(pv->getPage(pv->getCurrentPageIndex()), control, found);
        return index < found.size() ? found[index] : nullptr;
    }
    // Confirms the prompt shown.
    void confirm() {
        step(0.3);
        tap(find("Panel_prompt", "btn_ok"));
        step(0.3);
    }

private:
    static bool visibleUpTo(engine::Node* n, engine::Node* top) {
        for (; n && n != top; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }
    static void gather(engine::Node* page, const std::string& name, std::vector<engine::ui::Widget*>& out) {
        if (!page) return;
        // Rows top down: the walk visits them in their order of creation, which is top down.
        std::vector<engine::Node*> stack{page};
        std::vector<engine::Node*> order;
        while (!stack.empty()) {
            engine::Node* n = stack.front();
            stack.erase(stack.begin());
            for (const auto& c : n->getChildren()) stack.push_back(c.get());
            if (n->getName() == name && visibleUpTo(n, page)) order.push_back(n);
        }
        std::stable_sort(order.begin(), order.end(), [](engine::Node* a, engine::Node* b) {
            return a->convertToWorldSpace({0, 0}).y > b->convertToWorldSpace({0, 0}).y;
        });
        for (engine::Node* n : order)
            if (auto* w = dynamic_cast<engine::ui::Widget*>(n)) out.push_back(w);
    }
    static void collect(engine::Node* page, const std::string& name, Lines& out) {
        std::vector<engine::ui::Widget*> found;
        gather(page, name, found);
        for (auto* w : found)
            if (auto* t = dynamic_cast<engine::ui::Text*>(w)) out.push_back(t->getString());
    }

    size_t seen_ = 0;
};

}  // namespace guildtest
