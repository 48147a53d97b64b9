#pragma once

#include "FakeConnectivity.h"
#include "HomeModelFixture.h"

#include "main_window/RootViewModel.h"
#include "main_window/RouteRegistry.h"
#include "note/NoteDraftKeeper.h"
#include "platform/core/AppNotices.h"

#include <QVariantMap>

// A root model over the home model of HomeModelTest (account 42, a local
// test server, a manual clock), recording its screen views and hand-offs.
class RootFixture : public HomeModelTest {
protected:
    struct Screen {
        QString name;
        std::optional<QVariantMap> properties;
        friend bool operator==(const Screen &a, const Screen &b) {
            return a.name == b.name && a.properties == b.properties;
        }
    };

    RootFixture() {
        // The window's draft keeper (made with its sidebar) on the fixture's clock and network.
        NoteDraftKeeper::setDefaultDependencies({&draftDefaults, &clock, &connectivity});
        server.route("GET", "/api/v1/notes", notesPage(1, 0, 0, 1, true, 0));
        routeTail();
        makeRoot();
    }
    ~RootFixture() override {
        root.reset();
        model.reset();
        NoteDraftKeeper::setDefaultDependencies({});
    }

    // `adjust` sets the collaborators a test adds to the fixture's own.
    RootViewModel &makeRoot(const std::function<void(RootDependencies &)> &adjust = {}) {
        root.reset();
        make();
        RootDependencies deps;
        deps.connectivity = &connectivity;
        deps.routes = &routes;
        deps.clock = &clock;
        deps.sleeper = &clock;
        deps.timeZone = QTimeZone::utc();
        deps.screen = [this](const QString &name, const std::optional<QVariantMap> &properties) {
            screens.append({name, properties});
        };
        deps.endExpiredSession = [this] {
            ++expiredHandOffs;
        };
        deps.askAISwitch = [this] {
            return askAISwitch;
        };
        if (adjust) {
            adjust(deps);
        }
        root = std::make_unique<RootViewModel>(*model, std::move(deps));
        return *root;
    }

    // Shows the window and waits until the first load and refresh are over.
    void appear() {
        root->appeared();
        ASSERT_TRUE(waitUntil([&] { return model->hasLoaded() && !model->isRefreshing(); }));
    }

    Note *savedNote(const QString &title, qint64 time = 1) {
        Note *n = note(title, time);
        store->save();
        return n;
    }

    static Screen screen(const char *name, const char *filter = nullptr) {
        if (!filter) {
            return {QString::fromLatin1(name), std::nullopt};
        }
        return {QString::fromLatin1(name), QVariantMap{{QStringLiteral("filter"), QString::fromLatin1(filter)}}};
    }

    FakeConnectivity connectivity;
    MemoryDefaults draftDefaults;
    RouteRegistry routes;
    std::optional<QString> askAISwitch;
    QList<Screen> screens;
    int expiredHandOffs = 0;
    std::unique_ptr<RootViewModel> root;
};
