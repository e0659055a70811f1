#pragma once
// Rules of the device web page window that need no window: the alert mail
// accounts of mail tests, upgrade orders, the cloud certificate record, file
// names and links the page hands over, and the spreadsheets it exports.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include <json/json.h>

namespace kvweb {

// ---- mail tests ----
constexpr int kMailTestStop = 412;
constexpr int kMailTestNew = 413;
constexpr int kMailTestNewer = 427;

// One alert mail account of the client's settings (empty until configured).
struct AlertAccount {
    QString server;
    QString user;
    QString password;
    bool complete() const { return !server.isEmpty() && !user.isEmpty() && !password.isEmpty(); }
};
struct AlertAccounts {
    AlertAccount edition; // the Tolva edition's alert account
    AlertAccount cloud;   // the cloud relay account of every other edition
    QString editionSender;
    // Read from the settings file ("alertmail/..." keys); empty by default.
    static AlertAccounts fromSettings();
};

enum class MailSubstitution {
    Unchanged,      // not a mail test asking for the built-in account
    Substituted,    // "Auto" replaced by the configured account
    NoAccount,      // "Auto" asked, but no account is configured
};
// Replaces "Auto" server, user and password of a mail test by the alert
// account of the edition. The test data is left alone unless all three read
// "Auto" exactly. A sender given as a name alone gets the edition's sender
// address as "name<address>", whole: whether it fits the test's record is
// the remote test's check (remoteTestMisfit), which says so.
MailSubstitution substituteAlertAccount(QJsonObject &testData, int kind, bool tolva, const AlertAccounts &accounts);

// ---- remote tests ----
// What the page is told when a remote test of `kind` cannot go with
// `testData` as it stands: a text longer than its field of the device's
// request, which the device would test cut (a login of 40 bytes as its
// first 36). Empty when every text fits; the request's own table decides.
QString remoteTestMisfit(int kind, const QJsonObject &testData);

// A page's number as an int: 0 for what is no number, clamped when it is
// out of range (never throws, whatever the page sent).
int toInt(const Json::Value &value);

// ---- remote upgrade ----
QString upgradeFileType(long kind);
// Channels selected by "Channelmask" and "Channelmask_EX", "0" when none.
QString upgradeChannelList(const Json::Value &data);
int upgradeSleepTime(int p2pType, int connectStatus);
QString upgradeFileFilter(const QString &filter, int clientType);

constexpr int kCloudRecordBytes = 8304;
// The cloud certificate record of the page's "EndPoint", "CertPem",
// "PrivateKey" and "ThingName"; empty, with the key in `misfit`, when a text
// is longer than its field (a certificate or key cut would be no
// certificate, a name cut another name).
QByteArray cloudCertificateRecord(const Json::Value &data, QString *misfit = nullptr);
// The two values of a cloud key file; false when the file cannot be read.
bool readCloudKeyFile(const QString &path, QString &accessKey, QString &secretKey);

// ---- files and links the page names ----
// The last part of a name the page gives; empty for names that are no file
// name of their own ("", ".", "..").
QString baseFileName(const QString &name);
// The workbook name for a page's "FileName": base name up to its first dot, then ".xlsx".
QString workbookFileName(const QString &fileName);
// Folder and the file name part of a download's proposed path.
QString downloadTarget(const QString &folder, const QString &proposedPath);
// Writes the table of a page's spreadsheet request ("FileData", "FileRow",
// "FileCol", "ExcelType") to an XLSX workbook at path.
bool writeWorkbook(const Json::Value &request, const QString &path);

// Only web addresses go to the desktop's opener; files, programs and other
// schemes never do.
bool isWebAddress(const QUrl &url);
// Hands a web address to the desktop (or the opener installed for tests);
// false, and nothing opened, for any other address.
bool openExternalUrl(const QUrl &url);
void setUrlOpener(std::function<bool(const QUrl &)> opener);

// ---- page settings ----
// The device models of the Mirad edition whose page picture is the main
// stream (edition data: the settings' "edition/miradMainStreamModels" list).
QStringList miradMainStreamModels();
QString pageLanguage(const QString &language);
QString streamRequest(int channel, int streamType);
// Compact jsoncpp text (as the pages expect, ending with a line feed).
std::string compactJson(const Json::Value &value);
bool parseJson(const std::string &text, Json::Value &out);
Json::Value toJsoncpp(const QJsonObject &object, bool &ok);

} // namespace kvweb
