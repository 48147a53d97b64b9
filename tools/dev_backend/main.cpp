// corvane-dev-backend: a local stand-in for the Corvane backend, for running
// the app signed in with a library of made-up notes (see scripts/run
// --local-backend).
//
//   corvane-dev-backend [--port-file FILE] [--state-file FILE]
//       Serves on 127.0.0.1 at a free port until it is ended. FILE of
//       --port-file receives the port once the server listens; --state-file
//       keeps the issued sign-ins across restarts.
//   corvane-dev-backend --follow-sign-in URL
//       Acts as the browser for a sign-in page of this backend: requests URL
//       and prints where the page sends the browser (the app's callback URL).

#include "DevBackend.h"

#include "LocalHttpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>

namespace {

int followSignIn(const QUrl &url) {
    if (!url.isValid() || url.scheme() != QLatin1String("http") ||
        (url.host() != QLatin1String("127.0.0.1") && url.host() != QLatin1String("localhost"))) {
        std::fprintf(stderr, "corvane-dev-backend: not a sign-in page of a local backend\n");
        return 2;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(15000);
    QNetworkReply *reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::finished, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    const QByteArray location = reply->rawHeader("Location");
    reply->deleteLater();
    if (location.isEmpty()) {
        std::fprintf(stderr, "corvane-dev-backend: the sign-in page refused the request\n");
        return 1;
    }
    std::printf("%s\n", location.constData());
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-dev-backend"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local development backend for Corvane"));
    parser.addHelpOption();
    const QCommandLineOption portFile(QStringLiteral("port-file"),
                                      QStringLiteral("Write the port to <file> once listening."),
                                      QStringLiteral("file"));
    const QCommandLineOption stateFile(QStringLiteral("state-file"),
                                       QStringLiteral("Keep issued sign-ins in <file> across restarts."),
                                       QStringLiteral("file"));
    const QCommandLineOption follow(QStringLiteral("follow-sign-in"),
                                    QStringLiteral("Print where the sign-in page <url> sends the browser."),
                                    QStringLiteral("url"));
    parser.addOptions({portFile, stateFile, follow});
    parser.process(app);

    if (parser.isSet(follow)) {
        return followSignIn(QUrl(parser.value(follow), QUrl::StrictMode));
    }

    LocalHttpServer server;
    DevBackend backend(server, parser.value(stateFile));
    std::fprintf(stderr, "corvane-dev-backend: serving %s (sign-in origin %s)\n",
                 qPrintable(backend.apiBaseUrl().toString()), qPrintable(backend.origin().toString()));
    if (parser.isSet(portFile)) {
        QSaveFile file(parser.value(portFile));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(server.port()) + '\n') < 0 ||
            !file.commit()) {
            std::fprintf(stderr, "corvane-dev-backend: cannot write the port file\n");
            return 1;
        }
    }
    return QCoreApplication::exec();
}
