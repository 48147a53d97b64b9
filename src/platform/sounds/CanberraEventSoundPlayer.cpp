/*
 * Runs sound requests as queued jobs on one worker thread. play() and stop() wrap playNow() and
 * stopNow() in jobs, post() appends them under the mutex, and run() takes them out in order. The
 * mutex guards the queue, the ending flag and the start of the thread; the context, the ids and
 * the reported errors need no lock, since only jobs and the end of run() touch them. The first
 * playNow() opens the library and the context through open(), and run() destroys the context after
 * its loop.
 */
#include "platform/sounds/CanberraEventSoundPlayer.h"

#include "platform/core/Log.h"

#include <canberra.h>
#include <dlfcn.h>

namespace {

// libcanberra's functions, looked up once in the library opened at the first sound.
struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_cancel) cancel = nullptr;
    decltype(&ca_strerror) describe = nullptr;

    // One missing symbol rejects the whole table, so callers need not check single pointers.
    bool complete() const { return create && destroy && changeProps && play && cancel && describe; }
};

// The static initializer runs once, even with several threads calling, and its result stays, null
// included: a library that failed to open is not tried again. Callers check for null or rely on
// m_context, which cannot be set without the library.
const Canberra *canberra() {
    static const Canberra *const loaded = []() -> const Canberra * {
        // RTLD_NOW makes unresolved symbols of the library fail here and not in the middle of a
        // later call.
        void *library = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char *error = ::dlerror();
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Sounds"),
                        QStringLiteral("Cannot open the sound theme library: ") +
                            QString::fromLocal8Bit(error ? error : "unknown error"));
            return nullptr;
        }
        // Kept open for the life of the process, like the functions taken from it.
        static Canberra functions;
        functions.create =
            reinterpret_cast<decltype(functions.create)>(::dlsym(library, "ca_context_create"));
        functions.destroy =
            reinterpret_cast<decltype(functions.destroy)>(::dlsym(library, "ca_context_destroy"));
        functions.changeProps =
            reinterpret_cast<decltype(functions.changeProps)>(::dlsym(library, "ca_context_change_props"));
        functions.play = reinterpret_cast<decltype(functions.play)>(::dlsym(library, "ca_context_play"));
        functions.cancel =
            reinterpret_cast<decltype(functions.cancel)>(::dlsym(library, "ca_context_cancel"));
        functions.describe = reinterpret_cast<decltype(functions.describe)>(::dlsym(library, "ca_strerror"));
        if (!functions.complete()) {
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Sounds"),
                        QStringLiteral("The sound theme library lacks functions the app uses"));
            return nullptr;
        }
        return &functions;
    }();
    return loaded;
}

// Given to the outcome whenever open() fails, also when the library opened but no context could be
// created.
constexpr int kNoLibrary = -1;

} // namespace

CanberraEventSoundPlayer::CanberraEventSoundPlayer(Outcome outcome) : m_outcome(std::move(outcome)) {}

// The flag is set under the mutex so that the worker cannot miss the wake-up between its check and
// its wait. The join lets a running job finish before the members it uses are destroyed.
CanberraEventSoundPlayer::~CanberraEventSoundPlayer() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CanberraEventSoundPlayer::play(const QString &eventId) {
    post([this, eventId] { playNow(eventId); });
}

void CanberraEventSoundPlayer::stop(const QString &eventId) {
    post([this, eventId] { stopNow(eventId); });
}

void CanberraEventSoundPlayer::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_ending) {
            return;
        }
        m_jobs.push_back(std::move(job));
        // The first job starts the thread, be it a play or a stop. Checking under the mutex keeps
        // two callers from each starting one.
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
        }
    }
    m_wake.notify_one();
}

void CanberraEventSoundPlayer::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
            if (m_ending) {
                break; // sounds still queued at the end are not worth starting
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs with the mutex released, so a slow sound server delays later jobs but not the
        // callers of post().
        job();
    }
    if (m_context) {
        canberra()->destroy(m_context);
        m_context = nullptr;
    }
}

bool CanberraEventSoundPlayer::open() {
    if (m_opened) {
        return m_context != nullptr;
    }
    // Set before the attempt, so that a failure counts too: later calls return false without
    // trying or logging again.
    m_opened = true;
    const Canberra *library = canberra();
    if (!library) {
        return false;
    }
    ca_context *context = nullptr;
    const int created = library->create(&context);
    if (created != CA_SUCCESS || !context) {
        Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Sounds"),
                    QStringLiteral("No sound theme context: ") +
                        QString::fromUtf8(library->describe(created)));
        return false;
    }
    library->changeProps(context, CA_PROP_APPLICATION_NAME, "Corvane", CA_PROP_APPLICATION_ID, "corvane",
                         nullptr);
    m_context = context;
    return true;
}

// Numbers events from 1 in the order they are first played: "device-added" gets 1,
// "message-new-instant" gets 2, and "device-added" played again keeps 1. Entries are not removed,
// so size + 1 is always unused.
quint32 CanberraEventSoundPlayer::idFor(const QString &eventId) {
    const auto found = m_ids.constFind(eventId);
    if (found != m_ids.cend()) {
        return *found;
    }
    const quint32 id = quint32(m_ids.size()) + 1;
    m_ids.insert(eventId, id);
    return id;
}

void CanberraEventSoundPlayer::playNow(const QString &eventId) {
    int error = kNoLibrary;
    if (open()) {
        // Held in a local so that the pointer from constData() stays valid during the call.
        const QByteArray name = eventId.toUtf8();
        error = canberra()->play(m_context, idFor(eventId), CA_PROP_EVENT_ID, name.constData(),
                                 CA_PROP_MEDIA_ROLE, "event", CA_PROP_CANBERRA_CACHE_CONTROL, "volatile",
                                 nullptr);
        // Compares with the last error logged for this event: the results -4, -4, -5 are logged
        // the first and the third time.
        if (error != CA_SUCCESS && m_reportedErrors.value(eventId, CA_SUCCESS) != error) {
            m_reportedErrors.insert(eventId, error);
            Log::tagged(QStringLiteral("⚠️"), QStringLiteral("Sounds"),
                        QStringLiteral("The sound \"%1\" did not play: %2")
                            .arg(eventId, QString::fromUtf8(canberra()->describe(error))));
        }
    }
    if (m_outcome) {
        m_outcome(eventId, error);
    }
}

void CanberraEventSoundPlayer::stopNow(const QString &eventId) {
    const auto found = m_ids.constFind(eventId);
    // Without a context nothing has played, so a stop does not open the library.
    if (m_context && found != m_ids.cend()) {
        // A sound that has already ended has nothing to cancel: the answer says so and is of no use.
        canberra()->cancel(m_context, *found);
    }
}
