#pragma once

#include "app/net/state/CharacterState.h"
#include "app/net/state/ChatState.h"
#include "app/net/state/CombatState.h"
#include "app/net/state/FriendsState.h"
#include "app/net/state/GuildState.h"
#include "app/net/state/ItemsState.h"
#include "app/net/state/LoginState.h"
#include "app/net/state/MailState.h"
#include "app/net/state/MapState.h"
#include "app/net/state/NoticeState.h"
#include "app/net/state/ScriptState.h"
#include "app/net/state/TeamState.h"
#include "app/net/state/TradeState.h"

// The client-side game state of one login: one plain struct per message area, each in its own
// header. The network client's per-login reset is a value-initialisation of this aggregate, so a
// field added to an area is reset with it.
struct GameState : LoginState,
                   ScriptState,
                   ItemsState,
                   CharacterState,
                   MapState,
                   CombatState,
                   FriendsState,
                   ChatState,
                   TeamState,
                   GuildState,
                   TradeState,
                   MailState,
                   NoticeState {};
