#pragma once

#include "platform/async/Sleeper.h"

#include <QCoroTask>
#include <chrono>

// Awaits `work` for at most `limit` on `sleeper`: answers true when it
// finished in time (or failed in time: its failure is not passed on), false
// when the limit came first. Work still running then goes on by itself and
// keeps what it holds until it ends; nothing waits for it any more.
QCoro::Task<bool> withinLimit(QCoro::Task<void> work, std::chrono::milliseconds limit, Sleeper &sleeper);
