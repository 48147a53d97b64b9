/*
 * Keeps a system tray icon and its menu in step with the rest of the shell. The constructor builds
 * the entries without texts, wires them up and then runs both refreshes once, so symbol and labels
 * are ready before the icon is shown. Afterwards a change in the model updates the symbol, while a
 * new language or a change in the updates object rewrites the labels. Opening, settings and
 * quitting leave as signals; the update entry goes straight to the updates object.
 */
#include "MacMenuBarItem.h"

#include "app/MacShellAppModel.h"
#include "app/MacShellDictationSession.h"
#include "app/MacShellRecordingSession.h"
#include "app/MacUpdates.h"
#include "app/services/L10n.h"
#include "app/services/LanguageManager.h"
#include "platform/ui/SymbolFont.h"
#include "recording_ui/MacRecordingMenuActions.h"
#include "platform/ui/Symbols.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

MacMenuBarItem::MacMenuBarItem(MacShellAppModel *model, MacUpdates *updates, QObject *parent)
    : QObject(parent), m_model(model), m_updates(updates), m_menu(std::make_unique<QMenu>()) {
    m_open = m_menu->addAction(QString(), this, &MacMenuBarItem::openMainWindowRequested);
    m_menu->addSeparator();
    // Added even without an updates object, so the pointer is valid in refreshTexts, which then
    // hides the entry.
    m_update = m_menu->addAction(QString());
    if (m_updates) {
        connect(m_update, &QAction::triggered, m_updates, &MacUpdates::menuAction);
        connect(m_updates, &MacUpdates::changed, this, &MacMenuBarItem::refreshTexts);
    }
    m_settings = m_menu->addAction(QString(), this, &MacMenuBarItem::openSettingsRequested);
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QString(), this, &MacMenuBarItem::quitRequested);

    m_tray = new QSystemTrayIcon(this);
    m_tray->setToolTip(QStringLiteral("Corvane"));
    // The tray icon does not take ownership of the menu; m_menu keeps it alive.
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as Context for the click that brings up the menu, must not raise the
        // main window.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            Q_EMIT openMainWindowRequested();
        }
    });
    if (m_model) {
        connect(m_model, &MacShellAppModel::changed, this, &MacMenuBarItem::refreshSymbol);
    }
    connect(&LanguageManager::shared(), &LanguageManager::retranslate, this, &MacMenuBarItem::refreshTexts);
    // m_symbol is still empty here, so this first call gets past the comparison and sets the icon.
    refreshSymbol();
    refreshTexts();
}

// Defined here because deleting the menu through its unique_ptr needs the complete QMenu type,
// which the header only declares.
MacMenuBarItem::~MacMenuBarItem() = default;

QString MacMenuBarItem::symbolName(bool dictationBusy, bool recordingCapturing) {
    return dictationBusy || recordingCapturing ? activeSymbol : idleSymbol;
}

QIcon MacMenuBarItem::iconFor(const QString &symbol) {
    QIcon icon;
    const QString family = SymbolFont::family();
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // A new pixmap has undefined content, so it is cleared before the glyph is drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QFont font(family);
        font.setPixelSize(size);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, Symbols::glyphFor(symbol));
        // Painting must be finished before the pixmap is shared with the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void MacMenuBarItem::addRecordingSection(MacRecordingMenuSection &section) {
    // m_open is the first entry the constructor adds, which makes it the mark for the top of the
    // menu.
    new MacRecordingMenuActions(section, *m_menu, m_open, this);
}

bool MacMenuBarItem::show() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    m_tray->show();
    return true;
}

bool MacMenuBarItem::isShown() const {
    return m_tray->isVisible();
}

void MacMenuBarItem::refreshSymbol() {
    const MacShellDictationSession *dictation = m_model ? m_model->dictationSession() : nullptr;
    const MacShellRecordingSession *recording = m_model ? m_model->recordingSession() : nullptr;
    const QString symbol =
        symbolName(dictation && dictation->isBusy(), recording && recording->isCapturing());
    // The model's signal also comes for changes that leave the symbol alone; these skip the redraw
    // and the signal.
    if (symbol == m_symbol) {
        return;
    }
    m_symbol = symbol;
    m_tray->setIcon(iconFor(symbol));
    Q_EMIT symbolChanged();
}

void MacMenuBarItem::refreshTexts() {
    m_open->setText(L10n::text(QStringLiteral("mac.menuBar.openCorvane"), QStringLiteral("Open Corvane")));
    m_settings->setText(L10n::text(QStringLiteral("mac.menuBar.settings"), QStringLiteral("Settings…")));
    m_quit->setText(L10n::text(QStringLiteral("mac.menuBar.quit"), QStringLiteral("Quit Corvane")));
    if (m_updates) {
        m_update->setText(m_updates->menuTitle());
        m_update->setEnabled(m_updates->menuEnabled());
    } else {
        m_update->setVisible(false);
    }
}
