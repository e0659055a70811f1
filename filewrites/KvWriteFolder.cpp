#include "KvWriteFolder.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvFolderAccess.h"
#include "KvRecordWriteFailure.h"
#include "Model_MsgHelper.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStorageInfo>

#include <functional>

namespace kvwritefolder {

namespace {
constexpr QChar kWrapPoint(0x200B); // zero-width space: a line may break there
constexpr QChar kNoWrap(0x2060);    // word joiner: a line never breaks there
// About a line and a half of the message window's text.
constexpr int kShortPathChars = 32;

// The nearest folder of `path` that exists; empty when none does.
QString nearestExisting(const QString &path)
{
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            return QString();
        folder = up;
    }
    return folder;
}
} // namespace

Problem problemOf(const QString &folder)
{
    if (folder.isEmpty())
        return Problem::Missing;
    // On the empty mount point of a disk that is away: what is there is the
    // disk underneath, which the client does not write.
    if (kv::isUnderAbsentMount(folder))
        return Problem::NotWritable;
    const QString existing = nearestExisting(folder);
    // The writable check asks the system (access), which also refuses a
    // read-only file system to the superuser.
    if (existing.isEmpty() || !QFileInfo(existing).isWritable())
        return Problem::NotWritable;
    const QStorageInfo disk(existing);
    if (disk.isValid() && disk.bytesAvailable() < KvRecordWriteFailure::kDiskFullBelowBytes)
        return Problem::Full;
    if (existing != QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
        return Problem::Missing;
    return Problem::None;
}

QString shownPath(const QString &path)
{
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(QDir::separator(), QString(QDir::separator()) + kWrapPoint);
    return shown;
}

namespace {
// Free to wrap after each folder but the leading separator: in the narrow
// window a line ending in a lone "/" reads badly.
QString narrowPath(const QString &path)
{
    const bool rooted = path.startsWith(QDir::separator());
    const QString shown = shownPath(path.mid(rooted ? 1 : 0));
    return rooted ? QString(QDir::separator()) + kNoWrap + shown : shown;
}
} // namespace

QString shortPath(const QString &path)
{
    const QString clean = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (clean.size() <= kShortPathChars)
        return narrowPath(clean);
    // The end names the folder itself and keeps all the room it needs; the
    // start names the disk (a mount point such as /media/usb1) where it
    // fits; the middle goes.
    const QChar sep = QDir::separator();
    const QString ellipsis = QString(sep) + QChar(0x2026) + sep;
    const QStringList parts = clean.split(sep);
    const int last = parts.size() - 1;
    QString head = QStringList(parts.mid(0, qMin(2, last))).join(sep);
    const QString wideHead = QStringList(parts.mid(0, qMin(3, last))).join(sep);
    if (wideHead.size() + ellipsis.size() + parts[last].size() <= kShortPathChars)
        head = wideHead;
    const int firstTail = head.count(sep) + 1;
    int from = last;
    while (from - 1 >= firstTail &&
           head.size() + ellipsis.size() + parts[from - 1].size() + 1 +
                   QStringList(parts.mid(from)).join(sep).size() <=
               kShortPathChars)
        --from;
    const QString tail = QStringList(parts.mid(from)).join(sep);
    // Nothing left out (one long last folder): no ellipsis.
    return narrowPath(head + (from == firstTail ? QString(sep) : ellipsis) + tail);
}

QString diskFullText(const QString &folder)
{
    return shortPath(folder) + QLatin1Char(' ') + LoadStringFromID(kDiskFullText);
}

namespace {

// A file refused in `root` (the login's picture or video folder) or below
// it at `path`: the folder and its fault, when the folder is what refused
// it; else text `otherwise`.
QString folderFailedText(const QString &root, const QString &path, int otherwise, int full, int missing,
                         int notWritable)
{
    // Without a path the day's folder could not be made below the root.
    const QString folder = path.isEmpty() ? root : QFileInfo(path).absolutePath();
    int text = otherwise;
    switch (problemOf(folder)) {
    case Problem::Full:
        text = full;
        break;
    case Problem::Missing:
        text = missing;
        break;
    case Problem::NotWritable:
        text = notWritable;
        break;
    case Problem::None:
        return LoadStringFromID(otherwise);
    }
    return LoadStringFromID(text).arg(shortPath(root.isEmpty() ? folder : root));
}

} // namespace

QString snapshotFailedText(const QString &picturePath, int otherwise)
{
    // The bare "could not be taken" left the operator guessing at a full
    // disk or a missing folder; the picture folder and its fault are said
    // instead.
    const KvAppSettings *settings = KvAppSettings::instance();
    return folderFailedText(settings ? settings->getCapturePath() : QString(), picturePath, otherwise,
                            kSnapshotDiskFull, kSnapshotNoFolder, kSnapshotNotWritable);
}

QString recordingFailedText(const QString &recordPath, int otherwise)
{
    const KvAppSettings *settings = KvAppSettings::instance();
    return folderFailedText(settings ? settings->getRecordPath() : QString(), recordPath, otherwise,
                            kRecordingDiskFull, kRecordingNoFolder, kRecordingNotWritable);
}

namespace {
constexpr qint64 kCopyBlockBytes = 256 * 1024;

// Why a file of `target` could not be written: a full disk told apart from
// the rest. Read while what was written of it still takes its room.
WholeFile failureOf(const QString &target)
{
    return problemOf(QFileInfo(target).absolutePath()) == Problem::Full ? WholeFile::DiskFull : WholeFile::NotWritten;
}

// `fill` writes the file's bytes; the file is renamed into place only when
// every byte and the close succeeded.
WholeFile writeWholeWith(const QString &target, Existing existing, const std::function<bool(WholeFileWriter &)> &fill)
{
    WholeFileWriter file(target, existing);
    if (!file.open() || !fill(file)) {
        file.cancel();
        return file.outcome();
    }
    return file.commit();
}
} // namespace

WholeFileWriter::WholeFileWriter(const QString &target, Existing existing) : m_target(target), m_existing(existing) {}

WholeFileWriter::~WholeFileWriter() { cancel(); }

bool WholeFileWriter::open()
{
    if (m_file || m_outcome != WholeFile::Saved)
        return m_file != nullptr;
    if (m_target.isEmpty() || (m_existing == Existing::Keep && QFileInfo::exists(m_target))
        || QFileInfo(m_target).isDir()) {
        m_outcome = WholeFile::NotWritten;
        return false;
    }
    m_file = new QSaveFile(m_target);
    if (!m_file->open(QIODevice::WriteOnly)) {
        delete m_file;
        m_file = nullptr;
        m_outcome = failureOf(m_target);
        return false;
    }
    return true;
}

void WholeFileWriter::fail()
{
    m_outcome = failureOf(m_target);
    if (m_file) {
        m_file->cancelWriting();
        delete m_file;
        m_file = nullptr;
    }
}

bool WholeFileWriter::write(const QByteArray &part)
{
    if (!m_file)
        return false;
    // Flushed at once: the part is with the system when this returns, and
    // a disk that is full says so now, not at the commit.
    if (m_file->write(part) != part.size() || !m_file->flush() || m_file->error() != QFileDevice::NoError) {
        fail();
        return false;
    }
    return true;
}

WholeFile WholeFileWriter::commit()
{
    if (!m_file)
        return m_outcome == WholeFile::Saved ? WholeFile::NotWritten : m_outcome;
    if (!m_file->flush() || m_file->error() != QFileDevice::NoError) {
        fail();
        return m_outcome;
    }
    const bool done = m_file->commit();
    delete m_file;
    m_file = nullptr;
    if (!done)
        m_outcome = failureOf(m_target);
    return done ? WholeFile::Saved : m_outcome;
}

void WholeFileWriter::cancel()
{
    if (!m_file)
        return;
    m_file->cancelWriting();
    delete m_file;
    m_file = nullptr;
    if (m_outcome == WholeFile::Saved)
        m_outcome = WholeFile::NotWritten;
}

QString notWrittenText(WholeFile outcome, const QString &target, int otherwise)
{
    if (outcome == WholeFile::DiskFull)
        return diskFullText(QFileInfo(target).absolutePath());
    return LoadStringFromID(otherwise);
}

WholeFile writeWhole(const QString &target, const QByteArray &bytes, Existing existing)
{
    return writeWholeWith(target, existing, [&bytes](WholeFileWriter &file) { return file.write(bytes); });
}

WholeFile copyWhole(const QString &source, const QString &target, Existing existing)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return WholeFile::NotWritten;
    return writeWholeWith(target, existing, [&in](WholeFileWriter &file) {
        while (!in.atEnd()) {
            const QByteArray block = in.read(kCopyBlockBytes);
            if (block.isEmpty() || !file.write(block))
                return false;
        }
        return in.error() == QFileDevice::NoError;
    });
}

WholeFile writeImageWhole(const QImage &image, const QString &target, const QByteArray &format, Existing existing)
{
    // Encoded in memory first: the image writer leaves the file's last
    // buffer to a close whose failure it does not report.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format.constData()))
        return WholeFile::NotWritten;
    return writeWhole(target, bytes, existing);
}

// The current login's folders (the account's or the device login's), as the
// disk manager's stop flags refer to them.
QString captureRefusedText()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    return diskFullText(settings ? settings->getCapturePath() : QString());
}

QString recordRefusedText()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    return diskFullText(settings ? settings->getRecordPath() : QString());
}

QString notSavedText(int textId, const QString &folder)
{
    QString text = LoadStringFromID(textId);
    if (!folder.isEmpty() && problemOf(folder) == Problem::Full)
        text += QLatin1Char('\n') + diskFullText(folder);
    return text;
}

QString settingsNotSavedText()
{
    return notSavedText(kSettingsNotSaved, KvAppSettings::configFolder());
}

QString settingsHeldText(const QString &folder)
{
    QString shown = folder;
    if (shown.isEmpty()) {
        const KvAppSettings *settings = KvAppSettings::instance();
        const QString file = settings ? settings->fileName() : QString();
        shown = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
    }
    // "When there is room" only where room is what is missing: a read-only
    // or missing folder is said as such.
    int text = kSettingsHeldOtherwise;
    switch (problemOf(shown)) {
    case Problem::Full:
        text = kSettingsHeld;
        break;
    case Problem::NotWritable:
        text = kSettingsHeldNotWritable;
        break;
    case Problem::Missing:
        text = kSettingsHeldNoFolder;
        break;
    case Problem::None:
        break;
    }
    return LoadStringFromID(text).arg(shortPath(shown));
}

void tellFisheyeNotStored(const char *file, int error, void *)
{
    const QString path = QFile::decodeName(file ? file : "");
    qWarning() << "fisheye attributes not stored in" << path << "errno" << error;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Heard on a renderer's thread: the notice is the GUI thread's.
    QMetaObject::invokeMethod(
        app,
        [path] {
            if (Model_MsgHelper *m = Msg())
                m->setMsg(notSavedText(kFisheyeNotSaved, QFileInfo(path).absolutePath()), false, 0, false,
                          kNotSavedNoticeMs, true);
        },
        Qt::QueuedConnection);
}

} // namespace kvwritefolder
