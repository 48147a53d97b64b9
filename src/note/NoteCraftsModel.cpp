/*
 * Serves the tools model's sorted crafts as list rows, kept in three parallel lists that share one
 * index: the crafts, their kinds and their card summaries. reload() rebuilds all three inside one
 * model reset, and the readers only look rows up. A change reported by the tools model runs
 * reload() directly, while a change of a single craft queues it. Crafts are held by QPointer, so a
 * row can briefly outlast its craft, and whoever reads a row checks for null first.
 */
#include "note/NoteCraftsModel.h"

#include "library/Craft.h"
#include "library/Note.h"
#include "note/NoteToolsViewModel.h"
#include "platform/store/StoreObjectWatcher.h"
#include "services/L10n.h"
#include "study/FlashcardContent.h"
#include "study/QuizContent.h"

NoteCraftsModel::NoteCraftsModel(QObject *parent) : QAbstractListModel(parent) {}

NoteCraftsModel::~NoteCraftsModel() = default;

int NoteCraftsModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_crafts.size());
}

QVariant NoteCraftsModel::data(const QModelIndex &index, int role) const {
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    Craft *craft = m_crafts.at(index.row());
    // A destroyed craft leaves its row in place until the queued reload runs; until then the row
    // answers with empty values.
    if (!craft) {
        return {};
    }
    const StudyKind kind = m_kinds.at(index.row());
    const StudyCraftSummary &summary = m_summaries.at(index.row());
    switch (role) {
    case CraftIdRole:
        return craft->id().toString(QUuid::WithoutBraces);
    case CraftTypeRole:
        return craft->craftType();
    case CraftTextRole:
        return craft->craftText();
    case StudyKindRole:
        return QVariant::fromValue(kind);
    case IsStudyRole:
        return kind != StudyKind::none;
    default:
        // The summary's roles are consecutive, so the distance from StudyIconRole is the field's
        // index: StudySubtitleRole gives field 2. A role inserted among them without a matching
        // field would shift those after it.
        return role >= StudyIconRole && role < StudyIconRole + StudyCraftSummary::fieldCount
                   ? summary.field(role - StudyIconRole)
                   : QVariant();
    }
}

QHash<int, QByteArray> NoteCraftsModel::roleNames() const {
    QHash<int, QByteArray> names = {{CraftIdRole, "craftId"},
                                    {CraftTypeRole, "craftType"},
                                    {CraftTextRole, "craftText"},
                                    {StudyKindRole, "studyKind"},
                                    {IsStudyRole, "isStudy"}};
    // The base role must be the one data() subtracts, or names and fields drift apart.
    StudyCraftSummary::addFieldNames(names, StudyIconRole);
    return names;
}

void NoteCraftsModel::setTools(NoteToolsViewModel *tools) {
    if (m_tools == tools) {
        return;
    }
    if (m_tools) {
        disconnect(m_tools, nullptr, this, nullptr);
    }
    m_tools = tools;
    m_note = tools ? tools->note() : nullptr;
    if (m_tools) {
        connect(m_tools, &NoteToolsViewModel::craftsChanged, this, &NoteCraftsModel::reload);
    }
    // The rows are rebuilt before toolsChanged, so its listeners already find the new note's
    // crafts.
    reload();
    Q_EMIT toolsChanged();
}

void NoteCraftsModel::reload() {
    // countChanged notifies isEmpty, so it is emitted only when the list turns empty or stops
    // being so; going from two crafts to three does not emit it.
    const bool wasEmpty = m_crafts.isEmpty();
    m_watches.clear();
    // Drops the destroyed connections of the previous load; a craft that stays listed would
    // otherwise gain one more at each reload.
    for (const QPointer<Craft> &craft : m_crafts) {
        if (craft) {
            disconnect(craft, nullptr, this, nullptr);
        }
    }
    beginResetModel();
    m_crafts.clear();
    m_kinds.clear();
    m_summaries.clear();
    if (m_tools) {
        for (Craft *craft : m_tools->sortedCrafts()) {
            m_crafts.append(craft);
            m_kinds.append(studyKind(*craft));
            m_summaries.append(StudyCraftSummary::of(*craft));
        }
    }
    endResetModel();
    // A craft whose content or dates change may change its card or its place.
    const auto later = [this] {
        // Queued because reload() clears m_watches, which would destroy the watcher whose handler
        // is still running.
        QMetaObject::invokeMethod(this, &NoteCraftsModel::reload, Qt::QueuedConnection);
    };
    for (const QPointer<Craft> &craft : m_crafts) {
        auto watcher = std::make_unique<StoreObjectWatcher>(craft.data());
        watcher->on(&Craft::craftTypeChanged, later);
        watcher->on(&Craft::craftTextChanged, later);
        watcher->on(&Craft::updatedAtChanged, later);
        m_watches.push_back(std::move(watcher));
        // A craft in the store goes only with its context; one outside any
        // is taken off the list when it goes.
        if (!craft->context()) {
            connect(craft, &QObject::destroyed, this, &NoteCraftsModel::reload, Qt::QueuedConnection);
        }
    }
    if (wasEmpty != m_crafts.isEmpty()) {
        Q_EMIT countChanged();
    }
}

QVariantMap NoteCraftsModel::texts() const {
    return {
        {QStringLiteral("title"), L10n::text(QStringLiteral("noteDetails.tabs.crafts")).toUpper()},
        {QStringLiteral("openInspector"), L10n::text(QStringLiteral("crafts.sheet.title"))},
        {QStringLiteral("emptyTitle"), L10n::text(QStringLiteral("crafts.empty.title"))},
        {QStringLiteral("emptySubtitle"), L10n::text(QStringLiteral("crafts.empty.subtitle"))},
        {QStringLiteral("open"), L10n::text(QStringLiteral("mac.crafts.open"), QStringLiteral("Open craft"))},
        {QStringLiteral("copy"), L10n::text(QStringLiteral("common.copy"))},
        {QStringLiteral("start"),
         L10n::text(QStringLiteral("mac.crafts.study.start"), QStringLiteral("Start"))},
    };
}

// The type decides first, whatever the text holds: a craft of type "Quiz" is a quiz even when its
// text does not parse.
NoteCraftsModel::StudyKind NoteCraftsModel::studyKind(const Craft &craft) {
    const QString type = craft.craftType().toLower();
    if (type == QStringLiteral("quiz")) {
        return StudyKind::quiz;
    }
    if (type == QStringLiteral("flashcards") || type == QStringLiteral("flashcard")) {
        return StudyKind::flashcards;
    }
    const QString &text = craft.craftText();
    // Only a text whose very first character is "{" is parsed; a leading space or "[" gives a
    // plain card. The quiz reading is tried first and wins if both would succeed.
    if (text.startsWith(u'{')) {
        if (QuizContent::parse(text)) {
            return StudyKind::quiz;
        }
        if (FlashcardContent::parse(text)) {
            return StudyKind::flashcards;
        }
    }
    return StudyKind::none;
}

void NoteCraftsModel::open(int row) {
    // The row comes from QML and may be stale: one out of range, or whose craft is gone, is
    // ignored.
    if (row < 0 || row >= m_crafts.size() || !m_crafts[row]) {
        return;
    }
    if (m_kinds[row] == StudyKind::none) {
        Q_EMIT craftOpened(m_crafts[row]);
    } else {
        Q_EMIT studyCraftRequested(m_crafts[row]);
    }
}

void NoteCraftsModel::copy(int row) {
    if (row < 0 || row >= m_crafts.size() || !m_crafts[row] || !m_tools) {
        return;
    }
    m_tools->copyToClipboard(m_crafts[row]->craftText());
}
