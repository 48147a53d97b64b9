/*
 * Resolves fixed paths against the origin set at build time; each address is made on first use and
 * then kept.
 */
#include "Website.h"

namespace Website {

namespace {
QUrl page(const QString &path) {
    static const QUrl origin(QStringLiteral(CORVANE_WEBSITE_ORIGIN));
    // The paths passed in begin with a slash, so resolving replaces any path the origin has.
    return origin.resolved(QUrl(path));
}
} // namespace

QUrl root() {
    static const QUrl url = page(QStringLiteral("/"));
    return url;
}

QUrl helpRoot() {
    static const QUrl url = page(QStringLiteral("/"));
    return url;
}

QUrl faq() {
    static const QUrl url = page(QStringLiteral("/en/faq/"));
    return url;
}

QUrl terms() {
    static const QUrl url = page(QStringLiteral("/en/terms.html"));
    return url;
}

QUrl privacy() {
    static const QUrl url = page(QStringLiteral("/en/privacy.html"));
    return url;
}

} // namespace Website
