#pragma once

#include "platform/store/StoreContainer.h"

// The schemas the library's two stores are opened with.
namespace LibrarySchema {

// An account's library: Note, NoteTask, Craft, NoteAttachment,
// AIConversation, AIMessage and the dictation history ("dictations").
StoreContainer::Schema accountSchema();

// The craft catalogue shared by all accounts: CraftType alone.
StoreContainer::Schema catalogueSchema();

} // namespace LibrarySchema
