#pragma once
#include <QString>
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
