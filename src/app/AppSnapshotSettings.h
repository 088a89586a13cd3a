#pragma once
// The settings of a snapshot run taken from the open project and the configuration: the one
// place the import window and `vintrel snapshot` get them from.
#include "snapshot/SnapshotImport.h"

namespace vintrel {

class TAppData;

/// The open project's root, vendor directories and use-vendor flag, and the configuration's
/// largest PHP file to analyse. Rows are written in batches.
TSnapshotImportSettings ProjectSnapshotImportSettings(const TAppData& appData);

}  // namespace vintrel
