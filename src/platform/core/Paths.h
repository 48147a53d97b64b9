#pragma once

#include <QString>

// Where the app keeps its files. The product folder "Corvane" lives in the
// user's data directory (XDG data home); settings in the config directory;
// downloaded copies in the cache directory. The product folders, and every
// folder the app makes in them, are the owner's only (mode 0700).
// Tests point all of them at a temporary folder with setRootForTesting().
namespace Paths {

// <data home>/Corvane, created on demand.
QString productDataDir();
// <config home>/Corvane, created on demand.
QString productConfigDir();
// <cache home>/Corvane, created on demand: copies that can be fetched again.
QString productCacheDir();
// The temporary directory for recordings and downloads in flight.
QString tempDir();

// Redirects data, config, cache and temp into subfolders of `root`; an empty root undoes it.
void setRootForTesting(const QString &root);

} // namespace Paths
