#pragma once

#include "library/NoteLibraryQuery.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A sidebar destination of the main window; `tag` carries the tag's name.
// Two destinations are equal when they are the same kind and, for tags, the
// names are equal.
class HomeDestination {
    Q_GADGET
    QML_ELEMENT
    QML_UNCREATABLE("A value: views use its cases")
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString tagName READ tagName CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    enum class Kind { home, notes, audio, text, pinned, tasks, trash, askAI, dictations, tag };
    Q_ENUM(Kind)

    HomeDestination() = default;
    HomeDestination(Kind kind)
        : m_kind(kind) {} // NOLINT(google-explicit-constructor): a case reads as a value
    static HomeDestination tag(const QString &name) { return HomeDestination(Kind::tag, name); }

    Kind kind() const { return m_kind; }
    QString tagName() const { return m_kind == Kind::tag ? m_tagName : QString(); }

    // The localised sidebar title; a tag's own name for tags.
    QString title() const;
    // The library query of the destination (search left empty).
    NoteLibraryQuery query() const;

    friend bool operator==(const HomeDestination &a, const HomeDestination &b) {
        return a.m_kind == b.m_kind && a.tagName() == b.tagName();
    }

private:
    HomeDestination(Kind kind, QString tagName) : m_kind(kind), m_tagName(std::move(tagName)) {}

    Kind m_kind = Kind::home;
    QString m_tagName;
};

inline size_t qHash(const HomeDestination &destination, size_t seed = 0) {
    return qHashMulti(seed, int(destination.kind()), destination.tagName());
}
