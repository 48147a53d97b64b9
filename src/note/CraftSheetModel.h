#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

class Craft;
class HomeViewModel;
class NoteToolsViewModel;

// The craft detail sheet: one craft's type and text as stored, copying the
// text, making the craft again and deleting it. The sheet closes when a
// regeneration was sent or failed (the tools model reports a failure) and
// after a deletion; a regeneration refused because another one runs keeps it
// open with that refusal.
class CraftSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *craft READ craftObject WRITE setCraftObject NOTIFY craftChanged)
    Q_PROPERTY(QObject *tools READ toolsObject WRITE setToolsObject NOTIFY toolsChanged)
    Q_PROPERTY(QObject *home READ homeObject WRITE setHomeObject NOTIFY homeChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString body READ body NOTIFY contentChanged)
    Q_PROPERTY(QString refusalMessage READ refusalMessage NOTIFY refusalChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit CraftSheetModel(QObject *parent = nullptr);

    QObject *craftObject() const;
    void setCraftObject(QObject *craft);
    QObject *toolsObject() const;
    void setToolsObject(QObject *tools);
    QObject *homeObject() const;
    void setHomeObject(QObject *home);

    QString title() const;
    QString body() const;
    QString refusalMessage() const { return m_refusalMessage; }
    QVariantMap texts() const;

    Q_INVOKABLE void copy();
    Q_INVOKABLE void regenerate();
    Q_INVOKABLE void remove();

    // What regenerate and remove run; each ends by asking to close unless refused.
    QCoro::Task<int> regenerating();
    QCoro::Task<bool> removing();

Q_SIGNALS:
    void craftChanged();
    void toolsChanged();
    void homeChanged();
    void contentChanged();
    void refusalChanged();
    void closeRequested();

private:
    void setRefusalMessage(const QString &message);

    QPointer<Craft> m_craft;
    QPointer<NoteToolsViewModel> m_tools;
    QPointer<HomeViewModel> m_home;
    QString m_refusalMessage;
};
