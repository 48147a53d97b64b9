/*
 * Supplies a panel with a store link, its texts and two actions on the link. The link is read from
 * the environment once, at construction, so the link shown, opened and copied is the same one even
 * if the environment is configured again. Copying flips a flag that changes the button's text.
 */
#include "home_dashboard/MacIPhoneAppPanelModel.h"

#include "app/services/L10n.h"
#include "home_dashboard/MacHomeDashboardEnvironment.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

MacIPhoneAppPanelModel::MacIPhoneAppPanelModel(QObject *parent)
    : QObject(parent), m_storeUrl(MacHomeDashboardEnvironment::shared().storeUrl()) {}

QString MacIPhoneAppPanelModel::storeLink() const {
    // Percent-encodes special characters, so the text holds plain ASCII and survives being pasted
    // elsewhere.
    return m_storeUrl.toString(QUrl::FullyEncoded);
}

QString MacIPhoneAppPanelModel::copyText() const {
    return m_copied ? L10n::text("mac.home.iphone.copied", "Copied") : L10n::text("mac.home.iphone.copyLink", "Copy link");
}

// "done" passes no fallback text, unlike the other entries, so its wording rests on the L10n
// lookup alone.
QVariantMap MacIPhoneAppPanelModel::texts() const {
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

void MacIPhoneAppPanelModel::openAppStore() {
    // Looked up on each call, unlike the link, so an opener configured after construction is still
    // used; with none set, the desktop's URL handler takes over.
    const auto &open = MacHomeDashboardEnvironment::shared().services().openUrl;
    if (open) {
        open(m_storeUrl);
    } else {
        QDesktopServices::openUrl(m_storeUrl);
    }
}

void MacIPhoneAppPanelModel::copyLink() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(storeLink());
    // Nothing here sets the flag back, so a second copy fills the clipboard again but sends no
    // signal.
    if (!m_copied) {
        m_copied = true;
        Q_EMIT copiedChanged();
    }
}
