#pragma once

#include "dictation/DictationEntry.h"

#include <QStringList>

// The texts of `entries`, in order: what a history shows, compared at a glance.
inline QStringList texts(const QList<DictationEntry> &entries) {
    QStringList out;
    for (const auto &e : entries) {
        out << e.text;
    }
    return out;
}
