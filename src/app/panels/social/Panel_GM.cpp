/*
 * Fills a list with one button per command name and sends the command's number when it is tapped.
 * The number is the name's position in kCommands counted from 1, so label and request both come
 * from that one table.
 */
#include "app/panels/social/Panel_GM.h"

#include "app/manager/LayerManager.h"
#include "app/panels/main/MainTopKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

// The order is part of the protocol: the third name sends {"cmd":3}. Inserting, removing or
// swapping names changes the number behind every shifted button without any error here.
const std::array<std::string_view, 40> Panel_GM::kCommands{
    "技能一键提升", "功勋一键提升", "强化一键提升", "强化提升15级", "给点元宝花花", "给点绑定元宝", "给点金币用用",
    "重置开区时间", "开启攻城战",   "关闭攻城战",   "开启双倍经验", "关闭双倍经验", "开启怪物攻城", "关闭怪物攻城",
    "开启天降神器", "关闭天降神器", "开启尸王来袭", "关闭尸王来袭", "开启封印之路", "关闭封印之路", "开启膜拜城主",
    "关闭膜拜城主", "开启武林争霸", "关闭武林争霸", "提升VIP一级",  "测试充值5K",   "开启神魔战场", "关闭神魔战场",
    "开启唯我独尊", "关闭唯我独尊", "开启双倍押镖", "关闭双倍押镖", "功能一键开启", "重置竞技变量", "开启疯狂挖矿",
    "关闭疯狂挖矿", "开启勇闯八卦", "关闭勇闯八卦", "开启福利送宝", "关闭福利送宝",
};

NodePtr Panel_GM::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_gm.csb"); }

void Panel_GM::onOpen(const PanelEvent&) {
    auto* list = maintop::childAs<ListView>(getWidget(), "list_command");
    if (!list) return;
    Json rows = Json::array();
    // The row data are the command numbers, from 1 to the table's size, so the cell callback can
    // subtract one and stay within the table.
    for (size_t i = 0; i < kCommands.size(); ++i) rows.push_back(int(i) + 1);
    Com_listView::Options o;
    o.repeatY = 4;
    o.spaceX = 12;
    o.spaceY = 18;
    o.hideTailItem = true;
    o.delayRender = false;
    Com_listView::create(list, rows, o, [](Widget* cell, const Json& number, int, Com_listView&) {
        auto* b = dynamic_cast<Button*>(cell);
        if (!b || !number.is_number_integer()) return;
        const int n = number.get<int>();
        b->setTitleText(std::string(kCommands[size_t(n - 1)]));
        // The number is captured by value because the listener outlives this callback.
        b->addClickEventListener([n](Widget* w) {
            // The button is locked for kLock before the request goes out, so a quick second tap
            // does not send the command twice.
            MyUtil::delayEnabled(w, kLock);
            if (auto net = screen::ctx().net()) net->script().PushLuaTable("gm.gm.onPanelData", Json{{"cmd", n}}.dump());
        });
    });
}

CLIENT_REGISTER_PANEL(Panel_GM)
