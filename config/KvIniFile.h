#pragma once
#include <QString>
#include <QVariantMap>
#include <functional>

class QSettings;

namespace kv {

// Writes an INI file of QSettings whole: `fill` sets every key on a new file
// beside it, which then takes the old file's place in one rename. A kill or a
// power loss at any moment leaves the old file or the new one, never a part
// or an empty file, and so does a disk that fills (also one that takes all
// but the last bytes, which QSettings reports no fault for). False (the old
// file kept) when it could not be written.
bool writeIniFile(const QString &path, const std::function<void(QSettings &)> &fill);

// The keys of an INI file and their values, as QSettings reads them; empty
// when there is no such file.
QVariantMap readIniFile(const QString &path);

// writeIniFile of the keys the file holds now, changed by `change` (which
// sets and removes keys as on any QSettings): the keys it leaves alone stay
// as they were.
bool updateIniFile(const QString &path, const std::function<void(QSettings &)> &change);

// Whether a settings file is text QSettings can read whole. QSettings skips
// what it cannot read without a word, so a file replaced by other bytes reads
// as a file without keys: every line must be empty, a comment, a [group] or a
// key=value line, in printable text.
struct IniTextCheck {
    bool exists = false;
    bool opened = false;
    int badLine = 0; // the first line that is none of these, from 1; 0 when whole
    bool whole() const { return !exists || (opened && badLine == 0); }
};
IniTextCheck checkIniText(const QString &path);

} // namespace kv
