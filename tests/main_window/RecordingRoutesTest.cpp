// The record and import routes of the main window opening the real capture
// and audio import sheets over models the root makes for them, and the
// sheets closing the routes again.

#include "RecorderFixture.h"
#include "RootFixture.h"

#include "QmlHarness.h"
#include "home/UploadProgressTracker.h"
#include "platform/defaults/MemoryDefaults.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"
#include "recording_ui/AudioImportViewModel.h"
#include "recording_ui/CaptureViewModel.h"
#include "recording_ui/RecordingSheetModels.h"
#include "services/ConfigServiceProtocol.h"
#include "services/PrivacyConsentManager.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML modules must be imported by name, or the linker may drop their plugins and
// the QML imports fail at run time. The macros have to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MainWindowPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_RecordingUiPlugin)

namespace {

// A config service that needs no network: a fetch yields a default response, and nothing is ever
// cached.
struct ReadOnlyConfig : ConfigServiceProtocol {
    QCoro::Task<APIResponse<ConfigResponseData>> fetchConfig(RequestContext) override {
        // The co_return makes this a coroutine even though it waits for nothing, so the caller
        // gets a finished task.
        co_return APIResponse<ConfigResponseData>{};
    }
    std::optional<ConfigList> cachedConfig() const override { return std::nullopt; }
};

// Loads the real root view over a root model whose sheet models come from RecordingSheetModels.
// The file chooser is replaced by `chosenPath`, and the recorder and importer are test doubles.
class RecordingRoutesTest : public RootFixture {
protected:
    RecordingRoutesTest() {
        // The theme is a member, so it exists before this body runs; it is made the shared one
        // before any QML is loaded.
        Theme::setShared(&theme);
        routes.add(RecordingSheetModels::captureRoute(), RecordingSheetModels::captureScreen());
        routes.add(RecordingSheetModels::audioImportRoute(), RecordingSheetModels::audioImportScreen());
        // Replaces the root that the base constructor built without these hooks. The lambdas read
        // `root` when they are called, not when they are made, because the new root is assigned
        // after its constructor returns.
        makeRoot([this](RootDependencies &deps) {
            deps.sheetModel = [this](const QString &route, const QVariantMap &arguments) {
                return sheets().make(route, arguments, importer, root->home());
            };
            deps.chooseAudioFile = [this](std::function<void(const QString &)> chosen) {
                // An empty path stands for a cancelled file dialog: the callback is then not
                // called at all.
                if (!chosenPath.isEmpty()) {
                    chosen(chosenPath);
                }
            };
        });
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        // Collecting starts before the view loads, so warnings from loading count as well.
        harness->collectWarnings(warnings);
        view = harness->load(QUrl(QStringLiteral("qrc:/Corvane/MainWindow/qml/RootView.qml")),
                             {{QStringLiteral("root"), QVariant::fromValue<QObject *>(root.get())}},
                             QSize(1100, 700));
    }
    ~RecordingRoutesTest() override {
        // The view goes first because it reads the root, and the root goes before the members of
        // this class that its sheet models point to; the base destructor would reset the root
        // after those are gone. The shared theme is cleared last, before the member it points to
        // is destroyed.
        harness.reset();
        root.reset();
        Theme::setShared(nullptr);
    }

    // Makes a factory over plain pointers to the fixture's members. The factory is temporary, but
    // the models it makes must not outlive the fixture.
    RecordingSheetModels sheets() {
        return RecordingSheetModels({session.get(), nullptr, &config, &consent, &uploads});
    }
    QObject *shownSheet(const char *name) const { return harness->find<QObject>(QString::fromLatin1(name)); }

    // Declared before the session and the importer because both are built from it; members are
    // destroyed in reverse order, so it also outlives them.
    recorder_test::RecorderFixture recording;
    std::unique_ptr<RecordingSession> session = recording.makeSession();
    std::shared_ptr<recorder_test::FakeImport> importer =
        std::make_shared<recorder_test::FakeImport>(recording.clock, recording.folder.path());
    ReadOnlyConfig config;
    MemoryDefaults consentDefaults;
    // Built from the two members above it, so it has to be declared after them.
    PrivacyConsentManager consent{consentDefaults, config, std::nullopt};
    UploadProgressTracker uploads;
    QString chosenPath;

    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    std::unique_ptr<QmlHarness> harness;
    QObject *view = nullptr;
    QStringList warnings;
};

// Runs each route through its whole life: opened from the root, shown by its real sheet, asked for
// again, told of a change in the home model, and closed. Each round must leave no sheet behind,
// since the next one starts from there.
TEST_F(RecordingRoutesTest, RecordAndImportOpenTheirSheetsOverTheRootsHomeAndClosingEndsTheRoute) {
    ASSERT_NE(view, nullptr) << harness->errors().join('\n').toStdString();
    // The home model's first load and refresh must be over before a sheet is opened on top of it.
    ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && !model->isRefreshing(); }));
    // Set before the import is asked for, since an empty path would make the chooser do nothing.
    chosenPath = recording.folder.path() + QStringLiteral("/Standup.m4a");

    struct Case {
        const char *route;
        const char *sheetName;
        std::function<void()> open;
        std::function<bool(QObject *)> isItsModel;
    };
    const Case cases[] = {
        {"capture", "captureSheet", [&] { root->record(); },
         [](QObject *m) {
             return qobject_cast<CaptureViewModel *>(m) != nullptr;
         }},
        {"audioImport", "audioImportSheet", [&] { root->importAudio(); },
         [](QObject *m) {
             return qobject_cast<AudioImportViewModel *>(m) != nullptr;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        c.open();
        ASSERT_EQ(root->sheet(), c.route);
        QObject *sheetModel = root->sheetModel();
        ASSERT_TRUE(c.isItsModel(sheetModel));

        ASSERT_TRUE(waitUntil([&] {
            // The sheet is looked up again in every pass, because it may not exist yet when the
            // wait starts.
            QObject *sheet = shownSheet(c.sheetName);
            return sheet && sheet->property("opened").toBool();
        }));
        QObject *sheet = shownSheet(c.sheetName);
        EXPECT_EQ(sheet->property("model").value<QObject *>(), sheetModel);
        // The general route sheet must stay hidden, since this route has a screen of its own.
        EXPECT_FALSE(shownSheet("routeSheet")->property("visible").toBool());

        // Asking again while it shows keeps the sheet and the model it reads.
        c.open();
        EXPECT_EQ(root->sheetModel(), sheetModel);
        EXPECT_EQ(shownSheet(c.sheetName), sheet);

        // The model follows the busy state of the root's own home model.
        QSignalSpy modelChanged(sheetModel, SIGNAL(changed()));
        // Emits the home model's signal by name without changing its busy state, which is enough
        // to see whether the sheet's model listens.
        QMetaObject::invokeMethod(root->home(), "isMutatingChanged");
        EXPECT_GE(modelChanged.count(), 1);

        // The sheet closing ends the route and drops its model.
        QPointer<QObject> closedModel(sheetModel);
        QMetaObject::invokeMethod(sheet, "close");
        ASSERT_TRUE(waitUntil([&] { return root->sheet().isEmpty(); }));
        EXPECT_EQ(root->sheetModel(), nullptr);
        // Sheet and model may be deleted later by the event loop, so both are waited for; the
        // QPointer turns null when the model is really destroyed.
        ASSERT_TRUE(waitUntil([&] { return shownSheet(c.sheetName) == nullptr && closedModel.isNull(); }));
    }

    // No file chosen: no import sheet.
    chosenPath.clear();
    root->importAudio();
    EXPECT_EQ(root->sheet(), "");
    // Covers everything since the view was loaded, including the closing of both sheets.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Calls the factory directly. Capture needs a session, import needs a path, and any other route
// gets no model even when both are there.
TEST_F(RecordingRoutesTest, SheetModelsOnlyForTheRecordingRoutesWithWhatTheyNeed) {
    const QString path = recording.folder.path() + QStringLiteral("/Standup.m4a");
    const QVariantMap withPath{{QStringLiteral("path"), path}};
    struct Case {
        const char *label;
        QString route;
        QVariantMap arguments;
        bool hasSession;
        bool expectsModel;
    };
    const Case cases[] = {
        {"capture", QStringLiteral("capture"), {}, true, true},
        {"capture without a session", QStringLiteral("capture"), {}, false, false},
        {"import of a chosen file", QStringLiteral("audioImport"), withPath, true, true},
        {"import without a file", QStringLiteral("audioImport"), {}, true, false},
        {"another sheet", QStringLiteral("noteEditor"), withPath, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The session is the one collaborator that varies; the others stay the same, so a missing
        // model can be put down to the session, the route or the arguments.
        RecordingSheetModels::Collaborators parts{c.hasSession ? session.get() : nullptr, nullptr, &config,
                                                  &consent, &uploads};
        // The caller owns the model, so it is destroyed at the end of each round.
        const std::unique_ptr<QObject> made =
            RecordingSheetModels(parts).make(c.route, c.arguments, importer, root->home());
        EXPECT_EQ(made != nullptr, c.expectsModel);
    }
    auto made = sheets().make(QStringLiteral("audioImport"), withPath, importer, root->home());
    // The file name is the last part of the path, without its folder.
    EXPECT_EQ(made->property("fileName").toString(), QStringLiteral("Standup.m4a"));
}

} // namespace
