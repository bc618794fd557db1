#pragma once

#include <QString>
#include <optional>

// What a table file looked like when it last passed the full check (or when
// the program last let go of it, having been its only writer since): its
// size, its modification time and SQLite's change counter from its header.
// A file that still looks so is not read whole again at the next start.
// The records live beside the files, in `.recipes-checked`; a record that
// cannot be written only means the next start checks the file again.
namespace checkrecord {

struct FileState {
    qint64 size = -1;
    qint64 modifiedNs = -1;
    quint32 changeCounter = 0;
    bool operator==(const FileState&) const = default;
};

std::optional<FileState> stateOf(const QString& file);
bool unchangedSinceCheck(const QString& file);
void record(const QString& file);

} // namespace checkrecord
