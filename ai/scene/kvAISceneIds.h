#pragma once
// Texts, page numbers and the request envelope the AI scene window's source
// files share.
#include <QJsonObject>
#include <QString>

namespace kvaiscene {

constexpr int kTextNotUsable = 1199;
constexpr int kTextSaved = 222;
constexpr int kTextSaveFailed = 1061;
constexpr int kTextImagesDone = 1642;
constexpr int kTextUploadDone = 1172;
constexpr int kTextUploadFailed = 1173;
constexpr int kTextDeleteFailed = 1306;
constexpr int kTextDeleted = 1307;
constexpr int kTextFileNotExist = 3116;
constexpr int kTextRequestDataError = 2959;
constexpr int kTextFileUnreadable = 2507;

// Inner pages of the cross-counting tab.
enum InnerPage { kLivePage = 0, kSearchPage = 1, kSetupPage = 2 };

// {"version": "1.0", "data": data}: the body of the window's requests.
inline QJsonObject versioned(const QJsonObject &data)
{
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

} // namespace kvaiscene
