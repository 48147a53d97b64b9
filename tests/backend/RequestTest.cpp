/*
 * Covers what surrounds a request: the headers, path and query that go out, and the parsing of
 * what comes back, namely Retry-After, the response envelope and error texts. The RequestBuilding
 * tests send through the fixture's api and inspect what the server recorded. The plain TESTs call
 * the individual components directly. Some of them change process-wide state, the default locale
 * or the installed language provider, and have to put it back before they end.
 */
#include "BackendFixture.h"

#include "backend/AppConfig.h"
#include "backend/ServiceUnavailable.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

// The anchors make the pattern cover the whole text, so braces, lowercase digits or extra
// characters fail. The expression is static, so it is built once for all calls.
bool isUpperUUID(const QByteArray &text) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return form.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

using RequestBuilding = BackendFixture;

TEST_F(RequestBuilding, SendsTheClientHeadersWithAFreshRequestIdAndNoBody) {
    server.route("DELETE", QStringLiteral("/api/v1/crafts/12"), pong());
    // The same call is made twice so that the test can tell values that stay the same, such as the
    // session id, from the request id, which must be new for each call.
    runSync(api.request<Pong>(QStringLiteral("crafts/12"), "DELETE", std::nullopt, &Pong::fromJson));
    runSync(api.request<Pong>(QStringLiteral("crafts/12"), "DELETE", std::nullopt, &Pong::fromJson));
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2);

    const QList<QPair<QByteArray, QByteArray>> fixed = {
        {"x-ks-app-version", CORVANE_VERSION},
        {"x-ks-build", CORVANE_BUILD_NUMBER},
        {"x-ks-store", "web"},
        {"x-ks-platform", "macos"},
        {"x-ks-device-type", "mac"},
        {"x-ks-uuid", device.uuid.toLatin1()},
        {"x-ks-environment", "prod"},
        {"x-ks-language", "en"},
        {"authorization", "Bearer old-token"},
    };
    for (const auto &request : sent) {
        for (const auto &[name, value] : fixed) {
            EXPECT_EQ(request.header(name), value) << name.constData();
        }
        EXPECT_TRUE(request.hasHeader("x-ks-agent"));
        // With no body there is no content type, and with no push token stored its header is left
        // out rather than sent empty.
        EXPECT_FALSE(request.hasHeader("content-type"));
        EXPECT_FALSE(request.hasHeader("x-ks-notification-token"));
        EXPECT_TRUE(request.body.isEmpty());
        EXPECT_TRUE(isUpperUUID(request.header("x-request-id")));
        EXPECT_EQ(request.header("x-session-id"), headers.sessionID().toLatin1());
    }
    EXPECT_NE(sent[0].header("x-request-id"), sent[1].header("x-request-id"));
    EXPECT_TRUE(isUpperUUID(headers.sessionID().toLatin1()));
}

// Precedence differs by header. A stored token overrides an Authorization header from the caller,
// which counts only when no token is stored, while a caller's x-request-id replaces the generated
// one.
TEST_F(RequestBuilding, AuthorizationFollowsTheStoredTokenAndCallerHeadersWin) {
    struct Case {
        const char *name;
        // An absent value means no token and so no header. A present but empty string is still a
        // token and does produce a header.
        std::optional<QString> stored;
        HeaderMap callerHeaders;
        std::optional<QByteArray> expected;
    };
    const QList<Case> cases = {
        {"stored token", QStringLiteral("abc"), {}, QByteArray("Bearer abc")},
        // Sent as "Bearer "; the server drops the trailing blank as HTTP allows.
        {"empty token still sent", QString(), {}, QByteArray("Bearer")},
        {"no token, no header", std::nullopt, {}, std::nullopt},
        {"stored token replaces the caller's",
         QStringLiteral("abc"),
         {{QStringLiteral("Authorization"), QStringLiteral("Basic xyz")}},
         QByteArray("Bearer abc")},
        {"caller's kept without a token",
         std::nullopt,
         {{QStringLiteral("Authorization"), QStringLiteral("Basic xyz")}},
         QByteArray("Basic xyz")},
    };
    server.route("GET", QStringLiteral("/api/v1/ping"), pong());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        c.stored ? tokens.saveToken(*c.stored) : tokens.clearToken();
        runSync(api.request<Pong>(QStringLiteral("ping"), "GET", std::nullopt, &Pong::fromJson, {},
                                  c.callerHeaders));
        const RecordedRequest sent = server.requests().value(0);
        // Presence is checked first, so the case without a header is tested as such and not as an
        // empty value.
        EXPECT_EQ(sent.hasHeader("authorization"), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(sent.header("authorization"), *c.expected);
        }
    }

    tokens.saveToken(QString());
    // Reading the header from the built request shows the trailing blank, which cannot be observed
    // on the server's side.
    EXPECT_EQ(
        api.buildRequest(QStringLiteral("ping"), "GET", std::nullopt).request.rawHeader("Authorization"),
        QByteArray("Bearer "));

    server.clearRequests();
    // The lowercase name must replace the generated header, whatever letter case that one was set
    // in.
    const HeaderMap own = {{QStringLiteral("x-request-id"), QStringLiteral("mine")}};
    runSync(api.request<Pong>(QStringLiteral("ping"), "GET", std::nullopt, &Pong::fromJson, {}, own));
    EXPECT_EQ(server.requests().value(0).header("x-request-id"), "mine");
}

TEST_F(RequestBuilding, EncodesThePathAndTheQueryItems) {
    // Contains the characters that have a meaning of their own in a URL: & and = split query
    // items, # starts a fragment, % starts an escape, and + can be read as a space.
    const QString odd = QStringLiteral("a b&c=d+e%f/ü?#");
    // The route is registered with the decoded path, while rawPath below shows the encoded form.
    // In it the space, ?, # and % are escaped, and the slashes remain separators.
    server.route("GET", QStringLiteral("/api/v1/ask-ai/conversations/x y?z#%"), pong());
    runSync(api.request<Pong>(QStringLiteral("ask-ai/conversations/x y?z#%"), "GET",
                              QueryItems{{QStringLiteral("page"), QStringLiteral("2")},
                                         {QStringLiteral("limit"), QStringLiteral("50")},
                                         {QStringLiteral("lastSyncDate"), odd}},
                              &Pong::fromJson));
    const RecordedRequest sent = server.requests().value(0);
    EXPECT_EQ(sent.rawPath, QStringLiteral("/api/v1/ask-ai/conversations/x%20y%3Fz%23%25"));
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("50"));
    // The default decoding of queryItemValue leaves some escapes in place, %25 among them, so only
    // the fully decoded value can equal the input.
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("lastSyncDate"), QUrl::FullyDecoded), odd);

    server.clearRequests();
    server.route("GET", QStringLiteral("/api/v1/notes/tags"), pong());
    runSync(api.request<Pong>(QStringLiteral("notes/tags"), "GET", std::nullopt, &Pong::fromJson));
    // With no query items the target must not end in a bare question mark.
    EXPECT_EQ(server.requests().value(0).target, QByteArray("/api/v1/notes/tags"));
}

TEST(AppConfig, OnlyAnAbsoluteURLIsABaseURL) {
    EXPECT_TRUE(AppConfig::parseBaseURL(QStringLiteral("https://api.example.com/api/v1")));
    EXPECT_TRUE(AppConfig::parseBaseURL(QStringLiteral("http://127.0.0.1:8080/api/v1")));
    EXPECT_FALSE(AppConfig::parseBaseURL(QString()));
    // A relative reference is a valid QUrl, so validity alone is not enough; this one lacks a
    // scheme and host. The next case has both, but a space in the host.
    EXPECT_FALSE(AppConfig::parseBaseURL(QStringLiteral("api/v1")));
    EXPECT_FALSE(AppConfig::parseBaseURL(QStringLiteral("https://exa mple.com/api/v1")));
}

TEST(HeaderProvider, PerReadHeadersFollowLanguageRegionAndPushToken) {
    FixedDevice device;
    SettableLanguage language;
    MemoryDefaults defaults;
    HeaderProvider provider(device, language, defaults);
    // The default locale belongs to the whole process, so it is saved here and restored at the
    // end; otherwise later tests would run under the C locale.
    const QLocale original;

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    HeaderMap read = provider.requestHeaders();
    EXPECT_EQ(read.value(QStringLiteral("x-ks-region")), QStringLiteral("DE"));
    EXPECT_EQ(read.value(QStringLiteral("x-ks-language")), QStringLiteral("en"));
    EXPECT_FALSE(read.contains(QStringLiteral("x-ks-notification-token")));
    // The count includes the region and leaves out the push token, so a header added to or dropped
    // from the provider shows up here.
    EXPECT_EQ(read.size(), 12);

    // The C locale has no region, so the header must disappear rather than carry an empty or
    // made-up code.
    QLocale::setDefault(QLocale::c());
    language.code = QStringLiteral("pt-BR");
    defaults.set(QStringLiteral("device_token"), QStringLiteral("a1b2"));
    device.uuid = QStringLiteral("CHANGED"); // the fixed layer was read already
    read = provider.requestHeaders();
    EXPECT_FALSE(read.contains(QStringLiteral("x-ks-region")));
    EXPECT_EQ(read.value(QStringLiteral("x-ks-language")), QStringLiteral("pt-BR"));
    EXPECT_EQ(read.value(QStringLiteral("x-ks-notification-token")), QStringLiteral("a1b2"));
    EXPECT_EQ(read.value(QStringLiteral("x-ks-uuid")),
              QStringLiteral("0F2D3C4B-1111-2222-3333-444455556666"));

    // An empty stored push token is treated like a missing one, unlike the empty authorization
    // token above.
    defaults.set(QStringLiteral("device_token"), QString());
    EXPECT_FALSE(provider.requestHeaders().contains(QStringLiteral("x-ks-notification-token")));
    // Both providers share the same device, language and defaults, so the session id must come
    // from the provider instance itself.
    EXPECT_NE(HeaderProvider(device, language, defaults).sessionID(), provider.sessionID());
    QLocale::setDefault(original);
}

// Text that is no number falls back to 30 seconds, and so do a missing header and an HTTP date.
// Negative numbers are raised to 0. Infinity and NaN are passed on as they are, so the caller has
// to cope with them.
TEST(RetryAfter, ParsesPlainNumbersOnly) {
    struct Case {
        std::optional<QString> header;
        double seconds;
    };
    // Spaces, tabs and no-break spaces around the number are trimmed, but a line feed is not, so
    // "12\n" gives 30. Exponents and hexadecimal are accepted: "1e2" is 100 and "0x10" is 16.
    const QList<Case> cases = {
        {std::nullopt, 30},
        {QStringLiteral("12"), 12},
        {QStringLiteral(" \t12\u00A0 "), 12},
        {QStringLiteral("12.5"), 12.5},
        {QStringLiteral("1e2"), 100},
        {QStringLiteral("0x10"), 16},
        {QStringLiteral("-3"), 0},
        {QStringLiteral("0"), 0},
        {QString(), 30},
        {QStringLiteral("soon"), 30},
        {QStringLiteral("12s"), 30},
        {QStringLiteral("\n12"), 30},
        {QStringLiteral("12\n"), 30},
        {QStringLiteral("Wed, 21 Oct 2026 07:28:00 GMT"), 30},
        {QStringLiteral("inf"), std::numeric_limits<double>::infinity()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parseRetryAfter(c.header), c.seconds) << (c.header ? c.header->toStdString() : "missing");
    }
    // NaN compares unequal even to itself, so it cannot be a row in the table above.
    EXPECT_TRUE(std::isnan(parseRetryAfter(QStringLiteral("nan"))));
}

// A missing or null data field is allowed and leaves data empty, but data of the wrong shape fails
// the whole envelope. The errors field must be an array of strings; leaving it out or sending null
// is an error. Keys are case-sensitive, and a status code in quotes is not converted.
TEST(APIResponse, DecodesTheEnvelopeStrictly) {
    const auto decode = APIResponse<Pong>::decoder(&Pong::fromJson);
    struct Case {
        const char *json;
        // When this is false the decoder must throw, and hasData is not looked at.
        bool decodes;
        bool hasData;
    };
    const QList<Case> cases = {
        {R"({"status_code":200,"success":true,"message":"m","data":{"name":"x"},"errors":[]})", true, true},
        {R"({"status_code":200,"success":false,"message":"m","data":null,"errors":["e"]})", true, false},
        {R"({"status_code":200,"success":true,"message":"m","errors":[]})", true, false},
        {R"({"status_code":200,"success":true,"message":"m","data":{"name":"x"}})", false, false},
        {R"({"status_code":200,"success":true,"message":"m","data":{"name":"x"},"errors":null})", false,
         false},
        {R"({"status_code":"200","success":true,"message":"m","errors":[]})", false, false},
        {R"({"Status_Code":200,"success":true,"message":"m","errors":[]})", false, false},
        {R"({"status_code":200,"success":true,"message":"m","data":{"name":1},"errors":[]})", false, false},
        {R"({"status_code":200,"success":true,"message":"m","errors":[3]})", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        if (!c.decodes) {
            EXPECT_THROW(decode(Json::parseValue(c.json)), JsonError);
            continue;
        }
        const auto envelope = decode(Json::parseValue(c.json));
        EXPECT_EQ(envelope.data.has_value(), c.hasData);
        EXPECT_EQ(envelope.statusCode, 200);
    }
}

TEST(APIError, OnlyTemporarilyUnavailableHasADescription) {
    SettableLanguage german;
    german.texts.insert(QStringLiteral("mac.billing.tryLater"),
                        QStringLiteral("Bitte später erneut versuchen."));
    // No provider is installed yet, so the built-in English text is used even though german
    // already holds a translation.
    EXPECT_EQ(APIError(APIError::Kind::temporarilyUnavailable).localizedDescription(),
              QStringLiteral("Please try again in a few minutes."));
    LanguageProvider::install(&german);
    EXPECT_EQ(APIError(APIError::Kind::temporarilyUnavailable).localizedDescription(),
              QStringLiteral("Bitte später erneut versuchen."));
    // The installed provider is a local object, so it has to be removed before the test returns
    // and german is destroyed.
    LanguageProvider::install(nullptr);
    for (auto kind :
         {APIError::Kind::invalidURL, APIError::Kind::decodingError, APIError::Kind::unauthorized}) {
        EXPECT_TRUE(APIError(kind).localizedDescription().isEmpty());
    }
}
