#pragma once

#include <memory>
#include <string>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/shop/ShopKit.h"
#include "app/util/LifeToken.h"
#include "platform/Json.h"

class Com_item;
struct ItemDef;
namespace engine::ui {
class Widget;
}

// The paged event shops: asks its script "onOpen" with `src` on open and draws the `data` of
// every "onOpen" push: the header, then the goods in pages (the view keeps its page), each cell
// completed and its buy button bound once the item's definition is known.
class PagedShop : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& d) override;

protected:
    virtual std::string layoutName() const = 0;
    virtual std::string script() const = 0;
    virtual int rows() const { return 3; }
    virtual int cols() const { return 2; }
    virtual void drawHeader(const platform::Json& data) = 0;
    // The goods in the order shown; positions count from 1 in this list.
    virtual platform::Json goodsOf(const platform::Json& data) const;
    // The cell's texts once the definition is known.
    virtual void drawCell(engine::ui::Widget* cell, const platform::Json& good, const ItemDef& def) = 0;
    // The purchase of a tap on a cell (`position` from 1 in goodsOf).
    virtual shop::Purchase purchaseOf(const platform::Json& good, int position, const ItemDef& def,
                                      engine::ui::Widget* button) = 0;

    // Sends a request with `src` set to the module name.
    void send(platform::Json request) const;
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    void setText(const std::string& name, const std::string& text) const;
    const platform::Json& data() const { return data_; }

private:
    void draw(const platform::Json& data);
    void showCell(engine::ui::Widget* cell, const platform::Json& good, int position);

    shop::GoodsGrid grid_;
    platform::Json data_ = platform::Json::object();
    util::LifeToken life_;  // a count dialog outliving the shop buys nothing
};

// A field as shown (a text as it is, a number in its shortest form).
std::string shownField(const platform::Json& o, const char* key);
