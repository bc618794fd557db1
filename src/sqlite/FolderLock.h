#pragma once

#include "store/TableEngine.h"

#include <QString>

// The lock of one copy of the program on a folder of tables: an advisory
// lock (flock) on a file in the folder, held while this object lives and
// dropped by the system when the process ends, however it ends. flock locks
// belong to an open file, so a second window in the same process is refused
// as a second process is.
class FolderLock : public PlaceLock {
public:
    explicit FolderLock(const QString& folder);
    ~FolderLock() override;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Another copy holds the folder: nothing there may be changed.
    bool heldByAnother() const override { return heldByAnother_; }
    // This copy holds it. Neither when the lock file cannot be made (a folder
    // that cannot be written, where no copy can change anything either).
    bool held() const { return fd_ >= 0; }

    static QString fileName(const QString& folder);

private:
    int fd_ = -1;
    bool heldByAnother_ = false;
};
