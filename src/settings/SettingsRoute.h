#pragma once

#include <QObject>
#include <QString>
#include <optional>

// A request for the settings window to show a tab, by the tab's raw value.
// A request stays until the window takes it, so one made while the window is
// closed is honoured when it next opens. Main thread.
class SettingsRoute : public QObject {
    Q_OBJECT
public:
    static SettingsRoute &shared();

    const std::optional<QString> &requestedTab() const { return m_requestedTab; }
    void setRequestedTab(const std::optional<QString> &tab);

Q_SIGNALS:
    void requestedTabChanged();

private:
    std::optional<QString> m_requestedTab;
};
