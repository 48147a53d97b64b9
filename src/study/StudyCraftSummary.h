#pragma once

#include "library/Craft.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// The study card of a quiz or flashcards craft in the note screens: icon,
// title, the number of questions or cards when the text parses, and the start
// button's text. Follows the craft's type and text.
class StudyCraftSummary : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *craft READ craftObject WRITE setCraftObject NOTIFY changed)
    Q_PROPERTY(bool studyable READ studyable NOTIFY changed)
    Q_PROPERTY(bool isQuiz READ isQuiz NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle NOTIFY changed)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)

public:
    explicit StudyCraftSummary(QObject *parent = nullptr) : QObject(parent) {}

    Craft *craft() const { return m_craft; }
    void setCraft(Craft *craft);
    QObject *craftObject() const { return m_craft; }
    // A Craft; anything else shows no craft.
    void setCraftObject(QObject *craft) { setCraft(qobject_cast<Craft *>(craft)); }

    bool studyable() const;
    bool isQuiz() const;
    QString icon() const;
    QString title() const;
    // The number of questions or cards; empty when the text does not parse.
    QString subtitle() const;
    bool hasSubtitle() const { return !subtitle().isEmpty(); }
    QString startText() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<Craft> m_craft;
    QMetaObject::Connection m_typeWatch;
    QMetaObject::Connection m_textWatch;
};
