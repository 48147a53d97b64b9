#pragma once

#include "RecorderFixture.h"
#include "RunSync.h"

#include "capture/MicrophoneCatalog.h"
#include "platform/audio/MemoryAudioDevices.h"
#include "recording_ui/CaptureViewModel.h"
#include "services/ConfigServiceProtocol.h"

#include <QObject>
#include <memory>

namespace recording_ui_test {

using namespace recorder_test;
using Phase = MicrophoneRecorder::Phase;

// The home model's busy flags as the recording screens read them.
class FakeHomeState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRefreshing MEMBER isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool isMutating MEMBER isMutating NOTIFY isMutatingChanged)
public:
    void setRefreshing(bool value) {
        isRefreshing = value;
        Q_EMIT isRefreshingChanged();
    }
    void setMutating(bool value) {
        isMutating = value;
        Q_EMIT isMutatingChanged();
    }
    bool isRefreshing = false;
    bool isMutating = false;
Q_SIGNALS:
    void isRefreshingChanged();
    void isMutatingChanged();
};

// A remote configuration that is only read.
struct FixedConfig : ConfigServiceProtocol {
    std::optional<ConfigList> config;
    QCoro::Task<APIResponse<ConfigResponseData>> fetchConfig(RequestContext) override {
        co_return APIResponse<ConfigResponseData>{};
    }
    std::optional<ConfigList> cachedConfig() const override { return config; }
};

// The capture sheet's model over the session doubles, a microphone catalogue
// over listed devices and a home model that imports after `home->delay`.
struct CaptureFixture : RecorderFixture {
    CaptureFixture() {
        session = makeSession();
        devices.setInputs({{QStringLiteral("usb"), QStringLiteral("USB Mic")},
                           {QStringLiteral("built-in"), QStringLiteral("Built-in Microphone")}});
        devices.setDefaultInput(QStringLiteral("built-in"));
        catalog = std::make_unique<MicrophoneCatalog>(devices, defaults, clock);
        catalog->refresh();
        model = std::make_unique<CaptureViewModel>(*session, catalog.get(), home, &homeState);
    }

    MicrophoneRecorder &recorder() { return *session->recorder(); }

    // Drives the shared session into `phase` (recording 10 s before pausing or reviewing).
    void enter(Phase phase, RecordingMode mode = RecordingMode::VoiceNote) {
        if (phase == Phase::Ready) {
            recorder().selectMode(mode);
            return;
        }
        if (phase == Phase::RequestingPermission) {
            permissionDelay = std::chrono::seconds(5);
        }
        pending = session->start(home, false, mode);
        if (phase == Phase::RequestingPermission) {
            return;
        }
        runSync(std::move(*pending));
        pending.reset();
        engine()->time = 10;
        tick();
        if (phase == Phase::Paused) {
            recorder().pause();
        } else if (phase == Phase::Review) {
            recorder().stop();
        }
    }

    // Finishes and starts a save that waits on the manual clock.
    void startSaving() {
        home->delay = std::chrono::seconds(5);
        model->finish();
    }

    std::shared_ptr<FakeImport> home = std::make_shared<FakeImport>(clock, folder.path() + "/Audio");
    FakeHomeState homeState;
    MemoryAudioDevices devices;
    std::unique_ptr<RecordingSession> session;
    std::unique_ptr<MicrophoneCatalog> catalog;
    std::unique_ptr<CaptureViewModel> model;
    std::optional<QCoro::Task<void>> pending;
};

} // namespace recording_ui_test
