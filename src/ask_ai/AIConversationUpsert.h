#pragma once

#include "ask_ai/AIConversationItem.h"

#include <functional>

class StoreContext;

// Writes one conversation of the server's list into `context`: finds the
// local conversation with the item's id as its server id, or inserts a new
// one, takes over the item's fields and saves. Throws the store's error.
// The library sync provides it (its conversation upsert, which the first
// download of a library uses as well).
using AIConversationUpsert = std::function<void(StoreContext &context, const AIConversationItem &item)>;
