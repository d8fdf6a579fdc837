#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/records/ItemDef.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/ui/WidgetFwd.h"
#include "platform/Json.h"

class Com_item;
namespace native {
class LogicMap;
}

// Screen-side conveniences of the widget kit (`clickUrl` lives with the action links).
namespace MyUtil {

// ---- item cells and item texts ----
// The item cell under parent: parent itself when it is a cell, else its child "Com_item", else a
// new definition cell of that name. With an id or name the cell is set to it and onDefinition
// runs once the definition is held (at once when it already is).
Com_item* showItem(engine::Node* parent, const platform::Json& idOrName = nullptr,
                   std::function<void(Com_item&, const ItemDef&)> onDefinition = {});
struct ShowByPosOptions {
    std::optional<bool> isOtherPlayer;
    bool noListenItemChange = false;
};
Com_item* showItemByPos(engine::Node* parent, const platform::Json& pos = nullptr, ShowByPosOptions options = {});
// The definition held now; with onDefinition it also waits up to 0.5 s for it.
const ItemDef* getItemDef(const platform::Json& idOrName, std::function<void(const ItemDef&)> onDefinition = {});
// Flies copies of the cells to the bag button; order 1 flies the last cell first.
void flyItemsToBag(const std::vector<Com_item*>& cells, int order = 0);
// The flight time of the n-th flight (from 1).
inline double flyTimeOf(int n) { return 0.75 + 0.09 * n; }
// "##name##" markers of chat lines turned into an item icon and a tips link.
std::string execItemString(const std::string& text, int w = 25, int h = 25);
// Known item names coloured; only text outside tags is touched, longer names first.
std::optional<std::string> checkItemColorInMsg(const platform::Json& text);
std::string checkItemColorInMsg(const std::string& text);

// ---- tap guards ----
// The tag of delayEnabled's running pause.
inline constexpr int kTagDelayEnabled = 9201;
engine::Node* delayEnabled(engine::Node* widget, double seconds = 0.3, bool noGray = false);
bool checkCanClick(int64_t gapMs = 350);
bool checkCanClick2(int64_t gapMs = 500);
// Forgets both tap time stamps (a reload of the module).
void resetClickTimes();
// A screen-sized transparent layer that claims touches without swallowing them and reports
// every touch end.
engine::Node* clickOtherPlace(engine::Node* widget, std::function<void(engine::Vec2)> onTouchEnd, int zOrder = -1);

// ---- layout ----
struct RowOptions {
    std::optional<float> startX;
};
void arrangeInRow(const std::vector<engine::Node*>& widgets, float gap = 0, RowOptions options = {});
void arrangeInRowRight(const std::vector<engine::Node*>& widgets, float gap = 0, RowOptions options = {});
// A row of count clones of the model (anchor (0, 0), x = j * (w + gap) + offset) in an
// untouchable container of width w * count + gap * (count - 1). A grid's cells pass their
// touches on to the scrolling view below (cellsPassTouches).
std::pair<std::shared_ptr<engine::ui::Layout>, std::vector<engine::ui::WidgetPtr>>
createOneRow(engine::ui::Widget* model, int count, float gap = 0, float offset = 0, bool cellsPassTouches = false);
// A widget kind's own copy: item cells are made afresh, others cloned.
engine::ui::WidgetPtr cloneWidget(engine::ui::Widget* model);

// ---- grid cells (page views and list tables) ----
// An item cell emptied, and its tips shown (tips or the double-tap rule); other widgets: nothing.
void cleanItemCell(engine::ui::Widget* cell);
void showItemCellTips(engine::ui::Widget* cell);
bool isItemCell(const engine::Node* cell);
// The grid's copy of the model: visible, anchor (0, 0), its "img_selected" hidden.
engine::ui::WidgetPtr copyModel(const engine::ui::Widget& model);
// A cell showing entry `index`: tagged with it and shown; a tap selects it (select answers false
// when its grid is gone) and then shows an item cell's tips.
void bindGridCell(engine::ui::Widget* cell, int index, std::function<bool(int index)> select);
// A cell without an entry: an item cell is emptied.
void cleanGridCell(engine::ui::Widget* cell);
// Shows one cell's selection state: "img_selected" exactly on the selected cell and a button's
// pressed look.
void showSelected(engine::ui::Widget* cell, bool selected);
// Number of entries of a data array (0 for anything else).
inline int count(const platform::Json& data) { return data.is_array() ? int(data.size()) : 0; }
inline int ceilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

// ---- numbers and countdowns ----
engine::ui::Text* checkTextColor(engine::ui::Text* label, bool ok, std::optional<engine::Color3B> okColour = {},
                                 std::optional<engine::Color3B> badColour = {});
using NumberFormat = std::function<std::string(double)>;
struct CountDownOptions {
    std::optional<float> posX, posY;
};
engine::ui::Text* showCountDown(engine::ui::Text* label, std::optional<double> seconds, NumberFormat format = {},
                                std::function<void()> onEnd = {}, CountDownOptions options = {});
void runNumber(engine::ui::Text* label, const platform::Json& from, const platform::Json& to, double seconds = 1,
               int steps = 49, NumberFormat format = {});
// The step and tick count of runNumber for a count from `from` to `to`.
std::pair<int64_t, int64_t> runNumberSteps(int64_t from, int64_t to, int steps = 49);
// Short number with 万 and 亿: a number below 10000, else a text; "" for a value that is no number.
platform::Json formatNum(const platform::Json& value, int precision = 0);

// ---- pictures and states ----
engine::Node* loadMoneyTexture(engine::Node* image, const std::string& kind);
engine::Node* loadTextureToVirutalSize(engine::Node* view, const std::string& name);
engine::Node* loadBigTexture(engine::Node* view, const std::string& name, bool keepSize = false);
void setSpriteGray(engine::Node* sprite, bool gray);
void setGray(engine::Node* widget, bool gray);
engine::Node* setAlreadyGot(engine::Node* widget, bool got, const std::string& picture = "img_calingqu.png");
engine::Node* FadeIn(engine::Node* widget, double seconds = 0.15, uint8_t startOpacity = 0);

// ---- effects ----
struct BinEffectOptions {
    std::optional<engine::Vec2> align;
    std::optional<float> rotation, scale, scaleX, scaleY;
    std::optional<engine::Vec2> offset;
    // A pair of factors, or additive when only `additive` is set.
    std::optional<std::pair<int, int>> blend;
    bool additive = false;
    int loop = 0;
    bool typeJpg = false;
};
engine::Node* showBinEffect(const std::string& effectId, engine::Node* widget, BinEffectOptions options = {},
                            std::function<void()> onEnd = {}, std::function<void()> beforeStart = {});
void removeBinEffectFrom(engine::Node* widget);
std::optional<bool> hasBinEffect(engine::Node* widget);

// ---- appearance pictures ----
void showCloth(engine::Node* sprite, int resourceId);
void showFashionCloth(engine::Node* sprite, int resourceId);
void showWeapon(engine::Node* sprite, int resourceId);
void showFashionWeapon(engine::Node* sprite, int resourceId);
void showWing2(engine::Node* sprite, std::optional<int> stage);

// ---- appearance animations ----
struct BinClothOptions {
    std::optional<engine::Vec2> pos;  // where a new preview sprite goes; default the widget's centre
    float offX = 0, offY = 0;         // added to the home position
    int dir = 4;
    int state = 0;  // STATE_IDLE
    float scale = 1;
    double delay = 0.055;  // seconds per frame
    std::string cType;     // "wing" for wings
};
// Plays the frames of a look (look id * 100 + state) on a preview sprite: the widget itself when
// it is a sprite, else its child "__ClothSprite__". The sprite keeps its first position as home.
// With onCycleEnd the animation stops after one full cycle and calls it; else it loops. Without
// frames the sprite is only placed and scaled.
engine::Node* showBinCloth(engine::Node* widget, int lookId, BinClothOptions options = {},
                           std::function<void()> onCycleEnd = {});
// The animated wing of a stage: the look 1000 + stage of the wing frames.
void showWing(engine::Node* sprite, std::optional<int> stage, BinClothOptions options = {});

// ---- map ----
// On a map whose no-interaction switch is 1 wings are hidden (G_ShieldWing 1); elsewhere the
// setting "ShieldWing" applies. Nothing while the native game client has no map.
void checkShenMiRen();
void checkShenMiRen(const native::LogicMap* map);

}  // namespace MyUtil
