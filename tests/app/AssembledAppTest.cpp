// The app as `main` assembles it: CorvaneApp over its standard app model and
// the account's secure storage, against the development backend on a local
// server, on a private X server with its own session bus and keyring. A user
// signs in through the browser hand-off, then every route and sheet the main
// window's root can present shows a real screen whose collaborators are all
// given, and the controls are driven with keys and clicks to what they name.

#include "DevBackend.h"
#include "LocalHttpServer.h"

#include "account/AccountServices.h"
#include "account/DefaultsSessionStore.h"
#include "app/AppQmlModules.h"
#include "app/AppRootModel.h"
#include "app/CorvaneApp.h"
#include "app/DesktopIdentity.h"
#include "app/ShellAppModel.h"
#include "backend/ServiceRetryStatus.h"
#include "home/HomeDestination.h"
#include "home/HomeViewModel.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "main_window/MainWindowRoutes.h"
#include "main_window/RootViewModel.h"
#include "main_window/RouteRegistry.h"
#include "main_window/SidebarModel.h"
#include "note/NoteScreenModel.h"
#include "note/NoteToolsViewModel.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/web_auth/UrlOpenRouter.h"

#include "RunSync.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Route = ShellAppModel::Route;

// What a screen's QML declares as its collaborators: the models and services
// it acts through. A view that declares one works only when its host gives it.
const QSet<QByteArray> collaboratorNames{"root",
                                         "home",
                                         "player",
                                         "detail",
                                         "tools",
                                         "connectivity",
                                         "uploader",
                                         "coordinator",
                                         "updates",
                                         "retries",
                                         "statusMenu",
                                         "dictationSettings",
                                         "meetingDetectionSettings",
                                         "app"};

// Every object of the scene under `top`: its items and the objects they hold.
QList<QObject *> objectsUnder(QObject *top) {
    QList<QObject *> found;
    QSet<QObject *> seen;
    QList<QObject *> pending{top};
    while (!pending.isEmpty()) {
        QObject *next = pending.takeFirst();
        if (!next || seen.contains(next)) {
            continue;
        }
        seen.insert(next);
        found.append(next);
        pending.append(next->children());
        if (auto *item = qobject_cast<QQuickItem *>(next)) {
            for (QQuickItem *child : item->childItems()) {
                pending.append(child);
            }
        }
    }
    return found;
}

// The types of the UI kit: building blocks whose optional inputs have their
// own documented stand-ins (an offline notice told `offline` directly needs no
// network monitor); the screens built from them are what is checked.
QSet<QByteArray> kitTypes() {
    QSet<QByteArray> names;
    for (const QString &file :
         QDir(QStringLiteral(":/Corvane/Ui/qml")).entryList({QStringLiteral("*.qml")})) {
        names.insert(file.chopped(4).toLatin1());
    }
    return names;
}

// The collaborators declared in QML under `top` that their host left null,
// as "<type or name>.<property>".
QString missingCollaborators(QObject *top) {
    static const QSet<QByteArray> kit = kitTypes();
    QStringList missing;
    for (QObject *object : objectsUnder(top)) {
        for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
            const QByteArray type = meta->className();
            if (!type.contains("_QMLTYPE_") && !type.contains("_QML_")) {
                continue; // declared in C++, not by a view
            }
            if (kit.contains(type.left(type.indexOf('_')))) {
                continue;
            }
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                if (!collaboratorNames.contains(property.name())) {
                    continue;
                }
                const QVariant value = property.read(object);
                const bool set = value.isValid() && !value.isNull() &&
                                 (!value.canConvert<QObject *>() || value.value<QObject *>() != nullptr);
                if (!set) {
                    const QString name = object->objectName().isEmpty()
                                             ? QString::fromLatin1(type.left(type.indexOf('_')))
                                             : object->objectName();
                    missing.append(name + QLatin1Char('.') + QString::fromLatin1(property.name()));
                }
            }
        }
    }
    missing.removeDuplicates();
    return missing.join(QStringLiteral(", "));
}

// Answers the app's browser sign-in as a browser would: follows the sign-in
// page and hands its callback to the running app. Anything else the app
// opens is only noted.
class Browser : public QObject {
    Q_OBJECT
public:
    explicit Browser(QUrl origin) : m_origin(std::move(origin)) {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    }
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    std::function<void(const QUrl &)> callback;
    QList<QUrl> opened;

public Q_SLOTS:
    void openUrl(const QUrl &url) {
        opened.append(url);
        if (url.host() != m_origin.host() || url.port() != m_origin.port() ||
            url.path() != QLatin1String("/authorize")) {
            return;
        }
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_network.get(request);
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            const QUrl location(QString::fromUtf8(reply->rawHeader("Location")));
            if (location.isValid() && callback) {
                callback(location);
            }
        });
    }

private:
    QUrl m_origin;
    QNetworkAccessManager m_network;
};

class AssembledApp : public ::testing::Test {
protected:
    // One backend for the process: the app's backend client reads its address once.
    static void SetUpTestSuite() {
        server = new LocalHttpServer;
        backend = new DevBackend(*server);
        backend->setProcessingDelayMs(0);
        qputenv("CORVANE_API_BASE_URL", backend->apiBaseUrl().toString().toUtf8());
        qputenv("CORVANE_AUTH_ORIGIN", backend->origin().toString().toUtf8());
        QApplication::setOrganizationName(QStringLiteral("Corvane"));
        AccountServices::install();
    }
    static void TearDownTestSuite() {
        delete backend;
        delete server;
        backend = nullptr;
        server = nullptr;
    }

    AssembledApp() {
        connection = QObject::connect(server, &LocalHttpServer::requestReceived, server,
                                      [this](const RecordedRequest &request) { received.append(request); });
        browser.callback = [this](const QUrl &callback) {
            if (app) {
                app->urlEvents().open({callback.toString()});
            }
        };
    }
    ~AssembledApp() override {
        QObject::disconnect(connection);
        if (app && app->mainWindow()) {
            app->mainWindow()->close();
        }
        app.reset();
    }

    // Starts the app as `main` does and waits for its window.
    void launch() {
        app = std::make_unique<CorvaneApp>();
        ASSERT_TRUE(app->launch({}));
        ASSERT_NE(window(), nullptr);
        window()->raise();
        window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window(), 20000)) << "the main window never became active";
    }
    // Launches the app and walks, as a user, to the home screen of a signed-in
    // account: past the onboarding, through the browser sign-in and the first download.
    void launchSignedIn() {
        launch();
        ASSERT_FALSE(HasFailure());
        for (int step = 0; step < 6 && app->appModel().route() != Route::Home; ++step) {
            ASSERT_TRUE(waitUntil([&] {
                const Route route = app->appModel().route();
                return route != Route::Startup;
            }));
            switch (app->appModel().route()) {
            case Route::Onboarding:
                ASSERT_TRUE(waitUntil([&] { return shown("onboardingScreen"); }));
                QTest::keyClick(window(), Qt::Key_Escape);
                ASSERT_TRUE(waitUntil([&] { return app->appModel().route() != Route::Onboarding; }))
                    << "Escape does not skip the onboarding";
                break;
            case Route::Authentication:
                ASSERT_TRUE(waitUntil([&] { return shown("browserButton"); }));
                click(find("browserButton"));
                ASSERT_TRUE(waitUntil([&] { return app->appModel().route() != Route::Authentication; }));
                break;
            case Route::Sync:
                ASSERT_TRUE(waitUntil([&] { return shown("mac.sync.complete"); }));
                click(find("mac.sync.complete"));
                ASSERT_TRUE(waitUntil([&] { return app->appModel().route() != Route::Sync; }));
                break;
            default:
                break;
            }
        }
        ASSERT_EQ(app->appModel().route(), Route::Home);
        ASSERT_TRUE(waitUntil([&] { return root() && root()->detailRoute() != MainWindowRoutes::loading; }));
        dismissNotices();
    }
    // The once-a-run notices the home screen may open with.
    void dismissNotices() {
        for (const char *name : {"keyringNotice", "signedOutDeviceAlert"}) {
            if (QObject *alert = window()->findChild<QObject *>(QString::fromLatin1(name));
                alert && alert->property("visible").toBool()) {
                QTest::keyClick(window(), Qt::Key_Escape);
            }
        }
    }

    // A delegate being made may show its inputs unset for a moment: only what
    // stays null counts.
    static void expectCollaboratorsGiven(QObject *top) {
        QPointer<QObject> guard(top);
        QString missing;
        waitUntil(
            [&] {
                missing = guard ? missingCollaborators(guard) : QString();
                return missing.isEmpty();
            },
            std::chrono::seconds(5));
        EXPECT_TRUE(missing.isEmpty()) << "left null by their host: " << missing.toStdString();
    }
    // The object called `name` in the window, items or not (popups, models).
    QObject *object(const char *name) const {
        for (QObject *candidate : objectsUnder(window()->contentItem())) {
            if (candidate->objectName() == QLatin1String(name)) {
                return candidate;
            }
        }
        return nullptr;
    }
    // Opens the menu bar's menu `menu` and clicks its entry `entry`.
    void chooseMenuEntry(const char *menu, const char *entry) {
        QObject *popup = window()->findChild<QObject *>(QString::fromLatin1(menu));
        ASSERT_NE(popup, nullptr) << menu;
        QMetaObject::invokeMethod(popup, "open");
        ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool() && shown(entry); })) << menu;
        click(find(entry));
    }

    QQuickWindow *window() const { return app ? app->mainWindow() : nullptr; }
    RootViewModel *root() const {
        auto *shell =
            qobject_cast<AppRootModel *>(window() ? window()->property("root").value<QObject *>() : nullptr);
        return shell ? qobject_cast<RootViewModel *>(shell->homeViewModel()) : nullptr;
    }
    // The item called `name` in the window (popups included), under `top` when given.
    QQuickItem *find(const QString &name, QQuickItem *top = nullptr) const {
        QList<QQuickItem *> pending{top ? top : window()->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            if (next->objectName() == name) {
                return next;
            }
            pending.append(next->childItems());
        }
        return nullptr;
    }
    QQuickItem *find(const char *name) const { return find(QString::fromLatin1(name)); }
    bool shown(const char *name) const {
        QQuickItem *found = find(name);
        return found && found->isVisible();
    }
    // Lets the window draw what changed, so that items are where they show.
    void settle() {
        QSignalSpy drawn(window(), &QQuickWindow::frameSwapped);
        window()->update();
        waitUntil([&] { return drawn.count() > 0; });
    }
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(item, nullptr);
        const QString name = item->objectName();
        QPointer<QQuickItem> target(item);
        settle();
        if (!target && !name.isEmpty()) {
            target = find(name); // a delegate made again meanwhile
        }
        ASSERT_TRUE(target) << name.toStdString() << " went away";
        ASSERT_TRUE(target->isVisible()) << name.toStdString();
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(window(), button, Qt::NoModifier, centre);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window(), Qt::Key(key), modifiers);
    }
    void type(const QString &text) {
        for (const QChar character : text) {
            QTest::keyClick(window(), character.toLatin1());
        }
    }
    // The detail column's screen of the current route.
    QQuickItem *routeScreen() const {
        QQuickItem *column = find("detailColumn");
        return column ? find(QStringLiteral("routeScreen"), column) : nullptr;
    }
    // The requests the backend received at `path` (below /api/v1/) with `method`.
    QList<RecordedRequest> requests(const QByteArray &method, const QString &path) const {
        QList<RecordedRequest> matching;
        for (const RecordedRequest &request : received) {
            if (request.method == method && request.path == DevBackend::apiPrefix + path) {
                matching.append(request);
            }
        }
        return matching;
    }
    // Opens the first note of the dashboard's recent rows by a click and waits for its page.
    NoteScreenModel *openFirstRecentNote() {
        root()->select(int(HomeDestination::Kind::home));
        if (!waitUntil([&] { return shown("recentRow-1"); })) {
            ADD_FAILURE() << "no recent note to open";
            return nullptr;
        }
        click(find("recentRow-1"));
        NoteScreenModel *page = nullptr;
        waitUntil([&] {
            QQuickItem *item = find("mac.note.detail");
            page = item ? item->property("screen").value<NoteScreenModel *>() : nullptr;
            return page != nullptr;
        });
        EXPECT_NE(page, nullptr) << "the note's page did not open";
        return page;
    }

    static inline LocalHttpServer *server = nullptr;
    static inline DevBackend *backend = nullptr;
    QMetaObject::Connection connection;
    QList<RecordedRequest> received;
    Browser browser{backend->origin()};
    std::unique_ptr<CorvaneApp> app;
};

// A first start shows the onboarding with the keyboard already on it: Return
// turns the page, Escape skips to the sign-in, with nothing clicked before.
TEST_F(AssembledApp, OnboardingTakesReturnAndEscapeFromTheStart) {
    JsonFileDefaults::standard().set(DefaultsSessionStore::loggedInKey, false); // also after a signed-in case
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(waitUntil([&] { return app->appModel().route() == Route::Onboarding; }));
    ASSERT_TRUE(waitUntil([&] { return shown("onboardingScreen"); }));
    // The windows carry the app icon from the first frame on.
    EXPECT_EQ(window()->icon().name(), DesktopIdentity::desktopId);
    QObject *pager = find("onboardingScreen")->property("model").value<QObject *>();
    ASSERT_NE(pager, nullptr);
    ASSERT_EQ(pager->property("currentIndex").toInt(), 0);
    key(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return pager->property("currentIndex").toInt() == 1; }))
        << "Return did not turn the page";
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return app->appModel().route() == Route::Authentication; }))
        << "Escape did not skip the onboarding";
}

// The slow-service notice comes after the first frame and shows over the
// screen while a request is slow, then goes.
TEST_F(AssembledApp, ASlowServiceShowsItsNoticeOverTheScreen) {
    JsonFileDefaults::standard().set(DefaultsSessionStore::loggedInKey, false);
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(waitUntil([&] { return shown("onboardingScreen"); }));
    ASSERT_TRUE(waitUntil([&] { return find("retryCapsule") != nullptr; }));
    EXPECT_FALSE(shown("retryCapsule"));
    ServiceRetryStatus::shared().beginSlowRequest();
    EXPECT_TRUE(waitUntil([&] { return shown("retryCapsule"); })) << "the notice did not show";
    ServiceRetryStatus::shared().endSlowRequest();
    EXPECT_TRUE(waitUntil([&] { return !shown("retryCapsule"); })) << "the notice stayed";
}

// Every route and sheet the main window's root can present shows a real
// screen, never the empty state of a screen that is not there; every screen
// and the settings window get every collaborator their QML declares.
TEST_F(AssembledApp, EveryRouteAndSheetShowsARealScreenWithItsCollaborators) {
    launchSignedIn();
    ASSERT_FALSE(HasFailure());
    RootViewModel *window = root();

    // Every name the root can present has a screen that loads.
    for (const QString &route : MainWindowRoutes::screenRoutes()) {
        SCOPED_TRACE(route.toStdString());
        ASSERT_TRUE(RouteRegistry::shared().has(route)) << "nothing shows the route";
        QQmlComponent component(&app->engine(), RouteRegistry::shared().component(route));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    }
    for (const MainWindowRoutes::Sheet &sheet : MainWindowRoutes::sheets()) {
        SCOPED_TRACE(sheet.name.toStdString());
        ASSERT_TRUE(RouteRegistry::shared().has(sheet.name)) << "nothing shows the sheet";
        QQmlComponent component(&app->engine(), RouteRegistry::shared().component(sheet.name));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    }

    // Each destination of the sidebar, clicked.
    SidebarModel *sidebar = window->sidebar();
    for (int row = 0; row < sidebar->rowCount(); ++row) {
        const QModelIndex index = sidebar->index(row);
        if (sidebar->data(index, SidebarModel::KindRole).toString() != QLatin1String("row")) {
            continue;
        }
        const QString tag = sidebar->data(index, SidebarModel::TagNameRole).toString();
        const QString name =
            QStringLiteral("sidebarRow-") +
            (tag.isEmpty() ? QString::number(sidebar->data(index, SidebarModel::DestinationRole).toInt())
                           : QStringLiteral("tag-") + tag);
        SCOPED_TRACE(name.toStdString());
        click(find(name));
        ASSERT_TRUE(waitUntil([&] {
            return window->detailRoute() != MainWindowRoutes::loading && !window->home()->isRefreshing();
        }));
        const QString route = window->detailRoute();
        SCOPED_TRACE(route.toStdString());
        EXPECT_FALSE(window->showsRouteEmptyState());
        if (MainWindowRoutes::screenRoutes().contains(route)) {
            ASSERT_TRUE(waitUntil(
                [&] { return routeScreen() && routeScreen()->property("item").value<QObject *>(); }));
        }
        expectCollaboratorsGiven(this->window()->contentItem());
    }

    // A note's page, with its crafts pane and share popover made.
    NoteScreenModel *page = openFirstRecentNote();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window->detailRoute(), MainWindowRoutes::note);
    page->toggleCraftsPane();
    ASSERT_TRUE(waitUntil([&] { return shown("noteCraftsSidePane"); }));
    page->setShowingShare(true);
    ASSERT_TRUE(waitUntil([&] {
        return object("noteSharePopover") && object("noteSharePopover")->property("opened").toBool();
    }));
    expectCollaboratorsGiven(this->window()->contentItem());
    page->setShowingShare(false);
    window->back();

    // Each sheet, presented: its own screen with its sheet open, never the empty state.
    QTemporaryDir files;
    const QString audio = files.filePath(QStringLiteral("memo.wav"));
    {
        // One second of silence: 16-bit mono at 8 kHz.
        QByteArray wav("RIFF");
        const auto le32 = [](quint32 v) {
            return QByteArray(reinterpret_cast<const char *>(&v), 4);
        };
        const auto le16 = [](quint16 v) {
            return QByteArray(reinterpret_cast<const char *>(&v), 2);
        };
        const QByteArray samples(16000, '\0');
        wav += le32(36 + samples.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
               le32(16000) + le16(2) + le16(16) + "data" + le32(samples.size()) + samples;
        QFile file(audio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wav);
    }
    QQuickItem *sheetScreen = find("sheetScreen");
    QObject *placeholder = object("routeSheet");
    ASSERT_NE(sheetScreen, nullptr);
    ASSERT_NE(placeholder, nullptr);
    for (const MainWindowRoutes::Sheet &sheet : MainWindowRoutes::sheets()) {
        SCOPED_TRACE(sheet.name.toStdString());
        window->presentSheet(sheet.name, {{QStringLiteral("path"), audio}});
        ASSERT_EQ(window->sheet(), sheet.name);
        QPointer<QObject> screen;
        ASSERT_TRUE(waitUntil([&] {
            screen = sheetScreen->property("item").value<QObject *>();
            return screen != nullptr;
        }));
        const auto sheetOpen = [&] {
            if (!screen) {
                return false;
            }
            for (QObject *object : objectsUnder(screen)) {
                if (object != screen && object->property("opened").toBool()) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(waitUntil(sheetOpen)) << "the route's sheet never opened";
        ASSERT_EQ(window->sheet(), sheet.name) << "the route ended itself";
        ASSERT_TRUE(screen);
        EXPECT_FALSE(placeholder->property("visible").toBool()) << "the empty state of a missing screen";
        expectCollaboratorsGiven(screen);
        window->closeSheet();
        ASSERT_TRUE(waitUntil([&] { return !sheetScreen->property("item").value<QObject *>(); }));
    }

    // The settings window's pages get their models.
    app->openSettings();
    ASSERT_NE(app->settingsWindow(), nullptr);
    expectCollaboratorsGiven(app->settingsWindow());
    app->settingsWindow()->close();
}

// Every way to a new note opens the editor; what is typed there is saved on the server.
TEST_F(AssembledApp, ANewNoteTypedIntoTheEditorIsSavedOnTheServer) {
    launchSignedIn();
    ASSERT_FALSE(HasFailure());
    RootViewModel *window = root();
    const auto editorOpen = [&] {
        QObject *sheet = object("noteEditorSheet");
        return sheet && sheet->property("opened").toBool() && !shown("routeSheet");
    };
    const auto closeEditor = [&] {
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] {
            // The closed sheet goes with its route, deleted later as the
            // window's own loop would do; the nested loops of this wait may
            // sit too deep to run that deletion themselves.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window->sheet().isEmpty() && !object("noteEditorSheet");
        }));
    };

    // File ▸ New Note.
    chooseMenuEntry("menuFile", "menuNewNote");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(waitUntil(editorOpen)) << "File ▸ New Note: " << window->sheet().toStdString();
    closeEditor();
    ASSERT_FALSE(HasFailure());
    // The capture bar's New note.
    ASSERT_TRUE(waitUntil([&] { return shown("capture-newNote"); }));
    click(find("capture-newNote"));
    ASSERT_TRUE(waitUntil(editorOpen)) << "the capture bar's New note";
    closeEditor();
    ASSERT_FALSE(HasFailure());

    // Ctrl+N, then typing at once (keys pressed while the editor fades in
    // reach its title) and Return.
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] {
        QObject *sheet = object("noteEditorSheet");
        return sheet && sheet->property("visible").toBool();
    })) << "Ctrl+N";
    type(QStringLiteral("Shopping list"));
    ASSERT_TRUE(waitUntil(editorOpen));
    EXPECT_TRUE(find("noteTitleField")->hasActiveFocus());
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !requests("POST", QStringLiteral("notes")).isEmpty(); }));
    const QJsonObject sent =
        QJsonDocument::fromJson(requests("POST", QStringLiteral("notes")).first().body).object();
    EXPECT_EQ(sent.value(QStringLiteral("title")).toString(), QStringLiteral("Shopping list"));
    ASSERT_TRUE(waitUntil([&] { return window->sheet().isEmpty(); })) << "the editor stayed open";
    ASSERT_TRUE(waitUntil([&] {
        for (Note *note : window->home()->notes()) {
            if (note->title() == QLatin1String("Shopping list") && note->serverNoteId()) {
                return true;
            }
        }
        return false;
    })) << "the saved note is not in the library";
}

// A file added on the note's Attachments tab is uploaded and joins the note.
TEST_F(AssembledApp, AFileAddedOnTheAttachmentsTabIsUploaded) {
    launchSignedIn();
    ASSERT_FALSE(HasFailure());
    NoteScreenModel *page = openFirstRecentNote();
    ASSERT_NE(page, nullptr);
    Note *note = page->note();
    const auto attachments = [note] {
        return note->attachments().value_or(QList<NoteAttachment *>());
    };
    const qsizetype before = attachments().size();
    click(find("noteTab-Attachments"));
    ASSERT_TRUE(waitUntil([&] { return shown("addAttachmentButton"); }));
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("minutes.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Minutes: ship the new flow on the 14th.");
    }
    click(find("addAttachmentButton"));
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("attachmentFileDialog") && widget->isVisible()) {
                dialog = qobject_cast<QFileDialog *>(widget);
            }
        }
        return dialog != nullptr;
    })) << "no file chooser";
    // The user opens the file's folder, types its name and presses Return.
    dialog->setDirectory(files.path());
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("minutes.txt"));
    QTest::keyClick(name, Qt::Key_Return);

    ASSERT_TRUE(waitUntil([&] { return !requests("POST", QStringLiteral("media/upload")).isEmpty(); }))
        << page->tools()->errorMessage().toStdString();
    EXPECT_TRUE(requests("POST", QStringLiteral("media/upload")).first().body.contains("ship the new flow"));
    ASSERT_TRUE(waitUntil([&] { return attachments().size() == before + 1; }))
        << page->tools()->errorMessage().toStdString();
    EXPECT_EQ(page->tools()->errorMessage(), QString());
    EXPECT_EQ(attachments().last()->fileName(), QStringLiteral("minutes.txt"));
}

// The note page's Create opens the crafts pane and Ctrl+[ goes back; on the
// Ask AI page, Ctrl+F and Edit ▸ Find Notes put the keyboard in "Search chats".
TEST_F(AssembledApp, CreateBackAndFindReachWhatTheyName) {
    launchSignedIn();
    ASSERT_FALSE(HasFailure());
    RootViewModel *window = root();
    NoteScreenModel *page = openFirstRecentNote();
    ASSERT_NE(page, nullptr);
    click(find("noteTab-Crafts"));
    ASSERT_TRUE(waitUntil([&] { return shown("openCraftsPaneButton"); }));
    click(find("openCraftsPaneButton"));
    EXPECT_TRUE(waitUntil([&] { return shown("noteCraftsSidePane"); }))
        << "Create did not open the crafts pane";

    key(Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return window->pathDepth() == 0; })) << "Ctrl+[ did not go back";

    click(find(QStringLiteral("sidebarRow-%1").arg(int(HomeDestination::Kind::askAI))));
    ASSERT_TRUE(waitUntil([&] { return shown("askAISearchField"); }));
    QQuickItem *search = find("askAISearchField");
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return search->hasActiveFocus(); })) << "Ctrl+F";
    type(QStringLiteral("quarter"));
    EXPECT_EQ(search->property("text").toString(), QStringLiteral("quarter"));

    key(Qt::Key_Escape); // the field lets the keyboard go
    ASSERT_TRUE(waitUntil([&] { return !search->hasActiveFocus(); }));
    chooseMenuEntry("menuEdit", "menuFindNotes");
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(waitUntil([&] { return search->hasActiveFocus(); })) << "Edit ▸ Find Notes";
}

} // namespace

#include "AssembledAppTest.moc"
