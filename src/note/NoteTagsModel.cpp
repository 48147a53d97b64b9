/*
 * Serves QML the tag menu and new-tag sheet of one note and turns choices there into note updates.
 * The note arrives through the tools and the account's tags through the home model; a change on
 * either side becomes menuChanged, on which the view reads label, symbol and items afresh.
 * Removing, choosing and creating a tag all end in changeTag, which sends the update through the
 * home model. The sheet's open state, typed name and running creation share sheetChanged.
 */
#include "note/NoteTagsModel.h"

#include "backend/TagItem.h"
#include "home/HomeViewModel.h"
#include "library/Note.h"
#include "platform/async/LifetimeGuard.h"
#include "platform/core/ShownText.h"
#include "platform/store/StoreObjectWatcher.h"
#include "services/L10n.h"

namespace {

// Spaces and tabs only: a name of line breaks passes the button (the model
// then creates nothing).
QString trimSpacesAndTabs(const QString &text) {
    // The kept part is the half-open range from begin to end: a tab, a space, "work" and a space
    // give begin 2 and end 6, so mid(2, 4) returns "work". A text of blanks alone ends with begin
    // equal to end and comes back empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t';
    };
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

} // namespace

NoteTagsModel::NoteTagsModel(QObject *parent) : QObject(parent) {}

NoteTagsModel::~NoteTagsModel() = default;

void NoteTagsModel::setNote(Note *note) {
    if (m_note == note) {
        return;
    }
    // The watcher belongs to the former note, so it goes before the pointer moves on.
    m_watch.reset();
    m_note = note;
    if (m_note) {
        m_watch = std::make_unique<StoreObjectWatcher>(m_note.data());
        m_watch->on(&Note::tagNameChanged, [this] { Q_EMIT menuChanged(); });
    }
    Q_EMIT noteChanged();
    Q_EMIT menuChanged();
}

void NoteTagsModel::setTools(NoteToolsViewModel *tools) {
    if (m_tools == tools) {
        return;
    }
    m_tools = tools;
    // Null tools clear the note as well, which turns the label back into the add-tag text.
    setNote(tools ? tools->note() : nullptr);
}

void NoteTagsModel::setHome(HomeViewModel *home) {
    if (m_home == home) {
        return;
    }
    if (m_home) {
        // The null signal and slot match every connection from the old home to this model; left in
        // place, a replaced home would go on refreshing the menu.
        disconnect(m_home, nullptr, this, nullptr);
    }
    m_home = home;
    if (m_home) {
        connect(m_home, &HomeViewModel::tagsChanged, this, &NoteTagsModel::menuChanged);
    }
    Q_EMIT homeChanged();
    Q_EMIT menuChanged();
}

bool NoteTagsModel::tagsEnabled() const {
    return m_home && m_home->tagsEnabled();
}

QString NoteTagsModel::label() const {
    const std::optional<QString> tagName = m_note ? m_note->tagName() : std::nullopt;
    return tagName ? *tagName : L10n::text(QStringLiteral("tags.addTag"));
}

QString NoteTagsModel::removeSymbol() const {
    return m_note && m_note->tagName() ? QStringLiteral("tag.slash") : QStringLiteral("checkmark");
}

QVariantList NoteTagsModel::items() const {
    QVariantList list;
    if (!m_home) {
        return list;
    }
    const std::optional<QString> current = m_note ? m_note->tagName() : std::nullopt;
    for (const TagItem &tag : m_home->tags()) {
        // The note knows its tag by name, so the check compares the raw names exactly, before
        // ShownText prepares the one for display.
        const bool checked = current && *current == tag.name;
        list.append(QVariantMap{
            {QStringLiteral("id"), tag.id},
            {QStringLiteral("name"), ShownText::title(tag.name)},
            {QStringLiteral("checked"), checked},
            {QStringLiteral("symbol"), checked ? QStringLiteral("checkmark") : QStringLiteral("tag")}});
    }
    return list;
}

void NoteTagsModel::setShowingNewTag(bool showing) {
    if (m_showingNewTag != showing) {
        m_showingNewTag = showing;
        Q_EMIT sheetChanged();
    }
}

void NoteTagsModel::setNewTagName(const QString &name) {
    if (m_newTagName != name) {
        m_newTagName = name;
        Q_EMIT sheetChanged();
    }
}

bool NoteTagsModel::canCreate() const {
    return !m_isCreating && !trimSpacesAndTabs(m_newTagName).isEmpty();
}

QVariantMap NoteTagsModel::texts() const {
    return {
        {QStringLiteral("addTag"), L10n::text(QStringLiteral("tags.addTag"))},
        {QStringLiteral("removeTag"), L10n::text(QStringLiteral("tags.removeTag"))},
        {QStringLiteral("sheetTitle"), L10n::text(QStringLiteral("tags.title"))},
        {QStringLiteral("fieldName"), L10n::text(QStringLiteral("tags.fieldName"))},
        {QStringLiteral("cancel"), L10n::text(QStringLiteral("common.cancel"))},
        {QStringLiteral("create"), L10n::text(QStringLiteral("mac.common.create"), QStringLiteral("Create"))},
    };
}

void NoteTagsModel::removeTag() {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    changeTag(std::nullopt);
}

void NoteTagsModel::assignTag(qint64 tagID) {
    if (!m_home) {
        return;
    }
    for (const TagItem &tag : m_home->tags()) {
        if (tag.id == tagID) {
            // The tag is passed by value, so the running change doesn't depend on the home's list.
            // An id that is not in the list changes nothing.
            changeTag(tag);
            return;
        }
    }
}

void NoteTagsModel::createTag() {
    createFromSheet();
}

QCoro::Task<void> NoteTagsModel::changeTag(std::optional<TagItem> tag) {
    QPointer<Note> note = m_note;
    QPointer<HomeViewModel> home = m_home;
    if (!note || !home) {
        co_return;
    }
    // Title, text and pin are sent back as they stand, so that the update alters the tag alone.
    const QString title = note->title();
    const QString text = note->text();
    const bool pinned = note->isPinned();
    if (!home->isOpen(note)) {
        co_return;
    }
    const auto change = tag ? HomeViewModel::TagChange::set(*tag) : HomeViewModel::TagChange::clear();
    auto updating = home->updateNote(note, title, text, change, pinned, std::nullopt);
    co_await std::move(updating);
}

QCoro::Task<void> NoteTagsModel::createFromSheet() {
    if (!canCreate() || !m_home) {
        co_return;
    }
    // The model can be destroyed during either await below, so the guard is asked after each one
    // before a member is touched.
    LifetimeGuard alive(this);
    QPointer<HomeViewModel> home = m_home;
    // Set before the first await: from here canCreate is false and a second press returns at the
    // top.
    m_isCreating = true;
    Q_EMIT sheetChanged();
    auto creating = home->createTag(m_newTagName);
    const std::optional<TagItem> created = co_await std::move(creating);
    if (!alive) {
        co_return;
    }
    // The sheet closes once the tag exists, even if changeTag found no note to give it to; a
    // failed creation skips this block and leaves the name for another try.
    if (created) {
        auto assigning = changeTag(*created);
        co_await std::move(assigning);
        if (!alive) {
            co_return;
        }
        // Written directly rather than through the setters, so the single sheetChanged below
        // reports the closed sheet, the empty name and the ended creation together.
        m_showingNewTag = false;
        m_newTagName.clear();
    }
    m_isCreating = false;
    Q_EMIT sheetChanged();
}
