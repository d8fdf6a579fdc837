/*
 * Builds the gem inlay screen and draws what the script answers. Opening fills the worn strip and
 * the gem store, then asks for the gems of the first slot; the big cell and the gem slots are
 * drawn only when the reply comes in through handlePanelData. A tap on a strip cell moves the
 * selection mark at once and sends the same request, so both ways meet in showGemInfo. equipIndex_
 * counts strip cells from 1, while curIndex_ is the list index, from 0, that the strip is scrolled
 * to.
 */
#include "app/panels/items/Panel_xiangqian.h"

#include <algorithm>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/panels/items/ForgeRules.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listTable.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kLockName = "img_lock";

// A position cell of a worn slot: the slot's placeholder as its frame while nothing is worn there.
Com_item* showSlotCell(Node* holder, const forge::StripCell& slot) {
    Com_item* cell = MyUtil::showItemByPos(holder, slot.pos);
    if (!cell) return nullptr;
    auto net = screen::ctx().net();
    // Without a net the position counts as empty, so the placeholder frame is drawn instead of an
    // item.
    if (net && net->items().getNetItem(slot.pos))
        cell->setItemBgVisible(false);
    else
        cell->setBg(std::string(slot.picture) + ".png");
    return cell;
}

}  // namespace

NodePtr Panel_xiangqian::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/UI_xiangqian.csb");
    if (!w) return nullptr;
    auto* root = static_cast<Widget*>(w.get());
    const kit::Controls c(root, panelName());
    // item_model is the template that loadEquip clones, so it stays hidden and each clone is made
    // visible again. box_allattr starts closed and is toggled by the link set up in onOpen.
    for (const char* hidden : {"box_allattr", "item_model"})
        if (Widget* b = c.get(hidden)) b->setVisible(false);
    for (const char* dir : {"left", "right"})
        if (Widget* b = c.get(std::string("btn_") + dir))
            b->addClickEventListener([this, d = std::string(dir)](Widget*) {
                items::playClick();
                moveListEquip(d);
            });
    if (Widget* b = c.get("btn_hcbs"))
        b->addClickEventListener([this](Widget*) {
            // The manager is fetched before the close and used after it, so the handler reads
            // nothing from this panel once it has been closed.
            LayerManager* m = manager();
            if (!m) return;
            m->close(panelName());
            m->open("Panel_hecheng", PanelEvent(Json{{"sel", 4}}));
        });
    // The red dots end on the inlay button.
    setVarsByName(root, {"btn_embed"});
    return w;
}

void Panel_xiangqian::onOpen(const PanelEvent&) {
    loadEquip();
    loadGemBag();
    // Cell 1 matches the initial equipIndex_. Nothing is drawn here: the big cell and the gem
    // slots wait for the reply.
    showChoseEquip(forge::kStrip[0].pos, 1);
    if (Widget* b = control("btn_embed"))
        b->addClickEventListener([](Widget* w) {
            items::playClick();
            MyUtil::delayEnabled(w, kTapGuard);
            items::sendScript(forge::kForgeEntry, {{"actionid", "btnEmbedAll"}});
        });
    auto* link = control<RichText>("txt_allattr");
    // The test for a leading "<u>" keeps a second opening from wrapping the text twice: "abc"
    // becomes "<u>abc</u>" once and then stays.
    if (link && link->getString().rfind("<u>", 0) != 0) link->setString("<u>" + link->getString() + "</u>");
    if (link) {
        link->setTouchEnabled(true);
        link->addClickEventListener([this](Widget*) {
            Widget* box = control("box_allattr");
            if (!box) return;
            // One tap opens the box and the next closes it. Only the opening tap sends the
            // request, so the sums are asked for afresh each time the box is shown.
            box->setVisible(!box->isVisible());
            if (box->isVisible()) items::sendScript(forge::kForgeEntry, {{"actionid", "reqAllGemAttr"}});
        });
    }
}

void Panel_xiangqian::onClose() {
    items::sendScript(forge::kForgeEntry, {{"actionid", "btnCloseXQ"}, {"params", Json::object()}});
}

void Panel_xiangqian::loadEquip() {
    auto* list = items::control<ListView>(*this, "list_equip");
    Widget* model = control("item_model");
    if (!list || !model) return;
    list->removeAllItems();
    for (int k = 1; k <= forge::kStripCells; ++k) {
        // k counts cells from 1 and the strip table from 0. The tap handler below captures k by
        // value, so each cell keeps its own number after the loop ends.
        const forge::StripCell& slot = forge::kStrip[size_t(k - 1)];
        WidgetPtr cell = MyUtil::cloneWidget(model);
        if (!cell) continue;
        cell->setVisible(true);
        if (Widget* mark = kit::find(cell.get(), "img_selected")) mark->setVisible(false);
        if (Com_item* item = showSlotCell(kit::find(cell.get(), "img_equip"), slot))
            item->set_touch_enabled(false);  // a tap selects the slot; it opens no tips
        cell->setTouchEnabled(true);
        cell->addClickEventListener([this, k](Widget*) { chooseCell(k); });
        list->pushBackCustomItem(cell);
    }
    list->refreshView();
}

void Panel_xiangqian::loadGemBag() {
    Widget* area = control("list_bag");
    if (!area) return;
    Json positions = Json::array();
    // The store shows kGemStoreShown consecutive positions, starting at kGemStoreBegin. The cells
    // are bound to positions rather than to items, so an empty position still gets its cell.
    for (int p = forge::kGemStoreBegin; p < forge::kGemStoreBegin + forge::kGemStoreShown; ++p) positions.push_back(p);
    Com_listTable::Options o;
    o.itemModel = Com_item::create();
    // This is an integer division, so kGemStoreShown has to be a multiple of kGemColumns for every
    // position to find a place.
    o.repeatX = forge::kGemStoreShown / forge::kGemColumns;
    o.repeatY = forge::kGemColumns;
    o.spaceX = 12;
    o.spaceY = 14;
    Com_listTable::create(area, positions, o, [](Widget* cell, const Json& pos, int, Com_listTable&) {
        if (Com_item* c = asItemCell(cell); c && pos.is_number_integer()) c->setPos(pos);
    });
}

void Panel_xiangqian::moveListEquip(const std::string& direction) {
    // The arrows move only the scroll index. The selected cell and the gems on show stay as they
    // are.
    curIndex_ = forge::stripStep(curIndex_, direction);
    if (auto* list = items::control<ListView>(*this, "list_equip"))
        list->scrollToItem(size_t(curIndex_), {0, 0.5f}, {0, 0.5f});
}

void Panel_xiangqian::chooseCell(int cell) {
    // This check protects the table access below, which reads entry cell - 1, and keeps
    // equipIndex_ within the strip for showBigCell.
    if (!forge::stripCellValid(cell)) return;
    equipIndex_ = cell;
    // List items count from 0 and cells from 1, so choosing cell 3 shows the mark of item 2 and
    // hides all the others.
    if (auto* list = items::control<ListView>(*this, "list_equip"))
        for (size_t i = 0; i < list->getItemCount(); ++i)
            if (Widget* mark = kit::find(list->getItem(i), "img_selected"))

                mark->setVisible(int(i) == cell - 1);
    showChoseEquip(forge::kStrip[size_t(cell - 1)].pos, cell);
    items::playClick();
}

void Panel_xiangqian::showChoseEquip(int pos, int cell) {
    items::sendScript(forge::kForgeEntry, {{"actionid", "reqGemInfo"}, {"params", {{"epos", pos}, {"index", cell}}}});
}

void Panel_xiangqian::showBigCell(int cell) {
    Widget* holder = control("img_chose");
    if (!holder) return;
    // The table is read without a check, so the caller must pass a valid cell. showGemInfo tests
    // gpos first, and chooseCell stores only tested cells in equipIndex_.
    if (Com_item* big = showSlotCell(holder, forge::kStrip[size_t(cell - 1)])) big->setScale(1.3f);
}

void Panel_xiangqian::showGemInfo(const Json& param) {
    if (!param.is_object()) return;
    // A positive gpos names the cell to show. If it is missing, zero or negative, the reply
    // belongs to the chosen cell. A positive number outside the strip drops the whole reply before
    // anything is drawn.
    const auto gpos = forge::intOf(param.value("gpos", Json()));
    if (gpos && *gpos > 0 && !forge::stripCellValid(*gpos)) {
        platform::log("Panel_xiangqian: resGemInfo names strip cell {}; the reply is dropped", *gpos);
        return;
    }
    if (gpos && *gpos > 0) {
        const int cell = static_cast<int>(*gpos);
        showBigCell(cell);
        // The strip jumps to the named cell, and curIndex_ is updated with it so that the arrows
        // continue from there.
        curIndex_ = forge::stripLeftFor(cell);
        if (auto* list = items::control<ListView>(*this, "list_equip"))
            list->jumpToItem(size_t(curIndex_), {0, 0.5f}, {0, 0.5f});
        if (LayerManager* m = manager()) m->open("Panel_mask", PanelEvent(Json{{"delayCloseTime", kMaskTime}}));
    } else {
        showBigCell(equipIndex_);
    }
    std::vector<int64_t> flashes;
    // The entries of eff are slot numbers counted from 1, like k below: an entry 2 plays the
    // effect once on img_xqpos2. Entries that are not integers are skipped.
    for (const Json& e : forge::elements(param.value("eff", Json())))
        if (auto k = forge::intOf(e)) flashes.push_back(*k);
    const std::vector<Json> slots = forge::elements(param.value("data", Json()));
    for (size_t i = 0; i < slots.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        Widget* pic = kit::find(getWidget(), "img_xqpos" + std::to_string(k), kit::Need::Optional);
        if (!pic) continue;  // the layout has no picture for that slot
        if (std::find(flashes.begin(), flashes.end(), k) != flashes.end()) {
            MyUtil::BinEffectOptions o;
            o.offset = Vec2{5, 4};
            o.loop = 1;
            MyUtil::showBinEffect("900027", pic, o);
        }
        const int64_t value = forge::intOf(slots[i]).value_or(0);
        // The lock picture is a child of pic, not of the item cell, so cleaning the cell would not
        // remove it. It is taken off by name, or a slot that has been unlocked would keep it over
        // its gem.
        Com_item* cell = MyUtil::showItem(pic);
        // Whatever the slot held before goes first, the lock picture included.
        if (Node* lock = pic->getChildByName(kLockName)) lock->removeFromParent();
        if (cell) {
            cell->clean(true);
            cell->setItemBgVisible(false);
        }
        // The lock value is tested before the gem range, so it is never shown as an item. Any
        // other value above 0 is a gem's type, and the rest, including entries that are not
        // integers, leave the slot empty.
        if (value == forge::kGemLock) {
            auto img = ImageView::create();
            img->loadTexture("img_gezifeng2.png", TextureResType::PLIST);
            img->setName(kLockName);
            img->setPosition({pic->getContentSize().width / 2, pic->getContentSize().height / 2});
            pic->addChild(img, 5);
        } else if (value > 0 && cell) {
            MyUtil::showItem(pic, platform::clampedInt<int>(value));
            cell->setItemBgVisible(false);
        }
    }
}

void Panel_xiangqian::showAllGemAttr(const Json& lines, const Json& zlv) {
    // A reply without lines leaves the rows of the last one in place.
    if (!lines.is_array() && !lines.is_object()) return;
    if (auto* t = items::control<Text>(*this, "txt_zlv")) t->setString(forge::shown(zlv));
    auto* list = items::control<ListView>(*this, "list_allattr");
    if (!list) return;
    Json rows = Json::array();
    for (const Json& l : forge::elements(lines)) rows.push_back(forge::shown(l));
    Com_listView::Options o;
    o.repeatX = 4;
    o.repeatY = 1;
    o.spaceX = 3;
    o.hideTailItem = true;
    o.delayRender = false;
    Com_listView::create(list, rows, o, [](Widget* cell, const Json& line, int, Com_listView&) {
        if (auto* t = dynamic_cast<Text*>(cell)) t->setString(line.is_string() ? line.get<std::string>() : "");
    });
    list->refreshView();
}

void Panel_xiangqian::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string action = d.value("actionid", std::string());
    if (action == "resGemInfo")
        showGemInfo(d.value("param", Json()));
    else if (action == "resAllGemInfo")
        showAllGemAttr(d.value("param", Json()), d.value("zlv", Json()));
}

CLIENT_REGISTER_PANEL(Panel_xiangqian)
