/*
 * Gives the rest of the program typed access to the main-screen layers without holding on to them.
 * Most lookups first ask for a provided live instance, then fall back to the panel registered
 * under a key. Each answer may be null, so callers must test it.
 */
#include "app/services/MainScreen.h"

#include "app/manager/LayerManager.h"
#include "app/services/Provided.h"

namespace services {

namespace {
template <class T>
T* loaded(const std::string& key) {
    LayerManager* lm = LayerManager::current();
    if (!lm) return nullptr;
    Panel* p = lm->getPanelByName(key);
    // A panel that has no widget yet counts as not loaded, and one of another class gives null
    // through the cast.
    return p && p->getWidget() ? dynamic_cast<T*>(p) : nullptr;
}
template <class T>
T* layer(const std::string& key) {
    if (T* provided = live<T>()) return provided;
    return loaded<T>(key);
}
}  // namespace

BottomBar* bottomBar() { return layer<BottomBar>("minibottom"); }
TopBar* topBar() { return layer<TopBar>("minitop"); }
SkillWheel* skillWheel() {
    if (SkillWheel* w = live<SkillWheel>()) return w;
    return layer<SkillWheel>("miniskill");
}
FightButtons* rightCenter() { return layer<FightButtons>("rightcenter"); }
// Several layers follow the fold: only the one of that key answers.
FoldFollower* foldFollower(const std::string& key) { return loaded<FoldFollower>(key); }
ExpCelebration* expCelebration() { return layer<ExpCelebration>("Panel_addexp"); }
MiniMap* miniMap() { return layer<MiniMap>("minimap"); }

}  // namespace services
