#pragma once

#include "study/StudyCraft.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

class Craft;

// What the study card of a quiz or flashcards craft shows: icon, title, the
// number of questions or cards when the text parses, and the start button's
// text. A value taken from the craft's type and text: the lists that show
// cards keep one a row and take it again when the craft changes, so nothing
// is attached to the craft itself.
class StudyCraftSummary {
public:
    StudyCraftSummary() = default;
    static StudyCraftSummary of(const QString &craftType, const QString &craftText);
    static StudyCraftSummary of(const Craft &craft);

    bool studyable() const { return m_kind.has_value(); }
    bool isQuiz() const { return m_kind == StudyCraft::Kind::Quiz; }
    QString icon() const;
    QString title() const;
    // The number of questions or cards; empty when the text does not parse.
    QString subtitle() const;
    bool hasSubtitle() const { return m_count.has_value(); }
    QString startText() const;

    // The card's values as a list of cards gives them, one role each in this
    // order from the icon to the start text, under the names the card reads.
    static constexpr int fieldCount = 5;
    QVariant field(int index) const;
    // Names the roles firstRole, firstRole + 1, ... after the fields.
    static void addFieldNames(QHash<int, QByteArray> &roleNames, int firstRole);

    friend bool operator==(const StudyCraftSummary &, const StudyCraftSummary &) = default;

private:
    std::optional<StudyCraft::Kind> m_kind;
    std::optional<qint64> m_count;
};
