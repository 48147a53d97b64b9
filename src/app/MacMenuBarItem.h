#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class MacRecordingMenuSection;
class MacShellAppModel;
class MacUpdates;
class QAction;
class QMenu;
class QSystemTrayIcon;

// The app's item in the desktop's status area (system tray): its symbol
// follows the sessions ("waveform.circle.fill" while a dictation is busy or
// a recording captures, else "waveform"); a click opens the main window, the
// menu holds the update entry, the settings and Quit. Main thread.
class MacMenuBarItem : public QObject {
    Q_OBJECT
public:
    static inline const QString idleSymbol = QStringLiteral("waveform");
    static inline const QString activeSymbol = QStringLiteral("waveform.circle.fill");

    MacMenuBarItem(MacShellAppModel *model, MacUpdates *updates, QObject *parent = nullptr);
    ~MacMenuBarItem() override;

    static QString symbolName(bool dictationBusy, bool recordingCapturing);
    // The symbol drawn from the icon font, at tray sizes.
    static QIcon iconFor(const QString &symbol);

    QString symbol() const { return m_symbol; }
    QMenu *menu() const { return m_menu.get(); }
    QAction *quitAction() const { return m_quit; }
    QAction *updateAction() const { return m_update; }
    // Puts the recording section's entries at the top of the menu.
    void addRecordingSection(MacRecordingMenuSection &section);
    // Shows the item when the desktop has a status area; answers whether it did.
    bool show();
    // Whether the item is in the status area now.
    bool isShown() const;

Q_SIGNALS:
    void symbolChanged();
    void openMainWindowRequested();
    void openSettingsRequested();
    void quitRequested();

private:
    void refreshSymbol();
    void refreshTexts();

    QPointer<MacShellAppModel> m_model;
    QPointer<MacUpdates> m_updates;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_tray = nullptr;
    QAction *m_open = nullptr;
    QAction *m_update = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_quit = nullptr;
    QString m_symbol;
};
