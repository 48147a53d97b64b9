/*
 * Builds the store fetch for a note list. A condition that is switched off becomes a default
 * Predicate, so the parts can be joined without special cases.
 */
#include "library/NoteLibraryQuery.h"

using Store::Predicate;
using Store::SortDescriptor;

namespace {

Predicate titleMatches(const QString &search) {
    return search.isEmpty() ? Predicate() : Predicate::contains(QStringLiteral("title"), search);
}

} // namespace

Predicate NoteLibraryQuery::trashPredicate() const {
    return Predicate::isTrue(QStringLiteral("isTrashed")) && titleMatches(search);
}

Predicate NoteLibraryQuery::libraryPredicate() const {
    // Only an absent `tag` turns the tag filter off; an empty one is still compared, unlike an
    // empty `search`.
    const Predicate pinned = pinnedOnly ? Predicate::isTrue(QStringLiteral("isPinned")) : Predicate();
    // An absent tag name never equals a given tag.
    const Predicate tagged = tag ? Predicate::equals(QStringLiteral("tagName"), *tag) : Predicate();
    return ((Predicate::isNotTrue(QStringLiteral("isTrashed")) && pinned) && tagged) && titleMatches(search);
}

Store::FetchDescriptor NoteLibraryQuery::fetchDescriptor(std::optional<qint64> limit, qint64 offset) const {
    // The caller applies `audioOnly` and `textOnly` after this limit, so a page of 30 may show
    // fewer notes without being the last one.
    return Store::FetchDescriptor(trashed ? trashPredicate() : libraryPredicate(),
                                  {SortDescriptor(QStringLiteral("lastEdited"), SortDescriptor::Descending),
                                   SortDescriptor(QStringLiteral("timestamp"), SortDescriptor::Descending)},
                                  limit, offset);
}
