// The VIP screen: a page for each VIP level with its privileges and its one-time gift, the
// recharge still needed for the next level, and on the own level's page the daily
// multiple-experience buff.
#include <string>
#include <utility>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/welfare/PayRules.h"
#include "app/panels/welfare/PayScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_pageViewLarge.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "platform/Checked.h"

using namespace engine::ui;
using platform::Json;

namespace {

// Upper bound on the level pages drawn; draw drops the records after this many.
constexpr int kMaxLevel = 12;
constexpr int kVipDot = 59;

void send(const Json& request) { activity::send(pay::kVipScript, request); }

// A missing key or a value that is no number reads as 0, so a reply without `curlv` is drawn as
// VIP 0 and one without `dbtimes` as a buff not yet taken.
int intOf(const Json& o, const char* key) {
    return o.is_object() && o.contains(key) && o[key].is_number() ? platform::checkedInt<int>(o[key].get<double>()) : 0;
}

// The (item, count) pairs of a level gift; entries that are no pair of an item are left out.
std::vector<std::pair<Json, Json>> giftItems(const Json& awds) {
    // A count that is missing or no number becomes null, which pay::fillItemGrid takes as "set no
    // number on the cell". So [1001, 5] gives the pair (1001, 5), while [1001] gives (1001, null).
    std::vector<std::pair<Json, Json>> out;
    if (!awds.is_array()) return out;
    for (const Json& a : awds) {
        if (!a.is_array() || a.empty() || !(a[0].is_string() || a[0].is_number())) continue;
        out.emplace_back(a[0], a.size() > 1 && a[1].is_number() ? a[1] : Json());
    }
    return out;
}

}  // namespace

// Opening the panel sends reqVipInfo, and the resVipInfo reply drives the whole drawing:
// handlePanelData passes its `result` to draw, which fills the header and hands the level records
// to the page grid, and the grid calls drawPage for a page. The buttons of a page only send
// requests; the panel changes its own state on a reply, not on a tap.
class Panel_vip : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return pay::loadWithModel("uilayout/UI_vip.csb"); }

    void onOpen(const PanelEvent&) override {
        send({{"cmd", "reqVipInfo"}});
        if (auto* b = pay::find<Button>(*this, "btn_right"))
            b->addClickEventListener([this](Widget*) {
                if (auto g = grid()) g->scrollToNextPage();
            });
        if (auto* b = pay::find<Button>(*this, "btn_left"))
            b->addClickEventListener([this](Widget*) {
                if (auto g = grid()) g->scrollToPrevPage();
            });
        if (auto* b = pay::find<Button>(*this, "btn_cz"))
            b->addClickEventListener([this](Widget*) { pay::switchTo(*this, "Panel_chongzhi", "Panel_vip"); });
        pay::oneTimeDotOff(kVipDot);
    }

    void handlePanelData(const Json& d) override {
        // Replies to other commands are ignored, and a `result` that is no object leaves the
        // screen as it was.
        if (!d.is_object() || d.value("cmd", std::string()) != "resVipInfo") return;
        const Json r = d.value("result", Json());
        if (r.is_object()) draw(r);
    }

private:
    // Null until draw has created the grid on `page_vip`. Besides serving the arrows, this tells
    // draw whether it is building the grid for the first time.
    std::shared_ptr<Com_pageViewLarge> grid() const { return Com_pageViewLarge::getWidget(pay::find(*this, "page_vip")); }

    void draw(const Json& r) {
        const int curlv = intOf(r, "curlv");
        pay::setImage(pay::find(*this, "img_vipbig"), "img_umb_" + std::to_string(curlv) + ".png");
        pay::setText(pay::find(*this, "txt_needmoney"), items::shownValue(r.value("needmoney", Json(0))) + "元");
        pay::setText(pay::find(*this, "txt_viplv"), "V" + items::shownValue(r.value("nextlv", Json(0))));
        pay::showProgress(*this, "img_barbg", "txt_progress", r);

        // Level pages: records only, at most the highest level.
        Json pages = Json::array();
        if (r.contains("vipinfos") && r["vipinfos"].is_array())
            for (const Json& p : r["vipinfos"])
                if (p.is_object() && int(pages.size()) < kMaxLevel) pages.push_back(p);
        // The header above is already updated at this point, so a layout without the page view
        // still shows level, recharge and progress.
        auto* pv = pay::find<PageView>(*this, "page_vip");
        if (!pv) return;
        Com_pageViewLarge::Options o;
        // The page model is handed over only while no grid exists; a later reply redraws through
        // the grid that is already there.
        if (!grid()) {
            if (auto* model = pay::find(*this, "item_model")) o.itemModel = std::static_pointer_cast<Widget>(model->self());
        }
        o.repeatX = 1;
        o.repeatY = 1;
        o.noBackToFront = true;
        // Only the first drawing asks for a page, the own level's. A later resVipInfo leaves the
        // jump unset, so a refresh does not itself ask to move the player off the page being read.
        if (!drawn_) o.jumpToPage = pay::firstPage(curlv, int(pages.size()));
        drawn_ = true;
        const int dbtimes = intOf(r, "dbtimes");
        // The level and the buff count are captured by value, and drawPage is static, so drawing a
        // page needs nothing from the panel or from the reply once draw has returned.
        Com_pageViewLarge::create(pv, pages, o, [curlv, dbtimes](Widget* cell, const Json& page, int i, Com_pageViewLarge&) {
            drawPage(cell, page, i, curlv, dbtimes);
        });
    }

    // Draws one level page: i is the page's number, which decides the button states against curlv,
    // while the pictures follow the record's own `vlv` and fall back to i. With no `vlv` on page 4
    // the names are img_vip4.png and img_vipx4.png.
    static void drawPage(Widget* cell, const Json& page, int i, int curlv, int dbtimes) {
        if (!cell || !page.is_object()) return;
        const std::string vlv = items::shownValue(page.value("vlv", Json(i)));
        pay::setImage(kit::find(cell, "img_vipmin"), "img_vip" + vlv + ".png");
        pay::setImage(kit::find(cell, "img_libao"), "img_vipx" + vlv + ".png");

        // The rich text is made once per cell; its text is set a frame later.
        if (Widget* bg = kit::find(cell, "img_txtbg")) {
            if (!bg->getChildByName("rich_tequan")) {
                // The text is 20 narrower than its background and starts at x 10, which leaves 10
                // on either side: a width of 300 gives a text of 280. The anchor at the top left
                // lets longer text grow downwards from a fixed first line.
                auto rich = UIRichText::create({{"width", bg->getContentSize().width - 20}, {"fontSize", 18}}, bg);
                rich->setName("rich_tequan");
                rich->setAnchorPoint({0, 1});
                rich->setPosition({10, bg->getContentSize().height - 22});
            }
            // The callback runs after this function has returned, when the cell may already be
            // gone. It therefore holds a NodeRef, whose lock then yields null, and its own copy of
            // the text.
            engine::NodeRef ref(bg->getChildByName("rich_tequan"));
            const std::string text = pay::privilegeText(page.value("desp", Json()), i);
            engine::director().scheduler().scheduleOnce(
                [ref, text] {
                    if (auto* rt = dynamic_cast<UIRichText*>(ref.lock().get())) rt->setString(text);
                },
                0, bg);
        }
        // Two columns and at least two rows, so up to four gifts fit the box and a fifth makes it
        // scroll.
        pay::fillItemGrid(kit::find(cell, "list_award"), giftItems(page.value("awds", Json())), 2, 2);

        if (auto* get = kit::find<Button>(cell, "btn_get")) {
            activity::ButtonDraw b;
            b.title = get->getTitleText();
            b.lock = 0;
            switch (pay::giftState(i, curlv, page.value("con", Json()))) {
                case pay::Gift::Claimable:
                    b.glow = "btn_big2";
                    b.onTap = [i](Widget* w) {
                        // The glow goes at the tap, before any reply; the button's state itself
                        // changes only when a page is drawn again.
                        pay::removeGlow(w);
                        send({{"cmd", "reqVipLibao"}, {"index", i}});
                    };
                    break;
                case pay::Gift::Locked:
                case pay::Gift::Claimed:
                    b.look = activity::Look::Disabled;
                    break;
            }
            activity::drawButton(get, b);
        }
        if (auto* bei = kit::find<Button>(cell, "btn_get_bei")) {
            // The buff button belongs to the own level's page alone. Visibility is set both ways
            // on each drawing, because a cell may have been drawn before with another level.
            bei->setVisible(i == curlv);
            if (i == curlv) {
                activity::ButtonDraw b;
                b.title = bei->getTitleText();
                b.lock = 0;
                // With the buff already taken today the button stays tappable but dimmed, and a
                // tap shows a local notice instead of sending reqDuobei.
                if (dbtimes > 0) {
                    b.look = activity::Look::Dimmed;
                    b.onTap = [](Widget*) {
                        if (auto net = screen::ctx().net()) net->notices().alertLocalMsg("今日已领取多倍经验");
                    };
                } else {
                    b.onTap = [](Widget*) { send({{"cmd", "reqDuobei"}}); };
                }
                activity::drawButton(bei, b);
            }
        }
    }

    // Set by the first drawing that finds the page view; from then on draw requests no page jump.
    bool drawn_ = false;
};

CLIENT_REGISTER_PANEL(Panel_vip)
