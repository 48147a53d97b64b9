#pragma once

#include "BackendFixture.h"

#include "library/Craft.h"
#include "library/Note.h"
#include "library/NoteAttachment.h"
#include "library/PublishWebService.h"
#include "note/NoteToolsViewModel.h"
#include "note/PickedFileUploading.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/core/AppNotices.h"
#include "services/AnalyticsManager.h"
#include "study/CraftRepository.h"
#include "study/CraftTypeRepository.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <utility>

// The backend's envelope around `data` (JSON text), accepted or refused.
inline ScriptedResponse envelope(const QByteArray &data, bool success = true) {
    // `data` is pasted in unquoted, so "null" becomes a JSON null. A refusal still travels as HTTP
    // 200 and differs only in `success`.
    return ScriptedResponse::json(200, R"({"status_code":200,"success":)" +
                                           QByteArray(success ? "true" : "false") +
                                           R"(,"message":"ok","errors":[],"data":)" + data + "}");
}

// A body that is not a JSON object gives an empty object, so lookups on it find nothing instead of
// failing.
inline QJsonObject bodyOf(const RecordedRequest &request) {
    return QJsonDocument::fromJson(request.body).object();
}

// The craft has no parent, so the caller has to hand it to an owner or to the note, where
// clearCrafts() deletes it.
inline Craft *newCraft(const QString &type, const QDateTime &timestamp,
                       std::optional<QDateTime> updatedAt = std::nullopt) {
    auto *craft = new Craft;
    craft->setId(QUuid::createUuid());
    craft->setCraftType(type);
    craft->setCraftText(QStringLiteral("{}"));
    craft->setTimestamp(timestamp);
    craft->setUpdatedAt(updatedAt);
    return craft;
}

// Opens once per finish() of the uploader.
class UploadGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// An uploader the test finishes by hand: succeed() or fail() ends the
// upload that is waiting.
struct ScriptedUploader : PickedFileUploading {
    // Runs up to the wait as soon as it is called, so `fileUrls` and `progress` can be read right
    // after the upload starts.
    QCoro::Task<NoteAttachment *> upload(QUrl fileUrl, Progress onProgress) override {
        fileUrls.append(fileUrl);
        progress = onProgress;
        auto opened = qCoro(&gate, &UploadGate::opened);
        co_await std::move(opened);
        // Taking the error out leaves null behind, so one failure cannot end the next upload too.
        if (error) {
            std::rethrow_exception(std::exchange(error, nullptr));
        }
        co_return std::exchange(attachment, nullptr);
    }
    // The result is stored before the signal, because the waiting coroutine reads it when it
    // wakes.
    void succeed(NoteAttachment *result) {
        attachment = result;
        Q_EMIT gate.opened();
    }
    void fail(std::exception_ptr failure) {
        error = std::move(failure);
        Q_EMIT gate.opened();
    }

    UploadGate gate;
    QList<QUrl> fileUrls;
    // Stays callable after the upload has ended, which lets a test send a late report.
    Progress progress;
    NoteAttachment *attachment = nullptr;
    std::exception_ptr error;
};

// A note with server id 42 and the tools model over the real repositories,
// wired to the local server; every wait runs on the fixture's manual clock.
class NoteToolsFixture : public BackendFixture {
protected:
    NoteToolsFixture() {
        note.setId(QUuid::createUuid());
        note.setTitle(QStringLiteral("Weekly sync"));
        note.setServerNoteId(QStringLiteral("42"));
        AppNotices::instance().observe(AppNotices::RemoteReconciliationRequested, &noticeContext,
                                       [this](const QVariantMap &) { ++reconciliations; });
    }

    ~NoteToolsFixture() override {
        // The model points at the note, so it goes before the crafts are deleted.
        tools.reset();
        clearCrafts();
    }

    // The note is not in a library, which would own its crafts: dropping them frees them.
    void clearCrafts() {
        // The list is copied and the note emptied first, so the note never holds a deleted craft.
        const QList<Craft *> crafts = note.crafts().value_or(QList<Craft *>());
        note.setCrafts(QList<Craft *>());
        for (Craft *craft : crafts) {
            if (!craft->parent()) {
                delete craft;
            }
        }
    }

    // Replaces any earlier model, so references to that one dangle afterwards.
    NoteToolsViewModel &makeTools() {
        tools = std::make_unique<NoteToolsViewModel>(&note, dependencies());
        return *tools;
    }
    NoteToolsDependencies dependencies() {
        NoteToolsDependencies d;
        d.craftTypeRepository = &typeRepository;
        d.craftRepository = &craftRepository;
        d.publishService = &publishService;
        d.attachmentUploader = &uploader;
        d.sleeper = &clock;
        d.clock = &clock;
        d.analytics = &analytics;
        return d;
    }
    // The events captured by analytics, by name.
    QStringList analyticsEvents() const {
        QStringList names;
        for (const auto &call : analyticsClient->calls) {
            if (call.operation == QLatin1String("capture")) {
                names.append(call.name);
            }
        }
        return names;
    }

    Note note;
    // Declared before the repository that is constructed from it.
    MemoryDefaults syncDefaults;
    CraftRepository craftRepository{api, syncDefaults, clock};
    CraftTypeRepository typeRepository{api};
    PublishWebService publishService{api};
    ScriptedUploader uploader;
    // Shared with `analytics` below, so it has to be initialised first; tests read the recorded
    // calls here.
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    AnalyticsManager analytics{QStringLiteral("test-project-key"), QUrl(QStringLiteral("http://127.0.0.1:9")),
                               analyticsClient};
    QObject noticeContext;
    int reconciliations = 0;
    std::unique_ptr<NoteToolsViewModel> tools;
};
