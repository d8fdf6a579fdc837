#pragma once

namespace services {

// The bottom bar's fold state as the other main-screen layers ask it: the bar's layer
// ("minibottom") implements it; true while the bar is folded (the fight layout).
class FoldState {
public:
    virtual ~FoldState() = default;
    virtual bool getPKState() = 0;
};

}  // namespace services
