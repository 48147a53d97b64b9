/*
 * Backs the sheet that shows one craft, passing its type and text through as title and body.
 * Copying and regenerating go to the tools model and deleting to the home model; the last two are
 * coroutines that ask for the sheet to close once their request has ended. A regeneration refused
 * as Busy is the exception: it leaves the sheet open with a refusal message. Since either model or
 * the sheet itself may go away during a wait, the coroutines hold guarded pointers.
 */
#include "note/MacCraftSheetModel.h"

#include "app/services/L10n.h"
#include "home/MacHomeViewModel.h"
#include "library/Craft.h"
#include "note/MacCraftsSidePaneModel.h"
#include "note/MacNoteToolsViewModel.h"

MacCraftSheetModel::MacCraftSheetModel(QObject *parent) : QObject(parent) {}

QObject *MacCraftSheetModel::craftObject() const {
    return m_craft;
}

void MacCraftSheetModel::setCraftObject(QObject *craft) {
    // Null or an object of another type empties the sheet.
    auto *value = qobject_cast<Craft *>(craft);
    if (m_craft == value) {
        return;
    }
    if (m_craft) {
        disconnect(m_craft, nullptr, this, nullptr);
    }
    m_craft = value;
    if (m_craft) {
        connect(m_craft, &Craft::craftTypeChanged, this, &MacCraftSheetModel::contentChanged);
        connect(m_craft, &Craft::craftTextChanged, this, &MacCraftSheetModel::contentChanged);
    }
    // A refusal belongs to the craft it was shown for, so it must not carry over to the next one.
    setRefusalMessage(QString());
    Q_EMIT craftChanged();
    Q_EMIT contentChanged();
}

QObject *MacCraftSheetModel::toolsObject() const {
    return m_tools;
}

void MacCraftSheetModel::setToolsObject(QObject *tools) {
    auto *value = qobject_cast<MacNoteToolsViewModel *>(tools);
    if (m_tools != value) {
        m_tools = value;
        Q_EMIT toolsChanged();
    }
}

QObject *MacCraftSheetModel::homeObject() const {
    return m_home;
}

void MacCraftSheetModel::setHomeObject(QObject *home) {
    auto *value = qobject_cast<MacHomeViewModel *>(home);
    if (m_home != value) {
        m_home = value;
        Q_EMIT homeChanged();
    }
}

QString MacCraftSheetModel::title() const {
    return m_craft ? m_craft->craftType() : QString();
}

QString MacCraftSheetModel::body() const {
    return m_craft ? m_craft->craftText() : QString();
}

QVariantMap MacCraftSheetModel::texts() const {
    return {{QStringLiteral("copy"), L10n::text("common.copy", "")},
            {QStringLiteral("regenerate"), L10n::text("crafts.menu.regenerate", "")},
            {QStringLiteral("delete"), L10n::text("common.delete", "")},
            {QStringLiteral("close"), L10n::text("common.cancel", "")}};
}

void MacCraftSheetModel::copy() {
    if (m_craft && m_tools) {
        m_tools->copyToClipboard(m_craft->craftText());
    }
}

void MacCraftSheetModel::regenerate() {
    regenerating(); // runs on by itself; closes the sheet when it ends
}

void MacCraftSheetModel::remove() {
    removing(); // runs on by itself; closes the sheet when it ends
}

QCoro::Task<int> MacCraftSheetModel::regenerating() {
    using Outcome = MacNoteToolsViewModel::GenerateOutcome;
    // The caller regenerate() drops the task, so nothing keeps this object alive until the request
    // returns.
    QPointer<MacCraftSheetModel> self(this);
    QPointer<MacNoteToolsViewModel> tools = m_tools;
    if (!tools || !m_craft) {
        co_return int(Outcome::Failed);
    }
    setRefusalMessage(QString());
    auto requesting = tools->regenerate(m_craft);
    const Outcome outcome = co_await std::move(requesting);
    // Once the sheet model is gone no member may be touched; the outcome is a local and can still
    // be returned.
    if (!self) {
        co_return int(outcome);
    }
    if (outcome == Outcome::Busy) {
        setRefusalMessage(MacCraftsSidePaneModel::generationRunningText());
        co_return int(outcome);
    }
    // Every outcome but Busy gets here, so a request that failed closes the sheet too.
    Q_EMIT closeRequested();
    co_return int(outcome);
}

QCoro::Task<bool> MacCraftSheetModel::removing() {
    QPointer<MacCraftSheetModel> self(this);
    QPointer<MacHomeViewModel> home = m_home;
    bool deleted = false;
    if (home && m_craft) {
        auto deleting = home->deleteCraft(m_craft);
        deleted = co_await std::move(deleting);
    }
    // The close request does not depend on the deletion's result, which only the returned value
    // tells.
    if (self) {
        Q_EMIT self->closeRequested();
    }
    co_return deleted;
}

void MacCraftSheetModel::setRefusalMessage(const QString &message) {
    if (m_refusalMessage != message) {
        m_refusalMessage = message;
        Q_EMIT refusalChanged();
    }
}
