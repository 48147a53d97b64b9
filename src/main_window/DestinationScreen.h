#pragma once

#include "home/HomeDestination.h"

#include <QString>
#include <optional>

// The analytics screen of a sidebar destination: its name and, for the note
// filters, the "filter" property. No destination counts as home.
struct DestinationScreen {
    QString name;
    std::optional<QString> filter;

    static DestinationScreen of(const std::optional<HomeDestination> &destination);
};
