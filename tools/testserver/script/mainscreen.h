#pragma once

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"

namespace testserver::script {

// The twelve skill-wheel slot values of a job (100 warrior, 101 mage, 102 taoist): its skills,
// then a potion (type 10002), the rest empty.
platform::Json skillSlotsOf(int job);
// The server settings the main screen reads ("globaldef": the fly shoe on, the third day).
void pushGlobalDef(const Request& r);

}  // namespace testserver::script
