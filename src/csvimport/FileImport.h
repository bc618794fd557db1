#pragma once

#include "csvimport/ImportPlan.h"

#include <QString>
#include <QtGlobal>
#include <atomic>

// A products file read for the import: refused before it is read when it
// cannot be one, then read and planned on whatever thread runs it, telling
// its progress and giving up when asked.
namespace catalog {

// The largest file the import takes: a catalogue of a hundred thousand
// products is a few megabytes.
inline constexpr qint64 maxImportBytes = qint64(64) * 1024 * 1024;

// Why the file cannot be imported, told before anything of it is read (it
// is missing, not a plain file: a folder, a device, a pipe; or larger than
// maxImportBytes); empty when it may be read.
QString refusedBeforeReading(const QString& path);

// What a planning running on another thread shares with the one that
// waits for it: how far it got, and whether it is to give up.
struct ImportWork {
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<bool> reading{true}; // still reading the file (else planning)
    std::atomic<bool> cancelled{false};
};

// The file read whole and planned (planImport); an error when it cannot be
// read (plan.error), stopped when `work` was cancelled (plan.stopped).
ImportPlan planFile(const QString& path, const std::vector<StoredProduct>& stored,
                    const ImportRules& rules, ImportWork& work);

} // namespace catalog
