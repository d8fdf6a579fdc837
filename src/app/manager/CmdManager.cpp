/*
 * Turns an action name with JSON parameters into a network request, a message to a server script
 * or a panel change. A click set up by addEventListenerTo() goes through execute(), which checks
 * the name against labels(), to run(), which picks the branch. Missing or mistyped parameters
 * mostly end an action without a word, so true from execute() means the name was known, not that
 * anything was done. Dialog answers arrive after run() has returned and work on copies of the item
 * record.
 */
#include "app/manager/CmdManager.h"

#include <map>

#include "app/core/Const.h"
#include "app/session/Session.h"
#include "app/game/ItemRules.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LiveInstance.h"
#include "app/manager/PromptManager.h"
#include "app/net/NetClient.h"
#include "app/services/GameWorld.h"
#include "app/services/ItemScreens.h"
#include "app/util/Text.h"
#include "engine/Director.h"
#include "engine/ui/Widget.h"
#include "platform/Checked.h"
#include "platform/Log.h"

namespace {

using Json = platform::Json;

// Nothing when p is not an object or lacks the key, so callers can tell a missing number from 0.
std::optional<int> intOf(const Json& p, const char* key) {
    if (!p.is_object() || !p.contains(key)) return std::nullopt;
    return platform::jsonInt<int>(p[key]);
}

// Empty stands for missing or not a text; callers treat both alike.
std::string strOf(const Json& p, const char* key) {
    if (!p.is_object() || !p.contains(key) || !p[key].is_string()) return {};
    return p[key].get<std::string>();
}

// Tab 2 or 3 (the pieces by rebirth level): sub-tabs 1 to 4 for rebirth levels up to 4, 6, 8, 10.
int rebirthSubTab(int zs) { return zs <= 4 ? 1 : zs <= 6 ? 2 : zs <= 8 ? 3 : 4; }

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The keys decide which actions execute() accepts, so a new action needs an entry here as well as
// a branch in run().
const std::map<std::string, std::string>& labels() {
    // Every action with an operation; "fenjieMohe" is listed without one.
    static const std::map<std::string, std::string> table{
        {"openPanel", "打开界面"},       {"closePanel", "关闭界面"},
        {"dropItem", "丢弃"},             {"destoryItem", "摧毁"},
        {"bagUseItem", "使用"},           {"undressItem", "卸下"},
        {"splitItems", "拆分"},           {"goTo", "前往"},
        {"sendChat", "发送聊天"},         {"tradeItem", "交易"},
        {"putToDepot", "存入仓库"},       {"putToGuildDepot", "存入行会仓库"},
        {"getFromDepot", "取出"},         {"getFromGuildDepot", "兑换"},
        {"getFromLotteryDepot", "提取"},  {"hecheng", "合成"},
        {"destroyGuildItem", "摧毁"},     {"removeCurse", "解除诅咒"},
        {"fumoItem", "附魔"},             {"changeFabao", "更换"},
        {"choseXuyuanItem", "许愿"},
    };
    return table;
}

}  // namespace

CmdManager::CmdManager(Session* session, NetClient* net, LayerManager* panels, PromptManager* prompts)
    : session_(session), net_(net), panels_(panels), prompts_(prompts) {
    LiveInstances<CmdManager>::add(this);
}

CmdManager::~CmdManager() {
    // Expires the weak pointer held by the delayed checkRed push, which then does nothing.
    alive_.reset();
    LiveInstances<CmdManager>::remove(this);
}

CmdManager* CmdManager::current() { return LiveInstances<CmdManager>::current(); }

bool CmdManager::hasOperation(const std::string& action) { return labels().count(action) > 0; }

// The callback runs for any known action, even when run() stopped early or only opened a dialog
// that is still unanswered. An unknown action returns false without calling it.
bool CmdManager::execute(const std::string& action, const Json& params, const std::function<void()>& callback) {
    if (!hasOperation(action)) return false;
    run(action, params);
    if (callback) callback();
    return true;
}

void CmdManager::addEventListenerTo(engine::ui::Widget* sender, const std::string& action, const Json& params,
                                    std::function<void()> callback, std::function<void()> preCall) {
    if (!sender) return;
    // Action and parameters are copied when the listener is set, so later changes by the caller do
    // not reach the click. preCall runs before the action name is checked.
    sender->addClickEventListener([this, action, params, callback, preCall](engine::ui::Widget*) {
        if (preCall) preCall();
        execute(action, params, callback);
    });
}

template <class I>
I* CmdManager::openScreen(const char* key) const {
    // A live provider of the interface wins over the panel of that name. The panel counts only
    // when it has a widget and implements I; otherwise the result is null.
    if (I* provided = services::live<I>()) return provided;
    Panel* screen = panels_ ? panels_->getPanelByName(key) : nullptr;
    return screen && screen->getWidget() ? dynamic_cast<I*>(screen) : nullptr;
}

// Position and type are required, while a missing number counts as one piece.
std::optional<CmdManager::Item> CmdManager::itemOf(const Json& p) {
    auto pos = intOf(p, "position");
    auto type = intOf(p, "mTypeID");
    if (!pos || !type) return std::nullopt;
    return Item{*pos, *type, intOf(p, "mNumber").value_or(1)};
}

const ItemDef* CmdManager::defOf(int typeId) const { return net_ ? net_->getItemDefByID(typeId) : nullptr; }

void CmdManager::notice(const std::string& text, int flags) const {
    if (net_) net_->alert(1, flags, text);
}

void CmdManager::pushLua(const std::string& entry, const Json& data) const {
    if (net_) net_->PushLuaTable(entry, data.dump());
}

void CmdManager::confirm(const std::string& text, std::function<void()> ok) const {
    // The prompt hands its callback a number, which a plain confirmation has no use for.
    if (prompts_) prompts_->showPrompt(text, [ok](double) { ok(); });
}

void CmdManager::askNumber(const std::string& text, int init, int min, int max, const std::string& okTitle,
                           std::function<void(int)> ok) const {
    if (!prompts_) return;
    Json params{{"mType", "input"}, {"init", init}, {"minInput", min}, {"maxInput", max}, {"stepAdd", 1}};
    // The title is passed only when given, so an empty one does not override the prompt's own.
    if (!okTitle.empty()) params["okTitle"] = okTitle;
    prompts_->showPrompt(text, [ok](double n) { ok(static_cast<int>(n)); }, {}, params);
}

// The avatar's attribute comes first; without an avatar the session's viplevel is used, and
// without a session the level is 0.
int CmdManager::vipLevel() const {
    services::MainRole* role = session_ ? session_->mainRole() : nullptr;
    services::Avatar* avatar = role ? role->getMainRole() : nullptr;
    if (avatar) return platform::checkedInt<int>(avatar->numAttr(Const::net_vip));
    return session_ ? session_->gameVars().viplevel : 0;
}

std::string CmdManager::colouredName(const ItemDef& def) {
    return "<font color='#" + util::getColorHex(def.mColor) + "'>" + def.mName + "</font>";
}

// Searches begin up to but not including begin + count, lowest position first. No client and no
// free slot both give nothing.
std::optional<int> CmdManager::firstFreeSlot(int begin, int count) const {
    if (!net_) return std::nullopt;
    for (int pos = begin; pos < begin + count; ++pos)
        if (!net_->getNetItem(pos)) return pos;
    return std::nullopt;
}

// Picks the panel, tab and sub-tab for an item, or nothing when it has none. The special equipment
// kinds are tested before the general level rules and each returns on its own, so a special item
// out of its range does not fall through to tab 1 or 2.
std::optional<CmdManager::SynthesisTab> CmdManager::synthesisTab(int t, const ItemDef& def) {
    const std::string screen = "Panel_hecheng";
    const int last = t % 10;
    if (game::IsEquipmentSmall(t)) {
        if (game::isSiGeEquip(t)) {
            // Last digits 0 to 4 become sub-tabs 1 to 5.
            if (last < 5) return SynthesisTab{screen, 6, last + 1};
            return std::nullopt;
        }
        if (game::isShenEquip(t)) {
            const int zs = def.mNeedZsLevel;
            if (zs >= 1 && zs <= 10) return SynthesisTab{screen, 3, rebirthSubTab(zs)};
            return std::nullopt;
        }
        if (game::isShengxiao(t)) {
            if (last < 4) return SynthesisTab{screen, 7, last};
            return std::nullopt;
        }
        if (game::isHuanZhuang(t)) {
            if (last < 5) return SynthesisTab{screen, 8, last + 1};
            return std::nullopt;
        }
        // Without a rebirth level the sub-tab follows mNeedParam in steps of ten: 60 gives 1, 70
        // gives 2 and 80 gives 3.
        if (def.mNeedParam >= 60 && def.mNeedZsLevel == 0) return SynthesisTab{screen, 1, 3 - (80 - def.mNeedParam) / 10};
        if (def.mNeedZsLevel >= 1 && def.mNeedZsLevel <= 10) return SynthesisTab{screen, 2, rebirthSubTab(def.mNeedZsLevel)};
        return std::nullopt;
    }
    // For materials mMACMax carries the target: above 100 the hundreds are the tab and the rest
    // the sub-tab, so 203 opens tab 2, sub-tab 3. From 1 to 100 it is the sub-tab of tab 5, except
    // for items that IsBaoShi() accepts. The name test comes first, since those pieces belong to
    // another panel whatever the value.
    if (def.mMACMax > 0 && game::isMaterials(t)) {
        if (endsWith(def.mName, "戒指碎片")) return SynthesisTab{"Panel_tejie", 0, 0};
        if (def.mMACMax > 100) return SynthesisTab{screen, def.mMACMax / 100, def.mMACMax % 100};
        if (game::IsBaoShi(t)) return std::nullopt;
        return SynthesisTab{screen, 5, def.mMACMax};
    }
    return std::nullopt;
}

void CmdManager::run(const std::string& action, const Json& p) {
    // Tested once for all branches, which then use net_ directly; even opening or closing a panel
    // needs a client.
    if (!net_) {
        platform::log("item action {}: no network client", action);
        return;
    }
    if (action == "openPanel") {
        const std::string name = strOf(p, "pName");
        if (name.empty() || !panels_) return;
        // This panel opens only with an item in its slot; otherwise the player gets a notice.
        if (name == "Panel_fabao" && !net_->getNetItem(Const::ITEM_FABAO_POSITION)) {
            notice("激活法宝后开启.", 1);
            return;
        }
        // Below level 2 the panel stays closed and the server is asked to go to the recycling NPC
        // instead.
        if (name == "Panel_recycle" && vipLevel() < 2) {
            notice("Vip2开启装备随身回收", 1);
            pushLua("posnpc.onPanelData", {{"cmd", "go"}, {"npc_name", "回收员"}});
            return;
        }
        panels_->open(name, p.contains("event") ? p["event"] : Json());
        return;
    }
    if (action == "closePanel") {
        const std::string name = strOf(p, "pName");
        if (!name.empty() && panels_) panels_->close(name, p.value("noSound", false));
        return;
    }
    if (action == "goTo") {
        const std::string map = strOf(p, "mapname");
        auto x = intOf(p, "x"), y = intOf(p, "y");
        services::MainRole* role = session_ ? session_->mainRole() : nullptr;
        // All of map, x and y are needed, and only the flag has a default, 0.
        if (map.empty() || !x || !y || !role) return;
        role->startAutoMoveToMap(map, *x, *y, intOf(p, "flag").value_or(0));
        return;
    }
    // Handled ahead of the item actions because these records carry mPos instead of position, so
    // itemOf() would reject them. Taking an item is sent at once, while destroying one asks first.
    if (action == "getFromGuildDepot" || action == "destroyGuildItem") {
        auto type = intOf(p, "mTypeID");
        if (!type || !p.contains("mPos")) return;
        Json req{{"cmd", action}, {"mTypeID", *type}, {"mPos", p["mPos"]}};
        if (action == "getFromGuildDepot") {
            pushLua("newgui.PanelGuild.onPanelData", req);
            return;
        }
        const ItemDef* def = defOf(*type);
        if (!def) return;
        confirm("是否要摧毁物品" + colouredName(*def) + "？", [this, req] { pushLua("newgui.PanelGuild.onPanelData", req); });
        return;
    }
    if (action == "fumoItem") {
        // Here the item record is nested under "nitem", and mIndex goes to the server as it came.
        auto item = itemOf(p.value("nitem", Json()));
        if (!item || !p.contains("mIndex") || p["mIndex"].is_null()) return;
        pushLua("newgui.PanelFabao.onPanelData",
                {{"cmd", "fumoItem"}, {"mPos", item->position}, {"mTypeID", item->typeId}, {"mIndex", p["mIndex"]}});
        return;
    }
    if (action == "choseXuyuanItem") {
        if (!p.is_object() || !p.contains("mIndex") || p["mIndex"].is_null()) return;
        pushLua("newgui.PanelLottery.onPanelData", {{"cmd", "choseXuyuanItem"}, {"mIndex", p["mIndex"]}});
        return;
    }

    // The item actions: the argument is the item record.
    auto item = itemOf(p);
    // From here on each action needs a position and a type id.
    if (!item) return;
    // A plain copy for the lambdas below to capture by value, since the dialogs are answered after
    // this call has ended.
    const Item it = *item;
    if (action == "dropItem" || action == "destoryItem" || action == "removeCurse") {
        const ItemDef* def = defOf(it.typeId);
        // The question names the item, so without a definition nothing is asked and nothing is
        // sent.
        if (!def) return;
        const std::string name = colouredName(*def);
        if (action == "dropItem") {
            // Only dropping sends the number; the other two requests name just the position and
            // the type.
            confirm("是否要丢弃物品" + name + "？", [this, it] { net_->DropItem(it.position, it.typeId, it.number); });
        } else if (action == "destoryItem") {
            confirm("是否要摧毁物品" + name + "？", [this, it] {
                pushLua("player.onPanelData", {{"cmd", "destroyItem"}, {"mPos", it.position}, {"mTypeID", it.typeId}});
            });
        } else {
            confirm("是否使用<font color='#ff0000'>明耀圣水</font>解除诅咒物品" + name +
                        "？解除诅咒后可使物品限时属性变为<font color='#00ff00'>永久属性</font>",
                    [this, it] {
                        pushLua("player.onPanelData", {{"cmd", "removeCurse"}, {"mPos", it.position}, {"mTypeID", it.typeId}});
                    });
        }
    } else if (action == "bagUseItem") {
        const ItemDef* def = defOf(it.typeId);
        if (!def) return;
        // The number dialog appears only for a stack of an item whose mACMax is 1. It starts at
        // the whole stack, so 5 pieces offer 1 to 5 with 5 filled in; otherwise one piece is used
        // at once.
        if (def->mACMax == 1 && it.number > 1)
            askNumber("请输入使用数量：", it.number, 1, it.number, "批量使用",
                      [this, it](int n) { net_->BagUseItem(it.position, it.typeId, n); });
        else
            net_->BagUseItem(it.position, it.typeId, 1);
    } else if (action == "undressItem") {
        net_->UndressItem(it.position);
    } else if (action == "splitItems") {
        // A stack below 2 cannot be split: no dialog whose every answer fails.
        if (it.number < 2) return;
        // At least one piece stays behind: a stack of 7 starts at 3 and allows 1 to 6.
        askNumber("请输入拆分数量：", it.number / 2, 1, it.number - 1, "",
                  [this, it](int n) { net_->SplitItem(it.position, it.typeId, n); });
    } else if (action == "sendChat") {
        // Opened first, because openScreen() finds a panel only once it has a widget.
        if (panels_) panels_->open("Panel_chat", Json());
        if (auto* chat = openScreen<services::ChatItemInput>("Panel_chat"))
            chat->addEquipToMsg(it.position);
        else
            platform::log("item action sendChat: the chat window is not open for position {}", it.position);
    } else if (action == "tradeItem") {
        // An item can be offered only while there is a trade partner, mTradeSubmit is still 0 and
        // the trade panel is open.
        const TradeInfo& trade = net_->state().mTradeInfo;
        if (trade.mTradeTarget.empty() || trade.mTradeSubmit != 0 || !panels_ || !panels_->isPanelOpened("Panel_trade"))
            return;
        if (auto* trade = openScreen<services::TradeOffer>("Panel_trade"))
            trade->addItems(it.position);
        else
            platform::log("item action tradeItem: the trade window is not open for position {}", it.position);
    } else if (action == "putToDepot" || action == "getFromDepot") {
        const bool toDepot = action == "putToDepot";
        // The target range is the basic size plus the added slots, so extra depot or bag slots are
        // searched too.
        auto slot = toDepot ? firstFreeSlot(Const::ITEM_DEPOT_BEGIN, Const::ITEM_DEPOT_SIZE + net_->state().mDepotSlotAdd)
                            : firstFreeSlot(Const::ITEM_BAG_BEGIN, Const::ITEM_BAG_SIZE + net_->state().mBagSlotAdd);
        if (!slot) {
            notice(toDepot ? "仓库已满，请先整理仓库" : "背包已满，请先整理背包");
            return;
        }
        // The target slot is empty, so the exchange amounts to a move.
        net_->ItemPositionExchange(it.position, *slot);
    } else if (action == "putToGuildDepot") {
        pushLua("newgui.PanelGuild.onPanelData", {{"cmd", "putToGuildDepot"}, {"mPos", it.position}});
    } else if (action == "getFromLotteryDepot") {
        // The room is checked before the request; the notice after it is shown at once and does
        // not wait for the server's answer.
        if (net_->getLeftBagNum() < 1) {
            notice("背包已满，请先整理背包");
            return;
        }
        net_->UndressItem(it.position);
        notice("共提取1件装备");
        // The manager may be gone when the delayed call runs, so the task tests this weak pointer
        // before it uses the captured this.
        std::weak_ptr<bool> alive = alive_;
        engine::director().scheduler().scheduleOnce(
            [this, alive] {
                if (!alive.expired())
                    pushLua("RedNodeManager", {{"cmd", "checkRed"}, {"pName", "Panel_lottery"}, {"subIndex", 3}});
            },
            0.5);
    } else if (action == "hecheng") {
        // Only an item lying in the bag leads to the synthesis panels.
        if (!game::IsPosInBag(it.position)) return;
        const ItemDef* def = defOf(it.typeId);
        if (!def || !panels_) return;
        auto tab = synthesisTab(it.typeId, *def);
        if (!tab) return;
        // Tab 0 comes only from the "Panel_tejie" case, which is opened without tab arguments.
        if (tab->sel == 0)
            panels_->open(tab->panel, Json());
        else
            panels_->open(tab->panel, Json{{"sel", tab->sel}, {"sel_child", tab->sel_child}});
    } else if (action == "changeFabao") {
        net_->BagUseItem(it.position, it.typeId, 1);
        // "更换" redraws the attributes of the open magic-weapon screen.
        if (auto* fabao = openScreen<services::MagicWeaponTabs>("Panel_fabao")) fabao->selectTab(1);
    }
}
