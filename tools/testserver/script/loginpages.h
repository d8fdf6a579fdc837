#pragma once

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"

// The activity hub's fifteen-day login and online-time pages, whose answers are in loginpages.cpp.
namespace testserver::script {

// Their hub rows.
platform::Json loginPageRows();
// The hub's "onOpen" of the online-time page; false for any other page.
bool openLoginPage(Router& router, const Request& request);

}  // namespace testserver::script
