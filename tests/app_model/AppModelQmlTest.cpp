/*
 * Loads a small QML item against a real AppModel and checks that its bindings follow the route,
 * the first download and two alerts as the model goes from sign-in to Home to an expired session.
 */
#include "AppModelFixture.h"

#include "QmlHarness.h"
#include "RunSync.h"

#include <QtQml/qqmlextensionplugin.h>

// References the statically linked plugin so that the linker keeps it and the scene's import of
// Corvane.AppModel resolves.
Q_IMPORT_QML_PLUGIN(Corvane_AppModelPlugin)

namespace {

class AppModelQmlTest : public AppModelFixture {};

// The shell's screens bind to the route and the alert fields by name.
TEST_F(AppModelQmlTest, ScreensBindToTheRouteAndAlerts) {
    signIn(42, false);
    build();
    QmlHarness harness;
    QObject *root = harness.loadData(R"(
        import QtQuick
        import Corvane.AppModel
        Item {
            required property AppModel appModel
            property bool onSync: appModel.route === AppModel.Sync
            property bool onHome: appModel.route === AppModel.Home
            property bool hasDownload: appModel.syncViewModel !== null
            property bool expired: appModel.sessionEndedByServer
            property string notice: appModel.signedOutDeviceNotice
        }
    )",
                                     {{QStringLiteral("appModel"), QVariant::fromValue(model.get())}});
    ASSERT_NE(root, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();

    model->didAuthenticate(true, QStringLiteral("Ada's laptop"));
    EXPECT_TRUE(root->property("onSync").toBool());
    EXPECT_TRUE(root->property("hasDownload").toBool());
    EXPECT_EQ(root->property("notice").toString(), QStringLiteral("Ada's laptop"));

    firstDownloads->made.last()->succeeded = true;
    // Called by name through the meta-object. The result is not checked, so a renamed method would
    // show up only in the expectations that follow. The download has to be marked as succeeded
    // first, or the route stays at Sync.
    QMetaObject::invokeMethod(model.get(), "finishSync");
    EXPECT_TRUE(root->property("onHome").toBool());
    EXPECT_FALSE(root->property("hasDownload").toBool());

    QMetaObject::invokeMethod(model.get(), "handleSessionExpired");
    EXPECT_TRUE(root->property("expired").toBool());
    QMetaObject::invokeMethod(model.get(), "dismissSessionExpiredAlert");
    EXPECT_FALSE(root->property("expired").toBool());
}

} // namespace
