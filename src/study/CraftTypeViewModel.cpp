#include "study/CraftTypeViewModel.h"

#include "platform/async/LifetimeGuard.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "study/CraftTypeDTO.h"
#include "study/CraftTypeRepositoryProtocol.h"

#include <QHash>
#include <QSet>

namespace {

const QString logEmoji = QStringLiteral("📡");
const QString logTag = QStringLiteral("CraftTypes");

// The error as a log line shows it: its text, or its case when it has none.
QString describe(const AppError &error) {
    const QString text = error.localizedDescription();
    return text.isEmpty() ? QString::fromUtf8(error.what()) : text;
}

} // namespace

CraftTypeViewModel::CraftTypeViewModel(CraftTypeRepositoryProtocol &repository,
                                       QSharedPointer<StoreContainer> catalogue, QObject *parent)
    : QObject(parent), m_repository(repository), m_context(new StoreContext(std::move(catalogue), this)) {}

CraftTypeViewModel::~CraftTypeViewModel() = default;

QCoro::Task<void> CraftTypeViewModel::loadCraftTypes() {
    LifetimeGuard alive(this);
    setState(CraftTypeViewState::Loading);
    QList<CraftTypeDTO> entries;
    try {
        auto fetching = m_repository.fetchCraftTypes();
        entries = co_await std::move(fetching);
    } catch (const AppError &error) {
        if (!alive) {
            co_return;
        }
        setState(CraftTypeViewState::Error, error.localizedDescription());
        Log::tagged(logEmoji, logTag, QStringLiteral("Failed to load: ") + describe(error));
        co_return;
    }
    if (!alive) {
        co_return;
    }

    replaceLocalCraftTypes(entries);
    try {
        m_context->save();
    } catch (const StoreError &error) {
        setState(CraftTypeViewState::Error, error.localizedDescription());
        Log::tagged(logEmoji, logTag, QStringLiteral("Failed to load: ") + describe(error));
        co_return;
    }
    fetchLocalCraftTypes();
    setState(CraftTypeViewState::Success);
    Log::tagged(logEmoji, logTag,
                QStringLiteral("Successfully loaded %1 craft types").arg(m_craftTypes.size()));
}

void CraftTypeViewModel::replaceLocalCraftTypes(const QList<CraftTypeDTO> &entries) {
    // The store keeps the server's entries and nothing else. A row whose id
    // comes back takes the entry's values in place: deleting it and inserting
    // a new row with the same unique id in one save would write the insert
    // over the old record first and then delete that record.
    QHash<qint64, CraftType *> rows;
    try {
        for (auto *row : m_context->fetch<CraftType>()) {
            rows.insert(row->id(), row);
        }
    } catch (const StoreError &error) {
        // Nothing known to delete; the inserts below replace rows with their id when saved.
        Log::tagged(logEmoji, logTag, QStringLiteral("Failed to clear local: ") + describe(error));
    }
    QSet<qint64> listed;
    for (const auto &entry : entries) {
        listed.insert(entry.id);
        if (auto *row = rows.value(entry.id)) {
            entry.applyTo(*row); // also a later entry with an id already listed
        } else {
            auto *inserted = entry.toCraftType();
            m_context->insert(inserted);
            rows.insert(entry.id, inserted);
        }
    }
    for (auto *row : std::as_const(rows)) {
        if (!listed.contains(row->id())) {
            m_context->remove(row);
        }
    }
}

void CraftTypeViewModel::fetchLocalCraftTypes() {
    try {
        setCraftTypes(m_context->fetch<CraftType>(CraftType::offeredDescriptor()));
    } catch (const StoreError &error) {
        Log::tagged(logEmoji, logTag, QStringLiteral("Failed to fetch local: ") + describe(error));
        setCraftTypes({});
    }
}

void CraftTypeViewModel::setState(CraftTypeViewState state, const QString &errorText) {
    if (state == m_state && errorText == m_errorText) {
        return;
    }
    m_state = state;
    m_errorText = errorText;
    Q_EMIT stateChanged();
}

void CraftTypeViewModel::setCraftTypes(QList<CraftType *> types) {
    // Always told: the rows behind equal pointers may have been replaced.
    m_craftTypes = std::move(types);
    Q_EMIT craftTypesChanged();
}
