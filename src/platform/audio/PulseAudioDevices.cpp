/*
 * Keeps a snapshot of the sound server's inputs, outputs and defaults, and answers reads from it
 * under m_mutex. Once the context is ready, each round of three queries fills m_gathering on the
 * server thread; partDone counts the answers and publish swaps the result into m_current and
 * queues the signals. The gathering fields need no lock because the loop's callbacks run one at a
 * time, while m_current and m_hasList are shared with readers and stay under the mutex.
 */
#include "PulseAudioDevices.h"

#include "platform/audio/PulseContext.h"
#include "platform/core/Log.h"

#include <QMetaObject>
#include <pulse/pulseaudio.h>

PulseAudioDevices::PulseAudioDevices(std::chrono::milliseconds firstListTimeout, QObject *parent)
    : AudioDevices(parent) {
    m_loop = pa_threaded_mainloop_new();
    // Without a loop the object still works as an empty list, and the destructor returns early on
    // the same null pointer.
    if (!m_loop) {
        return;
    }
    pa_threaded_mainloop_set_name(m_loop, "corvane-devices");
    pa_threaded_mainloop_lock(m_loop);
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Corvane devices");
    pa_context_set_state_callback(m_context, &PulseAudioDevices::contextState, this);
    const bool connecting = pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0;
    pa_threaded_mainloop_unlock(m_loop);
    // The thread starts only after the context and its state callback are in place, so no event
    // can find them half set up.
    if (!connecting || pa_threaded_mainloop_start(m_loop) < 0) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Audio Devices"),
                    QStringLiteral("The sound server can’t be reached"));
        return;
    }
    // The server thread never waits for this one, so a bounded wait is safe.
    std::unique_lock lock(m_mutex);
    // The predicate covers a list that arrived before this wait began. On a timeout construction
    // simply goes on, and a later first list is announced through devicesChanged.
    m_firstList.wait_for(lock, firstListTimeout, [this] { return m_hasList; });
}

PulseAudioDevices::~PulseAudioDevices() {
    if (!m_loop) {
        return;
    }
    pa_threaded_mainloop_lock(m_loop);
    PulseContext::release(m_context);
    pa_threaded_mainloop_unlock(m_loop);
    // Stopping joins the loop's thread, so the lock must be released first; otherwise the thread
    // could never finish.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

PulseAudioDevices &PulseAudioDevices::shared() {
    // Never deleted, so no teardown runs at process exit. The first call can block for the
    // constructor's default wait of two seconds.
    static PulseAudioDevices *instance = new PulseAudioDevices();
    return *instance;
}

QList<AudioInputDevice> PulseAudioDevices::inputs() const {
    std::lock_guard lock(m_mutex);
    return m_current.inputs;
}

std::optional<AudioInputDevice> PulseAudioDevices::defaultInput() const {
    std::lock_guard lock(m_mutex);
    // Gives nothing when the server's default source is a monitor, because requestAll leaves
    // monitors out of the inputs.
    for (const AudioInputDevice &device : m_current.inputs) {
        if (device.id == m_current.defaultInput) {
            return device;
        }
    }
    return std::nullopt;
}

bool PulseAudioDevices::hasOutput() const {
    std::lock_guard lock(m_mutex);
    return !m_current.defaultOutput.isEmpty() && m_current.outputs.contains(m_current.defaultOutput);
}

void PulseAudioDevices::contextState(pa_context *context, void *self) {
    auto *devices = static_cast<PulseAudioDevices *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        // Subscribing before the first round means that a change made while the round is out still
        // arrives as an event and causes another one.
        PulseContext::subscribe<&PulseAudioDevices::requestAll>(
            context,
            static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK |
                                                PA_SUBSCRIPTION_MASK_SERVER),
            devices);
        devices->requestAll();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        // No server: nothing is listed. Wake a constructor that still waits.
        {
            std::lock_guard lock(devices->m_mutex);
            devices->m_current = {};
            devices->m_hasList = true;
        }
        devices->m_firstList.notify_all();
        QMetaObject::invokeMethod(
            devices, [devices] { Q_EMIT devices->devicesChanged(); }, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
}

// On the server thread. Asks for the sources, sinks and server defaults; when
// an event arrives while a round is out, one more round follows it.
void PulseAudioDevices::requestAll() {
    // Events that come during a round collapse into one flag: five of them still cause a single
    // extra round.
    if (m_outstanding > 0) {
        m_again = true;
        return;
    }
    m_gathering = {};
    // Set in full before anything is asked, so a request that fails at once only takes the count
    // from 3 to 2 and can't publish early.
    m_outstanding = 3;
    // A null operation means its callback will never run, so the part is counted here instead.
    // Dropping the reference of a real one doesn't cancel it.
    auto unref = [](pa_operation *operation, void *data) {
        if (operation) {
            pa_operation_unref(operation);
        } else {
            partDone(data);
        }
    };
    unref(pa_context_get_source_info_list(
              m_context,
              [](pa_context *, const pa_source_info *info, int eol, void *data) {
                  auto *self = static_cast<PulseAudioDevices *>(data);
                  // Positive at the end of the list and negative on an error; either way this part
                  // is over.
                  if (eol) {
                      partDone(data);
                      return;
                  }
                  if (!info || info->monitor_of_sink != PA_INVALID_INDEX) {
                      return;
                  }
                  AudioInputDevice device;
                  device.id = QString::fromUtf8(info->name);
                  device.name = QString::fromUtf8(info->description ? info->description : info->name);
                  // Only a port reported as unavailable counts as disconnected; a source with no
                  // port, or with unknown availability, is taken as connected.
                  device.isConnected =
                      !(info->active_port && info->active_port->available == PA_PORT_AVAILABLE_NO);
                  self->m_gathering.inputs.append(device);
              },
              this),
          this);
    unref(pa_context_get_sink_info_list(
              m_context,
              [](pa_context *, const pa_sink_info *info, int eol, void *data) {
                  auto *self = static_cast<PulseAudioDevices *>(data);
                  if (eol) {
                      partDone(data);
                      return;
                  }
                  if (info) {
                      self->m_gathering.outputs.append(QString::fromUtf8(info->name));
                  }
              },
              this),
          this);
    unref(pa_context_get_server_info(
              m_context,
              [](pa_context *, const pa_server_info *info, void *data) {
                  auto *self = static_cast<PulseAudioDevices *>(data);
                  if (info) {
                      self->m_gathering.defaultInput =
                          QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
                      self->m_gathering.defaultOutput =
                          QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
                  }
                  partDone(data);
              },
              this),
          this);
}

// On the server thread: swaps in the gathered lists and tells the main thread
// what changed, including inputs that disappeared or lost their port.
void PulseAudioDevices::partDone(void *data) {
    auto *self = static_cast<PulseAudioDevices *>(data);
    if (--self->m_outstanding == 0) {
        self->publish();
        // The flag is cleared before the new round starts, so events during that round can set it
        // again.
        if (std::exchange(self->m_again, false)) {
            self->requestAll();
        }
    }
}

void PulseAudioDevices::publish() {
    QStringList lost;
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        // Only inputs that were connected before can be lost, so one that stays unplugged over
        // several rounds is reported once.
        for (const AudioInputDevice &before : std::as_const(m_current.inputs)) {
            if (!before.isConnected) {
                continue;
            }
            const auto after = std::find_if(m_gathering.inputs.cbegin(), m_gathering.inputs.cend(),
                                            [&](const AudioInputDevice &d) { return d.id == before.id; });
            if (after == m_gathering.inputs.cend() || !after->isConnected) {
                lost.append(before.id);
            }
        }
        // The first list counts as changed even when it is empty. The comparison has to come
        // before m_current is overwritten.
        changed = !m_hasList || m_current.inputs != m_gathering.inputs ||
                  m_current.defaultInput != m_gathering.defaultInput ||
                  m_current.defaultOutput != m_gathering.defaultOutput ||
                  m_current.outputs != m_gathering.outputs;
        m_current = m_gathering;
        m_hasList = true;
    }
    m_firstList.notify_all();
    if (!changed && lost.isEmpty()) {
        return;
    }
    // Queued after the swap and outside the lock, so slots that call inputs() already read the new
    // lists.
    QMetaObject::invokeMethod(
        this,
        [this, lost, changed] {
            if (changed) {
                Q_EMIT devicesChanged();
            }
            for (const QString &id : lost) {
                Q_EMIT inputLost(id);
            }
        },
        Qt::QueuedConnection);
}
