#pragma once

#include "platform/audio/AudioDevices.h"

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct pa_threaded_mainloop;
struct pa_context;

// Devices from the PulseAudio server (or PipeWire's pulse server), kept current
// from the server's source, sink and server events on a private threaded main
// loop. Events reach the main thread as queued calls carrying copies.
class PulseAudioDevices : public AudioDevices {
    Q_OBJECT
public:
    // Connects and waits up to `firstListTimeout` for the first device list,
    // so reads are meaningful at once. Without a server the lists stay empty.
    explicit PulseAudioDevices(std::chrono::milliseconds firstListTimeout = std::chrono::seconds(2),
                               QObject *parent = nullptr);
    ~PulseAudioDevices() override;

    // The process-wide instance (created on first use).
    static PulseAudioDevices &shared();

    QList<AudioInputDevice> inputs() const override;
    std::optional<AudioInputDevice> defaultInput() const override;
    bool hasOutput() const override;

private:
    struct Snapshot {
        QList<AudioInputDevice> inputs;
        QString defaultInput;
        QString defaultOutput;
        QStringList outputs;
    };

    static void contextState(pa_context *context, void *self);
    static void partDone(void *self);
    void requestAll();
    void publish();

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;

    // Being gathered on the server thread.
    Snapshot m_gathering;
    int m_outstanding = 0;
    bool m_again = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_firstList;
    bool m_hasList = false;
    Snapshot m_current;
};
