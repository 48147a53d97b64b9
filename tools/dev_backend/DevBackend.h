#pragma once

#include "SampleLibrary.h"

#include "LocalHttpServer.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

// A stand-in for the Corvane backend for development: serves, on the
// loopback server it is given, the REST endpoints the app uses at start-up
// and in its main screens over the made-up sample library, plus the browser
// sign-in page ("/authorize", which sends the browser straight back to the
// app's callback with a code) and the files the notes refer to ("/files/…").
// "/dev/uploads" lists the recordings the app uploaded, for tests that check
// what the backend received.
//
// Sign-in is checked as a real service would: the code is single-use, bound
// to the client, the callback and the proof key (S256) of its request; every
// library endpoint wants a signed-in user's bearer token. State lives in
// memory; with a state file the issued user tokens survive a restart, so the
// app stays signed in across runs. Main thread.
class DevBackend : public QObject {
    Q_OBJECT
public:
    static inline const QString apiPrefix = QStringLiteral("/api/v1/");
    static inline const QString clientId = QStringLiteral("corvane-mac");
    static inline const QString redirectUri = QStringLiteral("com.corvanehq.mac:/auth/callback");

    // `now` is the reference time of the sample dates.
    DevBackend(LocalHttpServer &server, QString stateFile = {},
               QDateTime now = QDateTime::currentDateTimeUtc(), QObject *parent = nullptr);

    // "http://127.0.0.1:<port>": the sign-in origin.
    QUrl origin() const;
    // The origin followed by "/api/v1": the app's base URL.
    QUrl apiBaseUrl() const;

    // Milliseconds after an upload until its note is "processed".
    void setProcessingDelayMs(int delayMs) { m_processingDelayMs = delayMs; }

private:
    struct StoredNote {
        SampleLibrary::Note note;
        QDateTime createdAt;
        QDateTime updatedAt;
        QString recordingFile; // below /files/, empty without a recording
    };
    struct Message {
        qint64 id;
        QString role;
        QString content;
        QDateTime createdAt;
    };
    struct Conversation {
        qint64 id;
        QString title;
        std::optional<qint64> noteId;
        QList<Message> messages;
    };
    struct Code {
        QString challenge;
        QDateTime issuedAt;
    };

    ScriptedResponse handle(const RecordedRequest &request);
    ScriptedResponse handleApi(const RecordedRequest &request, const QString &path);
    ScriptedResponse authorize(const RecordedRequest &request);
    ScriptedResponse exchangeCode(const QJsonObject &body);
    ScriptedResponse registerDevice(const RecordedRequest &request);
    ScriptedResponse listNotes(const RecordedRequest &request);
    ScriptedResponse noteDetails(const QJsonObject &body);
    ScriptedResponse updateNote(const QJsonObject &body);
    ScriptedResponse deleteNote(const QJsonObject &body);
    ScriptedResponse createNote(const QJsonObject &body);
    ScriptedResponse changeTask(const QByteArray &method, const QJsonObject &body);
    ScriptedResponse uploadRecording(const RecordedRequest &request);
    ScriptedResponse uploadMedia(const RecordedRequest &request);
    ScriptedResponse listConversations(const RecordedRequest &request);
    ScriptedResponse conversation(const RecordedRequest &request, qint64 id);
    ScriptedResponse ask(const QJsonObject &body);
    ScriptedResponse dictate(const RecordedRequest &request);
    ScriptedResponse dictationHistory(const RecordedRequest &request) const;
    QJsonObject dictationJson(qint64 id, const QString &text, double seconds, const QDateTime &createdAt,
                              const QString &destinationApp) const;
    ScriptedResponse file(const QString &name) const;
    ScriptedResponse receivedUploads();

    bool isUserToken(const RecordedRequest &request) const;
    QString issueToken(const QString &prefix);
    void loadState();
    void saveState() const;

    QJsonObject noteJson(const StoredNote &stored) const;
    QJsonObject noteDtoJson(const StoredNote &stored) const;
    QJsonObject taskJson(const SampleLibrary::Task &task, const StoredNote &stored) const;
    QJsonObject recordingJson(const StoredNote &stored) const;
    QJsonObject tagJson(qint64 tagId) const;
    StoredNote *findNote(qint64 id);
    QString fileUrl(const QString &name) const;
    QString stamp(const QDateTime &time) const;

    LocalHttpServer &m_server;
    QString m_stateFile;
    QDateTime m_now;
    int m_processingDelayMs = 4000;
    QList<StoredNote> m_notes;
    QList<SampleLibrary::Tag> m_tags;
    QList<Conversation> m_conversations;
    QList<QJsonObject> m_dictations; // newest first
    QHash<QString, Code> m_codes;
    QSet<QString> m_userTokens;
    QSet<QString> m_guestTokens;
    QHash<QString, QByteArray> m_uploads; // file name → bytes
    struct ReceivedUpload {
        qint64 noteId;
        QString sentName; // the file name of the upload's form
        QString type;     // its "type" field
        QString storedName;
    };
    QList<ReceivedUpload> m_receivedUploads; // recordings, oldest first
    qint64 m_nextId = 20000;
};
