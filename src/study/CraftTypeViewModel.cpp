#include "study/CraftTypeViewModel.h"

#include "platform/async/LifetimeGuard.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "study/CraftTypeDTO.h"
#include "study/CraftTypeRepositoryProtocol.h"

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

    clearLocalCraftTypes();
    for (const auto &entry : entries) {
        // A duplicate id takes the place of the row before it when saved.
        m_context->insert(entry.toCraftType());
    }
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

void CraftTypeViewModel::clearLocalCraftTypes() {
    try {
        for (auto *row : m_context->fetch<CraftType>()) {
            m_context->remove(row);
        }
    } catch (const StoreError &error) {
        Log::tagged(logEmoji, logTag, QStringLiteral("Failed to clear local: ") + describe(error));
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
