#pragma once

#include "platform/audio/MicrophoneUseSource.h"
#include "platform/processes/ProcessIdentity.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <map>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_proplist;

// Processes that record from the sound server (PulseAudio, or PipeWire's pulse
// server), one process object per pid, ordered by the pid's oldest record
// stream. A process runs input while one of its record streams is uncorked on a
// source that is not a monitor of an output, so capturing system audio never
// counts. The pid comes from the server's own note of the peer when it keeps
// one, else from what the client says; the identifier is `identify` applied to
// the process (never its command line).
//
// The server is watched on a private threaded loop, started by the first list
// question or list listener; every change reaches the main thread as a copied
// snapshot, so the reads here are plain cache reads.
// While the connection is down the list reads as unknown and a reconnect is
// tried with a growing pause.
class PulseMicrophoneUseSource : public QObject, public MicrophoneUseSource {
    Q_OBJECT
public:
    using Identify = std::function<QString(const ProcessIdentity &)>;

    explicit PulseMicrophoneUseSource(Identify identify, QObject *parent = nullptr);
    ~PulseMicrophoneUseSource() override;

    // Also asks the server for a fresh list in the background, which covers
    // events that were missed.
    std::optional<QList<quint32>> processObjects() override;
    bool addListListener(const Listener &listener) override;
    void removeListListener(const Listener &listener) override;
    bool addRunningInputListener(quint32 object, const Listener &listener) override;
    void removeRunningInputListener(quint32 object, const Listener &listener) override;
    std::optional<quint32> runningInput(quint32 object) override;
    std::optional<qint32> processId(quint32 object) override;
    std::optional<QString> bundleIdentifier(quint32 object) override;

    struct Process {
        qint32 pid = 0;
        bool running = false;
        std::optional<QString> bundleID;
        bool operator==(const Process &) const = default;
    };

private:
    // 0 where the properties name none.
    struct Pids {
        qint32 verified = 0;
        qint32 claimed = 0;
    };
    struct SourceOutput {
        uint32_t index;
        uint32_t client;
        uint32_t source;
        bool corked;
        Pids pids;
    };
    struct Gathering {
        std::map<uint32_t, bool> sourceIsMonitor;
        std::vector<SourceOutput> outputs;
        std::map<uint32_t, Pids> clientPids;
    };

    bool ensureWatching();
    static Pids pidsOf(const pa_proplist *properties);
    static void contextState(pa_context *context, void *self);
    void connectWhileLocked();
    void dropContextWhileLocked();
    void requestAll();
    static void partDone(void *self);
    QList<Process> processesFromGathering();
    void apply(const QList<Process> &processes);
    void lost();
    void reconnect();

    Identify m_identify;
    pa_threaded_mainloop *m_loop = nullptr; // from the first question or listener on
    bool m_loopFailed = false;
    pa_context *m_context = nullptr;

    // Server thread only.
    Gathering m_gathering;
    int m_outstanding = 0;
    bool m_again = false;
    QHash<qint32, std::optional<QString>> m_identities;

    // Main thread only.
    bool m_readable = false;
    QList<quint32> m_order;
    QHash<quint32, Process> m_objects;
    QHash<qint32, quint32> m_objectOfPid;
    quint32 m_nextObject = 1;
    QList<Listener> m_listListeners;
    QHash<quint32, QList<Listener>> m_runningListeners;
    QTimer m_reconnect;
    int m_backoffMs = 0;
};
