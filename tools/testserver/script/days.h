#pragma once

#include "platform/Json.h"

// The hub rows of the day calendars, gift packs, recharge, spending and timed gifts and the
// bought packs, whose answers are in days.cpp.
namespace testserver::script {

platform::Json dayRows();

}  // namespace testserver::script
