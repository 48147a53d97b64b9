/*
 * Maps a sidebar destination to its title and to the filter the library applies for it. Both
 * methods switch over the kind alone; a tag also uses the stored name, unchanged, as title and as
 * filter. The search field is left alone, so HomeViewModel::libraryQuery can add the typed text
 * afterwards.
 */
#include "home/HomeDestination.h"

#include "services/L10n.h"

QString HomeDestination::title() const {
    // The keys without an English text belong to the string tables shared
    // with the other clients; the English stands in where a table lacks them.
    switch (m_kind) {
    case Kind::home:
        return L10n::text(QStringLiteral("mac.home.sidebar.home"), QStringLiteral("Home"));
    case Kind::notes:
        return L10n::text(QStringLiteral("mac.home.allNotes"), QStringLiteral("All notes"));
    case Kind::audio:
        return L10n::text(QStringLiteral("mac.home.audioNotes"), QStringLiteral("Audio notes"));
    case Kind::text:
        return L10n::text(QStringLiteral("mac.home.sidebar.textNotes"), QStringLiteral("Text notes"));
    case Kind::pinned:
        return L10n::text(QStringLiteral("home.filter.starred"), QStringLiteral("Starred"));
    case Kind::tasks:
        return L10n::text(QStringLiteral("noteDetails.tabs.tasks"), QStringLiteral("Tasks"));
    case Kind::trash:
        return L10n::text(QStringLiteral("trash.title"), QStringLiteral("Trash"));
    case Kind::askAI:
        return L10n::text(QStringLiteral("home.askAi.button"), QStringLiteral("Ask AI"));
    case Kind::dictations:
        return L10n::text(QStringLiteral("mac.home.sidebar.dictations"), QStringLiteral("Dictations"));
    case Kind::tag:
        return m_tagName;
    }
    return {};
}

NoteLibraryQuery HomeDestination::query() const {
    NoteLibraryQuery query;
    switch (m_kind) {
    case Kind::audio:
        query.audioOnly = true;
        break;
    case Kind::text:
        query.textOnly = true;
        break;
    case Kind::pinned:
        query.pinnedOnly = true;
        break;
    case Kind::trash:
        query.trashed = true;
        break;
    case Kind::tag:
        query.tag = m_tagName;
        break;
    // Home, notes, tasks, askAI and dictations filter nothing and get the default query. A kind
    // added later would land here too, without the compiler pointing out the missing case.
    default:
        break;
    }
    return query;
}
