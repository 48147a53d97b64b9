/*
 * Turns the crafts of the current tools model into list rows. Setting a tools model, or that
 * model's craftsChanged signal, runs reload, which rebuilds two parallel lists, the craft pointers
 * and their precomputed summaries, and one watcher for each craft. A later change to one craft's
 * type or text then refreshes just that row. Because data reads both lists with the same row
 * number, they must be filled and cleared together.
 */
#include "note/CraftRowsModel.h"

#include "library/Craft.h"
#include "library/Note.h"
#include "note/NoteToolsViewModel.h"
#include "platform/core/ShownText.h"
#include "platform/store/StoreObjectWatcher.h"
#include "study/FlashcardContent.h"
#include "study/QuizContent.h"

CraftRowsModel::CraftRowsModel(QObject *parent) : QAbstractListModel(parent) {}

// Defined here because the header only forward declares the watcher type, and destroying the
// unique_ptrs in m_watches needs the complete type.
CraftRowsModel::~CraftRowsModel() = default;

void CraftRowsModel::setTools(NoteToolsViewModel *tools) {
    if (m_tools == tools) {
        return;
    }
    if (m_tools) {
        disconnect(m_tools, nullptr, this, nullptr);
    }
    m_tools = tools;
    if (m_tools) {
        connect(m_tools, &NoteToolsViewModel::craftsChanged, this, &CraftRowsModel::reload);
    }
    reload();
}

Craft *CraftRowsModel::craftAt(int row) const {
    return row >= 0 && row < m_crafts.size() ? m_crafts.at(row).data() : nullptr;
}

QString CraftRowsModel::studyKind(const Craft &craft) {
    const QString type = craft.craftType().toLower();
    if (type == QLatin1String("quiz")) {
        return QStringLiteral("quiz");
    }
    if (type == QLatin1String("flashcards") || type == QLatin1String("flashcard")) {
        return QStringLiteral("flashcards");
    }
    // The content decides only when the type did not, and only text whose very first character is
    // a brace is parsed. With a space or line break in front of the brace the craft counts as
    // text.
    const QString text = craft.craftText();
    if (text.startsWith(QLatin1Char('{'))) {
        if (QuizContent::parse(text)) {
            return QStringLiteral("quiz");
        }
        if (FlashcardContent::parse(text)) {
            return QStringLiteral("flashcards");
        }
    }
    return {};
}

void CraftRowsModel::reload() {
    // Dropped before the rows, so no watcher can write into m_summaries while it is being rebuilt.
    m_watches.clear();
    beginResetModel();
    m_crafts.clear();
    m_summaries.clear();
    if (m_tools) {
        for (Craft *craft : m_tools->sortedCrafts()) {
            m_crafts.append(craft);
            m_summaries.append(StudyCraftSummary::of(*craft));
        }
    }
    endResetModel();
    for (const QPointer<Craft> &craft : std::as_const(m_crafts)) {
        const auto changedRow = [this, c = craft] {
            // The row is looked up when the change arrives. A destroyed craft leaves a null
            // pointer here, which would match any other null row, so c is checked as well.
            const int row = int(m_crafts.indexOf(c));
            if (row >= 0 && c) {
                m_summaries[row] = StudyCraftSummary::of(*c);
                Q_EMIT dataChanged(index(row), index(row));
            }
        };
        auto watcher = std::make_unique<StoreObjectWatcher>(craft.data());
        watcher->on(&Craft::craftTypeChanged, changedRow);
        watcher->on(&Craft::craftTextChanged, changedRow);
        m_watches.push_back(std::move(watcher));
    }
    Q_EMIT countChanged();
}

int CraftRowsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_crafts.size());
}

QVariant CraftRowsModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Craft *craft = m_crafts.at(index.row());
    if (!craft) {
        return {};
    }
    const StudyCraftSummary &summary = m_summaries.at(index.row());
    switch (role) {
    case CraftTypeRole:
        return ShownText::title(craft->craftType());
    case CraftTextRole:
        return craft->craftText();
    case StudyKindRole:
        return studyKind(*craft);
    case IsStudyRole:
        return !studyKind(*craft).isEmpty();
    default:
        // The study roles are numbered in sequence, so the distance from StudyIconRole is the
        // field number: StudyTitleRole asks for field 1.
        return role >= StudyIconRole && role < StudyIconRole + StudyCraftSummary::fieldCount
                   ? summary.field(role - StudyIconRole)
                   : QVariant();
    }
}

QHash<int, QByteArray> CraftRowsModel::roleNames() const {
    QHash<int, QByteArray> names = {{CraftTypeRole, "craftType"},
                                    {CraftTextRole, "craftText"},
                                    {StudyKindRole, "studyKind"},
                                    {IsStudyRole, "isStudy"}};
    StudyCraftSummary::addFieldNames(names, StudyIconRole);
    return names;
}
