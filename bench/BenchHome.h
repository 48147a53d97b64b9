/*
 * Stubs with fixed answers are wired by address into one dependencies struct, so a benchmark
 * builds its model without a real account, importer or unlocker.
 */
#pragma once

// What a home model needs in a benchmark: a signed-in session, defaults and a
// manual clock; importing and unlocking are never asked for.

#include "account/SessionStoring.h"
#include "home/AudioImporting.h"
#include "home/HomeViewModel.h"
#include "home/NoteUnlocking.h"
#include "platform/async/ManualClock.h"
#include "platform/core/AppError.h"
#include "platform/defaults/MemoryDefaults.h"

struct Session : SessionStoring {
    std::optional<qint64> userID() const override { return 42; }
    bool isLoggedIn() const override { return true; }
    // The 42 in the prefix matches `userID()`; item "x" gives "mac.account.42.x".
    QString accountKey(const QString &item) const override {
        return QStringLiteral("mac.account.42.") + item;
    }
};

struct NoImporter : AudioImporting {
    Note *importFile(const QString &, std::optional<qint64>) override { throw AppError(); }
    // Not a coroutine, as it has no `co_` keyword: it throws at the call itself, before there is a
    // task to await.
    QCoro::Task<void> uploadAudio(Note *) override { throw AppError(); }
};

struct NoUnlocker : NoteUnlocking {
    QCoro::Task<bool> unlock(QString) override { co_return false; }
};

// The result holds pointers to all five arguments and owns none, so they must outlive it and its
// copies.
inline HomeDependencies benchHomeDependencies(Session &session, MemoryDefaults &defaults, ManualClock &clock,
                                              NoImporter &importer, NoUnlocker &unlocker) {
    HomeDependencies deps;
    deps.session = &session;
    deps.defaults = &defaults;
    deps.clock = &clock;
    // The same object as `clock`, so time readings and sleeps share one manual time.
    deps.sleeper = &clock;
    deps.audioImporter = &importer;
    deps.noteUnlocker = &unlocker;
    deps.tagsEnabled = [] {
        return true;
    };
    deps.track = [](const AnalyticsEvent &) {
    };
    return deps;
}
