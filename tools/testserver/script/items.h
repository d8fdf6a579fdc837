#pragma once

#include <string>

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
// A level-1 notice to the asking connection.
void notice(const Request& r, const std::string& text);
// A whole-number field of the request, else `otherwise`.
int intField(const Request& r, const char* key, int otherwise = -1);

}  // namespace testserver::script
