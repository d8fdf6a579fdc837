#pragma once

#include <string>

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"

// The treasure hunt's answers (lottery.cpp) that other areas call.
namespace testserver::script {

// The wish choice of the item-tips action "choseXuyuanItem": kept, and marked on the choice screen.
void lotteryChoseWish(Router& router, const Request& r);
// The open event of the result and wish-pool screens for local play; null for other screens.
platform::Json lotteryDemoEvent(const std::string& panel);

}  // namespace testserver::script
