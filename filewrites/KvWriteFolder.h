#pragma once
// Why a folder of the client's files takes no new file, for the notices of a
// refused or failed write: they name the folder and the reason, as the disk
// manager's notice of a full folder does.
#include <QByteArray>
#include <QString>

class QImage;
class QSaveFile;

namespace kvwritefolder {

constexpr int kDiskFullText = 1130;

enum class Problem {
    None = 1,    // nothing found wrong with the folder
    Missing,     // it does not exist, and could have been made
    NotWritable, // it, or the folder it would be made in, cannot be written, or
                 // it lies on the empty mount point of a disk that is away
    Full,        // its disk holds less than KvRecordWriteFailure::kDiskFullBelowBytes
};
Problem problemOf(const QString &folder);

// A path as a notice shows it: free to wrap after each folder, since a
// path has no blanks and would otherwise run out of a narrow message.
QString shownPath(const QString &path);

// A path short enough for the small message window (220 x 165), which
// holds about five short lines: its first folders and its last ones with
// an ellipsis between, free to wrap after each folder.
QString shortPath(const QString &path);

// The notice of a full folder: the folder (short), a blank and text 1130.
QString diskFullText(const QString &folder);

// Texts of a snapshot whose folder cannot take it: the folder and the reason.
constexpr int kSnapshotDiskFull = 4445;
constexpr int kSnapshotNoFolder = 3982;
constexpr int kSnapshotNotWritable = 3983;

// The notice of a snapshot the player could not write to `picturePath`
// (empty when its day's folder could not be made): the login's picture
// folder and why, when the folder is what refused it; else text `otherwise`.
QString snapshotFailedText(const QString &picturePath, int otherwise);

// Texts of a local recording whose folder cannot take it: the folder and the reason.
constexpr int kRecordingNoFolder = 4731;
constexpr int kRecordingNotWritable = 4732;
constexpr int kRecordingDiskFull = 4733;

// The same for a local recording the player could not start in
// `recordPath` (empty when its day's folder could not be made): the login's
// video folder and why, when the folder is what refused it; else text
// `otherwise`.
QString recordingFailedText(const QString &recordPath, int otherwise);

// How a file written whole or not at all came out.
enum class WholeFile {
    Saved = 1,
    DiskFull,   // its disk filled before the file was whole: nothing of it stays
    NotWritten, // anything else (no such folder, not writable, the name taken, a
                // source that does not read): nothing of it stays
};
// What a whole-file write does with a file already under the target's name.
enum class Existing {
    Keep = 1, // the write is refused (NotWritten) and the file left as it is
    Replace,  // the new file takes its place once whole; until then, and for
              // good when the new one fails, the file there stays as it was
};
// Writes `bytes` as the file `target`, whole or not at all: the file
// appears under its name only once all of it reached the disk, and a file
// the disk took only part of goes again (a cut picture is no picture). A
// full disk (told by Problem::Full of its folder, read while the part it
// took still holds its room) is told apart from other failures.
WholeFile writeWhole(const QString &target, const QByteArray &bytes, Existing existing = Existing::Keep);
// The same for a byte-for-byte copy of the file `source`.
WholeFile copyWhole(const QString &source, const QString &target, Existing existing = Existing::Keep);
// The same for `image` encoded in `format` (as QImageWriter names formats:
// "jpg", "png", "bmp"); NotWritten for an image that does not encode.
WholeFile writeImageWhole(const QImage &image, const QString &target, const QByteArray &format,
                          Existing existing = Existing::Keep);

// The notice of a file written whole that did not come out: the notice of
// a full folder (diskFullText) for the folder of `target` when its disk
// filled, else text `otherwise`.
QString notWrittenText(WholeFile outcome, const QString &target, int otherwise);

// The same for a file whose bytes come in parts over time (a transfer's
// chunks): each part is on the disk when write() returns true, so that a
// transfer stops at the part the disk did not take; the file takes its name
// at commit() only, and one not committed (cancelled, failed, or the writer
// destroyed before) leaves nothing.
class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString &target, Existing existing = Existing::Keep);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    // False when the file cannot be started; outcome() says why.
    bool open();
    // False when the part did not reach the disk whole (or an earlier one
    // failed): the file is given up, and outcome() says why.
    bool write(const QByteArray &part);
    // Gives the file its name when every part reached the disk; Saved, or why not.
    WholeFile commit();
    // Drops what was written; a file already under the name stays as it was.
    void cancel();
    // Saved while nothing failed (and after a commit that held); else why the file went.
    WholeFile outcome() const { return m_outcome; }
    QString target() const { return m_target; }

private:
    void fail();
    QString m_target;
    Existing m_existing;
    QSaveFile *m_file = nullptr;
    WholeFile m_outcome = WholeFile::Saved;
};

// The refusals of a snapshot and of a recording while the disk manager
// stops them (their disk is full): the current login's picture or video
// folder in that notice.
QString captureRefusedText();
QString recordRefusedText();

// The notice of something that could not be saved in a file of `folder`
// (the file keeps what it held before): text `textId`, and on a line of its
// own the folder's full disk (diskFullText) when that is why.
QString notSavedText(int textId, const QString &folder);

// The notice of settings that the settings file could not take (a write of
// KvAppSettings::sync that failed): text 691 for the settings folder.
constexpr int kSettingsNotSaved = 691;
QString settingsNotSavedText();
// The notice of changes of the client's settings handle that its file could
// not take (they are in use and held for the next write that holds), by the
// cause its folder shows (problemOf): text 4532 for a full disk, else the
// folder that cannot be written, that does not exist, or the file that
// could not be written; with `folder` (short), the settings file's folder
// when empty.
constexpr int kSettingsHeld = 4532;
constexpr int kSettingsHeldNotWritable = 4735;
constexpr int kSettingsHeldNoFolder = 4736;
constexpr int kSettingsHeldOtherwise = 4737;
QString settingsHeldText(const QString &folder = QString());

// The player's word that a window's fisheye attributes could not be stored
// (KvPlaySetStoreFailedCallback's signature; any thread): the notice of text
// 4441 for the file's folder, shown on the GUI thread, and a log line.
constexpr int kFisheyeNotSaved = 4441;
constexpr int kNotSavedNoticeMs = 3000;
void tellFisheyeNotStored(const char *file, int error, void *user);

} // namespace kvwritefolder
