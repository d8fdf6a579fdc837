/*
 * Draws an item cell: background, icon, count, description text and corner badges. A plain cell is
 * given a position, looks up the record and its definition there and draws both; an item-change
 * event for that position runs the same path again. The definition cell at the end takes an id or
 * a name instead and draws when the definition is known, at once or by a later event. Cells are
 * reused: clean empties one before it gets another item, and it also cancels the delayed steps, so
 * it must run before new drawing, not after it.
 */
#include "app/ui/Com_item.h"

#include <cmath>

#include <fmt/format.h>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/game/ItemRules.h"
#include "app/game/game.h"
#include "app/net/Notify.h"
#include "app/services/KitHost.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/util/Widget.h"
#include "engine/Actions.h"
#include "engine/display/AssetPaths.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/layout/LayoutLoader.h"
#include "platform/Log.h"
#include "platform/Checked.h"
#include "platform/CheckedText.h"

using engine::Color3B;
using engine::NodePtr;
using engine::Vec2;
namespace ui = engine::ui;

namespace {

// Tags of the cell's own delayed steps (all are actions of the cell, so clean cancels them).
constexpr int kTagNum = 9101, kTagGlow = 9102, kTagRedraw = 9103, kTagTips = 9104, kTagBright = 9105;

// Positions and ids are taken as a number or as text. Any other type, such as null, gives nothing,
// which callers treat as no position or no match.
std::optional<int> jsonInt(const platform::Json& v) {
    if (v.is_number()) return platform::checkedInt<int>(v.get<double>());
    if (v.is_string()) return platform::textInt<int>(v.get_ref<const std::string&>());
    return std::nullopt;
}

}  // namespace

Com_item* asItemCell(engine::Node* node) { return dynamic_cast<Com_item*>(node); }

Com_item::Com_item() = default;
Com_item::~Com_item() {
    // The bus can end before the cell. An expired life token means busOf_ no longer points to a
    // bus, so it must be tested before each use of the pointer; a cell that never subscribed has
    // an expired token too.
    if (itemSub_ && !busLife_.expired()) busOf_->removeEventListener(itemSub_);
    if (waitDesp_ && !busLife_.expired()) busOf_->removeEventListener(waitDesp_);
}

Com_item::Ptr Com_item::create(std::optional<int> pos) {
    auto c = std::make_shared<Com_item>();
    c->build();
    if (pos) c->setPos(*pos);
    return c;
}

// The copy is a new, empty cell: position, item and badges are not carried over.
Com_item::Ptr Com_item::cloneCell() const { return Com_item::create(); }

ui::WidgetPtr Com_item::makeEmptyCopy() const { return cloneCell(); }

void Com_item::build() {
    setContentSize({kSize, kSize});
    setAnchorPoint({0, 0});
    setTouchEnabled(true);
    root_ = engine::layout::LoadWidget("uilayout/Com_item.csb");
    if (!root_) {
        // Without the layout a plain one is built with the same two child names, so the look-ups
        // below work for both.
        root_ = ui::Layout::create();
        root_->setContentSize({kSize, kSize});
        auto bg = ui::ImageView::create();
        bg->setName("img_bg");
        bg->setPosition({35, 35});
        root_->addChild(bg);
        auto ic = ui::ImageView::create();
        ic->setName("img_icon");
        ic->setPosition({35, 35});
        root_->addChild(ic);
    }
    root_->setTouchEnabled(false);
    addChild(root_);
    bg_ = ui::as<ui::ImageView>(root_->getChildByName("img_bg"));
    icon_ = ui::as<ui::ImageView>(root_->getChildByName("img_icon"));
    if (icon_) icon_->setVisible(false);
    tap_ = [this] { clickHandler(); };
    // The listener reads tap_ at the moment of the tap, so the behaviour can be exchanged later
    // without registering again; an empty function makes a tap do nothing.
    addClickEventListener([this](ui::Widget*) {
        if (tap_) tap_();
    });
    addExitCallback([this] {
        // Leaving the scene ends the subscriptions; a returning cell does not subscribe again.
        if (itemSub_ && !busLife_.expired()) busOf_->removeEventListener(itemSub_);
        itemSub_ = 0;
    });
}

// Returns 0 when there is no bus, which the rest of the class reads as not subscribed. The life
// token is kept for the later removal, and the node reference drops events that arrive after the
// cell is gone.
ListenerHandle Com_item::subscribe(const std::string& name, std::function<void(Event&)> fn) {
    EventBus* b = kit::bus();
    if (!b) return 0;
    busOf_ = b;
    busLife_ = b->lifeToken();
    engine::NodeRef self(this);
    return b->addEventListener(name, [self, fn = std::move(fn)](Event& e) {
        if (self.alive()) fn(e);
    });
}

void Com_item::unsubscribe(ListenerHandle& h) {
    if (h && busOf_ && !busLife_.expired()) busOf_->removeEventListener(h);
    // Set to 0 even when the bus is gone, so that a second call does nothing and setPos sees that
    // it may subscribe again.
    h = 0;
}

void Com_item::runLater(double seconds, int tag, std::function<void()> fn) {
    // A waiting step with the same tag is replaced, so of several calls in a row only the last one
    // takes effect. Steps with different tags do not disturb each other.
    stopActionByTag(tag);
    auto seq = engine::Sequence::create({engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn))});
    seq->setTag(tag);
    runAction(seq);
}

Com_item& Com_item::setPos(const platform::Json& posArg, bool noListen) {
    auto pos = jsonInt(posArg);
    // An argument that is no integer leaves the cell as it was.
    if (!pos) return *this;
    if (!noListen && !itemSub_)
        itemSub_ = subscribe(std::string(Notify::EVENT_ITEM_CHANGE), [this](Event& e) { handleItemChange(e); });
    noListenMark_ = noListen;
    // A cell for another player listens to that player's event, so the subscription made just
    // above, or an earlier one, is exchanged.
    if (other_ && !noListen) {
        unsubscribe(itemSub_);
        itemSub_ = subscribe(std::string(Notify::EVENT_OTHER_ITEM_CHANGE), [this](Event& e) { handleItemChange(e); });
    }
    // Has to come before the new position is stored, because clean may reset mPos. It also cancels
    // steps still waiting from the former item, which would otherwise draw over the new one.
    if (mPos) clean();
    mPos = *pos;
    if (const NetItem* rec = getNetItem()) {
        if (const ItemDef* def = kit::itemDefById(rec->mTypeID)) {
            setItemInfo(def, rec);
        } else {
            // The definition is not there yet, so the cell tries once more after 0.3 s. Record and
            // definition are looked up again in the step, since the position may hold another item
            // by then.
            runLater(0.3, kTagRedraw, [this] {
                const NetItem* r = getNetItem();
                const ItemDef* d = r ? kit::itemDefById(r->mTypeID) : nullptr;
                // Must run before the wait is set up: without a definition it calls clean, and
                // clean ends any wait for a definition.
                setItemInfo(d, r);
                // A definition later than the wait still draws the cell when it arrives.
                if (r && !d) waitForDefinition(r->mTypeID);
            });
        }
    }
    setVisible(hideNoItem_ ? getNetItem() != nullptr : true);
    return *this;
}

const NetItem* Com_item::getNetItem() const {
    if (!mPos) return nullptr;
    // Looked up at each call and not stored, so callers see the record as it is now; null when the
    // position holds nothing.
    return kit::netItem(*mPos, other_);
}

Com_item& Com_item::hideNoItem(bool hide) {
    hideNoItem_ = hide;
    setVisible(hide ? getNetItem() != nullptr : true);
    return *this;
}

std::optional<int> Com_item::getItemID() const {
    if (const NetItem* r = getNetItem()) return r->mTypeID;
    return std::nullopt;
}

Com_item& Com_item::setItemInfo(const ItemDef* def, const NetItem* rec) {
    // Such a cell never draws an item, though setID still finds the definition and runs its
    // callback.
    if (emptyItem_) return *this;
    if (!def) {
        clean();
        drawnType_.reset();
        return *this;
    }
    setIcon(fmt::format("{}.png", def->mIconID));
    if (game::IsBaoShi(def->mTypeID))
        setDesp(fmt::format("Lv.{}", game::GetBaoshiLv(def->mTypeID)));
    else if (desp_)
        desp_->setString("");
    // glowOff_ remembers an earlier request to hide the glow, so drawing another item does not
    // bring it back.
    if (!glowOff_) setColorEffectVisible(true);
    if (game::IsEquipmentSmall(def->mTypeID)) {
        setEquipJob(def->mJob);
        // Both badges use the same corner, so at most one is set and the first test wins.
        if (game::isShenEquip(def->mTypeID))
            setEquipShen(true);
        else if (game::isShengEquip(def->mTypeID))
            setEquipSheng(true);
    }
    // These two items show uses and not pieces. A record with mNumber 3 and mDuration 20 shows 60,
    // multiplied as double so that large values do not overflow int; without a record the
    // definition's mDurationMax is shown. For other items a count of 1 stays blank.
    bool stone = def->mName == CString::HuiChengShi || def->mName == CString::SuiJiShi;
    if (rec) {
        if (stone)
            setNum(static_cast<double>(rec->mNumber) * rec->mDuration);
        else if (rec->mNumber > 1)
            setNum(rec->mNumber);
        else if (count_)
            count_->setString("");
        if (game::isItemBind(rec)) setBindLock(true);
    } else if (stone) {
        setNum(def->mDurationMax);
    }
    // Lets setID see that this definition is already drawn and skip the work.
    drawnType_ = def->mTypeID;
    return *this;
}

void Com_item::waitForDefinition(int typeId) {
    // One wait at a time: waiting for a new type gives up the former one.
    unsubscribe(waitDesp_);
    waitDesp_ = subscribe(std::string(Notify::EVENT_NOTIFY_GETITEMDESP), [this, typeId](Event& e) {
        auto id = jsonInt(e.data.value("type_id", platform::Json()));
        if (!id || *id != typeId) return;
        unsubscribe(waitDesp_);
        const NetItem* r = getNetItem();
        // The position may have received another item during the wait, so the definition is drawn
        // only if the record still has the awaited type.
        if (r && r->mTypeID == typeId) setItemInfo(kit::itemDefById(typeId), r);
    });
}

void Com_item::handleItemChange(const Event& event) {
    auto p = jsonInt(event.data.value("pos", platform::Json()));
    // Runs the full setPos for the same position. If the item has left, the clean in there empties
    // the cell and no record follows to fill it.
    if (p && mPos && *p == *mPos) setPos(*mPos);
}

void Com_item::setColorEffectVisible(bool visible) {
    auto cur = getItemID();
    // A glow that belongs to another item goes at once, so it is not seen around the new icon
    // during the short delay below.
    if (glowType_ && (!cur || *glowType_ != *cur) && icon_) MyUtil::removeBinEffectFrom(icon_);
    glowOff_ = !visible;
    // The item is looked up when the step runs, so the glow fits what the cell holds then. Showing
    // and hiding share one tag, so the last request wins.
    runLater(0.05, kTagGlow, [this, visible] {
        if (!icon_) return;
        if (visible) {
            auto id = getItemID();
            const ItemDef* def = id ? kit::itemDefById(*id) : nullptr;
            if (def) {
                glowType_ = def->mTypeID;
                glowNode_ = services::kitHost().showColorEffect(*icon_, static_cast<uint32_t>(def->mColor));
            }
        } else {
            glowType_.reset();
            glowNode_.reset();
            MyUtil::removeBinEffectFrom(icon_);
        }
    });
}

void Com_item::add_child(const NodePtr& node) {
    if (!node) return;
    root_->addChild(node);
    // The name is the key, so it has to be set before this call and be unique within the cell. The
    // container holds weak references only; the parent keeps the node alive.
    container_[node->getName()] = node;
}

engine::Node* Com_item::get_child(const std::string& name) const {
    auto it = container_.find(name);
    if (it == container_.end()) return nullptr;
    auto n = it->second.lock();
    // Null stands for both an unknown name and a node that has since been destroyed.
    return n.get();
}

Com_item& Com_item::remove_child(const std::string& name) {
    auto it = container_.find(name);
    if (it != container_.end()) {
        if (auto n = it->second.lock()) n->removeFromParent();
        container_.erase(it);
    }
    return *this;
}

Com_item& Com_item::set_var(const std::string& name, platform::Json value) {
    if (!name.empty()) vars_[name] = std::move(value);
    return *this;
}

const platform::Json* Com_item::get_var(const std::string& name) const {
    auto it = vars_.find(name);
    // The pointer leads into vars_, so use it before the next set_var or clean.
    return it == vars_.end() ? nullptr : &*it;
}

void Com_item::reset() {
    // Clean empties the item but leaves background, tap behaviour, scale and touch alone; the
    // lines below put these back for a cell that is used again elsewhere.
    clean();
    if (bg_) {
        bg_->loadTexture("img_itemBg.png", ui::TextureResType::PLIST);
        bg_->setVisible(true);
    }
    tap_ = [this] { clickHandler(); };
    setScale(1);
    setTouchEnabled(true);
}

void Com_item::cleanContainer() {
    for (auto& [name, ref] : container_)
        if (auto n = ref.lock()) n->removeFromParent();
    container_.clear();
}

Com_item& Com_item::setNumColor(const Color3B& c) {
    if (count_)
        count_->setTextColor(c);
    else
        pendingNumColor_ = c;
    return *this;
}

Com_item& Com_item::set_touch_enabled(bool on) {
    tipsEnabled_ = on;
    setTouchEnabled(on);
    return *this;
}

Com_item& Com_item::setIcon(const std::string& nameIn) {
    if (!icon_) return *this;
    std::string name = nameIn;
    // A sprite frame of this name is preferred. Otherwise a file is tried: "1203.png" becomes
    // "picicon/1203.png", a name that already has the folder is not prefixed twice, and if no such
    // file is found the default icon is drawn.
    if (!engine::SpriteFrameCache::instance().getSpriteFrameByName(name)) {
        if (name.find("picicon/") == std::string::npos) name = "picicon/" + name;
        if (engine::resolveAsset(name).empty())
            icon_->loadTexture("picicon/defaultIcon.png");
        else
            icon_->loadTexture(name);
    } else {
        icon_->loadTexture(name, ui::TextureResType::PLIST);
    }
    // Keeps the requested name, with its folder if one was added, even when the default icon was
    // drawn in its place.
    iconName_ = name;
    icon_->setVisible(true);
    return *this;
}

Com_item& Com_item::cleanIcon() {
    // Hiding the glow here is remembered, so later drawing leaves it off until it is asked for
    // again.
    setColorEffectVisible(false);
    iconName_.clear();
    if (icon_) icon_->setVisible(false);
    return *this;
}

static std::shared_ptr<ui::Text> makeCellText() {
    auto t = ui::Text::create("", std::string(Const::FontFile), 17);
    t->enableOutline(engine::Color4B(15, 15, 15, 255), 1);
    return t;
}

Com_item& Com_item::setDesp(const platform::Json& text, std::optional<float> fontSize, std::optional<Color3B> color,
                            std::optional<Color3B> outline, std::optional<float> x, std::optional<float> y,
                            std::optional<Vec2> anchor) {
    if (!desp_) {
        desp_ = makeCellText();
        desp_->setAnchorPoint({0, 0.5f});
        desp_->setPosition({3, 12});
        root_->addChild(desp_, 2);
    }
    if (anchor) desp_->setAnchorPoint(*anchor);
    std::string s;
    if (text.is_string())
        s = text.get<std::string>();
    else if (text.is_number())
        s = kit::numberText(text.get<double>());
    // Empty text, or a value that is neither text nor number, keeps the shown text with its colour
    // and place; only the anchor above has been applied. Blanking the text is done on desp_
    // directly, as setItemInfo does.
    if (s.empty()) return *this;
    desp_->setString(s);
    if (fontSize) desp_->setFontSize(*fontSize);
    if (color) desp_->setTextColor(*color);
    if (outline) desp_->enableOutline(engine::Color4B(*outline, 255), 1);
    if (x) desp_->setPositionX(*x);
    if (y) desp_->setPositionY(*y);
    return *this;
}

std::string Com_item::countText(double n) {
    // From 100000 on the count is given in units of 10000: 100000 gives "10W", 123456 gives
    // "12.3W", and 99999 is still written in full.
    if (n >= 100000) {
        double w = n / 10000;
        bool whole = std::fmod(n, 10000) == 0;
        return whole ? fmt::format("{:.0f}W", w) : fmt::format("{:.1f}W", w);
    }
    return kit::numberText(n);
}

Com_item& Com_item::setNum(const platform::Json& count, bool force, std::optional<float> x, std::optional<float> y) {
    // The work runs as a delayed step with its arguments captured by value, so several calls in a
    // row draw only the last count, and a clean before the step runs cancels it.
    runLater(0, kTagNum, [this, count, force, x, y] {
        if (!count_) {
            count_ = makeCellText();
            count_->setAnchorPoint({1, 0.5f});
            count_->setPosition({67, 12});
            root_->addChild(count_, 3);
            MyUtil::FadeIn(count_.get(), 0.3, 0);
        }
        if (!force) {
            double n = 0;
            if (count.is_number())
                n = count.get<double>();
            else if (count.is_string())
                n = platform::textInt<int>(count.get_ref<const std::string&>()).value_or(0);
            // Without force a count of 1 or less shows nothing and leaves num_ unset; text that is
            // not an integer counts as 0.
            if (n > 1) {
                count_->setString(countText(n));
                num_ = n;
            } else {
                count_->setString("");
                num_.reset();
            }
        } else {
            // With force the value is shown as given, even 0 or free text. num_ then takes the
            // number the text starts with: "12/30" is shown whole and stores 12, while "x5" stores
            // 0.
            count_->setString(count.is_string() ? count.get<std::string>() : (count.is_number() ? kit::numberText(count.get<double>()) : ""));
            double n = 0;
            if (count.is_number())
                n = count.get<double>();
            else if (count.is_string()) {
                try {
                    n = std::stod(count.get<std::string>());
                } catch (...) {
                    n = 0;
                }
            }
            num_ = n;
        }
        if (x) count_->setPositionX(*x);
        if (y) count_->setPositionY(*y);
        // Used once, now that the text exists; later colours go to it directly.
        if (pendingNumColor_) {
            count_->setTextColor(*pendingNumColor_);
            pendingNumColor_.reset();
        }
    });
    return *this;
}

Com_item& Com_item::setBg(const std::string& image) {
    if (bg_) {
        bg_->loadTexture(image, ui::TextureResType::PLIST);
        bg_->setVisible(true);
    }
    return *this;
}

Com_item& Com_item::clearBg(bool keepGlow) {
    if (bg_) bg_->setVisible(false);
    // This also stops later drawing from adding a glow, so pass keepGlow when just the background
    // should go.
    if (!keepGlow) setColorEffectVisible(false);
    return *this;
}

ui::ImageView* Com_item::badge(const std::string& name, const std::string& image) {
    // A badge is found again by its name, so a repeated call changes the picture and does not
    // stack a second image.
    auto* existing = ui::as<ui::ImageView>(get_child(name));
    if (!existing) {
        auto img = ui::ImageView::create();
        img->setName(name);
        add_child(img);
        existing = img.get();
    }
    // An empty image name leaves the current picture. The returned pointer is owned by the node
    // tree and ends when the badge is removed.
    if (!image.empty()) util::loadTexture(engine::NodeRef(existing), image);
    return existing;
}

void Com_item::setLocked(bool locked, const std::string& image) {
    locked_ = locked;
    if (!locked) {
        remove_child("_img_locked_");
        return;
    }
    auto* b = badge("_img_locked_", image.empty() ? "img_gezifeng.png" : image);
    b->setAnchorPoint({0.5f, 0.5f});
    b->setPosition({35, 35});
}

namespace {
// The anchor names the point of the badge that lands on the position: {0, 1} puts its top left
// corner there, {1, 1} its top right and {0.5, 0.5} its middle.
void corner(ui::ImageView* b, Vec2 anchor, Vec2 pos) {
    b->setAnchorPoint(anchor);
    b->setPosition(pos);
}
}  // namespace

Com_item& Com_item::setBindLock(bool on, const std::string& image) {
    if (!on) return remove_child("_img_bind_");
    corner(badge("_img_bind_", image.empty() ? "img_bdlock.png" : image), {0, 1}, {4, 67});
    return *this;
}
Com_item& Com_item::setFlagNosale(bool on, const std::string& image) {
    if (!on) return remove_child("_img_nosale_");
    corner(badge("_img_nosale_", image.empty() ? "img_bqfm.png" : image), {0, 1}, {3, 68});
    return *this;
}
Com_item& Com_item::setFlagOnly(bool on, const std::string& image) {
    if (!on) return remove_child("_img_only_");
    corner(badge("_img_only_", image.empty() ? "img_bqjb.png" : image), {0, 1}, {3, 68});
    return *this;
}
Com_item& Com_item::setFlagRare(bool on, const std::string& image) {
    if (!on) return remove_child("_img_rare_");
    corner(badge("_img_rare_", image.empty() ? "img_bqxy.png" : image), {0, 1}, {3, 68});
    return *this;
}
Com_item& Com_item::setFlag(bool on, const std::string& flagType, const std::string& image) {
    if (!on) return remove_child("_img_flag_");
    std::string img = image;
    if (img.empty()) {
        // Each picture has two accepted type names, and an image passed by the caller overrides
        // both. All types share one badge name, so a new flag replaces the former one, unlike the
        // three separate setters above.
        if (flagType == "fm" || flagType == "nosale") img = "img_bqfm.png";
        else if (flagType == "jb" || flagType == "only") img = "img_bqjb.png";
        else if (flagType == "xy" || flagType == "rare") img = "img_bqxy.png";
    }
    corner(badge("_img_flag_", img), {0, 1}, {3, 68});
    return *this;
}
Com_item& Com_item::setEquipJob(std::optional<int> classId, bool on) {
    if (!on) return remove_child("_img_job_");
    // Without a class id the player's own job selects the picture; job 2 uses "img_item2.png".
    int job = classId ? *classId : static_cast<int>(kit::ownAttr(Const::net_job));
    corner(badge("_img_job_", fmt::format("img_item{}.png", job)), {0, 0}, {4, 2});
    return *this;
}
Com_item& Com_item::setEquipShen(bool on) {
    if (!on) return remove_child("_img_shen_");
    corner(badge("_img_shen_", "img_shen.png"), {1, 1}, {68, 68});
    return *this;
}
Com_item& Com_item::setEquipSheng(bool on) {
    if (!on) return remove_child("_img_sheng_");
    corner(badge("_img_sheng_", "img_sheng.png"), {1, 1}, {68, 68});
    return *this;
}
Com_item& Com_item::setSelected(bool selected, const platform::Json& params) {
    if (!selected) return remove_child("_img_selected_");
    std::string img = params.is_object() ? params.value("imgName", std::string("img_correct.png")) : "img_correct.png";
    auto* b = badge("_img_selected_", img);
    corner(b, {0.5f, 0.5f}, {35, 35});
    // The tint is optional, and a number that does not fit 32 unsigned bits is read as 0.
    if (params.is_object() && params.contains("color") && params["color"].is_number())
        b->setColor(game::getColor(platform::jsonInt<uint32_t>(params["color"]).value_or(0)));
    return *this;
}
// There is no separate flag: the badge itself is the state, so a clean also ends the selection.
engine::Node* Com_item::isSelected() const { return get_child("_img_selected_"); }

Com_item& Com_item::setUpArrow(bool on, const std::string& image) {
    if (!on) return remove_child("_img_up_");
    corner(badge("_img_up_", image.empty() ? "img_up_arrow.png" : image), {0.5f, 0.5f}, {59, 14});
    return *this;
}

Com_item& Com_item::setOtherPlayer(bool on) {
    // Changes which records are read and which event is heard, but draws nothing; the next setPos
    // or matching event does.
    other_ = on;
    unsubscribe(itemSub_);
    itemSub_ = subscribe(std::string(on ? Notify::EVENT_OTHER_ITEM_CHANGE : Notify::EVENT_ITEM_CHANGE),
                         [this](Event& e) { handleItemChange(e); });
    return *this;
}

Com_item& Com_item::addDoubleClickEventListener(DoubleClick handler, platform::Json param) {
    doubleClick_ = std::move(handler);
    // The parameter lives in vars_, which clean empties, while the handler stays. After a clean
    // the handler receives null until a parameter is set again.
    set_var("doubleClickEventParam", std::move(param));
    return *this;
}

void Com_item::clickHandler() {
    if (!tipsEnabled_) return;
    // Without a double-click handler there is nothing to wait for, so the tips open on the first
    // tap.
    if (!doubleClick_) {
        services::kitHost().showTips(*this);
        return;
    }
    if (!firstTap_) {
        // The first tap only starts the wait. If no second tap comes within 0.22 s, the step
        // clears the mark and opens the tips, and the next tap counts as a first one again.
        firstTap_ = game::getTime();
        runLater(0.22, kTagTips, [this] {
            firstTap_.reset();
            services::kitHost().showTips(*this);
        });
        return;
    }
    stopActionByTag(kTagTips);
    int64_t gap = game::getTime() - *firstTap_;
    firstTap_.reset();
    // Taps at 1000 and 1150 have a gap of 150 and run the handler. A gap of 220 or more, possible
    // when the step is late, runs neither handler nor tips.
    if (gap < 220) {
        const platform::Json* p = get_var("doubleClickEventParam");
        // Handler and parameter are both passed on as copies, so a handler that cleans the cell or
        // installs another one does not destroy what it is working with.
        auto handler = doubleClick_;
        handler(*this, p ? *p : platform::Json());
    }
}

Com_item& Com_item::resumeTips() {
    tap_ = [this] { clickHandler(); };
    return *this;
}

void Com_item::setTapBehaviour(std::function<void()> fn) { tap_ = std::move(fn); }

Com_item& Com_item::setBrightStyle(int style, std::optional<double> delay) {
    // Style 1 is grey and any other value is normal. The glow comes from a delayed step of
    // setColorEffectVisible, so a style applied before that step does not reach the new glow; a
    // longer delay does.
    auto apply = [this, style] {
        bool grey = style == 1;
        if (icon_) icon_->setGrey(grey);
        if (auto g = glowNode_.lock()) MyUtil::setGray(g.get(), grey);
        if (auto* job = get_child("_img_job_")) MyUtil::setGray(job, grey);
    };
    if (delay)
        runLater(*delay, kTagBright, apply);
    else
        apply();
    return *this;
}

int Com_item::getBrightStyle() const { return icon_ && icon_->isGrey() ? 1 : 0; }

Com_item& Com_item::setItemBgVisible(bool visible) {
    if (bg_) bg_->setVisible(visible);
    return *this;
}

Com_item& Com_item::clean(bool forgetPosition) {
    // Cancels the waiting count, glow, redraw and tips steps along with any other action on the
    // cell. The item-change subscription stays, so the cell can fill again.
    stopAllActions();
    unsubscribe(waitDesp_);
    // The step that would clear this mark has just been cancelled; if the mark stayed, the next
    // single tap would be taken for a second one.
    firstTap_.reset();
    remove_child("_img_up_");
    // The position is normally kept, because handleItemChange compares events with it. It is
    // dropped on request, when cleanPos_ is set, or for a cell marked as not listening.
    if (forgetPosition || cleanPos_ || (noListenMark_ && *noListenMark_)) mPos.reset();
    noListenMark_.reset();
    num_.reset();
    iconName_.clear();
    drawnType_.reset();
    if (icon_) icon_->setVisible(false);
    if (count_) count_->setString("");
    if (desp_) desp_->setString("");
    cleanContainer();
    locked_ = false;
    vars_ = platform::Json::object();
    return *this;
}

void Com_item::destroy() {
    // Ends the subscription now, while the object itself lives on as long as someone holds a
    // pointer to it.
    unsubscribe(itemSub_);
    removeFromParent();
}

// ---- definition cell ----

Com_itemById::~Com_itemById() { unsubscribe(despSub_); }

Com_itemById::Ptr Com_itemById::create(const platform::Json& idOrName, DefCallback callback, bool emptyItem) {
    auto c = std::make_shared<Com_itemById>();
    // Set before setID runs, because drawing checks it.
    c->emptyItem_ = emptyItem;
    c->build();
    if (!idOrName.is_null()) c->setID(idOrName, std::move(callback));
    return c;
}

Com_item::Ptr Com_itemById::cloneCell() const { return Com_itemById::create(); }
ui::WidgetPtr Com_itemById::makeEmptyCopy() const { return cloneCell(); }

Com_itemById& Com_itemById::setID(const platform::Json& arg, DefCallback callback, bool noClean) {
    // Subscribed before the look-up, so a definition that arrives after a failed one is not
    // missed. One subscription serves all later ids.
    if (!despSub_)
        despSub_ = subscribe(std::string(Notify::EVENT_NOTIFY_GETITEMDESP), [this](Event& e) { itemDespCallBack(e); });
    // Setting the same item again keeps the drawn cell with its badges. Cleaning has to precede
    // the assignments below, because it resets both id and name.
    if (!emptyItem_ && !noClean && mTypeID && *mTypeID > 0) {
        bool same = (arg.is_string() && arg.get<std::string>() == mName) ||
                    (arg.is_number() && platform::checkedInt<int>(arg.get<double>()) == *mTypeID);
        if (!same) clean();
    }
    const ItemDef* def = nullptr;
    // Text that reads as an integer counts as an id, so "1203" is looked up as id 1203; other text
    // is looked up as a name.
    if (auto id = jsonInt(arg)) {
        mTypeID = *id;
        def = kit::itemDefById(*id);
        mName = def ? def->mName : "";
    } else if (arg.is_string()) {
        mName = arg.get<std::string>();
        def = kit::itemDefByName(mName);
        if (def)
            mTypeID = def->mTypeID;
        else
            mTypeID.reset();
    }
    if (def) {
        // If this type is already drawn the drawing is skipped, but the callback still runs.
        if (drawnType_ != mTypeID) setItemInfo(def, nullptr);
        if (callback) callback(*this, *def);
    } else {
        // Kept until itemDespCallBack sees the definition; it replaces a callback that was still
        // waiting.
        onGetItemDef = std::move(callback);
    }
    return *this;
}

std::string Com_itemById::getItemName() const {
    if (!mName.empty()) return mName;
    // The name is empty when the id was set before its definition was known, so the definition is
    // asked again.
    if (mTypeID)
        if (const ItemDef* d = kit::itemDefById(*mTypeID)) return d->mName;
    return "";
}

std::optional<int> Com_itemById::getItemID() const {
    if (mTypeID) return mTypeID;
    if (const ItemDef* d = kit::itemDefByName(mName)) return d->mTypeID;
    // An unknown item gives this number and not an empty option, so testing for a value alone does
    // not tell whether the item is known.
    return -9999;
}

void Com_itemById::itemDespCallBack(const Event& event) {
    auto id = jsonInt(event.data.value("type_id", platform::Json()));
    bool match = id && mTypeID && *id == *mTypeID;
    // A cell set by name may have no id yet, so the arrived definition is compared by its name.
    if (!match && id && !mName.empty()) {
        const ItemDef* d = kit::itemDefById(*id);
        match = d && d->mName == mName;
    }
    if (!match) return;
    // Copied first, because setID may overwrite the member, and put back at the end, so the
    // callback runs again on each later matching event. The true argument skips the clean, which
    // would drop the id or name being looked up.
    auto cb = onGetItemDef;
    if (mTypeID)
        setID(*mTypeID, cb, true);
    else
        setID(mName, cb, true);
    onGetItemDef = cb;
}

Com_item& Com_itemById::clean(bool forgetPosition) {
    // Id and name go as well, while despSub_ stays, so the next setID can use the subscription it
    // already has.
    mTypeID.reset();
    mName.clear();
    return Com_item::clean(forgetPosition);
}

void Com_itemById::destroy() {
    unsubscribe(despSub_);
    Com_item::destroy();
}
