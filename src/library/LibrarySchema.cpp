/*
 * Decides which entities each of the two stores holds.
 */
#include "library/LibrarySchema.h"

#include "library/AIConversation.h"
#include "library/AIMessage.h"
#include "library/Craft.h"
#include "library/CraftType.h"
#include "library/DictationRecord.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "library/NoteTask.h"

namespace LibrarySchema {

// Both ends of every link are listed together: Note with its tasks, crafts and attachments,
// AIConversation with AIMessage. Only DictationRecord stands alone.
StoreContainer::Schema accountSchema() {
    return {{&Note::entityDescriptor, &NoteTask::entityDescriptor, &Craft::entityDescriptor,
             &NoteAttachment::entityDescriptor, &AIConversation::entityDescriptor,
             &AIMessage::entityDescriptor, &DictationRecord::entityDescriptor},
            1};
}

// CraftType has no links, so it can have its own store.
StoreContainer::Schema catalogueSchema() {
    return {{&CraftType::entityDescriptor}, 1};
}

} // namespace LibrarySchema
