#pragma once

#include "NoteToolsFixture.h"
#include "RootFixture.h"

#include "library/Note.h"
#include "note/MemoryMediaPlayback.h"
#include "note/NoteAudioPlayer.h"
#include "note/NoteDraftKeeper.h"
#include "note/NoteScreenModel.h"
#include "note/NoteToolsViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Note screens over the root fixture's home model (account 42, local test
// server, manual clock). The backend answers note updates by echoing the
// title and text it was sent, or as `updateAnswer` says.
class NoteScreenFixture : public RootFixture {
protected:
    enum class Answer { accept, refuse, drop };

    NoteScreenFixture() {
        // The crafts pane reads the catalogue when it opens.
        server.route("GET", "/api/v1/crafts/types",
                     envelope(R"([{"id":1,"slug":"outline","name":"Outline","description":"The note as an outline"}])"));
        server.routeHandler("PUT", "/api/v1/notes/update", [this](const RecordedRequest &request) {
            const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
            switch (updateAnswer) {
            case Answer::drop:
                return ScriptedResponse::dropped();
            case Answer::refuse:
                return ScriptedResponse::json(
                    200, R"({"status_code":200,"success":false,"message":"no","errors":[],"data":null})");
            case Answer::accept:
                break;
            }
            QJsonObject data{{"id", sent.value("note_id")},     {"title", sent.value("title")},
                             {"text", sent.value("text")},      {"isPinned", sent.value("is_pinned")},
                             {"isLocked", sent.value("is_locked")}};
            QJsonObject body{{"status_code", 200}, {"success", true}, {"message", "ok"}, {"errors", QJsonArray()}, {"data", data}};
            return ScriptedResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
        });
    }

    // A synced text note with a summary (so that opening it fetches nothing).
    Note *syncedNote(const QString &title, qint64 serverID) {
        Note *n = note(title, serverID);
        n->setServerNoteId(QString::number(serverID));
        n->setSummary(QStringLiteral("A summary"));
        n->setText(QStringLiteral("Body of ") + title);
        store->save();
        return n;
    }

    NoteDraftKeeper &keeper() {
        if (!model->findChild<NoteDraftKeeper *>(QString(), Qt::FindDirectChildrenOnly)) {
            new NoteDraftKeeper(*model, {&screenDefaults, &clock, &connectivity}, model.get());
        }
        return NoteDraftKeeper::of(*model);
    }

    NoteScreenDependencies screenDependencies() {
        NoteScreenDependencies deps;
        deps.defaults = &screenDefaults;
        deps.sleeper = &clock;
        deps.askAISwitch = [this] {
            return askAISwitch;
        };
        deps.screen = [this](const QString &name, const std::optional<QVariantMap> &properties) {
            noteScreens.append({name, properties});
        };
        deps.makePlayer = [this] {
            return std::make_unique<NoteAudioPlayer>(playback, dataDir.path());
        };
        deps.makeTools = [this](Note *n) {
            NoteToolsDependencies tools;
            tools.sleeper = &clock;
            tools.clock = &clock;
            return std::make_unique<NoteToolsViewModel>(n, tools);
        };
        deps.timeZone = QTimeZone::utc();
        return deps;
    }

    // The page of `n`, shown.
    std::unique_ptr<NoteScreenModel> open(Note *n, const QString &inspector = QString()) {
        keeper();
        auto screen = std::make_unique<NoteScreenModel>(model.get(), n, screenDependencies());
        screen->setOpenInspectorOnAppear(inspector);
        screen->appear();
        return screen;
    }

    QList<QJsonObject> sentUpdates() const {
        QList<QJsonObject> bodies;
        for (const auto &request : server.requests("PUT", "/api/v1/notes/update")) {
            bodies.append(QJsonDocument::fromJson(request.body).object());
        }
        return bodies;
    }

    // Runs the loop, moving the clock to each wait, until `done` holds.
    template <typename Done> bool driveUntil(Done done) {
        for (int turns = 0; turns < 400 && !done(); ++turns) {
            if (!waitUntil([&] { return done() || clock.pendingSleeps() > 0; })) {
                return false;
            }
            if (!done()) {
                clock.advanceToNextSleep();
            }
        }
        return done();
    }

    // Moves the clock by `total` in steps of at most 50 ms, letting the loop run between steps.
    void pass(std::chrono::milliseconds total) {
        while (total.count() > 0) {
            const auto step = std::min(total, std::chrono::milliseconds(50));
            clock.advance(step);
            QCoreApplication::processEvents();
            total -= step;
        }
    }

    // Holds the home model busy (a change running) until the clock has moved by `duration`.
    std::unique_ptr<Started<bool>> holdBusy(std::chrono::milliseconds duration) {
        auto held = std::make_unique<Started<bool>>(model->performMutation([this, duration]() {
            return clock.sleep(duration);
        }));
        EXPECT_TRUE(model->isMutating());
        return held;
    }

    MemoryDefaults screenDefaults;
    MemoryMediaPlaybackFactory playback;
    Answer updateAnswer = Answer::accept;
    QList<Screen> noteScreens;
};
