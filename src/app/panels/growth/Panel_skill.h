#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/NetRecords.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/growth/GrowthRules.h"
#include "engine/Geometry.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Com_progressBar;
class UIRichText;

// The skills tab of the role sheet: the job's skills with their levels, what the chosen skill's
// current and next level do and cost, and the upgrade. Its second view, the key wheel, puts skills
// and bag items on the twelve keys of the main screen's skill wheel by dragging, pages the wheel
// by swiping and clears it.
class Panel_skill : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelSkill.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    // The job skill list (built when the screen is built) and the chosen row (from 1).
    const std::vector<SkillDesp>& jobSkills() const { return jobSkills_; }
    int chosenRow() const { return chosenRow_; }
    int chosenSkill() const { return chosenSkill_; }
    bool inert() const { return inert_; }
    // The experience bar of the next level.
    Com_progressBar* expBar() const { return bar_.get(); }
    // The key wheel.
    int page() const { return page_; }
    const platform::Json& keyAssignment() const { return keys_; }
    // The places 1 to 12 (none before the first layout).
    const std::optional<std::array<engine::Vec2, growth::kKeys>>& places() const { return places_; }

private:
    enum class Source { None, Skills, Items };

    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    static std::string skillIcon(int id);
    platform::Json jobSkillIds() const;
    std::string skillName(int id) const;
    void showInfoView();
    void fillSkillList();
    void selectRow(int index, bool automatic);
    void showSkillInfo(const platform::Json& reply);
    void showCosts(const platform::Json& next, bool topLevel);
    void bindButtons();

    // The key wheel.
    void enterWheel();
    void installWheelHandlers();
    void fillSources();
    void drawKeys();
    void layOutKeys();
    void clearKeys(const platform::Json& ids);
    engine::ui::Widget* key(int k) const;
    bool swipeBegan(engine::Vec2 p);
    void swipeEnded(engine::Vec2 p);
    bool dragBegan(engine::Vec2 p);
    void dragMoved(engine::Vec2 p);
    void dragEnded(engine::Vec2 p);
    void clearDragAreas();

    std::vector<SkillDesp> jobSkills_;
    int chosenRow_ = 1;
    int chosenSkill_ = 0;
    bool inert_ = false;
    std::shared_ptr<UIRichText> curDesp_, nextDesp_;
    std::shared_ptr<Com_progressBar> bar_;
    // Counts the replies; also the screen's life token for late callbacks.
    std::shared_ptr<int> replySerial_ = std::make_shared<int>(0);

    platform::Json keys_ = platform::Json::array();
    std::optional<std::array<engine::Vec2, growth::kKeys>> places_;
    int page_ = 1;
    bool handlersInstalled_ = false;
    engine::NodeRef touchLayer_;
    engine::Vec2 swipeBegin_{};
    Source source_ = Source::None;
    int dragId_ = 0;
    engine::NodeRef dragPicture_;
};
