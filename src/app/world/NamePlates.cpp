/*
 * Refreshes what floats around figures in the world: names, guild, marriage and title rows, VIP
 * badges, ground item names and icons, strike numbers and talk bubbles. Native events enter
 * through the callbacks of loadNamePlates, which also registers the actor views for the network
 * client. The steps look figures up by id and find child nodes by name, so a repeated call updates
 * what is there. The small rule functions for texts, colours, sizes and row heights touch no
 * nodes. show_player_title chooses its steps by the map's switch and places the rows last, because
 * their heights depend on which rows are visible.
 */
#include "app/world/NamePlates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <memory>

#include <fmt/format.h>

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/world/MainRole.h"
#include "app/game/game.h"
#include "app/net/ChatMarkup.h"
#include "app/net/NetClient.h"
#include "app/services/ActorViews.h"
#include "app/util/Widget.h"
#include "app/world/NativeHandlers.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/display/AssetPaths.h"
#include "engine/display/Label.h"
#include "engine/display/Scale9Sprite.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/display/Utf8.h"
#include "native/GameDefs.h"
#include "native/GuiTextTyper.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "native/NameBounds.h"
#include "native/map/LogicMap.h"
#include "platform/Checked.h"
#include "native/net/EventRegistry.h"
#include "app/services/WallClock.h"

namespace world {

namespace {

constexpr engine::Color3B kWhite{255, 255, 255};
constexpr engine::Color3B kPkRed{255, 0, 0};
constexpr engine::Color3B kPkGrey{166, 166, 166};
constexpr engine::Color3B kGuildModeOwn{0, 0, 255};
constexpr engine::Color3B kGuildModeOther{0, 255, 0};
constexpr engine::Color3B kGuildLabel{89, 165, 239};
constexpr engine::Color3B kCandidateLabel{255, 204, 204};
constexpr engine::Color3B kMarryLabel{255, 0, 128};
constexpr engine::Color3B kMaskedYellow{255, 255, 0};
constexpr engine::Color3B kTokenRed{255, 0, 0};
constexpr engine::Color3B kBubbleText{62, 41, 11};
constexpr int kMale = 200;
constexpr const char* kStrikeName = "_sp_shunzhan_";
constexpr const char* kBubbleName = "img_bubble";
constexpr float kGroundIconSize = 40;

// Counts characters, not bytes: next moves pos past one whole character each time. "金条" counts 2
// although it takes 6 bytes, and bubbleSize needs the character count.
size_t utf8Chars(std::string_view s) {
    size_t n = 0;
    for (size_t pos = 0; pos < s.size(); ++n) engine::utf8::next(s, pos);
    return n;
}

native::NetGhost* ghostOf(uint32_t id) { return liveCC().getGhostByID(id); }
native::PixesGhost* viewOf(uint32_t id) { return liveGhosts().getPixesGhostByID(id); }

int64_t attrInt(native::PixesGhost& v, int id) { return native::asInt(v.NetAttr(id)); }
// Names and titles from the server, as long as a plate shows them.
std::string attrText(native::PixesGhost& v, int id) {
    return std::string(platform::utf8Head(native::asText(v.NetAttr(id)), native::kMaxShownNameBytes));
}

engine::Label* childLabel(engine::Node& plate, std::string_view name) {
    return dynamic_cast<engine::Label*>(plate.getChildByName(name));
}

void setLabelColor(engine::Label& label, engine::Color3B c) { label.setTextColor(engine::Color4B(c.r, c.g, c.b, 255)); }

// The role's own id comes first; the network client's main id stands in while there is no role or
// its id is 0. An id of 0 never matches, so an unset id is not taken for the main role.
bool isMainRole(uint32_t id) {
    MainRole* role = MainRole::current();
    const uint32_t own = role && role->mID ? role->mID : liveCC().mainId();
    return own != 0 && id == own;
}

// Without a map the result is 0, the same as for a map with the switch off, so show_player_title
// then draws the full plate.
int mapSwitch() {
    const native::LogicMap* map = liveGhosts().map();
    return map ? map->getSwitch(native::map_nointeract) : 0;
}

// Empty when neither the role nor its network record is there. rePosPlayerNames takes an empty
// name as no guild and leaves the colours alone.
std::string ownGuildName() {
    if (MainRole* role = MainRole::current(); role && role->getMainRole()) return role->getAttrText(native::net_guild_name);
    native::NetGhost* me = liveCC().getMainGhost();
    return me ? me->text(native::net_guild_name) : std::string();
}

// The sprite of that name under the plate, made at its home position when missing.
engine::Sprite* titleSprite(engine::Node& plate, const char* name, engine::Vec2 home, const std::string& picture) {
    if (auto* s = dynamic_cast<engine::Sprite*>(plate.getChildByName(name))) {
        // The picture name "null" means no title. An existing sprite is hidden, not removed, so a
        // later picture can use it again.
        if (picture == "null") {
            s->setVisible(false);
        } else {
            s->setVisible(true);
            util::loadTexture(engine::NodeRef(s), picture);
        }
        return s;
    }
    auto s = engine::Sprite::create();
    if (picture != "null") util::loadTexture(engine::NodeRef(s.get()), picture);
    // The home position is given only at creation; afterwards rePosPlayerNames moves the visible
    // titles to their rows.
    s->setPosition(home);
    plate.addChild(s, 0, name);
    return s.get();
}

void hideChild(engine::Node& plate, const char* name) {
    if (engine::Node* n = plate.getChildByName(name)) n->setVisible(false);
}

// The out node is filled even when the child is hidden, and is null when it is missing. Only the
// return value tells whether the child takes up a row.
bool shownChild(engine::Node& plate, const char* name, engine::Node** out = nullptr) {
    engine::Node* n = plate.getChildByName(name);
    if (out) *out = n;
    return n && n->isVisible();
}

// The world's actor views for the network client.
class MainPlate final : public services::NamePlate {
public:
    std::string roleName() const override {
        native::NetGhost* me = liveCC().getMainGhost();
        return me ? me->text(native::net_name) : std::string();
    }
    void setNameColor(uint32_t rgb) override {
        // The colour is packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. Bits above
        // these 24 are cut off by the casts.
        if (engine::Label* l = label("mNameLabel"))
            setLabelColor(*l, engine::Color3B(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
    }
    void setNameText(const std::string& text) override {
        if (engine::Label* l = label("mNameLabel")) l->setString(text);
    }
    void hideGuildLabel() override {
        if (engine::Node* p = plate()) hideChild(*p, "mGuildLabel");
    }
    void updateNamePos() override {
        if (engine::Node* p = plate()) util::updateNamePos(engine::NodeRef(p));
    }
    // Looked up at each call instead of kept, so the setters above follow the current avatar and
    // do nothing while there is none.
    engine::Node* plate() const {
        native::PixesMainAvatar* me = liveGhosts().getMainAvatar();
        return me ? me->getNameSprite() : nullptr;
    }

private:
    engine::Label* label(std::string_view name) const {
        engine::Node* p = plate();
        return p ? childLabel(*p, name) : nullptr;
    }
};

class WorldActorViews final : public services::ActorViews {
public:
    bool addTalkBubble(uint32_t actorId, const std::string& text) override { return addTypewritter(actorId, text); }
    // Null while the main avatar has no plate. Otherwise it points to the one member object, which
    // looks the plate up again at each use.
    services::NamePlate* mainNamePlate() override { return plate_.plate() ? &plate_ : nullptr; }
    void showMainRoleTitle() override {
        if (engine::Node* p = plate_.plate()) show_player_title(liveCC().mainId(), p);
    }
    std::vector<uint32_t> nearPlayers() override { return liveCC().getNearGhost(native::GHOST_PLAYER, false); }
    bool showPlayerTitle(uint32_t actorId) override {
        native::PixesGhost* v = viewOf(actorId);
        if (!v || !v->getNameSprite()) return false;
        return show_player_title(actorId, v->getNameSprite());
    }

private:
    MainPlate plate_;
};

// The item's own picture on the ground in place of the plain box.
void showGroundIcon(native::PixesGhost& v, const ItemDef& def) {
    // An icon that is already there is kept. The plain box is hidden only in the last step, after
    // the new icon has been added, so an item with no usable picture keeps its box.
    if (def.mIconID <= 0 || v.getChildByName("mItemIcon")) return;
    const std::string name = "picicon/" + std::to_string(def.mIconID) + ".png";
    if (engine::resolveAsset(name).empty()) return;
    auto icon = engine::Sprite::create(name);
    const engine::Size s = icon->getContentSize();
    if (s.width <= 0 || s.height <= 0) return;
    // Fits the longer side to 40 and keeps the proportions: an 80 x 60 picture is scaled by 0.5 to
    // 40 x 30.
    icon->setScale(kGroundIconSize / std::max(s.width, s.height));
    icon->setPosition(0, kGroundIconSize / 2 - 6);
    v.addChild(icon, 1, "mItemIcon");
    if (engine::Node* body = v.getDressSprite(0)) body->setVisible(false);
}

// A function static, made on first use and living until the program ends, so the pointer given to
// the services in loadNamePlates stays valid.
WorldActorViews& views() {
    static WorldActorViews v;
    return v;
}

}  // namespace

// --- rules ---

std::string reliveTimeText(int64_t t) {
    // Takes in zero and negative times too, so the divisions below see only values from 5 up. 3725
    // shows as 01:02:05, 65 as 01:05 and 9 as 09 with the seconds word, each followed by the
    // relive text.
    if (t < 5) return std::string(Const::str_soon_relive);
    const int64_t h = t / 3600, m = (t % 3600) / 60, s = t % 60;
    if (h > 0) return fmt::format("{:02}:{:02}:{:02}{}", h, m, s, Const::str_relive);
    if (m > 0) return fmt::format("{:02}:{:02}{}", m, s, Const::str_relive);
    return fmt::format("{:02}{}{}", s, Const::str_second, Const::str_relive);
}

// A positive PK value decides alone: 500 and more is red, 100 to 499 grey, less is white even with
// a PK state set. The state counts only when the value is zero or below.
engine::Color3B pkNameColor(int64_t pkValue, int64_t pkState) {
    if (pkValue > 0) {
        if (pkValue >= 500) return kPkRed;
        if (pkValue >= 100) return kPkGrey;
        return kWhite;
    }
    return pkState > 0 ? kPkGrey : kWhite;
}

// A rank below 102 gives an empty text, which blanks the label. Ranks 200 and 1000 add their title
// after the guild's name; the other ranks from 102 up show the name alone.
GuildLabelText guildLabelText(const std::string& guild, int64_t rank, const std::string& candidate,
                              const std::string& kingGuild) {
    GuildLabelText out{{}, kGuildLabel};
    if (rank < 102) return out;
    if (rank == 200) out.text = guild + ".副会长";
    else if (rank == 1000) out.text = guild + ".会长";
    else out.text = guild;
    if (out.text.empty()) return out;
    // The candidate is tested first, so a guild that is both candidate and king gets the
    // candidate's prefix and colour. The king's guild gets a prefix but keeps the normal colour.
    if (!candidate.empty() && guild == candidate) {
        out.text = "[皇宫]" + out.text;
        out.color = kCandidateLabel;
    } else if (!kingGuild.empty() && guild == kingGuild) {
        out.text = "[王城]" + out.text;
    }
    return out;
}

// A name of "0" counts as no partner, like an empty one. The gender is that of the plate's owner:
// 200 gives "husband of" the named partner, other values "wife of".
std::string marryLabelText(const std::string& loveName, int64_t gender) {
    if (loveName.empty() || loveName == "0") return {};
    return loveName + (gender == kMale ? "的老公" : "的老婆");
}

// Counts 12 characters to a row. 30 characters make 3 rows: height 3 * 26 + 3 = 81, width capped
// at 230, 1500 ms of typing and 3000 ms of life. Short or empty text gets at least 30 x 30 and
// 2000 ms. The life is at least twice typeMs.
BubbleSize bubbleSize(std::string_view text) {
    const size_t n = utf8Chars(text);
    BubbleSize b;
    b.height = std::max(30.f, float(std::ceil(double(n) / 12) * 26 + 3));
    b.width = std::max(30.f, std::min(230.f, float(n) * 28));
    b.typeMs = double(n) * 50;
    b.lifeMs = std::max(2000.0, double(n) * 100);
    return b;
}

// Losses are negative. With a configured minimum of 1000, -1000 is a strike, while -999 and any
// gain are not.
bool isStrike(int64_t damage) { return damage < 0 && -damage >= int64_t(G().num(GKey::G_SHUNZHAN_MINBLOOD)); }

// Stacks the rows upwards without gaps for hidden labels. With both labels shown: marriage 20,
// guild 40, titles 80 and 140. With the guild alone: guild 20, titles 60 and 120. With neither,
// the titles stand at 40 and 100, their home heights in updateChenghao. The second title keeps its
// distance even when the first is hidden.
PlateRows plateRows(bool marryShown, bool guildShown) {
    PlateRows r;
    float mark = 40;
    if (marryShown) {
        r.marry = 20;
        mark = 60;
    }
    if (guildShown) {
        r.guild = mark - 20;
        mark += 20;
    }
    r.title1 = mark;
    r.title2 = mark + 60;
    return r;
}

// Matches the whole name exactly, so a name that differs by one character is an ordinary item.
// set_item_name leaves the label of a match blank.
bool isPlainGroundItem(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kNames{"金币", "强效太阳水", "10绑定元宝", "金条(小)", "初级装备精魂",
                                                            "中级装备精魂"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// Compares the whole packed value, so a colour with further bits set above the 24 does not match.
// 0 means no pillar.
int pillarEffect(uint32_t color) {
    if (color == 0xFFA500) return 900061;
    if (color == 0xFF0000) return 900062;
    return 0;
}

// --- plate steps ---

void show_player_vip(uint32_t actorId) {
    native::PixesGhost* v = viewOf(actorId);
    engine::Node* plate = v ? v->getNameSprite() : nullptr;
    if (!plate || !plate->getChildByName("mNameLabel")) return;
    const int64_t level = attrInt(*v, native::net_vip);
    if (level <= 0) return;
    // Stored before the picture is looked up, so the shared level is right even when the badge
    // cannot be drawn.
    if (isMainRole(actorId)) game::vars().viplevel = int(level);
    const std::string frameName = fmt::format("img_title_V{}.png", level);
    auto frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) return;  // the badge pictures are not loaded: nothing to show
    if (auto* s = dynamic_cast<engine::Sprite*>(plate->getChildByName("mVipSprite"))) {
        s->setSpriteFrame(frame);
    } else {
        auto badge = engine::Sprite::createWithSpriteFrame(frame);
        plate->addChild(badge, 0, "mVipSprite");
    }
    util::updateNamePos(engine::NodeRef(plate));
}

void updateChenghao(native::PixesGhost& v, engine::Node& plate) {
    if (!isMainRole(v.id())) {
        // The setting hides the titles of others only; the main role's own plate skips this test.
        // It returns before the attribute is read, so no title is made for them.
        double shield = G().num("G_ShieldTitle");
        if (shield == 1) {
            hideChild(plate, "mTitleSprite1");
            hideChild(plate, "mTitleSprite2");
            return;
        }
    }
    const std::string pre = attrText(v, native::net_name_pre);
    if (pre.empty()) return;
    plate.setVisible(true);
    const auto bar = pre.find('|');
    // Exactly one bar is accepted: "1|a.png" puts a.png into the first row, "2|b.png" puts b.png
    // into the second, and the row not named stays as it is. Text with no bar or with more than
    // one hides the first row.
    if (bar == std::string::npos || pre.find('|', bar + 1) != std::string::npos) {
        hideChild(plate, "mTitleSprite1");
        return;
    }
    const std::string kind = pre.substr(0, bar), picture = pre.substr(bar + 1);
    if (kind == "1") titleSprite(plate, "mTitleSprite1", {0, 40}, picture);
    else if (kind == "2") titleSprite(plate, "mTitleSprite2", {0, 100}, picture);
}

void updateMarryName(native::PixesGhost& v, engine::Node& plate) {
    auto* label = childLabel(plate, "mMarryLabel");
    const std::string text = marryLabelText(attrText(v, native::net_love_name), attrInt(v, native::net_gender));
    if (text.empty()) {
        if (label) label->setVisible(false);
        return;
    }
    // Made here on first need, unlike the name and guild labels, whose steps return when the label
    // is missing. Later calls find it by name and only change it.
    if (!label) {
        auto made = engine::Label::createWithTTF("", std::string(Const::FontFile), 18);
        made->enableOutline(engine::Color4B(15, 15, 15, 255), 1);
        made->setAnchorPoint({0.5f, 0.5f});
        plate.addChild(made, 0, "mMarryLabel");
        label = made.get();
    }
    label->setVisible(true);
    label->setString(text);
    setLabelColor(*label, kMarryLabel);
}

void updateGuildName(native::PixesGhost& v, engine::Node& plate) {
    auto* label = childLabel(plate, "mGuildLabel");
    if (!label) return;
    // Undoes the hiding done under other map switch values. The label stays visible even when its
    // text comes out empty, so plateRows still counts a row for it.
    label->setVisible(true);
    NetClient* net = liveNet();
    const GuildLabelText g = guildLabelText(attrText(v, native::net_guild_name), attrInt(v, native::net_guild_title),
                                            net ? net->state().KHcandidate : std::string(), net ? net->state().mKingGuild : std::string());
    label->setString(g.text);
    setLabelColor(*label, g.color);
}

void updateNameColor(native::PixesGhost& v, engine::Node& plate) {
    auto* name = childLabel(plate, "mNameLabel");
    if (!name) return;
    const engine::Color3B c = pkNameColor(attrInt(v, native::net_pkvalue), attrInt(v, native::net_pkstate));
    // A camp battle paints the names itself.
    if (G().num(GKey::G_AttackCamp) == 1) return;
    setLabelColor(*name, c);
}

// With no masked name the plate is left as it was. Otherwise the mask replaces the name, and the
// guild and title rows are hidden but kept as nodes, so the normal steps can show them again.
void updateShenmiren(native::PixesGhost& v, engine::Node& plate) {
    const std::string masked = attrText(v, native::net_name_pro);
    if (masked.empty()) return;
    if (auto* name = childLabel(plate, "mNameLabel")) {
        name->setString(masked);
        setLabelColor(*name, masked == "[持令人]" ? kTokenRed : kMaskedYellow);
    }
    hideChild(plate, "mGuildLabel");
    hideChild(plate, "mTitleSprite1");
    hideChild(plate, "mTitleSprite2");
}

void rePosPlayerNames(native::PixesGhost& v, engine::Node& plate) {
    // The head top is the height of the look worn (its frame data): the drawn figures are ours,
    // so a fixed height would leave the plate floating over a shorter figure.
    const float head = v.figureHeight();
    native::BloodBar* bar = v.getBloodBar();
    if (bar) bar->setPositionY(head);
    // The plate stands 20 above the head when a blood bar takes the place at the head, and
    // directly at the head otherwise.
    plate.setPositionY(bar ? head + 20 : head);

    engine::Node *marry = nullptr, *guild = nullptr, *t1 = nullptr, *t2 = nullptr;
    const bool marryShown = shownChild(plate, "mMarryLabel", &marry);
    const bool guildShown = shownChild(plate, "mGuildLabel", &guild);
    // Visibility must be read before any row is placed, because the marriage and guild labels
    // together decide the heights above them. Hidden children are not moved.
    const PlateRows rows = plateRows(marryShown, guildShown);
    if (marryShown) marry->setPositionY(rows.marry);
    if (guildShown) guild->setPositionY(rows.guild);
    if (shownChild(plate, "mTitleSprite1", &t1)) t1->setPositionY(rows.title1);
    if (shownChild(plate, "mTitleSprite2", &t2)) t2->setPositionY(rows.title2);

    // Guild mode: the own guild blue, others green (the name only below PK value 100).
    engine::Label* name = childLabel(plate, "mNameLabel");
    NetClient* net = liveNet();
    if (!name || !name->isVisible() || !net || net->state().mAttackMode != Const::ATTACK_MODE_TYPE_GUILD) return;
    const std::string theirs = attrText(v, native::net_guild_name), mine = ownGuildName();
    if (theirs.empty() || mine.empty()) return;
    const engine::Color3B c = theirs == mine ? kGuildModeOwn : kGuildModeOther;
    // Runs after updateNameColor and so overrides its colour. A name at PK value 100 or more keeps
    // the colour it has, while the guild label below is painted whatever the PK value.
    if (attrInt(v, native::net_pkvalue) < 100) setLabelColor(*name, c);
    if (guildShown)
        if (auto* g = dynamic_cast<engine::Label*>(guild)) setLabelColor(*g, c);
}

// False means only that the network client does not know the actor. A known actor without a view
// or plate yet gives true, with nothing drawn. A null plate is replaced by the view's own.
bool show_player_title(uint32_t actorId, engine::Node* plate) {
    if (!ghostOf(actorId)) return false;
    native::PixesGhost* v = viewOf(actorId);
    if (!plate && v) plate = v->getNameSprite();
    if (!v || !plate) return true;
    switch (mapSwitch()) {
        case 0:
            show_player_vip(actorId);
            updateChenghao(*v, *plate);
            updateMarryName(*v, *plate);
            updateGuildName(*v, *plate);
            updateNameColor(*v, *plate);
            break;
        case 1: updateShenmiren(*v, *plate); break;
        case 2: hideChild(*plate, "mGuildLabel"); break;
        default: break;
    }
    // Must follow the steps above, since they create, show and hide the rows that are counted
    // here. It also runs for switch values that have no step.
    rePosPlayerNames(*v, *plate);
    return true;
}

void set_item_name(uint32_t itemId, engine::Label* label) {
    // Once per label: the native layer fills it with the record's name first, so a mark on the
    // label (not its text) tells that the definition has been applied.
    if (!label || (label->userData().is_object() && label->userData().value("itemNamed", false))) return;
    native::NetGhost* g = ghostOf(itemId);
    if (!g) return;
    const int64_t type = g->attr(native::net_itemtype);
    if (type <= 0) return;
    NetClient* net = liveNet();
    const ItemDef* def = net ? net->getItemDefByID(platform::Json(type)) : nullptr;
    if (!def) return;  // asked of the server; the next call tries again
    native::PixesGhost* v = viewOf(itemId);
    // Comes before the test for plain items, so those get their picture too although they carry no
    // text.
    if (v) showGroundIcon(*v, *def);
    const int64_t created = g->attr(native::net_create_time);
    const int64_t now = services::wallSeconds();
    // Only an item created less than 2 seconds ago hops, so one that merely comes into view lies
    // still. The move is (0, 0), so after two jumps of 20 it ends where it began.
    if (v && created > 0 && now - created < 2) v->runAction(engine::JumpBy::create(0.5, {0, 0}, 20, 2));
    // Set before the return for plain items, so they count as done as well. The earlier returns
    // leave the mark unset, and a later call starts over.
    label->userData()["itemNamed"] = true;
    if (isPlainGroundItem(def->mName)) {
        label->setString("");
        return;
    }
    label->setString(def->mName);
    label->setLocalZOrder(100);
    label->setFontSize(17);
    if (def->mColor > 0) {
        const engine::Color4B c = game::getColor4(uint32_t(def->mColor));
        label->setTextColor(c);
    }
    label->enableOutline(engine::Color4B(32, 19, 11, 200), 1);
    label->setPosition(40, 75);
    const int pillar = pillarEffect(uint32_t(def->mColor));
    if (!v || !pillar) return;
    // The mark sits on the label, not on the view, so a new label brings the same view here again.
    // Removing the old effect first keeps a second pillar from being stacked on it.
    v->remEffect("colorGuangZhu");
    // The pillar stands while the item lies there.
    if (engine::Node* fx = v->addEffect("colorGuangZhu", pillar, 10, {35, 30}, 0, true)) {
        fx->setScale(2.0f, 2.5f);
        // Blends the effect's direct child sprites as premultiplied alpha; nodes deeper down are
        // not touched.
        for (const auto& child : fx->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(child.get()))
                s->setBlendFunc({engine::blend::ONE, engine::blend::ONE_MINUS_SRC_ALPHA});
    }
}

// An item is passed over unless it has both a network record and a view, as the record gives the
// type and the view does the update.
void refreshGroundItems(int64_t typeId) {
    for (uint32_t id : liveCC().getNearGhost(native::GHOST_ITEM, false)) {
        native::NetGhost* g = ghostOf(id);
        native::PixesGhost* v = viewOf(id);
        if (g && v && g->attr(native::net_itemtype) == typeId) v->updateName();
    }
}

// Caps the bar at 150 so that a tall figure does not push it higher: 200 becomes 150, 90 stays 90.
void set_blood_pos(double height, engine::Node* bar) {
    if (bar) bar->setPositionY(float(std::min(height, 150.0)));
}

void set_relive_time(int64_t seconds, engine::Label* label) {
    if (label) label->setString(reliveTimeText(seconds));
}

void attack_shunzhan(int64_t damage, uint32_t actorId, double height) {
    if (!isStrike(damage)) return;
    // An unknown height counts as 200, which puts the number 240 above the figure's position. The
    // cap of 250 below is reached from a height of 210 on.
    if (height <= 0) height = 200;
    native::PixesGhost* v = viewOf(actorId);
    engine::Node* layer = v ? v->getParent() : nullptr;
    if (!layer) return;
    // One strike number on the map at a time.
    while (engine::Node* old = layer->getChildByName(kStrikeName)) old->removeFromParent();
    auto label = engine::Label::createWithBMFont("fonts/strike.fnt", "b" + std::to_string(damage));
    label->setPosition(v->getPositionX() + 32, v->getPositionY() + float(std::min(height + 40, 250.0)));
    label->setScale(0.4f);
    layer->addChild(label, layer->getLocalZOrder() + 100000, kStrikeName);
    // Grows from 0.4 to full size in 0.4 seconds, stays for the configured time, then removes
    // itself. The removal has to be the last step, since the label is gone after it.
    label->runAction(engine::Sequence::create({engine::ScaleTo::create(0.4, 1.0f),
                                               engine::DelayTime::create(G().num(GKey::G_SHUNZHAN_DELAYTIME)),
                                               engine::RemoveSelf::create()}));
}

bool addTypewritter(uint32_t actorId, const std::string& said) {
    native::PixesGhost* v = viewOf(actorId);
    // One bubble per figure: while one is up, further text is refused with false and is not
    // queued.
    if (!v || v->getChildByName(kBubbleName)) return false;
    // A bubble says at most a chat line.
    const std::string text(platform::utf8Head(said, ChatMarkup::kMaxLineBytes));
    const native::AnimFrame* frame = v->getDressFrame(0);
    // Measured on the shortened text, so that size and times fit what the typer is given.
    const BubbleSize b = bubbleSize(text);
    // The bubble stands 45 above the figure's top (the frame's height; the placeholder's own),
    // clear of the name.
    const float top = frame && frame->height > 0 ? float(frame->height) : v->figureHeight();
    auto bubble = engine::Scale9Sprite::createWithSpriteFrameName("img_talk_bubble.png", {10, 10, 10, 10});
    // A missing picture gives an empty sprite instead of null, so the text still appears, without
    // a background.
    if (!bubble) bubble = engine::Scale9Sprite::create();
    // The typer's centre at b.height / 2 + 5 is the middle of this taller box: for height 30 the
    // box is 40 and the centre 20.
    bubble->setContentSize({b.width, b.height + 10});
    bubble->setAnchorPoint({0.5f, 0});
    bubble->setPosition(0, 45 + top);
    auto arrow = engine::Sprite::createWithSpriteFrameName("img_talk_bubble_arrow.png");
    if (!arrow) arrow = engine::Sprite::create();
    arrow->setAnchorPoint({0.5f, 1});
    // The arrow hangs from its top edge, 3 inside the bubble's lower border, so the two overlap
    // without a gap.
    arrow->setPosition(b.width / 2, 3);
    bubble->addChild(arrow, 0, "img_bubbleArrow");
    auto typer = native::GuiTextTyper::create(text, 216, 18, kBubbleText, b.typeMs);
    typer->setAnchorPoint({0.5f, 0.5f});
    typer->setPosition(10 + typer->getContentSize().width / 2, b.height / 2 + 5);
    bubble->addChild(typer, 1, "typer");
    v->addChild(bubble, 20, kBubbleName);
    // lifeMs is in milliseconds and the delay in seconds. Once the bubble has removed itself, the
    // name is free and the figure can speak again.
    bubble->runAction(
        engine::Sequence::create({engine::DelayTime::create(b.lifeMs / 1000), engine::RemoveSelf::create()}));
    return true;
}

// Ties event 40 to the strike callback and defines the others by name. Each callback unpacks its
// arguments by position, so their order must match the native caller. A node that is not a label
// becomes null in the cast, which the label functions accept.
void loadNamePlates(native::EventRegistry& events) {
    events.bindEvent(40, "attack_shunzhan");
    events.defineCallback("attack_shunzhan", [](native::NativeArgs a) {
        attack_shunzhan(native::argInt(a, 0), uint32_t(native::argInt(a, 1)), native::argNumber(a, 2));
    });
    events.defineCallback("show_player_title", [](native::NativeArgs a) {
        show_player_title(uint32_t(native::argInt(a, 0)), native::argNode(a, 1));
    });
    events.defineCallback("set_item_name", [](native::NativeArgs a) {
        set_item_name(uint32_t(native::argInt(a, 0)), dynamic_cast<engine::Label*>(native::argNode(a, 1)));
    });
    events.defineCallback("set_blood_pos", [](native::NativeArgs a) { set_blood_pos(native::argNumber(a, 0), native::argNode(a, 1)); });
    events.defineCallback("set_relive_time", [](native::NativeArgs a) {
        set_relive_time(native::argInt(a, 0), dynamic_cast<engine::Label*>(native::argNode(a, 1)));
    });
    services::setActorViews(&views());
}

}  // namespace world
