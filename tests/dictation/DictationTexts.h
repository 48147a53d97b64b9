#pragma once

#include "dictation/MacDictationEntry.h"

#include <QStringList>

// The texts of `entries`, in order: what a history shows, compared at a glance.
inline QStringList texts(const QList<MacDictationEntry> &entries) {
    QStringList out;
    for (const auto &e : entries) {
        out << e.text;
    }
    return out;
}
