#pragma once

#include "Rows.h"

#include <QList>
#include <QString>

struct DatasetSize;

// The whole process with its tables on a server, from its start to its
// window's first paint: the program started with --server, and a floor
// process that connects with libpq, reads the first screens (PgFloor) and
// shows the same window without its data. Warm: the server running, its
// files in the system's cache (each start still gets a fresh server process
// of its own, as every connection does). Cold: before each start the server
// is restarted (its shared buffers empty) and its files are written out and
// dropped from the system's cache.
namespace serverstart {

// `clusterDir`: the folder of the throwaway cluster (scripts/pg-cluster's);
// without one, only the warm row is measured.
QList<Result> startUps(const QString& conninfo, const QString& clusterDir, const DatasetSize& size);

// The floor process: connects, reads the first screens, shows the window.
int floorStart(const QString& conninfo);

} // namespace serverstart
