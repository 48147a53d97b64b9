/*
 * Lists the processes that hold record streams on the sound server and tells listeners when the
 * list or a process's microphone use changes. Server events start rounds that gather sources,
 * streams and clients, normally on the server thread, and turn them into processes. The finished
 * list is queued to the main thread, which numbers the processes as objects and answers questions
 * from that copy. The context, the gathering and the identities need the loop's lock; the list,
 * the listeners and the reconnect timer belong to the main thread. A lost connection makes the
 * answers unknown and is retried after growing waits.
 */
#include "platform/audio/PulseMicrophoneUseSource.h"

#include "platform/audio/PulseContext.h"
#include "platform/processes/ProcessTable.h"

#include <QMetaObject>
#include <algorithm>
#include <pulse/pulseaudio.h>

namespace {

constexpr int firstBackoffMs = 250;
constexpr int longestBackoffMs = 5000;

// 0 stands for "no pid": the property is absent, is not a whole number ("12a"), does not fit an
// int, or is not positive.
qint32 pidProperty(const pa_proplist *properties, const char *key) {
    const char *text = properties ? pa_proplist_gets(properties, key) : nullptr;
    if (!text) {
        return 0;
    }
    bool ok = false;
    const int pid = QByteArray(text).toInt(&ok);
    return ok && pid > 0 ? pid : 0;
}

} // namespace

PulseMicrophoneUseSource::PulseMicrophoneUseSource(Identify identify, QObject *parent)
    : QObject(parent), m_identify(std::move(identify)) {
    // Single shot, because lost() picks a new length for each wait; a repeating timer would go on
    // to replace a working connection.
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &PulseMicrophoneUseSource::reconnect);
}

// The server is watched from the first question or listener on: an app that
// never monitors (signed out, detection off) holds no connection or thread.
bool PulseMicrophoneUseSource::ensureWatching() {
    // A loop that could not be made or started is not tried again by this object. True means only
    // that the loop runs; whether a list has arrived is m_readable's to say.
    if (m_loop || m_loopFailed) {
        return m_loop != nullptr;
    }
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        m_loopFailed = true;
        return false;
    }
    pa_threaded_mainloop_set_name(m_loop, "corvane-mic-users");
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        m_loopFailed = true;
        return false;
    }
    pa_threaded_mainloop_lock(m_loop);
    connectWhileLocked();
    pa_threaded_mainloop_unlock(m_loop);
    return true;
}

PulseMicrophoneUseSource::~PulseMicrophoneUseSource() {
    if (!m_loop) {
        return;
    }
    pa_threaded_mainloop_lock(m_loop);
    dropContextWhileLocked();
    pa_threaded_mainloop_unlock(m_loop);
    // The lock is released first: stop waits for the server thread, which may need the lock to
    // finish.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

// PipeWire notes the peer's credentials as "pipewire.sec.pid"; the other pid is
// what the client library says about itself.
PulseMicrophoneUseSource::Pids PulseMicrophoneUseSource::pidsOf(const pa_proplist *properties) {
    return {pidProperty(properties, "pipewire.sec.pid"),
            pidProperty(properties, PA_PROP_APPLICATION_PROCESS_ID)};
}

void PulseMicrophoneUseSource::connectWhileLocked() {
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Corvane microphone users");
    if (!m_context) {
        // Queued even from the main thread, since lost() starts a timer that belongs to that
        // thread and must not run under the loop's lock.
        QMetaObject::invokeMethod(this, &PulseMicrophoneUseSource::lost, Qt::QueuedConnection);
        return;
    }
    pa_context_set_state_callback(m_context, &PulseMicrophoneUseSource::contextState, this);
    // NOAUTOSPAWN: watching must not start a sound server where none is running; the reconnect
    // timer waits for one instead.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        QMetaObject::invokeMethod(this, &PulseMicrophoneUseSource::lost, Qt::QueuedConnection);
    }
}

void PulseMicrophoneUseSource::dropContextWhileLocked() {
    PulseContext::release(m_context);
    m_gathering = {};
    // An old round's answers no longer come. A count left above 0 would make requestAll() on the
    // next connection only set m_again, and no round would ever start.
    m_outstanding = 0;
    m_again = false;
    m_identities.clear();
}

void PulseMicrophoneUseSource::contextState(pa_context *context, void *data) {
    auto *self = static_cast<PulseMicrophoneUseSource *>(data);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        // Subscribed before the first round is asked for, so a change during that round raises an
        // event and queues another.
        PulseContext::subscribe<&PulseMicrophoneUseSource::requestAll>(
            context,
            static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT |
                                                PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_CLIENT),
            self);
        self->requestAll();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        QMetaObject::invokeMethod(self, &PulseMicrophoneUseSource::lost, Qt::QueuedConnection);
        break;
    default:
        break;
    }
}

// On the server thread (or the main thread holding the loop's lock). One round
// asks for sources, record streams and clients; an event during a round
// queues one more round after it.
void PulseMicrophoneUseSource::requestAll() {
    if (!m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        return;
    }
    if (m_outstanding > 0) {
        m_again = true;
        return;
    }
    m_gathering = {};
    // Set to all three parts before the first request: one that fails at once calls partDone()
    // right here, and a count raised step by step would reach 0 and publish a partial list.
    m_outstanding = 3;
    auto unref = [this](pa_operation *operation) {
        if (operation) {
            pa_operation_unref(operation);
        } else {
            partDone(this);
        }
    };
    unref(pa_context_get_source_info_list(
        m_context,
        [](pa_context *, const pa_source_info *info, int eol, void *user) {
            // `eol` is positive at the end of the list and negative on an error. Both finish the
            // part, so a failed list cannot hold the round open.
            if (eol) {
                partDone(user);
            } else if (info) {
                static_cast<PulseMicrophoneUseSource *>(user)->m_gathering.sourceIsMonitor[info->index] =
                    info->monitor_of_sink != PA_INVALID_INDEX;
            }
        },
        this));
    unref(pa_context_get_source_output_info_list(
        m_context,
        [](pa_context *, const pa_source_output_info *info, int eol, void *user) {
            if (eol) {
                partDone(user);
            } else if (info) {
                static_cast<PulseMicrophoneUseSource *>(user)->m_gathering.outputs.push_back(
                    {info->index, info->client, info->source, info->corked != 0, pidsOf(info->proplist)});
            }
        },
        this));
    unref(pa_context_get_client_info_list(
        m_context,
        [](pa_context *, const pa_client_info *info, int eol, void *user) {
            if (eol) {
                partDone(user);
            } else if (info) {
                static_cast<PulseMicrophoneUseSource *>(user)->m_gathering.clientPids[info->index] =
                    pidsOf(info->proplist);
            }
        },
        this));
}

void PulseMicrophoneUseSource::partDone(void *data) {
    auto *self = static_cast<PulseMicrophoneUseSource *>(data);
    if (--self->m_outstanding > 0) {
        return;
    }
    const QList<Process> processes = self->processesFromGathering();
    QMetaObject::invokeMethod(
        self, [self, processes] { self->apply(processes); }, Qt::QueuedConnection);
    // The flag is cleared before the new round, so events that arrive from then on can ask for yet
    // another. Several events during one round lead to a single extra round.
    if (std::exchange(self->m_again, false)) {
        self->requestAll();
    }
}

QList<PulseMicrophoneUseSource::Process> PulseMicrophoneUseSource::processesFromGathering() {
    std::vector<SourceOutput> outputs = m_gathering.outputs;
    // In stream order, so an unchanged set of streams gives the same process order each round;
    // apply() takes a different order for a changed list.
    std::sort(outputs.begin(), outputs.end(),
              [](const SourceOutput &a, const SourceOutput &b) { return a.index < b.index; });
    QList<Process> processes;
    QHash<qint32, qsizetype> at;
    for (const SourceOutput &output : outputs) {
        // A verified pid (of the stream, then of its client) before a claimed one.
        const auto client = m_gathering.clientPids.find(output.client);
        const Pids clientPids = client != m_gathering.clientPids.end() ? client->second : Pids{};
        // 0 falls through to the next choice. With a stream that has verified 0 and claimed 812,
        // and a client with verified 640, the result is 640.
        const qint32 pid = output.pids.verified  ? output.pids.verified
                           : clientPids.verified ? clientPids.verified
                           : output.pids.claimed ? output.pids.claimed
                                                 : clientPids.claimed;
        if (pid <= 0) {
            continue;
        }
        const auto source = m_gathering.sourceIsMonitor.find(output.source);
        // A source that is not in the gathered list does not count as a microphone, nor does an
        // output's monitor.
        const bool fromMicrophone = source != m_gathering.sourceIsMonitor.end() && !source->second;
        const bool running = fromMicrophone && !output.corked;
        // One entry per pid, running if at least one of its streams is. If pid 900 has stream 4
        // corked and stream 7 live on a microphone, it keeps stream 4's place and reads as
        // running.
        if (at.contains(pid)) {
            processes[at.value(pid)].running |= running;
            continue;
        }
        // Looked up once per pid while the process stays listed; a process that could not be
        // identified is remembered as such and not asked about each round.
        if (!m_identities.contains(pid)) {
            const auto identity = ProcessTable().identity(pid);
            m_identities.insert(pid, identity ? std::optional<QString>(m_identify(*identity)) : std::nullopt);
        }
        at.insert(pid, processes.size());
        processes.append({pid, running, m_identities.value(pid)});
    }
    // Forget identities of processes that left, so a reused pid is read again.
    for (auto it = m_identities.begin(); it != m_identities.end();) {
        it = at.contains(it.key()) ? std::next(it) : m_identities.erase(it);
    }
    return processes;
}

// Main thread: swaps in the new list and tells the listeners what changed.
void PulseMicrophoneUseSource::apply(const QList<Process> &processes) {
    m_backoffMs = 0;
    QList<quint32> order;
    QHash<quint32, Process> objects;
    QHash<qint32, quint32> objectOfPid;
    for (const Process &process : processes) {
        // A pid keeps its number while it stays listed, also across a reconnect. With 640 as 1,
        // 812 as 2 and 3 next, the pids 812 and 900 give 2 and 3; if 640 returns later it gets 4.
        // 0 is what value() gives for an unlisted pid.
        quint32 object = m_objectOfPid.value(process.pid);
        if (object == 0) {
            object = m_nextObject++;
        }
        order.append(object);
        objects.insert(object, process);
        objectOfPid.insert(process.pid, object);
    }
    // The first list after a lost connection is always announced, even if equal, because the
    // answers were unknown in between.
    const bool listChanged = !m_readable || order != m_order;
    QList<quint32> runningChanged;
    for (const quint32 object : std::as_const(order)) {
        // Compared before the swap below, and only for objects in both lists: coming and going is
        // the list listeners' news. The swap precedes the calls, so listeners that ask back get
        // the new state.
        if (m_objects.contains(object) && m_objects.value(object).running != objects.value(object).running) {
            runningChanged.append(object);
        }
    }
    m_readable = true;
    m_order = order;
    m_objects = objects;
    m_objectOfPid = objectOfPid;

    // Copies: a listener may add or remove listeners.
    if (listChanged) {
        const QList<Listener> listeners = m_listListeners;
        for (const Listener &listener : listeners) {
            (*listener)();
        }
    }
    for (const quint32 object : std::as_const(runningChanged)) {
        const QList<Listener> listeners = m_runningListeners.value(object);
        for (const Listener &listener : listeners) {
            (*listener)();
        }
    }
}

// Main thread: the connection is gone (or never came). The list reads as
// unknown until a new connection has gathered one.
void PulseMicrophoneUseSource::lost() {
    m_readable = false;
    if (m_reconnect.isActive()) {
        return;
    }
    // Waits 250, 500, 1000, 2000, 4000, then 5000 ms each time, until apply() sets it back to 0.
    // Reports that come while the timer runs are ignored above, so they do not lengthen the wait.
    m_backoffMs = m_backoffMs == 0 ? firstBackoffMs : std::min(m_backoffMs * 2, longestBackoffMs);
    m_reconnect.start(m_backoffMs);
}

void PulseMicrophoneUseSource::reconnect() {
    if (!m_loop) {
        return;
    }
    pa_threaded_mainloop_lock(m_loop);
    dropContextWhileLocked();
    connectWhileLocked();
    pa_threaded_mainloop_unlock(m_loop);
}

std::optional<QList<quint32>> PulseMicrophoneUseSource::processObjects() {
    if (!ensureWatching() || !m_readable) {
        return std::nullopt;
    }
    // The answer is the list already held; this round's result arrives later through apply(),
    // which calls the listeners if it differs.
    pa_threaded_mainloop_lock(m_loop);
    requestAll();
    pa_threaded_mainloop_unlock(m_loop);
    return m_order;
}

bool PulseMicrophoneUseSource::addListListener(const Listener &listener) {
    if (!listener || !ensureWatching()) {
        return false;
    }
    m_listListeners.append(listener);
    return true;
}

void PulseMicrophoneUseSource::removeListListener(const Listener &listener) {
    // Takes out one equal entry, so a listener added twice has to be removed twice.
    m_listListeners.removeOne(listener);
}

bool PulseMicrophoneUseSource::addRunningInputListener(quint32 object, const Listener &listener) {
    if (!m_objects.contains(object) || !listener) {
        return false;
    }
    m_runningListeners[object].append(listener);
    return true;
}

void PulseMicrophoneUseSource::removeRunningInputListener(quint32 object, const Listener &listener) {
    // Does not ask whether the object is still listed, so a listener can be removed after its
    // process has left.
    auto it = m_runningListeners.find(object);
    if (it == m_runningListeners.end()) {
        return;
    }
    it->removeOne(listener);
    if (it->isEmpty()) {
        m_runningListeners.erase(it);
    }
}

std::optional<quint32> PulseMicrophoneUseSource::runningInput(quint32 object) {
    if (!m_readable || !m_objects.contains(object)) {
        return std::nullopt;
    }
    return m_objects.value(object).running ? 1u : 0u;
}

std::optional<qint32> PulseMicrophoneUseSource::processId(quint32 object) {
    if (!m_readable || !m_objects.contains(object)) {
        return std::nullopt;
    }
    return m_objects.value(object).pid;
}

// No value means an unknown list or object, but also a listed process whose identity could not be
// read.
std::optional<QString> PulseMicrophoneUseSource::bundleIdentifier(quint32 object) {
    if (!m_readable || !m_objects.contains(object)) {
        return std::nullopt;
    }
    return m_objects.value(object).bundleID;
}
