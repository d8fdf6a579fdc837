#pragma once

// Every action kind of the engine.
#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
