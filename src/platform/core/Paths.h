#pragma once

#include <QString>

// Where the app keeps its files. The product folder "Corvane" lives in the
// user's data directory (XDG data home); settings in the config directory.
// Tests point all of them at a temporary folder with setRootForTesting().
namespace Paths {

// <data home>/Corvane, created on demand.
QString productDataDir();
// <config home>/Corvane, created on demand.
QString productConfigDir();
// The temporary directory for recordings and downloads in flight.
QString tempDir();

// Redirects data, config and temp into subfolders of `root`; an empty root undoes it.
void setRootForTesting(const QString &root);

} // namespace Paths
