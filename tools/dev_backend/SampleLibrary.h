#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// The made-up account and library the development backend starts with: a
// handful of notes with titles, summaries, transcripts, tasks, tags, study
// material and attachments, dated relative to `now` so that the home screen
// always has recent days to show. Plain data, no I/O.
namespace SampleLibrary {

struct Tag {
    qint64 id;
    QString name;
    QString color;
};

struct Segment {
    double start;
    double end;
    QString speaker;
    QString text;
};

struct Task {
    qint64 id;
    QString title;
    QString description;
    bool completed = false;
    // Days from now; none when the task has no reminder.
    std::optional<int> reminderInDays;
};

struct Craft {
    qint64 id;
    qint64 typeId;
    QJsonObject content; // {"cards": …} or {"questions": …}
};

struct Attachment {
    qint64 id;
    QString fileName;
    QString mimeType;
};

struct Note {
    qint64 id;
    QString title;
    QString summary;
    QString text;
    QString noteType = QStringLiteral("AUDIO"); // "AUDIO" or "TEXT"
    QString status = QStringLiteral("COMPLETED");
    double ageInDays = 0; // created this long before now
    bool pinned = false;
    bool locked = false;
    bool trashed = false;
    std::optional<qint64> tagId;
    qint64 durationSeconds = 0; // with a recording when > 0
    QList<Segment> segments;
    QList<Task> tasks;
    QList<Craft> crafts;
    QList<Attachment> attachments;
};

struct User {
    qint64 id;
    QString name;
    QString email;
};

User user();
QList<Tag> tags();
QList<Note> notes();
// The craft catalogue: [{"id", "slug", "name", "description"}].
QJsonArray craftTypes();

// The bytes of a file the notes refer to by name (attachments and the
// recordings); empty for an unknown name.
QByteArray fileBytes(const QString &name);
QString fileMimeType(const QString &name);
// The file name of a note's recording.
QString recordingFileName(qint64 noteId);

// The canned answer of Ask AI to `question` (markdown).
QString answerTo(const QString &question);

} // namespace SampleLibrary
