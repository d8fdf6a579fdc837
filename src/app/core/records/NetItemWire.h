#pragma once

#include <cstdint>

#include "app/core/records/NetItem.h"

namespace native {
class ByteArray;
}

// Reads one item record in the wire order of the item change notice; the show flag, which travels
// between its fields, goes to showFlag. The message is marked bad when it is short.
NetItem readNetItem(native::ByteArray& m, int32_t& showFlag);
