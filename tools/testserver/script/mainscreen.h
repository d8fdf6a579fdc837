#pragma once

#include <functional>

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"

namespace testserver::script {

// The twelve skill-wheel slot values of a job (100 warrior, 101 mage, 102 taoist): its skills,
// then a potion (type 10002), the rest empty.
platform::Json skillSlotsOf(int job);
// The job of the role of a session number, for the wheel's answer (warrior when not set).
std::function<int(int session)>& roleJobSource();
// The server settings the main screen reads ("globaldef": the fly shoe on, the third day).
void pushGlobalDef(const Request& r);

}  // namespace testserver::script
