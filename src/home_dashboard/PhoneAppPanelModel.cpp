/*
 * Gives the panel its link, its wording and the actions behind its buttons. The environment's
 * store URL is copied at construction and serves the QR text, the browser and the clipboard alike.
 * The copied flag goes one way, from false to true, and decides what copyText() returns.
 */
#include "home_dashboard/PhoneAppPanelModel.h"

#include "home_dashboard/HomeDashboardEnvironment.h"
#include "services/L10n.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

PhoneAppPanelModel::PhoneAppPanelModel(QObject *parent)
    : QObject(parent), m_storeUrl(HomeDashboardEnvironment::shared().storeUrl()) {}

QString PhoneAppPanelModel::storeLink() const {
    // The encoded form keeps spaces and non-ASCII characters out of the QR code and the clipboard
    // text.
    return m_storeUrl.toString(QUrl::FullyEncoded);
}

QString PhoneAppPanelModel::copyText() const {
    return m_copied ? L10n::text("mac.home.iphone.copied", "Copied") : L10n::text("mac.home.iphone.copyLink", "Copy link");
}

// The keys are a contract with the code that reads this map: renaming one here breaks the lookup
// there without a compile error.
QVariantMap PhoneAppPanelModel::texts() const {
    return {
        {QStringLiteral("qr"), L10n::text("mac.home.iphone.qr", "QR code for Corvane on the App Store")},
        {QStringLiteral("title"), L10n::text("mac.home.iphone.title", "Get Corvane on your phone")},
        {QStringLiteral("message"),
         L10n::text("mac.home.iphone.popover.message", "Scan with your phone’s camera to open the App Store. Your notes "
                                                       "stay in sync between your computer and phone.")},
        {QStringLiteral("openAppStore"), L10n::text("mac.home.iphone.openAppStore", "Open App Store")},
        {QStringLiteral("helpHint"), L10n::text("mac.home.iphone.helpHint", "Also in Help ▸ Corvane on Your Phone…")},
        {QStringLiteral("hide"), L10n::text("mac.home.iphone.hide", "Hide button")},
        {QStringLiteral("done"), L10n::text(QStringLiteral("common.done"))},
    };
}

void PhoneAppPanelModel::openAppStore() {
    // Fetched at the time of the call, so a replaced opener takes effect on a panel that already
    // exists. An empty one falls through to the desktop's own handler.
    const auto &open = HomeDashboardEnvironment::shared().services().openUrl;
    if (open) {
        open(m_storeUrl);
    } else {
        QDesktopServices::openUrl(m_storeUrl);
    }
}

void PhoneAppPanelModel::copyLink() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Drops what the clipboard held, other formats included, before the link goes in as text.
    clipboard->clear();
    clipboard->setText(storeLink());
    // Only the first copy changes the label, so later ones renew the clipboard without a signal.
    if (!m_copied) {
        m_copied = true;
        Q_EMIT copiedChanged();
    }
}
