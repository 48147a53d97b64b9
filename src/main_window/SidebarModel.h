#pragma once

#include "home/HomeDestination.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <QTimeZone>
#include <functional>
#include <optional>

class Clock;
class HomeViewModel;
class NoteDraftKeeper;

// The sidebar's rows (destinations with their symbols and the tasks badge,
// section headers, the tags) and its footer texts, all read from the home
// model and the connectivity monitor on each change. Main thread.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root model")
    Q_PROPERTY(QString syncText READ syncText NOTIFY footerChanged)
    Q_PROPERTY(QString syncSymbol READ syncSymbol NOTIFY footerChanged)
    Q_PROPERTY(bool syncSpinning READ syncSpinning NOTIFY footerChanged)
    Q_PROPERTY(bool syncAccent READ syncAccent NOTIFY footerChanged)
    Q_PROPERTY(QString avatarInitial READ avatarInitial NOTIFY footerChanged)
    Q_PROPERTY(QString accountName READ accountName NOTIFY footerChanged)
    Q_PROPERTY(QString accountTitle READ accountTitle CONSTANT)
public:
    enum Role { KindRole = Qt::UserRole + 1, TitleRole, SymbolRole, DestinationRole, TagNameRole, BadgeRole,
                SelectedRole };
    struct Row {
        bool header = false;
        QString title;
        QString symbol;
        HomeDestination destination;
        int badge = 0;
        friend bool operator==(const Row &a, const Row &b) {
            return a.header == b.header && a.title == b.title && a.symbol == b.symbol &&
                   a.destination == b.destination && a.badge == b.badge;
        }
    };
    // The remote switch of the Ask AI row: the cached "ask_ai_enabled" value, if any.
    using AskAISwitch = std::function<std::optional<QString>()>;

    SidebarModel(HomeViewModel &home, QObject *connectivity, Clock &clock, QTimeZone zone, AskAISwitch askAI,
                 QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const QList<Row> &rows() const { return m_rows; }

    QString syncText() const;
    QString syncSymbol() const;
    bool syncSpinning() const;
    bool syncAccent() const { return !isOnline(); }
    QString avatarInitial() const;
    QString accountName() const;
    QString accountTitle() const;

    // Reads the rows again (also on the home model's changes).
    void rebuild();

Q_SIGNALS:
    void footerChanged();

private:
    bool isOnline() const;
    QList<Row> buildRows() const;
    // Follows each listed task's completion and reminder, which change in place.
    void watchTasks();

    HomeViewModel &m_home;
    NoteDraftKeeper &m_drafts;
    QPointer<QObject> m_connectivity;
    Clock &m_clock;
    QTimeZone m_zone;
    AskAISwitch m_askAI;
    QList<Row> m_rows;
    QList<QMetaObject::Connection> m_taskWatches;
};
