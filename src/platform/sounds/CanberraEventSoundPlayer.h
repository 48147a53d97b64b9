#pragma once

#include "platform/sounds/EventSoundPlayer.h"

#include <QHash>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct ca_context;

// Plays the desktop's sound theme through libcanberra (its PulseAudio or
// ALSA backend). The library is opened at the first sound, so a run that
// plays none never loads it or its sound-server backends. Everything
// libcanberra does (opening, connecting to the sound server, reading the
// theme, playing, cancelling) runs in order on a thread of the player's own,
// started with the first sound: play() and stop() only queue and return. A
// sound that cannot play (no library, no sound server, not in the theme) is
// logged once per event and stays silent.
class CanberraEventSoundPlayer : public EventSoundPlayer {
public:
    // Told on the player's thread how each play ended: 0, or libcanberra's
    // error code (negative; -1 when the library could not be opened).
    using Outcome = std::function<void(const QString &eventId, int error)>;

    explicit CanberraEventSoundPlayer(Outcome outcome = {});
    ~CanberraEventSoundPlayer() override;

    void play(const QString &eventId) override;
    void stop(const QString &eventId) override;

private:
    void post(std::function<void()> job);
    void run();
    // On the player's thread.
    bool open();
    void playNow(const QString &eventId);
    void stopNow(const QString &eventId);
    quint32 idFor(const QString &eventId);

    Outcome m_outcome;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_ending = false;
    std::thread m_thread;

    // The player's thread only.
    ca_context *m_context = nullptr;
    bool m_opened = false;
    QHash<QString, quint32> m_ids;
    QHash<QString, int> m_reportedErrors;
};
