/*
 * Builds one menu for dictation, opening the app, updates, settings and quitting, and attaches it
 * to a status-area icon. Dictation entries act on the session the model holds at the moment of the
 * click, the update entry calls Updates, and the open, settings and quit entries leave as signals.
 * State comes back through the refresh methods, which the constructor runs once and signals from
 * the model, Updates, the language manager and the opening menu run again. The icon appears only
 * after show() has found a status area.
 */
#include "TrayItem.h"

#include "app/DesktopIdentity.h"
#include "app/MenuEntries.h"
#include "app/ShellAppModel.h"
#include "app/ShellDictationSession.h"
#include "app/ShellRecordingSession.h"
#include "app/Updates.h"
#include "platform/core/ShownText.h"
#include "platform/ui/Theme.h"
#include "recording_ui/RecordingMenuActions.h"
#include "services/L10n.h"
#include "services/LanguageManager.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

// Model and updates may both be null: the entries then stay in the menu without effect or hidden.
// An empty statusAreaAvailable falls back to Qt's own check.
TrayItem::TrayItem(ShellAppModel *model, Updates *updates, QObject *parent,
                   std::function<bool()> statusAreaAvailable)
    : QObject(parent), m_model(model), m_updates(updates), m_menu(std::make_unique<QMenu>()),
      m_statusAreaAvailable(statusAreaAvailable ? std::move(statusAreaAvailable)
                                                : &QSystemTrayIcon::isSystemTrayAvailable) {
    // Where the app draws the menu itself, it does so in the app's scheme.
    Theme::shared()->paletteFollows(m_menu.get());
    // The dictation switches write through the session, which stores them.
    m_enableDictation = m_menu->addAction(QString());
    m_enableDictation->setCheckable(true);
    connect(m_enableDictation, &QAction::triggered, this, [this](bool checked) {
        if (ShellDictationSession *dictation = m_model ? m_model->dictationSession() : nullptr) {
            dictation->setEnabled(checked);
        }
        // Qt has already flipped the check mark when triggered arrives. Reading the session back
        // makes the mark show what was really stored, and clears it when there is no session.
        // setChecked does not emit triggered, so this cannot loop.
        refreshDictation();
    });
    m_idlePill = m_menu->addAction(QString());
    m_idlePill->setCheckable(true);
    connect(m_idlePill, &QAction::triggered, this, [this](bool checked) {
        if (ShellDictationSession *dictation = m_model ? m_model->dictationSession() : nullptr) {
            dictation->setShowIdlePill(checked);
        }
        refreshDictation();
    });
    m_cancelDictation = m_menu->addAction(QString(), this, [this] {
        if (ShellDictationSession *dictation = m_model ? m_model->dictationSession() : nullptr) {
            dictation->cancel();
        }
    });
    m_menu->addSeparator();
    m_open = m_menu->addAction(QString(), this, &TrayItem::openMainWindowRequested);
    m_menu->addSeparator();
    m_update = m_menu->addAction(QString());
    if (m_updates) {
        connect(m_update, &QAction::triggered, m_updates, &Updates::menuAction);
        connect(m_updates, &Updates::changed, this, &TrayItem::refreshTexts);
    }
    m_settings = m_menu->addAction(QString(), this, &TrayItem::openSettingsRequested);
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QString(), this, &TrayItem::quitRequested);

    // Made before the first refreshSymbol() below, which asks the icon whether it is visible. The
    // icon does not take ownership of the context menu; m_menu keeps it.
    m_tray = new QSystemTrayIcon(this);
    m_tray->setToolTip(QStringLiteral("Corvane"));
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            Q_EMIT openMainWindowRequested();
        }
    });
    if (m_model) {
        connect(m_model, &ShellAppModel::changed, this, &TrayItem::refreshSymbol);
        connect(m_model, &ShellAppModel::changed, this, &TrayItem::refreshDictation);
    }
    // Read again on opening, so the entries are current even if the session changed without the
    // model signalling it.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayItem::refreshDictation);
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, &TrayItem::refreshTexts);
    refreshSymbol();
    refreshTexts();
    refreshDictation();
    m_windowEntries = new MenuEntries(*m_menu, this);
}

TrayItem::~TrayItem() = default;

QString TrayItem::symbolName(bool dictationBusy, bool recordingCapturing) {
    return dictationBusy || recordingCapturing ? activeSymbol : idleSymbol;
}

QIcon TrayItem::iconFor(const QString &symbol) {
    return DesktopIdentity::trayIcon(symbol == activeSymbol);
}

void TrayItem::addRecordingSection(RecordingMenuSection &section) {
    new RecordingMenuActions(section, *m_menu, m_enableDictation, this);
}

bool TrayItem::show() {
    const bool available = m_statusAreaAvailable();
    // Signals only on a change: with m_inWindow false and no status area, the first call sets it
    // to true and emits, and a second call under the same conditions emits nothing.
    if (m_inWindow != !available) {
        m_inWindow = !available;
        Q_EMIT inWindowChanged();
    }
    if (!available) {
        return false;
    }
    drawIcon();
    m_tray->show();
    return true;
}

QString TrayItem::windowButtonText() const {
    return L10n::text(QStringLiteral("mac.menuBar.windowMenu"), QStringLiteral("Corvane Menu"));
}

bool TrayItem::isShown() const {
    return m_tray->isVisible();
}

void TrayItem::refreshSymbol() {
    const ShellDictationSession *dictation = m_model ? m_model->dictationSession() : nullptr;
    // Capturing counts here, not being busy: a paused recording leaves the symbol idle, while a
    // dictation still being processed keeps it active.
    const ShellRecordingSession *recording = m_model ? m_model->recordingSession() : nullptr;
    const QString symbol =
        symbolName(dictation && dictation->isBusy(), recording && recording->isCapturing());
    // The model signals changes of any published field, so a call that finds the same symbol ends
    // without a redraw or a signal.
    if (symbol == m_symbol) {
        return;
    }
    m_symbol = symbol;
    // A hidden icon is left alone, since show() draws the current symbol before making it visible.
    if (m_tray->isVisible()) {
        drawIcon();
    }
    Q_EMIT symbolChanged();
}

void TrayItem::drawIcon() {
    // Drawn when the item goes into the status area, and again when its symbol
    // changes there: a desktop without one never shows it.
    if (m_drawnSymbol == m_symbol) {
        // Compares with what was last drawn, not with the previous symbol: one that turned active
        // and back to idle while hidden needs no new icon.
        return;
    }
    m_drawnSymbol = m_symbol;
    m_tray->setIcon(iconFor(m_symbol));
}

void TrayItem::refreshDictation() {
    const ShellDictationSession *dictation = m_model ? m_model->dictationSession() : nullptr;
    m_enableDictation->setChecked(dictation && dictation->isEnabled());
    // Mark and availability are separate: without an account, a switch stored as on stays checked
    // but greyed out. The idle pill needs only a session.
    m_enableDictation->setEnabled(dictation && dictation->hasAccount());
    m_idlePill->setChecked(dictation && dictation->showsIdlePill());
    m_idlePill->setEnabled(dictation != nullptr);
    // Also offered when nothing is busy but a recorded file still waits for its transcription.
    m_cancelDictation->setVisible(dictation && (dictation->isBusy() || dictation->hasPendingRecording()));
}

void TrayItem::refreshTexts() {
    // An "&" in a menu entry marks a shortcut letter: the texts keep theirs.
    m_enableDictation->setText(ShownText::menuEntry(
        L10n::text(QStringLiteral("mac.menuBar.enableDictation"), QStringLiteral("Enable Dictation"))));
    m_idlePill->setText(ShownText::menuEntry(L10n::text(QStringLiteral("mac.menuBar.showIdleDictationPill"),
                                                        QStringLiteral("Show Idle Dictation Pill"))));
    m_cancelDictation->setText(ShownText::menuEntry(
        L10n::text(QStringLiteral("mac.menuBar.cancelDictation"), QStringLiteral("Cancel Dictation"))));
    m_open->setText(ShownText::menuEntry(
        L10n::text(QStringLiteral("mac.menuBar.openCorvane"), QStringLiteral("Open Corvane"))));
    m_settings->setText(ShownText::menuEntry(
        L10n::text(QStringLiteral("mac.menuBar.settings"), QStringLiteral("Settings…"))));
    m_quit->setText(
        ShownText::menuEntry(L10n::text(QStringLiteral("mac.menuBar.quit"), QStringLiteral("Quit Corvane"))));
    // Title and availability come from Updates, whose changed signal also runs this method, so it
    // is not only for language changes.
    if (m_updates) {
        m_update->setText(ShownText::menuEntry(m_updates->menuTitle()));
        m_update->setEnabled(m_updates->menuEnabled());
    } else {
        m_update->setVisible(false);
    }
    // Sent last, so that listeners find every entry already updated.
    Q_EMIT textsChanged();
}
