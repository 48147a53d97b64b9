/*
 * Backs a sheet for one craft: it passes on the craft's type and text as they change and sends
 * copying, regenerating and deleting to the tools and home models. The craft and both models
 * arrive as plain QObjects and are held by QPointer, so they are checked before use. Regenerating
 * and removing are coroutines during which the sheet itself may be destroyed, so each keeps a
 * guarded pointer to the sheet and looks at it before touching a member again.
 */
#include "note/CraftSheetModel.h"

#include "home/HomeViewModel.h"
#include "library/Craft.h"
#include "note/CraftsSidePaneModel.h"
#include "note/NoteToolsViewModel.h"
#include "platform/core/ShownText.h"
#include "services/L10n.h"

CraftSheetModel::CraftSheetModel(QObject *parent) : QObject(parent) {}

QObject *CraftSheetModel::craftObject() const {
    return m_craft;
}

void CraftSheetModel::setCraftObject(QObject *craft) {
    // An object of another type casts to null and is handled like clearing the craft.
    auto *value = qobject_cast<Craft *>(craft);
    if (m_craft == value) {
        return;
    }
    if (m_craft) {
        disconnect(m_craft, nullptr, this, nullptr);
    }
    m_craft = value;
    if (m_craft) {
        connect(m_craft, &Craft::craftTypeChanged, this, &CraftSheetModel::contentChanged);
        connect(m_craft, &Craft::craftTextChanged, this, &CraftSheetModel::contentChanged);
    }
    // A refusal belongs to a request for the previous craft and must not show beside the new one.
    setRefusalMessage(QString());
    Q_EMIT craftChanged();
    Q_EMIT contentChanged();
}

QObject *CraftSheetModel::toolsObject() const {
    return m_tools;
}

void CraftSheetModel::setToolsObject(QObject *tools) {
    auto *value = qobject_cast<NoteToolsViewModel *>(tools);
    if (m_tools != value) {
        m_tools = value;
        Q_EMIT toolsChanged();
    }
}

QObject *CraftSheetModel::homeObject() const {
    return m_home;
}

void CraftSheetModel::setHomeObject(QObject *home) {
    auto *value = qobject_cast<HomeViewModel *>(home);
    if (m_home != value) {
        m_home = value;
        Q_EMIT homeChanged();
    }
}

QString CraftSheetModel::title() const {
    return m_craft ? ShownText::title(m_craft->craftType()) : QString();
}

QString CraftSheetModel::body() const {
    return m_craft ? m_craft->craftText() : QString();
}

QVariantMap CraftSheetModel::texts() const {
    return {{QStringLiteral("copy"), L10n::text("common.copy", "")},
            {QStringLiteral("regenerate"), L10n::text("crafts.menu.regenerate", "")},
            {QStringLiteral("delete"), L10n::text("common.delete", "")},
            {QStringLiteral("close"), L10n::text("common.cancel", "")}};
}

void CraftSheetModel::copy() {
    if (m_craft && m_tools) {
        m_tools->copyToClipboard(m_craft->craftText());
    }
}

void CraftSheetModel::regenerate() {
    regenerating(); // runs on by itself; closes the sheet when it ends
}

void CraftSheetModel::remove() {
    removing(); // runs on by itself; closes the sheet when it ends
}

QCoro::Task<int> CraftSheetModel::regenerating() {
    using Outcome = NoteToolsViewModel::GenerateOutcome;
    QPointer<CraftSheetModel> self(this);
    QPointer<NoteToolsViewModel> tools = m_tools;
    if (!tools || !m_craft) {
        co_return int(Outcome::Failed);
    }
    // Cleared before the request, so a second refusal with the same text is again a change and
    // emits refusalChanged.
    setRefusalMessage(QString());
    auto requesting = tools->regenerate(m_craft);
    const Outcome outcome = co_await std::move(requesting);
    if (!self) {
        co_return int(outcome);
    }
    if (outcome == Outcome::Busy) {
        setRefusalMessage(CraftsSidePaneModel::generationRunningText());
        co_return int(outcome);
    }
    Q_EMIT closeRequested();
    co_return int(outcome);
}

QCoro::Task<bool> CraftSheetModel::removing() {
    QPointer<CraftSheetModel> self(this);
    QPointer<HomeViewModel> home = m_home;
    bool deleted = false;
    if (home && m_craft) {
        auto deleting = home->deleteCraft(m_craft);
        deleted = co_await std::move(deleting);
    }
    // Outside the branch above, so the sheet is also asked to close when there was nothing to
    // delete or the deletion gave false; the caller learns the difference from the returned value.
    if (self) {
        Q_EMIT self->closeRequested();
    }
    co_return deleted;
}

void CraftSheetModel::setRefusalMessage(const QString &message) {
    if (m_refusalMessage != message) {
        m_refusalMessage = message;
        Q_EMIT refusalChanged();
    }
}
