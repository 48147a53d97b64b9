/*
 * Answers HTTP requests from a local server with made-up notes, conversations and dictations kept
 * in memory. The constructor seeds the lists, loads saved tokens and then registers handle, which
 * picks a handler by path and passes API calls on to handleApi. Signing in takes two steps:
 * authorize issues a short-lived code, and exchangeCode trades it for a user token that the later
 * API routes demand. Handlers change the shared lists directly, take new ids from one counter,
 * m_nextId, and build their answers with the JSON helpers at the end. Of all this state, just the
 * user tokens are written to the state file, so edits, uploads and guest tokens are gone after a
 * restart.
 */
#include "DevBackend.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Serialises without whitespace. A value that is neither an array nor an object becomes an empty
// object, because toObject() returns one for any other type, so pass a container here.
QByteArray compact(const QJsonValue &value) {
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The backend's usual envelope around `data`.
ScriptedResponse envelope(const QJsonValue &data, const QString &message = QStringLiteral("ok")) {
    // The body repeats the HTTP status in status_code, and errors stays an empty array, so success
    // and failure answers have the same five keys.
    const QJsonObject body{{QStringLiteral("status_code"), 200},
                           {QStringLiteral("success"), true},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("data"), data},
                           {QStringLiteral("errors"), QJsonArray()}};
    return ScriptedResponse::json(200, compact(body));
}

// Counterpart of envelope for errors: the same five keys, but data is null and the message appears
// twice, once as message and once as the single entry of errors. The status goes both into the
// body and onto the HTTP response.
ScriptedResponse failure(int status, const QString &message) {
    const QJsonObject body{{QStringLiteral("status_code"), status},
                           {QStringLiteral("success"), false},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("data"), QJsonValue::Null},
                           {QStringLiteral("errors"), QJsonArray{message}}};
    return ScriptedResponse::json(status, compact(body));
}

// The body goes out exactly as given, so a caller that puts variable text into it has to pass that
// text through htmlEscaped first.
ScriptedResponse html(int status, const QString &body) {
    ScriptedResponse response;
    response.status = status;
    response.body = body.toUtf8();
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    return response;
}

// The URL-safe alphabet without '=' padding is the form PKCE uses for an S256 challenge, which
// lets exchangeCode compare strings directly. A 32-byte SHA-256 digest comes out as 43 characters.
QString base64Url(const QByteArray &bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The buffer is filled as a range of 32-bit words, so bytes must be a multiple of 4. The callers
// pass 24, which is six words and gives 32 characters of text.
QString randomText(int bytes) {
    QByteArray data(bytes, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(data.data()),
                                         reinterpret_cast<quint32 *>(data.data() + data.size()));
    return base64Url(data);
}

QString htmlEscaped(const QString &text) {
    return text.toHtmlEscaped();
}

// The parts of a multipart/form-data body: name → (file name, bytes).
struct Part {
    // Stays empty for ordinary form fields that carry no filename; uploadMedia relies on this to
    // tell the file from the other fields.
    QString fileName;
    QByteArray bytes;
};
// Walks the body from delimiter to delimiter and collects the parts by field name. Without a
// boundary the result is empty, and a truncated body yields the parts completed before the cut.
// When a name occurs twice, the later part replaces the earlier one. Callers therefore check for
// the part they need instead of for an error.
QHash<QString, Part> multipartParts(const RecordedRequest &request) {
    QHash<QString, Part> parts;
    const QByteArray type = request.header("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0) {
        return parts;
    }
    QByteArray boundary = type.mid(at + 9).trimmed();
    // A boundary may be quoted in the header: "abc" with quotes becomes abc. The size check
    // matters for a lone quote character, which both starts and ends with a quote and would
    // otherwise ask mid for a length of -1.
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2) {
        boundary = boundary.mid(1, boundary.size() - 2);
    }
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = request.body;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole body, so no further part
        // follows.
        if (body.mid(pos, 2) == "--") {
            break;
        }
        const qsizetype headersStart = pos + 2; // after CRLF
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", headersStart);
        // The CRLF in front of a delimiter belongs to the delimiter and not to the data, so it is
        // part of the search text and stays out of the stored bytes. If headersEnd is -1 this
        // result is meaningless, which is why both values are tested together before use.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd);
        if (headersEnd < 0 || next < 0) {
            break;
        }
        const QString headers = QString::fromUtf8(body.mid(headersStart, headersEnd - headersStart));
        // The word boundary keeps this from matching inside filename="...", where "name" follows a
        // letter. Without it, a header that lists filename first would give the file's name as the
        // field name.
        static const QRegularExpression nameExpression(QStringLiteral("\\bname=\"([^\"]*)\""));
        static const QRegularExpression fileExpression(QStringLiteral("filename=\"([^\"]*)\""));
        const QString name = nameExpression.match(headers).captured(1);
        // The four bytes skipped are the blank line after the headers. With headersEnd at 50 and
        // next at 154, the data starts at 54 and is 154 - 50 - 4 = 100 bytes long.
        parts.insert(name, {fileExpression.match(headers).captured(1),
                            body.mid(headersEnd + 4, next - headersEnd - 4)});
        // Steps over the CRLF so that pos is again at the start of a delimiter, as the top of the
        // loop expects.
        pos = next + 2;
    }
    return parts;
}

QJsonObject pagination(qint64 total, qint64 page, qint64 limit) {
    // Rounds up, so a partly filled last page counts: 21 entries with a limit of 20 give (21 + 19)
    // / 20 = 2 pages, and no entries give 0.
    const qint64 pages = limit > 0 ? (total + limit - 1) / limit : 0;
    QJsonObject object{{QStringLiteral("total_count"), total},
                       {QStringLiteral("current_page"), page},
                       {QStringLiteral("totalPages"), pages}};
    // At either end of the list the neighbour is sent as null, so the key is present on every
    // page. With no entries, page 1 has null on both sides.
    object.insert(QStringLiteral("previous_page"), page > 1 ? QJsonValue(page - 1) : QJsonValue());
    object.insert(QStringLiteral("next_page"), page < pages ? QJsonValue(page + 1) : QJsonValue());
    return object;
}

// A missing, unparsable, zero or negative value yields the fallback. Page and limit are therefore
// at least 1, which the list handlers need for a start index that is not negative and for dividing
// by limit.
qint64 queryNumber(const RecordedRequest &request, const QString &name, qint64 fallback) {
    bool ok = false;
    const qint64 value = request.query.queryItemValue(name).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

// Seeded times are counted back from the given now, kept in UTC as m_now, while anything created
// later uses the real clock. A caller that passes a fixed time gets the same seeded dates on each
// run.
DevBackend::DevBackend(LocalHttpServer &server, QString stateFile, QDateTime now, QObject *parent)
    : QObject(parent), m_server(server), m_stateFile(std::move(stateFile)), m_now(now.toUTC()) {
    m_tags = SampleLibrary::tags();
    for (const SampleLibrary::Note &note : SampleLibrary::notes()) {
        // Ages are turned into whole seconds: an age of 2 puts the note 172800 seconds before
        // m_now. Creation and update time start out equal.
        const QDateTime created = m_now.addSecs(-qint64(note.ageInDays * 86400));
        StoredNote stored{note, created, created, {}};
        // A duration above zero is what gives a sample note a recording. Later code looks at
        // recordingFile instead, and an empty one means that no recording_details are sent.
        if (note.durationSeconds > 0) {
            stored.recordingFile = SampleLibrary::recordingFileName(note.id);
        }
        m_notes.append(stored);
    }
    // These entries have fixed ids, while new ones come from ++m_nextId. The two ranges must not
    // meet, because conversations and dictations are looked up and deleted by id alone.
    const QDateTime asked = m_now.addSecs(-3 * 3600);
    m_conversations.append(
        {301,
         QStringLiteral("What did we decide for the quarter?"),
         std::nullopt,
         {{401, QStringLiteral("USER"), QStringLiteral("What did we decide for the quarter?"), asked},
          {402, QStringLiteral("ASSISTANT"),
           QStringLiteral("Three goals: **offline mode** in the March release, a faster first note, and two "
                          "rounds of user interviews."),
           asked.addSecs(4)}}});
    // Seeded newest first, two hours ago and then a day ago, because dictate puts new entries at
    // the front and dictationHistory pages through the list without sorting it.
    m_dictations.append(dictationJson(601, QStringLiteral("Let's move the review to Thursday morning."), 3.2,
                                      m_now.addSecs(-2 * 3600), QStringLiteral("Mail")));
    m_dictations.append(dictationJson(602, QStringLiteral("Remember to water the seedlings before leaving."),
                                      2.6, m_now.addDays(-1), QStringLiteral("Text Editor")));
    loadState();
    // Registered last, once the data and the saved tokens are in place. The lambda holds a bare
    // this, so the backend has to exist for as long as the server may still call the route.
    m_server.routeFallback([this](const RecordedRequest &request) { return handle(request); });
}

QUrl DevBackend::origin() const {
    return m_server.baseUrl();
}

// Replaces any path of the origin. handle recognises API calls by apiPrefix, so a change to this
// path needs a matching change there.
QUrl DevBackend::apiBaseUrl() const {
    QUrl url = origin();
    url.setPath(QStringLiteral("/api/v1"));
    return url;
}

// Converts to UTC first, so local times can be passed in too: 09:00 in a zone two hours ahead of
// UTC is written as 07:00:00.000Z.
QString DevBackend::stamp(const QDateTime &time) const {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Encoding keeps the name a single path segment: a space becomes %20 and a slash %2F.
// DevBackend::file undoes this before it looks the name up.
QString DevBackend::fileUrl(const QString &name) const {
    return origin().toString() + QStringLiteral("/files/") +
           QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// Picks a handler by path, with the API prefix tested first. The routes outside the API answer GET
// alone, and anything that matches no branch becomes a 404. All branches meet again below, so
// every request is logged and then dropped from the server's list.
ScriptedResponse DevBackend::handle(const RecordedRequest &request) {
    ScriptedResponse response;
    if (request.path.startsWith(apiPrefix)) {
        response = handleApi(request, request.path.mid(apiPrefix.size()));
    } else if (request.method == "GET" && request.path == QLatin1String("/authorize")) {
        response = authorize(request);
    } else if (request.method == "GET" && request.path.startsWith(QLatin1String("/files/"))) {
        // The seven characters cut off are "/files/"; the rest is the name, still in the form
        // fileUrl encoded it.
        response = file(request.path.mid(7));
    } else if (request.method == "GET" && request.path == QLatin1String("/dev/uploads")) {
        response = receivedUploads();
    } else if (request.method == "GET" && request.path.startsWith(QLatin1String("/legal/"))) {
        response = html(200, QStringLiteral("<h1>Development backend</h1><p>Made-up terms for trying the "
                                            "app; nothing here is real.</p>"));
    } else {
        response = failure(404, QStringLiteral("Not found"));
    }
    // One line per request: method, path and status; never tokens or bodies.
    std::fprintf(stderr, "%s %s -> %d\n", request.method.constData(), qPrintable(request.path),
                 response.status);
    // The server keeps every request for tests to inspect; a long run must not.
    m_server.clearRequests();
    return response;
}

// Matches method and path in sequence, and the order carries meaning: routes above the isUserToken
// check work for anyone, and those below it need a signed-in user. A known path with an
// unsupported method, such as PUT on notes, matches no branch and ends in the 404 at the bottom.
ScriptedResponse DevBackend::handleApi(const RecordedRequest &request, const QString &path) {
    const QByteArray &method = request.method;
    // A body that is not JSON, such as a multipart upload, parses to an empty object. JSON
    // handlers then see missing fields and use their defaults, while the upload handlers take the
    // whole request and read its raw body.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();

    // Reachable without a signed-in user.
    if (method == "POST" && path == QLatin1String("auth/device/register")) {
        return registerDevice(request);
    }
    if (method == "GET" && path == QLatin1String("config/list")) {
        const QString legal = origin().toString() + QStringLiteral("/legal/");
        // Every setting is sent as a string, flags and numbers included, so "0" stands for off and
        // not the number 0.
        return envelope(QJsonObject{
            {QStringLiteral("config_list"),
             QJsonObject{{QStringLiteral("app_maintenance_enabled"), QStringLiteral("0")},
                         {QStringLiteral("ask_ai_enabled"), QStringLiteral("1")},
                         {QStringLiteral("home_ask_ai_enabled"), QStringLiteral("1")},
                         {QStringLiteral("tags_enabled"), QStringLiteral("1")},
                         {QStringLiteral("live_transcription_enabled"), QStringLiteral("0")},
                         {QStringLiteral("max_recording_duration"), QStringLiteral("14400")},
                         {QStringLiteral("max_recording_file_size_in_mb"), QStringLiteral("500")},
                         {QStringLiteral("app_support_email"), QStringLiteral("support@example.test")},
                         {QStringLiteral("url_terms"), legal + QStringLiteral("terms")},
                         {QStringLiteral("url_privacy"), legal + QStringLiteral("privacy")}}}});
    }
    if (method == "POST" && path == QLatin1String("auth/web/token")) {
        return exchangeCode(body);
    }
    if (method == "GET" && path == QLatin1String("crafts/types")) {
        // Built by hand because this answer has no status_code and no errors, both of which
        // envelope would add.
        const QJsonObject answer{{QStringLiteral("success"), true},
                                 {QStringLiteral("message"), QStringLiteral("ok")},
                                 {QStringLiteral("data"), SampleLibrary::craftTypes()}};
        return ScriptedResponse::json(200, compact(answer));
    }

    // From here on a token in m_userTokens is required. Guest tokens are kept in another set and
    // get a 401, so a new route that guests may use belongs above this line.
    if (!isUserToken(request)) {
        return failure(401, QStringLiteral("Unauthorized"));
    }
    const SampleLibrary::User user = SampleLibrary::user();
    if (method == "POST" && path == QLatin1String("auth/refresh")) {
        // The seven characters skipped are "Bearer ", whose presence isUserToken has just
        // confirmed. The caller gets the same token back, so the saved state needs no update.
        const QString token = QString::fromUtf8(request.header("authorization").mid(7));
        return envelope(QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("user_id"), user.id}});
    }
    // Closing the account does the same as signing out: the token is forgotten, while the notes
    // stay, since they belong to the backend and not to one sign-in. Saving at once keeps the
    // token from coming back with the next loadState.
    if ((method == "POST" && path == QLatin1String("auth/logout")) ||
        (method == "DELETE" && path == QLatin1String("users/account"))) {
        m_userTokens.remove(QString::fromUtf8(request.header("authorization").mid(7)));
        saveState();
        return envelope(QJsonValue::Null, QStringLiteral("Signed out"));
    }
    if (path == QLatin1String("users/me") && (method == "GET" || method == "PATCH")) {
        QJsonObject profile{{QStringLiteral("userId"), user.id},
                            {QStringLiteral("fullName"), user.name},
                            {QStringLiteral("email"), user.email},
                            {QStringLiteral("autoGenerateTitle"), true},
                            {QStringLiteral("autoGenerateSummary"), true},
                            {QStringLiteral("liveTranscriptionEnabled"), false},
                            {QStringLiteral("autoGenerateTasks"), true},
                            {QStringLiteral("autoGenerateTags"), true}};
        return envelope(profile);
    }
    if (path == QLatin1String("notes")) {
        if (method == "GET") {
            return listNotes(request);
        }
        if (method == "POST") {
            return createNote(body);
        }
        if (method == "DELETE") {
            return deleteNote(body);
        }
    }
    if (method == "POST" && path == QLatin1String("notes/get-details")) {
        return noteDetails(body);
    }
    if (method == "PUT" && path == QLatin1String("notes/update")) {
        return updateNote(body);
    }
    if (method == "POST" && path == QLatin1String("notes/regenerate")) {
        return envelope(QJsonObject{{QStringLiteral("message"), QStringLiteral("Regeneration started")}});
    }
    if (path == QLatin1String("notes/tags")) {
        if (method == "GET") {
            QJsonArray list;
            for (const SampleLibrary::Tag &tag : m_tags) {
                QJsonObject item = tagJson(tag.id);
                item.insert(QStringLiteral("isSystemTag"), false);
                item.insert(QStringLiteral("createdAt"), stamp(m_now.addDays(-30)));
                item.insert(QStringLiteral("updatedAt"), stamp(m_now.addDays(-30)));
                list.append(item);
            }
            return envelope(list);
        }
        if (method == "POST") {
            const SampleLibrary::Tag tag{
                ++m_nextId, body.value(QStringLiteral("name")).toString(),
                body.value(QStringLiteral("color")).toString(QStringLiteral("#888888"))};
            // The tag has to be in m_tags before tagJson runs, because that looks it up by id and
            // would otherwise answer with the placeholder name and colour.
            m_tags.append(tag);
            QJsonObject item = tagJson(tag.id);
            item.insert(QStringLiteral("isSystemTag"), false);
            item.insert(QStringLiteral("createdAt"), stamp(QDateTime::currentDateTimeUtc()));
            item.insert(QStringLiteral("updatedAt"), stamp(QDateTime::currentDateTimeUtc()));
            return envelope(item);
        }
    }
    // Limiting the methods here lets changeTask treat whatever is neither POST nor DELETE as an
    // update.
    if (path == QLatin1String("tasks") && (method == "POST" || method == "PUT" || method == "DELETE")) {
        return changeTask(method, body);
    }
    if (method == "POST" && path == QLatin1String("recordings/upload")) {
        return uploadRecording(request);
    }
    if (method == "POST" && path == QLatin1String("media/upload")) {
        return uploadMedia(request);
    }
    if (method == "POST" && path == QLatin1String("notes/publish")) {
        return envelope(QJsonObject{
            {QStringLiteral("isPublished"), true},
            {QStringLiteral("isPasswordProtected"), false},
            {QStringLiteral("publishedUrl"), origin().toString() + QStringLiteral("/legal/shared")}});
    }
    if (method == "DELETE" && path == QLatin1String("notes/unpublish")) {
        return envelope(QJsonObject{{QStringLiteral("isPublished"), false},
                                    {QStringLiteral("isPasswordProtected"), false}});
    }
    if (path == QLatin1String("ask-ai/conversations") && method == "GET") {
        return listConversations(request);
    }
    if (path.startsWith(QLatin1String("ask-ai/conversations/"))) {
        bool ok = false;
        // The prefix "ask-ai/conversations/" is 21 characters long. If the rest is not a number,
        // ok is false, neither branch below runs and the request ends in the final 404.
        const qint64 id = path.mid(21).toLongLong(&ok);
        if (ok && method == "GET") {
            return conversation(request, id);
        }
        if (ok && method == "DELETE") {
            // Removing an id that does not exist gives the same answer as a real deletion, unlike
            // dictations below, where it is a 404.
            m_conversations.removeIf([id](const Conversation &c) { return c.id == id; });
            return envelope(QJsonObject{{QStringLiteral("message"), QStringLiteral("Deleted")}});
        }
    }
    if (path == QLatin1String("dictations") && method == "POST") {
        return dictate(request);
    }
    if (path == QLatin1String("dictations") && method == "GET") {
        return dictationHistory(request);
    }
    if (path.startsWith(QLatin1String("dictations/")) && method == "DELETE") {
        bool ok = false;
        const qint64 id = path.mid(11).toLongLong(&ok);
        // A path that does not end in a number parses as 0, so ok is checked along with the count.
        // The answer reports success just when the id was valid and an entry was really removed.
        const auto removed = m_dictations.removeIf(
            [id](const QJsonObject &d) { return d.value(QStringLiteral("id")).toInteger() == id; });
        return ok && removed > 0
                   ? envelope(QJsonObject{{QStringLiteral("message"), QStringLiteral("Deleted")}})
                   : failure(404, QStringLiteral("Dictation not found"));
    }
    if (method == "POST" && path == QLatin1String("ask-ai/query")) {
        return ask(body);
    }
    // Naming the method and path in the message shows a developer at once which call the app made
    // that has no route here.
    return failure(404, QStringLiteral("The development backend does not serve ") +
                            QString::fromLatin1(method) + QLatin1Char(' ') + path);
}

// Plays the authorization page of an OAuth code flow with PKCE. There is no login form: a
// well-formed request is answered straight away with a redirect that carries a fresh code. The
// code is remembered with its challenge and issue time for exchangeCode.
ScriptedResponse DevBackend::authorize(const RecordedRequest &request) {
    const QUrlQuery &query = request.query;
    // Values are compared fully decoded, so a redirect_uri that arrives percent-encoded still
    // equals the plain constant.
    const auto value = [&query](const char *name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    const QString challenge = value("code_challenge");
    const QString state = value("state");
    // All parameters are checked before anything is issued. A mismatch gets a plain error page and
    // no redirect, so nothing is sent to an address other than redirectUri.
    if (value("client_id") != clientId || value("redirect_uri") != redirectUri ||
        value("response_type") != QLatin1String("code") ||
        value("code_challenge_method") != QLatin1String("S256") || challenge.isEmpty() || state.isEmpty()) {
        return html(400, QStringLiteral(
                             "<h1>Sign-in request refused</h1><p>The request is not one of the app's.</p>"));
    }
    const QString code = randomText(24);
    m_codes.insert(code, {challenge, QDateTime::currentDateTimeUtc()});
    // The state goes back unchanged so the app can match this callback to the request it started.
    // Both values are encoded, since a '&' or '#' inside state would otherwise cut the query
    // short.
    const QString callback = redirectUri + QStringLiteral("?code=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(code)) + QStringLiteral("&state=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(state));
    // The page holds the same link as the Location header, escaped because '&' joins its
    // parameters. Both texts go in through a single arg call, which fills the markers in one pass,
    // so a percent sequence inside the callback is not taken for another marker.
    ScriptedResponse response =
        html(302, QStringLiteral("<h1>Signed in as %1</h1><p><a href=\"%2\">Back to Corvane</a></p>")
                      .arg(htmlEscaped(SampleLibrary::user().name), htmlEscaped(callback)));
    response.headers.append(qMakePair(QByteArray("Location"), callback.toUtf8()));
    return response;
}

// Second half of the sign-in. It takes the code out of m_codes, checks it against the request, and
// only then creates a user token and saves it. Every kind of mismatch gets the same invalid_grant
// answer.
ScriptedResponse DevBackend::exchangeCode(const QJsonObject &body) {
    const QString code = body.value(QStringLiteral("code")).toString();
    const QString verifier = body.value(QStringLiteral("code_verifier")).toString();
    // A code is used once, whatever the outcome.
    const std::optional<Code> issued =
        m_codes.contains(code) ? std::optional<Code>(m_codes.take(code)) : std::nullopt;
    // issued comes first so that the later terms read it only when the code was known. The age
    // must be below 600 seconds: a code is accepted at 599 and refused at 600. The last term
    // hashes the verifier and compares it with the challenge given to authorize, which ties both
    // requests to the same client.
    const bool valid =
        issued &&
        body.value(QStringLiteral("grant_type")).toString() == QLatin1String("authorization_code") &&
        body.value(QStringLiteral("client_id")).toString() == clientId &&
        body.value(QStringLiteral("redirect_uri")).toString() == redirectUri &&
        issued->issuedAt.secsTo(QDateTime::currentDateTimeUtc()) < 600 && !verifier.isEmpty() &&
        base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)) ==
            issued->challenge;
    if (!valid) {
        return failure(400, QStringLiteral("invalid_grant"));
    }
    const SampleLibrary::User user = SampleLibrary::user();
    const QString token = issueToken(QStringLiteral("dev-user-"));
    // issueToken just makes the text; this insert is what makes isUserToken accept it. The save
    // that follows lets the developer stay signed in across restarts.
    m_userTokens.insert(token);
    saveState();
    return envelope(QJsonObject{{QStringLiteral("token"), token},
                                {QStringLiteral("user_id"), user.id},
                                {QStringLiteral("name"), user.name},
                                {QStringLiteral("email"), user.email},
                                {QStringLiteral("is_notes_exist"), true}});
}

ScriptedResponse DevBackend::registerDevice(const RecordedRequest &request) {
    // A signed-in device keeps its user and token; any other gets a guest token.
    if (isUserToken(request)) {
        const QString token = QString::fromUtf8(request.header("authorization").mid(7));
        return envelope(QJsonObject{{QStringLiteral("token"), token},
                                    {QStringLiteral("device_id"), 1},
                                    {QStringLiteral("user_id"), SampleLibrary::user().id}});
    }
    // The token goes into the guest set, so the user check in handleApi will not accept it, and it
    // is not part of the saved state. A user_id of 0 stands for no signed-in user.
    const QString token = issueToken(QStringLiteral("dev-guest-"));
    m_guestTokens.insert(token);
    return envelope(QJsonObject{
        {QStringLiteral("token"), token}, {QStringLiteral("device_id"), 1}, {QStringLiteral("user_id"), 0}});
}

// Answers both a full listing and a sync. With lastSyncDate, just the notes changed after that
// moment are chosen; page numbers and totals then refer to this smaller set. Trashed notes stay in
// the list and are marked by noteJson, whereas permanently deleted ones are simply absent.
ScriptedResponse DevBackend::listNotes(const RecordedRequest &request) {
    const qint64 page = queryNumber(request, QStringLiteral("page"), 1);
    const qint64 limit = queryNumber(request, QStringLiteral("limit"), 100);
    std::optional<QDateTime> since;
    if (request.query.hasQueryItem(QStringLiteral("lastSyncDate"))) {
        const QDateTime parsed = QDateTime::fromString(
            request.query.queryItemValue(QStringLiteral("lastSyncDate"), QUrl::FullyDecoded),
            Qt::ISODateWithMs);
        // A date that cannot be parsed counts as no date, so the caller gets the full list instead
        // of an error.
        if (parsed.isValid()) {
            since = parsed;
        }
    }
    // These pointers refer to entries of m_notes. They stay valid because nothing is added to or
    // removed from the list before the function returns.
    QList<const StoredNote *> chosen;
    for (const StoredNote &stored : m_notes) {
        if (!since || stored.updatedAt > *since) {
            chosen.append(&stored);
        }
    }
    // Sorted by creation, newest first, so an edit does not move a note to another page. Notes
    // created at the same instant have no guaranteed order.
    std::sort(chosen.begin(), chosen.end(),
              [](const StoredNote *a, const StoredNote *b) { return a->createdAt > b->createdAt; });
    QJsonArray items;
    // Page 2 with a limit of 100 covers indexes 100 to 199. For a page past the end the start
    // already exceeds the bound, so items stays empty and the answer is still a success.
    for (qint64 i = (page - 1) * limit; i < std::min<qint64>(chosen.size(), page * limit); ++i) {
        items.append(noteJson(*chosen.at(i)));
    }
    const QJsonObject answer{{QStringLiteral("status_code"), 200},
                             {QStringLiteral("success"), true},
                             {QStringLiteral("message"), QStringLiteral("ok")},
                             {QStringLiteral("data"),
                              QJsonObject{{QStringLiteral("items"), items},
                                          {QStringLiteral("meta"), pagination(chosen.size(), page, limit)}}},
                             {QStringLiteral("errors"), QJsonArray()}};
    return ScriptedResponse::json(200, compact(answer));
}

// Starts from the same base object as the list, then adds the transcript segments, recording,
// tasks and the full tag. Unlike noteJson it sends no crafts or attachments.
ScriptedResponse DevBackend::noteDetails(const QJsonObject &body) {
    StoredNote *stored = findNote(body.value(QStringLiteral("note_id")).toInteger());
    if (!stored) {
        return failure(404, QStringLiteral("Note not found"));
    }
    const SampleLibrary::Note &note = stored->note;
    QJsonObject details = noteDtoJson(*stored);
    QJsonArray segments;
    for (qsizetype i = 0; i < note.segments.size(); ++i) {
        const SampleLibrary::Segment &segment = note.segments.at(i);
        // Segments have no id of their own, so one is derived: the third segment (i = 2) of note 7
        // gets 702. The ids stay distinct between notes as long as no note has more than 100
        // segments. Start and end times are sent as strings.
        segments.append(QJsonObject{{QStringLiteral("id"), note.id * 100 + i},
                                    {QStringLiteral("segmentIndex"), i},
                                    {QStringLiteral("startTime"), QString::number(segment.start)},
                                    {QStringLiteral("endTime"), QString::number(segment.end)},
                                    {QStringLiteral("speakerLabel"), segment.speaker},
                                    {QStringLiteral("text"), segment.text}});
    }
    details.insert(QStringLiteral("segments"), segments);
    if (!stored->recordingFile.isEmpty()) {
        details.insert(QStringLiteral("recording_details"), recordingJson(*stored));
    }
    QJsonArray tasks;
    for (const SampleLibrary::Task &task : note.tasks) {
        tasks.append(taskJson(task, *stored));
    }
    details.insert(QStringLiteral("tasks"), tasks);
    if (note.tagId) {
        details.insert(QStringLiteral("tag"), tagJson(*note.tagId));
    }
    // The base object carries the bare tagId; here the tag object takes its place, so the bare id
    // is dropped.
    details.remove(QStringLiteral("tagId"));
    // Counts whole minutes, rounding down: 90 seconds give 1. noteJson sends the same key as a
    // fraction, 1.5 in this case.
    details.insert(QStringLiteral("transcriptionMinutesUsed"), qint64(note.durationSeconds / 60));
    return envelope(details);
}

ScriptedResponse DevBackend::updateNote(const QJsonObject &body) {
    StoredNote *stored = findNote(body.value(QStringLiteral("note_id")).toInteger());
    if (!stored) {
        return failure(404, QStringLiteral("Note not found"));
    }
    SampleLibrary::Note &note = stored->note;
    // The key's presence decides, whatever its value. A restore leaves all other fields in the
    // body unread.
    if (body.contains(QStringLiteral("restore_from_trash"))) {
        note.trashed = false;
    } else {
        // The current value is the default for each of these four fields, so a field that is
        // missing or has the wrong type leaves the note as it was.
        note.title = body.value(QStringLiteral("title")).toString(note.title);
        note.text = body.value(QStringLiteral("text")).toString(note.text);
        note.pinned = body.value(QStringLiteral("is_pinned")).toBool(note.pinned);
        note.locked = body.value(QStringLiteral("is_locked")).toBool(note.locked);
        // The tag works differently from the fields above: anything but a number, including a
        // missing tag_id, removes the tag. A client that wants to keep it has to send it with each
        // edit.
        const QJsonValue tag = body.value(QStringLiteral("tag_id"));
        note.tagId = tag.isDouble() ? std::optional<qint64>(tag.toInteger()) : std::nullopt;
    }
    // Moving updatedAt forward is what makes the change show up in the next listNotes call with a
    // lastSyncDate. Other handlers that alter a note do the same.
    stored->updatedAt = QDateTime::currentDateTimeUtc();
    return envelope(noteDtoJson(*stored));
}

ScriptedResponse DevBackend::deleteNote(const QJsonObject &body) {
    const qint64 id = body.value(QStringLiteral("note_id")).toInteger();
    StoredNote *stored = findNote(id);
    if (!stored) {
        return failure(404, QStringLiteral("Note not found"));
    }
    // Type 2 deletes for good; any other value, or none, moves the note to the trash, from which
    // updateNote can bring it back. After removeIf the stored pointer is no longer valid, so the
    // answer is built from id alone.
    if (body.value(QStringLiteral("delete_type")).toInteger() == 2) {
        m_notes.removeIf([id](const StoredNote &s) { return s.note.id == id; });
    } else {
        stored->note.trashed = true;
        stored->updatedAt = QDateTime::currentDateTimeUtc();
    }
    return envelope(QJsonObject{{QStringLiteral("note_id"), id}});
}

// Missing fields become empty texts and false flags. The note has no recording, and its two times
// are equal until the first change.
ScriptedResponse DevBackend::createNote(const QJsonObject &body) {
    SampleLibrary::Note note;
    note.id = ++m_nextId;
    note.title = body.value(QStringLiteral("title")).toString();
    note.text = body.value(QStringLiteral("text")).toString();
    note.noteType = QStringLiteral("TEXT");
    note.pinned = body.value(QStringLiteral("is_pinned")).toBool();
    note.locked = body.value(QStringLiteral("is_locked")).toBool();
    const QJsonValue tag = body.value(QStringLiteral("tag_id"));
    if (tag.isDouble()) {
        note.tagId = tag.toInteger();
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Appending may move the list's entries, so pointers from findNote must not be held across it.
    // The answer reads the new entry back through last().
    m_notes.append({note, now, now, {}});
    return envelope(noteDtoJson(m_notes.last()));
}

// One function for creating, updating and deleting tasks, which live inside their notes. A POST
// draws a new id first, so the search is expected to find nothing and control reaches the creation
// code below. For the other methods, running out of notes means a 404.
ScriptedResponse DevBackend::changeTask(const QByteArray &method, const QJsonObject &body) {
    const qint64 id = method == "POST" ? ++m_nextId : body.value(QStringLiteral("id")).toInteger();
    for (StoredNote &stored : m_notes) {
        for (qsizetype i = 0; i < stored.note.tasks.size(); ++i) {
            SampleLibrary::Task &task = stored.note.tasks[i];
            if (task.id != id) {
                continue;
            }
            if (method == "DELETE") {
                // Ends the life of the task reference and shifts the later indexes, so the
                // function returns without using either again.
                stored.note.tasks.removeAt(i);
                stored.updatedAt = QDateTime::currentDateTimeUtc();
                return envelope(QJsonObject{{QStringLiteral("id"), id}});
            }
            task.title = body.value(QStringLiteral("title")).toString(task.title);
            task.description = body.value(QStringLiteral("description")).toString(task.description);
            // Case does not matter, so "COMPLETED" works too. Unlike title and description, a
            // missing status does not keep the old value but marks the task as not completed.
            task.completed = body.value(QStringLiteral("status"))
                                 .toString()
                                 .compare(QLatin1String("completed"), Qt::CaseInsensitive) == 0;
            stored.updatedAt = QDateTime::currentDateTimeUtc();
            return envelope(taskJson(task, stored));
        }
    }
    if (method != "POST") {
        return failure(404, QStringLiteral("Task not found"));
    }
    StoredNote *stored = findNote(body.value(QStringLiteral("noteId")).toInteger());
    if (!stored) {
        return failure(404, QStringLiteral("Note not found"));
    }
    // A new task starts open and without a reminder, whatever else the body contains.
    stored->note.tasks.append({id, body.value(QStringLiteral("title")).toString(),
                               body.value(QStringLiteral("description")).toString(), false, std::nullopt});
    stored->updatedAt = QDateTime::currentDateTimeUtc();
    QJsonObject answer = taskJson(stored->note.tasks.last(), *stored);
    // taskJson does not include the owning note, so its id is added here for the answer to a
    // creation.
    answer.insert(QStringLiteral("noteId"), stored->note.id);
    return envelope(answer);
}

// Stores the audio, creates a note in the PROCESSING state and answers at once. A timer later
// fills in a made-up result, so a client goes through the same wait-and-refresh steps as with slow
// processing. A missing file part and an empty one are both refused.
ScriptedResponse DevBackend::uploadRecording(const RecordedRequest &request) {
    const QHash<QString, Part> parts = multipartParts(request);
    const Part file = parts.value(QStringLiteral("file"));
    if (file.bytes.isEmpty()) {
        return failure(400, QStringLiteral("No file"));
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SampleLibrary::Note note;
    note.id = ++m_nextId;
    note.title = QStringLiteral("New recording");
    note.status = QStringLiteral("PROCESSING");
    // The audio is not measured: any upload counts as one second, and the answer below reports the
    // same figure.
    note.durationSeconds = 1;
    // The stored name is built from the note id, so two uploads of the same file do not overwrite
    // each other. "talk.ogg" for note 1200 becomes upload-1200.ogg; without a suffix m4a is used.
    const QString suffix = QFileInfo(file.fileName).suffix();
    const QString name =
        QStringLiteral("upload-%1.%2").arg(note.id).arg(suffix.isEmpty() ? QStringLiteral("m4a") : suffix);
    m_uploads.insert(name, file.bytes);
    m_notes.append({note, now, now, name});
    m_receivedUploads.append(
        {note.id, file.fileName, QString::fromUtf8(parts.value(QStringLiteral("type")).bytes), name});
    // The timer captures the id and not a pointer, because the list may grow or the note be
    // deleted before it fires. The callback looks the note up again and does nothing if it is
    // gone. Passing this as context cancels the callback when the backend is destroyed.
    const qint64 noteId = note.id;
    // The made-up "transcription" lands a moment later, as the real service's would.
    QTimer::singleShot(m_processingDelayMs, this, [this, noteId] {
        if (StoredNote *stored = findNote(noteId)) {
            stored->note.status = QStringLiteral("COMPLETED");
            stored->note.title =
                QStringLiteral("Recording of %1")
                    .arg(stored->createdAt.toLocalTime().toString(QStringLiteral("d MMM, HH:mm")));
            // Integer division: an upload of 5000 bytes is reported as 4 KB, and one under 1024
            // bytes as 0.
            stored->note.summary =
                QStringLiteral("The development backend made this note from your upload of %1 KB.")
                    .arg(m_uploads.value(stored->recordingFile).size() / 1024);
            stored->note.text = stored->note.summary;
            stored->note.segments = {{0, 5, QStringLiteral("Speaker 1"),
                                      QStringLiteral("(A made-up transcript of the uploaded recording.)")}};
            // Lets a sync that already saw the PROCESSING note receive it again, now completed.
            stored->updatedAt = QDateTime::currentDateTimeUtc();
        }
    });
    return envelope(QJsonObject{
        {QStringLiteral("id"), ++m_nextId},
        {QStringLiteral("noteId"), noteId},
        {QStringLiteral("mimeType"), QStringLiteral("audio/mp4")},
        {QStringLiteral("durationInSeconds"), 1},
        {QStringLiteral("sizeInBytes"), qint64(file.bytes.size())},
        {QStringLiteral("recordingUrl"), fileUrl(name)},
        {QStringLiteral("type"), parts.value(QStringLiteral("type")).bytes.isEmpty()
                                     ? QStringLiteral("AUDIO")
                                     : QString::fromUtf8(parts.value(QStringLiteral("type")).bytes)}});
}

ScriptedResponse DevBackend::uploadMedia(const RecordedRequest &request) {
    const QHash<QString, Part> parts = multipartParts(request);
    QString field;
    // The field name does not matter: a part with a file name is taken as the file. If several
    // parts have one, the last in the hash's order wins, and that order is not defined.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (!it.value().fileName.isEmpty()) {
            field = it.key();
        }
    }
    if (field.isEmpty()) {
        return failure(400, QStringLiteral("No file"));
    }
    const Part file = parts.value(field);
    const qint64 id = ++m_nextId;
    // QFileInfo drops any directories the client sent, so "a/b.png" is stored as media-<id>-b.png.
    // The id keeps equal file names apart.
    const QString name = QStringLiteral("media-%1-%2").arg(id).arg(QFileInfo(file.fileName).fileName());
    m_uploads.insert(name, file.bytes);
    return envelope(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("fileName"), QFileInfo(file.fileName).fileName()},
                                {QStringLiteral("fileUrl"), fileUrl(name)},
                                {QStringLiteral("mimeType"), SampleLibrary::fileMimeType(file.fileName)},
                                {QStringLiteral("fileSize"), qint64(file.bytes.size())},
                                {QStringLiteral("createdAt"), stamp(QDateTime::currentDateTimeUtc())}});
}

// Conversations are listed in stored order, with new ones at the front because ask prepends them.
// A new message in an old conversation does not move it up. An empty conversation has no message
// times, so m_now stands in for both.
ScriptedResponse DevBackend::listConversations(const RecordedRequest &request) {
    const qint64 page = queryNumber(request, QStringLiteral("page"), 1);
    const qint64 limit = queryNumber(request, QStringLiteral("limit"), 20);
    QJsonArray items;
    for (qint64 i = (page - 1) * limit; i < std::min<qint64>(m_conversations.size(), page * limit); ++i) {
        const Conversation &c = m_conversations.at(i);
        QJsonObject item{{QStringLiteral("id"), c.id},
                         {QStringLiteral("title"), c.title},
                         {QStringLiteral("messageCount"), qint64(c.messages.size())},
                         {QStringLiteral("lastMessageAt"),
                          stamp(c.messages.isEmpty() ? m_now : c.messages.last().createdAt)},
                         {QStringLiteral("createdAt"),
                          stamp(c.messages.isEmpty() ? m_now : c.messages.first().createdAt)}};
        if (c.noteId) {
            item.insert(QStringLiteral("noteId"), *c.noteId);
        }
        items.append(item);
    }
    // The list sits in a data key of its own inside the envelope's data, next to pagination, so a
    // client reads data.data.
    return envelope(
        QJsonObject{{QStringLiteral("data"), items},
                    {QStringLiteral("pagination"), pagination(m_conversations.size(), page, limit)}});
}

// Pages run from the oldest message to the newest, so page 1 holds the start of the conversation.
// The pagination object counts messages here, not conversations.
ScriptedResponse DevBackend::conversation(const RecordedRequest &request, qint64 id) {
    for (const Conversation &c : m_conversations) {
        if (c.id != id) {
            continue;
        }
        const qint64 page = queryNumber(request, QStringLiteral("page"), 1);
        const qint64 limit = queryNumber(request, QStringLiteral("limit"), 50);
        QJsonArray messages;
        for (qint64 i = (page - 1) * limit; i < std::min<qint64>(c.messages.size(), page * limit); ++i) {
            const Message &m = c.messages.at(i);
            messages.append(QJsonObject{{QStringLiteral("id"), m.id},
                                        {QStringLiteral("role"), m.role},
                                        {QStringLiteral("content"), m.content},
                                        {QStringLiteral("createdAt"), stamp(m.createdAt)}});
        }
        QJsonObject data{{QStringLiteral("id"), c.id},
                         {QStringLiteral("title"), c.title},
                         {QStringLiteral("messages"), messages},
                         {QStringLiteral("pagination"), pagination(c.messages.size(), page, limit)}};
        if (c.noteId) {
            data.insert(QStringLiteral("noteId"), *c.noteId);
        }
        return envelope(data);
    }
    return failure(404, QStringLiteral("Conversation not found"));
}

// Adds the question and a canned answer to a conversation and returns the answer. A conversationId
// that is missing, not a number or unknown starts a new conversation. In an existing one the
// body's noteId is not read, so the link to a note is fixed at creation.
ScriptedResponse DevBackend::ask(const QJsonObject &body) {
    const QString question = body.value(QStringLiteral("question")).toString();
    if (question.trimmed().isEmpty()) {
        return failure(400, QStringLiteral("A question is required"));
    }
    const QJsonValue wanted = body.value(QStringLiteral("conversationId"));
    Conversation *target = nullptr;
    for (Conversation &c : m_conversations) {
        if (wanted.isDouble() && c.id == wanted.toInteger()) {
            target = &c;
        }
    }
    if (!target) {
        const QJsonValue note = body.value(QStringLiteral("noteId"));
        // The title is the first 60 characters of the question. Prepending can move the existing
        // entries, so target is taken from the list afterwards.
        m_conversations.prepend({++m_nextId,
                                 question.left(60),
                                 note.isDouble() ? std::optional<qint64>(note.toInteger()) : std::nullopt,
                                 {}});
        target = &m_conversations.first();
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Question and answer share one timestamp, so their order follows from their place in the list
    // and from the ids, where the question's is the lower.
    target->messages.append({++m_nextId, QStringLiteral("USER"), question, now});
    const Message answer{++m_nextId, QStringLiteral("ASSISTANT"), SampleLibrary::answerTo(question), now};
    target->messages.append(answer);
    return envelope(QJsonObject{
        {QStringLiteral("conversationId"), target->id},
        {QStringLiteral("message"), QJsonObject{{QStringLiteral("id"), answer.id},
                                                {QStringLiteral("role"), answer.role},
                                                {QStringLiteral("content"), answer.content},
                                                {QStringLiteral("createdAt"), stamp(answer.createdAt)}}}});
}

// Builds the finished JSON once, and m_dictations stores it in that form. The word count splits at
// single spaces: the first seeded text gives 7, while an empty text would count as 1 because empty
// pieces are kept.
QJsonObject DevBackend::dictationJson(qint64 id, const QString &text, double seconds,
                                      const QDateTime &createdAt, const QString &destinationApp) const {
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("status"), QStringLiteral("COMPLETED")},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("cleanedText"), text},
                       {QStringLiteral("smartFormattingApplied"), true},
                       {QStringLiteral("language"), QStringLiteral("en")},
                       {QStringLiteral("durationInSeconds"), seconds},
                       {QStringLiteral("totalWordsCount"), qint64(text.split(QLatin1Char(' ')).size())},
                       {QStringLiteral("createdAt"), stamp(createdAt)}};
    // Without a known app the key is left out instead of being sent as an empty text.
    if (!destinationApp.isEmpty()) {
        object.insert(QStringLiteral("destinationApp"), destinationApp);
    }
    return object;
}

ScriptedResponse DevBackend::dictate(const RecordedRequest &request) {
    const QHash<QString, Part> parts = multipartParts(request);
    if (parts.value(QStringLiteral("file")).bytes.isEmpty()) {
        return failure(400, QStringLiteral("No audio"));
    }
    // Roughly the length of the audio, at the 64 kbit/s the app records with.
    const double seconds = double(parts.value(QStringLiteral("file")).bytes.size()) / 8000.0;
    const QJsonObject dictation =
        dictationJson(++m_nextId, QStringLiteral("This is what the development backend heard."), seconds,
                      QDateTime::currentDateTimeUtc(),
                      QString::fromUtf8(parts.value(QStringLiteral("destinationApp")).bytes));
    m_dictations.prepend(dictation);
    // The dictation routes answer with success and data alone, without the other keys that
    // envelope adds. dictationHistory does the same.
    return ScriptedResponse::json(
        200, compact(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), dictation}}));
}

ScriptedResponse DevBackend::dictationHistory(const RecordedRequest &request) const {
    const qint64 page = queryNumber(request, QStringLiteral("page"), 1);
    const qint64 limit = queryNumber(request, QStringLiteral("limit"), 20);
    QJsonArray items;
    for (qint64 i = (page - 1) * limit; i < std::min<qint64>(m_dictations.size(), page * limit); ++i) {
        items.append(m_dictations.at(i));
    }
    const qint64 total = m_dictations.size();
    // The paging figures sit beside the items under other names than pagination() uses. The
    // division is safe from zero because queryNumber gives a limit of at least 1: 41 entries with
    // a limit of 20 make 60 / 20 = 3 pages.
    const QJsonObject data{{QStringLiteral("items"), items},
                           {QStringLiteral("total"), total},
                           {QStringLiteral("page"), page},
                           {QStringLiteral("limit"), limit},
                           {QStringLiteral("totalPages"), (total + limit - 1) / limit}};
    return ScriptedResponse::json(
        200, compact(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}}));
}

// The recordings received so far: what the app sent, where the bytes are,
// and the state of the note each one made.
ScriptedResponse DevBackend::receivedUploads() {
    QJsonArray list;
    for (const ReceivedUpload &upload : std::as_const(m_receivedUploads)) {
        QJsonObject item{{QStringLiteral("noteId"), upload.noteId},
                         {QStringLiteral("fileName"), upload.sentName},
                         {QStringLiteral("type"), upload.type},
                         {QStringLiteral("size"), qint64(m_uploads.value(upload.storedName).size())},
                         {QStringLiteral("url"), fileUrl(upload.storedName)}};
        // Once the note has been deleted for good, title, status and summary are missing from the
        // entry; the upload itself is still listed.
        if (const StoredNote *stored = findNote(upload.noteId)) {
            item.insert(QStringLiteral("title"), stored->note.title);
            item.insert(QStringLiteral("status"), stored->note.status);
            item.insert(QStringLiteral("summary"), stored->note.summary);
        }
        list.append(item);
    }
    return ScriptedResponse::json(200, compact(QJsonObject{{QStringLiteral("uploads"), list}}));
}

// Uploads are searched before the sample files. Both lookups use empty bytes to mean not found, so
// an empty result at the end becomes a 404. The content type is derived from the name and not from
// the data.
ScriptedResponse DevBackend::file(const QString &encodedName) const {
    const QString name = QUrl::fromPercentEncoding(encodedName.toUtf8());
    QByteArray bytes = m_uploads.value(name);
    if (bytes.isEmpty()) {
        bytes = SampleLibrary::fileBytes(name);
    }
    if (bytes.isEmpty()) {
        return failure(404, QStringLiteral("No such file"));
    }
    ScriptedResponse response;
    response.body = bytes;
    response.headers.append(
        qMakePair(QByteArray("Content-Type"), SampleLibrary::fileMimeType(name).toUtf8()));
    return response;
}

// The scheme is matched with exact case and one space, which makes seven characters. Handlers that
// cut the token out with mid(7) rely on this check having passed.
bool DevBackend::isUserToken(const RecordedRequest &request) const {
    const QByteArray header = request.header("authorization");
    return header.startsWith("Bearer ") && m_userTokens.contains(QString::fromUtf8(header.mid(7)));
}

// Makes the text but does not register it; the caller has to put it into the user or guest set.
// The random part is 32 characters long.
QString DevBackend::issueToken(const QString &prefix) {
    return prefix + randomText(24);
}

// Without a state file name nothing is loaded. A missing or malformed file has the same effect, so
// a first start simply has nobody signed in.
void DevBackend::loadState() {
    if (m_stateFile.isEmpty()) {
        return;
    }
    QFile file(m_stateFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QJsonArray tokens =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("userTokens")).toArray();
    for (const QJsonValue &token : tokens) {
        // Entries that are not strings are skipped. An empty one is skipped too, since in the set
        // it would match a header with nothing after "Bearer ".
        if (token.isString() && !token.toString().isEmpty()) {
            m_userTokens.insert(token.toString());
        }
    }
}

// Rewrites the whole file from m_userTokens, so it has to be called after each change to that set.
// Errors are not reported: if the file cannot be written, the tokens still work until the process
// ends.
void DevBackend::saveState() const {
    if (m_stateFile.isEmpty()) {
        return;
    }
    QDir().mkpath(QFileInfo(m_stateFile).absolutePath());
    QJsonArray tokens;
    for (const QString &token : m_userTokens) {
        tokens.append(token);
    }
    // QSaveFile writes to a temporary file and replaces the old one on commit, so an interrupted
    // write leaves the previous tokens in place. Without commit the new content would be
    // discarded.
    QSaveFile file(m_stateFile);
    // The tokens sign a developer into made-up data only; still, only they read them.
    if (file.open(QIODevice::WriteOnly)) {
        // Done before the write, so the tokens go into a file whose permissions are already
        // narrowed.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(compact(QJsonObject{{QStringLiteral("userTokens"), tokens}}));
        file.commit();
    }
}

// An unknown id yields a placeholder tag with that id. createNote and updateNote accept any number
// as tag_id, so a note can refer to a tag that is not in the list, and its JSON still has a
// complete tag object.
QJsonObject DevBackend::tagJson(qint64 tagId) const {
    for (const SampleLibrary::Tag &tag : m_tags) {
        if (tag.id == tagId) {
            return {{QStringLiteral("id"), tag.id},
                    {QStringLiteral("name"), tag.name},
                    {QStringLiteral("color"), tag.color}};
        }
    }
    return {{QStringLiteral("id"), tagId},
            {QStringLiteral("name"), QStringLiteral("Tag")},
            {QStringLiteral("color"), QStringLiteral("#888888")}};
}

// Tasks store no times of their own, so the note's times are used; an edit anywhere in the note
// therefore changes updatedAt for all its tasks.
QJsonObject DevBackend::taskJson(const SampleLibrary::Task &task, const StoredNote &stored) const {
    QJsonObject object{
        {QStringLiteral("id"), task.id},
        {QStringLiteral("title"), task.title},
        {QStringLiteral("description"), task.description},
        {QStringLiteral("status"), task.completed ? QStringLiteral("completed") : QStringLiteral("pending")},
        {QStringLiteral("repeatRate"), QStringLiteral("none")},
        {QStringLiteral("createdAt"), stamp(stored.createdAt)},
        {QStringLiteral("updatedAt"), stamp(stored.updatedAt)}};
    if (task.reminderInDays) {
        // At nine in the morning, local time, of the day it is due.
        QDateTime due = m_now.toLocalTime().addDays(*task.reminderInDays);
        due.setTime(QTime(9, 0));
        object.insert(QStringLiteral("reminderDateTime"), stamp(due));
    }
    return object;
}

// The recording's id is derived from the note's, so note 12 gets 100012 in every answer without
// storing it. Both times are the note's creation time, because later edits do not touch the audio.
// Callers check first that recordingFile is not empty.
QJsonObject DevBackend::recordingJson(const StoredNote &stored) const {
    return {{QStringLiteral("id"), stored.note.id + 100000},
            {QStringLiteral("mimeType"), SampleLibrary::fileMimeType(stored.recordingFile)},
            {QStringLiteral("durationInSeconds"), stored.note.durationSeconds},
            {QStringLiteral("type"), QStringLiteral("AUDIO")},
            {QStringLiteral("createdAt"), stamp(stored.createdAt)},
            {QStringLiteral("updatedAt"), stamp(stored.createdAt)},
            {QStringLiteral("recordingUrl"), fileUrl(stored.recordingFile)}};
}

// The fields that the list, the details and the answers to edits have in common. Summary and tagId
// are left out when unset, so clients must treat them as optional. Words are counted without empty
// pieces, so an empty text gives 0 and double spaces add nothing.
QJsonObject DevBackend::noteDtoJson(const StoredNote &stored) const {
    const SampleLibrary::Note &note = stored.note;
    QJsonObject object{{QStringLiteral("id"), note.id},
                       {QStringLiteral("title"), note.title},
                       {QStringLiteral("text"), note.text},
                       {QStringLiteral("status"), note.status},
                       {QStringLiteral("noteType"), note.noteType},
                       {QStringLiteral("isPinned"), note.pinned},
                       {QStringLiteral("isLocked"), note.locked},
                       {QStringLiteral("createdAt"), stamp(stored.createdAt)},
                       {QStringLiteral("updatedAt"), stamp(stored.updatedAt)},
                       {QStringLiteral("lastEditedAt"), stamp(stored.updatedAt)},
                       {QStringLiteral("language"), QStringLiteral("en")},
                       {QStringLiteral("totalWordsCount"),
                        qint64(note.text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size())}};
    if (!note.summary.isEmpty()) {
        object.insert(QStringLiteral("summary"), note.summary);
    }
    if (note.tagId) {
        object.insert(QStringLiteral("tagId"), *note.tagId);
    }
    return object;
}

// The full form of a note for listNotes: the common fields plus recording, tasks, crafts,
// attachments and trash marks. The tag object replaces the bare tagId, as in noteDetails.
QJsonObject DevBackend::noteJson(const StoredNote &stored) const {
    const SampleLibrary::Note &note = stored.note;
    QJsonObject object = noteDtoJson(stored);
    object.remove(QStringLiteral("tagId"));
    object.insert(QStringLiteral("transcriptionMinutesUsed"), double(note.durationSeconds) / 60.0);
    object.insert(QStringLiteral("isPublished"), false);
    if (note.tagId) {
        object.insert(QStringLiteral("tag"), tagJson(*note.tagId));
    }
    if (!stored.recordingFile.isEmpty()) {
        object.insert(QStringLiteral("recording_details"), recordingJson(stored));
    }
    QJsonArray tasks;
    for (const SampleLibrary::Task &task : note.tasks) {
        tasks.append(taskJson(task, stored));
    }
    object.insert(QStringLiteral("tasks"), tasks);
    QJsonArray crafts;
    const QJsonArray types = SampleLibrary::craftTypes();
    for (const SampleLibrary::Craft &craft : note.crafts) {
        // Stays an empty object when no craft type has the craft's typeId, so craftType is present
        // in either case.
        QJsonObject type;
        for (const QJsonValue &t : types) {
            if (t.toObject().value(QStringLiteral("id")).toInteger() == craft.typeId) {
                type = {{QStringLiteral("slug"), t.toObject().value(QStringLiteral("slug"))},
                        {QStringLiteral("name"), t.toObject().value(QStringLiteral("name"))}};
            }
        }
        crafts.append(QJsonObject{{QStringLiteral("id"), craft.id},
                                  {QStringLiteral("text"), QString::fromUtf8(compact(craft.content))},
                                  {QStringLiteral("createdAt"), stamp(stored.createdAt)},
                                  {QStringLiteral("updatedAt"), stamp(stored.createdAt)},
                                  {QStringLiteral("craftTypeId"), craft.typeId},
                                  {QStringLiteral("craftType"), type}});
    }
    object.insert(QStringLiteral("userCrafts"), crafts);
    QJsonArray attachments;
    for (const SampleLibrary::Attachment &attachment : note.attachments) {
        attachments.append(QJsonObject{
            {QStringLiteral("id"), attachment.id},
            {QStringLiteral("fileUrl"), fileUrl(attachment.fileName)},
            {QStringLiteral("mimeType"), attachment.mimeType},
            {QStringLiteral("fileSize"), qint64(SampleLibrary::fileBytes(attachment.fileName).size())},
            {QStringLiteral("fileName"), attachment.fileName}});
    }
    object.insert(QStringLiteral("attachments"), attachments);
    // These two keys are what marks a trashed note in a listing. The date is the note's last
    // change, which deleteNote sets when it moves a note to the trash.
    if (note.trashed) {
        object.insert(QStringLiteral("sourceOfDelete"), QStringLiteral("TRASH"));
        object.insert(QStringLiteral("trashDateTime"), stamp(stored.updatedAt));
    }
    return object;
}

// Returns a pointer into m_notes, or null for an unknown id, which callers must check. It is valid
// until a note is added or removed, so use it at once and look the note up again in any delayed
// callback.
DevBackend::StoredNote *DevBackend::findNote(qint64 id) {
    for (StoredNote &stored : m_notes) {
        if (stored.note.id == id) {
            return &stored;
        }
    }
    return nullptr;
}
