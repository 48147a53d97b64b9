#pragma once

#include "home/MacHomeDestination.h"

#include <QString>
#include <optional>

// The analytics screen of a sidebar destination: its name and, for the note
// filters, the "filter" property. No destination counts as home.
struct MacDestinationScreen {
    QString name;
    std::optional<QString> filter;

    static MacDestinationScreen of(const std::optional<MacHomeDestination> &destination);
};
