/*
 * Tries three tests in a fixed order: the marker settles it at once, then the digits after the
 * first "8.", and the trailing date counts only where no "8." occurs.
 */
#include "KvCameraPasswordRule.h"

namespace kvcamerapwd {
namespace {
constexpr int kFirstMajor = 2;
constexpr int kFirstMinor = 3; // the release after 2.3 is the first
constexpr int kFirstYear = 24;
constexpr int kDateChars = 6;
constexpr int kYearChars = 2;
constexpr int kReleaseChars = 3;

int digitOf(QChar c)
{
    return c.isDigit() ? c.digitValue() : -1;
}
} // namespace

bool supported(const QString &version, const QString &marker, Qt::CaseSensitivity markerCase)
{
    if (!marker.isEmpty() && version.contains(marker, markerCase))
        return true;
    const int p = version.indexOf(QLatin1String("8."), 0, Qt::CaseInsensitive);
    if (p >= 0) {
        // "8.2.4" leaves "2.4", so major 2 and minor 4 pass; "8.2" leaves "2", whose minor becomes
        // -1 and fails.
        const QString release = version.mid(p + 2, kReleaseChars);
        if (release.isEmpty())
            return false;
        const int major = digitOf(release.at(0));
        const int minor = release.size() >= kReleaseChars ? digitOf(release.at(2)) : -1;
        return major > kFirstMajor || (major == kFirstMajor && minor > kFirstMinor);
    }
    const QString date = version.right(kDateChars);
    return date.left(kYearChars).toInt() >= kFirstYear;
}

} // namespace kvcamerapwd
