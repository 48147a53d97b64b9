/*
 * Sets up what a QML test of the note tools needs: a stored note, a tools model on top of it and a
 * harness that shows one view at a time. A test adds its data, passes contract() to load() or
 * loadHosted(), then drives the view through item(), click() and picture(). The view holds plain
 * pointers to the note and the models, so it is dropped before the tools model is replaced. QML
 * warnings gather in one list that the next load clears, so expectNoWarnings() has to be called
 * before that.
 */
#pragma once

#include "NoteToolsFixture.h"
#include "RootFixture.h"

#include "QmlHarness.h"

#include "library/Craft.h"
#include "note/NoteToolsViewModel.h"
#include "platform/ui/FakeColorSchemeSource.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiKit.h"

#include <QQuickItem>
#include <QTest>

// The home and root models of the main window over the local test server,
// one stored note with server id 42 and its tools model over the same
// server, and a QML harness whose warnings fail the test.
class NoteToolsUiFixture : public RootFixture {
protected:
    NoteToolsUiFixture() {
        // The shared theme is a pointer to a member of this fixture, so the destructor has to take
        // it back, after the views that use it are gone.
        Theme::setShared(&theme);
        server.route("GET", "/api/v1/crafts/types", envelope(catalogue));
        shown = savedNote(QStringLiteral("Weekly sync"));
        shown->setServerNoteId(QStringLiteral("42"));
        shown->setSummary(QStringLiteral("Decisions and owners."));
        shown->setText(QStringLiteral("We met and decided things."));
        store->save();
        makeTools();
    }
    ~NoteToolsUiFixture() override {
        harness.reset();
        Theme::setShared(nullptr);
    }

    NoteToolsViewModel &makeTools() {
        // The loaded view points at the old tools model, which the assignment below deletes, so
        // the view has to go first. The returned reference holds until the next call.
        harness.reset();
        NoteToolsDependencies d;
        d.craftTypeRepository = &typeRepository;
        d.craftRepository = &craftRepository;
        d.publishService = &publishService;
        d.attachmentUploader = &uploader;
        d.sleeper = &clock;
        d.clock = &clock;
        d.analytics = &analytics;
        tools = std::make_unique<NoteToolsViewModel>(shown, d);
        return *tools;
    }

    Craft *addCraft(const QString &type, const QString &text, qint64 serverId, int minute) {
        auto *craft = new Craft;
        craft->setId(QUuid::createUuid());
        craft->setServerCraftId(serverId);
        craft->setCraftType(type);
        craft->setCraftText(text);
        // QTime needs a minute from 0 to 59; different minutes give the crafts a definite order in
        // time.
        craft->setTimestamp(QDateTime(QDate(2026, 5, 1), QTime(12, minute), Qt::UTC));
        shown->appendCraft(craft);
        store->save();
        return craft;
    }

    // Loads `qml` (a file of Corvane.Note) with `properties` in the given scheme.
    QObject *load(const QString &file, QVariantMap properties, bool dark, QSize size = QSize(900, 700)) {
        prepare(dark);
        QObject *view = harness->load(QUrl(QStringLiteral("qrc:/Corvane/Note/qml/") + file), properties, size);
        EXPECT_NE(view, nullptr) << harness->errors().join('\n').toStdString();
        return view;
    }
    // The same for QML text that hosts a component (a sheet or a popover).
    QObject *loadHosted(const QByteArray &qml, QVariantMap properties, bool dark, QSize size = QSize(900, 700)) {
        prepare(dark);
        QObject *view = harness->loadData(qml, properties, size);
        EXPECT_NE(view, nullptr) << harness->errors().join('\n').toStdString();
        return view;
    }
    void prepare(bool dark) {
        // The old view goes before the warnings are cleared, so what it logs while closing is not
        // counted against the next one. Collecting starts before a view is loaded, so problems
        // during loading count.
        harness.reset();
        warnings.clear();
        themeDefaults.set(Theme::appearanceKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        theme.refresh();
        scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        harness = std::make_unique<QmlHarness>();
        UiKit::prepare(harness->engine());
        harness->collectWarnings(warnings);
    }
    QVariantMap contract() {
        // The pointers are raw, so contract() has to be called after makeTools(). The keys must
        // match properties of the loaded root item.
        return {{QStringLiteral("note"), QVariant::fromValue<QObject *>(shown)},
                {QStringLiteral("home"), QVariant::fromValue<QObject *>(model.get())},
                {QStringLiteral("tools"), QVariant::fromValue<QObject *>(tools.get())}};
    }
    // A missing item fails the test but the test goes on with null; shows() is the one to use
    // where absence is a valid result.
    QQuickItem *item(const QString &name) const {
        QQuickItem *found = harness->findVisual(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    bool shows(const QString &name) const {
        QQuickItem *found = harness->findVisual(name);
        return found && found->isVisible();
    }
    // A popup (sheet, alert) of the loaded view by objectName is open.
    bool popupShown(const QString &name) const {
        // A Qt Quick popup is not itself an Item, so it is looked up among the QObject children
        // and not in the visual tree.
        QObject *popup = harness->root() ? harness->root()->findChild<QObject *>(name) : nullptr;
        return popup && popup->property("visible").toBool();
    }
    void click(QQuickItem *target) {
        ASSERT_NE(target, nullptr);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    void picture(const QString &screen, const QString &state) {
        // The wait gives animations time to settle. Screen player, state expanded and the dark
        // scheme give the name note/player-expanded-dark.
        QTest::qWait(250);
        EXPECT_FALSE(harness->grab(QStringLiteral("note/") + screen + '-' + state + '-' + scheme).isEmpty());
    }
    // Lets every wait on the manual clock and every refresh of the home model run out.
    void drain() {
        // The limit of 100 rounds ends the loop even when a refresh keeps starting new sleeps.
        for (int i = 0; i < 100 && (clock.pendingSleeps() > 0 || model->isRefreshing()); ++i) {
            if (clock.pendingSleeps() > 0) {
                clock.advanceToNextSleep();
            }
            waitUntil([&] { return clock.pendingSleeps() > 0 || !model->isRefreshing(); });
            QCoreApplication::processEvents();
        }
    }
    void expectNoWarnings() {
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        warnings.clear();
    }

    static inline const QByteArray catalogue = R"([
        {"id":1,"slug":"quiz","name":"Quiz","description":"Questions to test yourself"},
        {"id":2,"slug":"email-summary","name":"Email summary","description":"A short e-mail for the team"},
        {"id":3,"slug":"translate","name":"Translation"}])";

    Note *shown = nullptr;
    CraftTypeRepository typeRepository{api};
    PublishWebService publishService{api};
    ScriptedUploader uploader;
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager analytics{QStringLiteral("test-project-key"), QUrl(QStringLiteral("http://127.0.0.1:9")),
                               analyticsClient};
    std::unique_ptr<NoteToolsViewModel> tools;

    MemoryDefaults themeDefaults;
    FakeColorSchemeSource desktop;
    Theme theme{&themeDefaults, &desktop, [] {
                    return false;
                }};
    std::unique_ptr<QmlHarness> harness;
    QStringList warnings;
    QString scheme;
};
