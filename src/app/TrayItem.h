#pragma once

#include "app/MenuEntries.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <functional>
#include <memory>

class RecordingMenuSection;
class ShellAppModel;
class Updates;
class QAction;
class QMenu;
class QSystemTrayIcon;

// The app's item in the desktop's status area (system tray): its symbol
// follows the sessions ("waveform.circle.fill" while a dictation is busy or
// a recording captures, else "waveform"); a click opens the main window, the
// menu holds the recording section, the dictation switches and its cancel,
// the update entry, the settings and Quit. Where the desktop has no status
// area the main window offers the same menu (`inWindow`). Main thread.
class TrayItem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
    Q_PROPERTY(bool inWindow READ inWindow NOTIFY inWindowChanged)
    Q_PROPERTY(QString windowButtonText READ windowButtonText NOTIFY textsChanged)
    Q_PROPERTY(MenuEntries *windowEntries READ windowEntries CONSTANT)
public:
    static inline const QString idleSymbol = QStringLiteral("waveform");
    static inline const QString activeSymbol = QStringLiteral("waveform.circle.fill");

    // `statusAreaAvailable` tells whether the desktop shows tray items now
    // (by default, what Qt finds on the session bus or X server).
    TrayItem(ShellAppModel *model, Updates *updates, QObject *parent = nullptr,
             std::function<bool()> statusAreaAvailable = {});
    ~TrayItem() override;

    static QString symbolName(bool dictationBusy, bool recordingCapturing);
    // The symbol's status-area icon: the app's symbolic icon, by theme name
    // (DesktopIdentity), which the panel draws in its own colours.
    static QIcon iconFor(const QString &symbol);

    QString symbol() const { return m_symbol; }
    QMenu *menu() const { return m_menu.get(); }
    QAction *quitAction() const { return m_quit; }
    QAction *updateAction() const { return m_update; }
    QAction *enableDictationAction() const { return m_enableDictation; }
    QAction *idlePillAction() const { return m_idlePill; }
    QAction *cancelDictationAction() const { return m_cancelDictation; }
    // Puts the recording section's entries at the top of the menu.
    void addRecordingSection(RecordingMenuSection &section);
    // Shows the item when the desktop has a status area; answers whether it did.
    bool show();
    // Whether the item is in the status area now.
    bool isShown() const;
    // Shown without a status area: the main window then carries the menu.
    bool inWindow() const { return m_inWindow; }
    QString windowButtonText() const;
    // The menu's entries for the main window's own menu.
    MenuEntries *windowEntries() const { return m_windowEntries; }

Q_SIGNALS:
    void symbolChanged();
    void inWindowChanged();
    void textsChanged();
    void openMainWindowRequested();
    void openSettingsRequested();
    void quitRequested();

private:
    void refreshSymbol();
    void drawIcon();
    void refreshTexts();
    void refreshDictation();

    QPointer<ShellAppModel> m_model;
    QPointer<Updates> m_updates;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_tray = nullptr;
    std::function<bool()> m_statusAreaAvailable;
    QAction *m_enableDictation = nullptr;
    QAction *m_idlePill = nullptr;
    QAction *m_cancelDictation = nullptr;
    QAction *m_open = nullptr;
    QAction *m_update = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_quit = nullptr;
    MenuEntries *m_windowEntries = nullptr;
    QString m_symbol;
    QString m_drawnSymbol; // the symbol the tray icon shows (none until shown)
    bool m_inWindow = false;
};
