#include "csvfile/WholeFile.h"

#include <QDir>
#include <QSaveFile>

namespace csvfile {

namespace {

// Writes all of `bytes`, again after a short write, so that a write the disk
// refuses part of ends in the file's error (a full disk, a file too large).
bool writeAll(QFileDevice& file, const char* data, qint64 size) {
    while (size > 0) {
        const qint64 n = file.write(data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// What `fill` writes, gathered into blocks and handed to the file with every
// write checked, whether the writer (QPdfWriter, say) checks it or not.
class CheckedWrites final : public QIODevice {
public:
    explicit CheckedWrites(QFileDevice& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool failed() const { return failed_; }
    // Hands the rest to the file; false when a write failed.
    bool finish() {
        flushBlock();
        return !failed_;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (failed_)
            return -1;
        block_.append(data, size);
        if (block_.size() >= blockSize)
            flushBlock();
        return failed_ ? -1 : size;
    }

private:
    static constexpr qsizetype blockSize = 64 * 1024;
    void flushBlock() {
        if (!failed_ && !writeAll(file_, block_.constData(), block_.size()))
            failed_ = true;
        block_.clear();
    }
    QFileDevice& file_;
    QByteArray block_;
    bool failed_ = false;
};

} // namespace

bool writeWhole(const QString& path, const std::function<void(QIODevice& out)>& fill,
                QString* error) {
    QSaveFile file(path);
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2")
                         .arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    // Unbuffered, so that each write says at once whether the disk took it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    CheckedWrites out(file);
    fill(out);
    if (!out.finish()) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("диск принял не всё, что было записано");
        file.cancelWriting();
        return fail(reason);
    }
    return file.commit() || fail(file.errorString());
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    return writeWhole(
        path, [&bytes](QIODevice& out) { out.write(bytes); }, error);
}

} // namespace csvfile
