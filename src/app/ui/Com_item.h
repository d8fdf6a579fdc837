/*
 * Declares two item cells that share one set of view parts. The base cell finds its item through a
 * bound position and keeps a change subscription for it, while the derived cell works from a type
 * id or name and waits for the definition to arrive. Drawing state such as the shown number, the
 * icon name and the drawn type lives in the base, and the derived class steers it by overriding
 * the virtual lookups getItemID and getNetItem. Both also override their cleaning, teardown and
 * copying, because the derived cell has its own subscription and identity to look after.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/net/EventBus.h"
#include "app/core/records/ItemDef.h"
#include "app/core/records/NetItem.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "platform/Json.h"

// The square item cell (70 x 70, anchored at its lower-left corner) bound to an item position
// of the own items or, in other-player mode, of the inspected player's equipment. It redraws on
// every change at its position. Setters return the cell so that calls chain.
class Com_item : public engine::ui::Layout {
public:
    using Ptr = std::shared_ptr<Com_item>;
    using DefCallback = std::function<void(Com_item& cell, const ItemDef& def)>;
    using DoubleClick = std::function<void(Com_item& cell, const platform::Json& param)>;
    static constexpr float kSize = 70;

    Com_item();
    ~Com_item() override;
    // A position cell; bound to `pos` when given.
    static Ptr create(std::optional<int> pos = std::nullopt);
    std::string getDescription() const override { return "Com_item"; }
    // A new empty cell of the same class; nothing is copied.
    virtual Ptr cloneCell() const;

    // Takes the position as Json, whereas getPos() answers with an optional int, so an unbound
    // cell differs from one bound to position 0.
    Com_item& setPos(const platform::Json& pos, bool noListen = false);
    std::optional<int> getPos() const { return mPos; }
    // Callers must test the result: a definition cell has no record and answers null.
    virtual const NetItem* getNetItem() const;
    Com_item& hideNoItem(bool hide);
    virtual std::optional<int> getItemID() const;
    Com_item& setItemInfo(const ItemDef* def, const NetItem* record = nullptr);
    void handleItemChange(const Event& event);
    void setColorEffectVisible(bool visible);

    void add_child(const engine::NodePtr& node);
    engine::Node* get_child(const std::string& name) const;
    Com_item& remove_child(const std::string& name);
    Com_item& set_var(const std::string& name, platform::Json value);
    const platform::Json* get_var(const std::string& name) const;
    void reset();
    void cleanContainer();
    Com_item& setNumColor(const engine::Color3B& c);
    Com_item& set_touch_enabled(bool on);
    bool isTipsEnabled() const { return tipsEnabled_; }
    // Stores the value and redraws nothing. The inline setters for the compare flag, cleanPos and
    // glowOff work the same way, so set them before the call that draws.
    Com_item& setTipsType(int kind) { tipsType_ = kind; return *this; }
    int getTipsType() const { return tipsType_; }
    Com_item& setTipsCompare(int flag) { compare_ = flag; return *this; }
    int getTipsCompare() const { return compare_; }
    Com_item& setIcon(const std::string& name);
    Com_item& cleanIcon();
    Com_item& setDesp(const platform::Json& text, std::optional<float> fontSize = {},
                      std::optional<engine::Color3B> color = {}, std::optional<engine::Color3B> outline = {},
                      std::optional<float> x = {}, std::optional<float> y = {},
                      std::optional<engine::Vec2> anchor = {});
    // Leaving out x or y is not the same as passing 0: an empty optional tells the method that no
    // coordinate was given.
    Com_item& setNum(const platform::Json& count, bool force = false, std::optional<float> x = {},
                     std::optional<float> y = {});
    Com_item& setBg(const std::string& image);
    Com_item& clearBg(bool keepGlow = false);
    void setLocked(bool locked, const std::string& image = "");
    Com_item& setBindLock(bool on, const std::string& image = "");
    Com_item& setFlagNosale(bool on, const std::string& image = "");
    Com_item& setFlagOnly(bool on, const std::string& image = "");
    Com_item& setFlagRare(bool on, const std::string& image = "");
    Com_item& setFlag(bool on, const std::string& flagType, const std::string& image = "");
    // false removes the badge; a class id (default the own class) shows it.
    Com_item& setEquipJob(std::optional<int> classId, bool on = true);
    Com_item& setEquipShen(bool on = true);
    Com_item& setEquipSheng(bool on = true);
    Com_item& setSelected(bool selected, const platform::Json& params = platform::Json::object());
    // Despite its name this returns a node pointer, not a bool. It still works as a condition,
    // with null meaning not selected.
    engine::Node* isSelected() const;
    bool isLocked() const { return locked_; }
    Com_item& setOtherPlayer(bool on);
    bool isOtherPlayer() const { return other_; }
    Com_item& addDoubleClickEventListener(DoubleClick handler, platform::Json param = nullptr);
    void clickHandler();
    Com_item& resumeTips();
    // A tap behaviour that replaces clickHandler (list views select first).
    void setTapBehaviour(std::function<void()> fn);
    Com_item& setBrightStyle(int style, std::optional<double> delay = {});
    int getBrightStyle() const;
    Com_item& setItemBgVisible(bool visible);
    // Goes straight to clickHandler() and tests neither tipsEnabled_ nor tap_ on the way.
    void showTips() { clickHandler(); }
    Com_item& setUpArrow(bool on, const std::string& image = "");
    Com_item& setCleanPos(bool on) { cleanPos_ = on; return *this; }
    // The default argument is chosen by the static type of the caller, so overrides must repeat
    // the same default or the result would depend on the pointer type used.
    virtual Com_item& clean(bool forgetPosition = false);
    virtual void destroy();
    Com_item& setGlowOff(bool off) { glowOff_ = off; return *this; }

    // Parts, for screens and tests.
    engine::ui::Widget* root() const { return root_.get(); }
    engine::ui::ImageView* bg() const { return bg_; }
    engine::ui::ImageView* icon() const { return icon_; }
    // Null as long as the cell holds no count text; the same goes for despText().
    engine::ui::Text* countText() const { return count_.get(); }
    engine::ui::Text* despText() const { return desp_.get(); }
    // Empty means that no number is held, which is different from a held 0.
    std::optional<double> shownNum() const { return num_; }
    const std::string& iconName() const { return iconName_; }
    std::optional<int> drawnTypeId() const { return drawnType_; }
    // Handle 0 stands for no subscription, the value the handle fields start with.
    bool hasItemChangeSubscription() const { return itemSub_ != 0; }

    bool cloneCopiesChildren() const override { return false; }
    // The count text for a count above 1: "10W", "12.3W" from 100000 on, else the number.
    static std::string countText(double n);

protected:
    // Each class overrides this so that a copy has the class of its source. A further subclass
    // needs its own override, or its copies would be plain base cells.
    engine::ui::WidgetPtr makeEmptyCopy() const override;
    void build();
    // Subscribes to an event on the kit's bus; the subscription ends with the cell.
    ListenerHandle subscribe(const std::string& name, std::function<void(Event&)> fn);
    // Takes the handle by reference, so the stored field itself can be changed and need not keep a
    // stale number.
    void unsubscribe(ListenerHandle& h);
    bool emptyItem_ = false;
    std::optional<int> drawnType_;

private:
    engine::ui::ImageView* badge(const std::string& name, const std::string& image);
    void runLater(double seconds, int tag, std::function<void()> fn);

    engine::ui::WidgetPtr root_;
    // Plain pointers that own nothing. They stay valid just as long as the node tree keeps the
    // views alive, so whatever removes a view must also null its pointer.
    engine::ui::ImageView* bg_ = nullptr;
    engine::ui::ImageView* icon_ = nullptr;
    std::optional<int> mPos;
    bool other_ = false;
    bool tipsEnabled_ = true;
    int tipsType_ = 0;
    int compare_ = 0;
    platform::Json vars_ = platform::Json::object();
    // Node references have to be locked before use, so an entry here does not keep its child alive
    // and may turn out empty.
    std::map<std::string, engine::NodeRef> container_;
    std::optional<double> num_;
    std::string iconName_;
    bool glowOff_ = false;
    std::optional<int> glowType_;
    engine::NodeRef glowNode_;
    // Owned by the cell itself, so the texts outlive a removal from the node tree, unlike bg_ and
    // icon_.
    std::shared_ptr<engine::ui::Text> count_, desp_;
    std::optional<engine::Color3B> pendingNumColor_;
    DoubleClick doubleClick_;
    std::optional<int64_t> firstTap_;
    bool hideNoItem_ = false;
    bool cleanPos_ = false;
    // Has three states: unset, false and true. Test has_value() before reading the flag.
    std::optional<bool> noListenMark_;
    bool locked_ = false;
    void waitForDefinition(int typeId);
    ListenerHandle itemSub_ = 0;
    ListenerHandle waitDesp_ = 0;
    // A weak_ptr<void> can tell whether its source still lives but gives no access to it. The
    // plain busOf_ pointer beside it cannot tell this by itself.
    std::weak_ptr<void> busLife_;
    EventBus* busOf_ = nullptr;
    std::function<void()> tap_;
};

// The definition cell: shows an item definition by type id or name, drawn when it arrives.
class Com_itemById : public Com_item {
public:
    using Ptr = std::shared_ptr<Com_itemById>;
    Com_itemById() = default;
    ~Com_itemById() override;
    static Ptr create(const platform::Json& idOrName = nullptr, DefCallback callback = {}, bool emptyItem = false);
    std::string getDescription() const override { return "Com_itemById"; }
    Com_item::Ptr cloneCell() const override;

    // Returns the derived type while the base setters return Com_item&, so in a chain setID() must
    // come first: setID(7).setNum(2) compiles, setNum(2).setID(7) does not.
    Com_itemById& setID(const platform::Json& idOrName, DefCallback callback = {}, bool noClean = false);
    std::string getItemName() const;
    std::optional<int> getItemID() const override;
    const NetItem* getNetItem() const override { return nullptr; }
    void itemDespCallBack(const Event& event);
    Com_item& clean(bool forgetPosition = false) override;
    void destroy() override;
    std::optional<int> typeId() const { return mTypeID; }

protected:
    engine::ui::WidgetPtr makeEmptyCopy() const override;

private:
    std::optional<int> mTypeID;
    std::string mName;
    DefCallback onGetItemDef;
    // Separate from the handles in the base class, which are private there, so this class must end
    // this subscription itself.
    ListenerHandle despSub_ = 0;
};

// Whether a node is an item cell of either class.
Com_item* asItemCell(engine::Node* node);
