#pragma once

#include "testserver/script/ScriptRouter.h"

// The answers of the bag, warehouse and role screens: bag-slot purchases, the warehouse pages by
// VIP level, the wing stage of the role page and the magic-weapon boosts.
namespace testserver::script {

// What the item area keeps of one connection.
struct ItemsLedger {
    int bagAdd = 0;     // bag slots bought
    int vip = 0;        // decides the usable warehouse pages
    int wingStage = 3;
};
ItemsLedger& itemsLedger(int session);
// The usable warehouse pages of a VIP level: 1 + vip / 2, at most 4, of 4 shown.
int depotPagesOfVip(int vip);

}  // namespace testserver::script
