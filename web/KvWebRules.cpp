#include "KvWebRules.h"

#include "KvAppSettingItem.h"
#include "KvDecimalText.h"
#include "remote_test_format.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>

#include <xlsxwriter.h>

#include <climits>
#include <cstring>
#include <memory>
#include <sstream>

namespace kvweb {

// ---- mail tests --------------------------------------------------------------------------------

AlertAccounts AlertAccounts::fromSettings()
{
    AlertAccounts a;
    QSettings *s = KvAppSettingItemBase::settings();
    if (!s)
        return a;
    // Nothing is built in: a key shipped with every copy of the client is no
    // secret. An account is usable once the deployment sets all its parts.
    auto read = [s](const char *key) { return s->value(QString::fromLatin1(key)).toString(); };
    a.edition.server = read("alertmail/edition_server");
    a.edition.user = read("alertmail/edition_user");
    a.edition.password = read("alertmail/edition_password");
    a.editionSender = read("alertmail/edition_sender");
    a.cloud.server = read("alertmail/cloud_server");
    a.cloud.user = read("alertmail/cloud_user");
    a.cloud.password = read("alertmail/cloud_password");
    return a;
}

MailSubstitution substituteAlertAccount(QJsonObject &testData, int kind, bool tolva, const AlertAccounts &accounts)
{
    if (kind != kMailTestStop && kind != kMailTestNew && kind != kMailTestNewer)
        return MailSubstitution::Unchanged;
    const QString autoWord = QStringLiteral("Auto");
    for (const char *key : {"SMTP", "username", "SendEmailPW"}) {
        const QJsonValue v = testData.value(QLatin1String(key));
        if (!v.isString() || v.toString() != autoWord)
            return MailSubstitution::Unchanged;
    }
    const AlertAccount &account = tolva ? accounts.edition : accounts.cloud;
    if (!account.complete())
        return MailSubstitution::NoAccount;
    testData.insert(QStringLiteral("SMTP"), account.server);
    testData.insert(QStringLiteral("username"), account.user);
    testData.insert(QStringLiteral("SendEmailPW"), account.password);
    const QJsonValue sender = testData.value(QStringLiteral("SendEmail"));
    if (!sender.isNull() && !sender.isUndefined() && !accounts.editionSender.isEmpty()) {
        const QString name = sender.toString();
        // Whole: a cut would leave half a letter or lose the closing '>'.
        if (!name.contains(QLatin1Char('@')))
            testData.insert(QStringLiteral("SendEmail"), name + QLatin1Char('<') + accounts.editionSender + QLatin1Char('>'));
    }
    return MailSubstitution::Substituted;
}

// ---- remote tests ------------------------------------------------------------------------------

QString remoteTestMisfit(int kind, const QJsonObject &testData)
{
    bool ok = false;
    const Json::Value keys = toJsoncpp(testData, ok);
    if (!ok)
        return QString();
    const kvwrap::remote_test_misfit m = kvwrap::build_remote_test_request(kind, keys).misfit;
    if (m.key.empty())
        return QString();
    return QStringLiteral("%1 holds %2 bytes of UTF-8; the device's test takes at most %3, so the test is not sent")
        .arg(QString::fromStdString(m.key))
        .arg(qulonglong(m.bytes))
        .arg(qulonglong(m.width));
}

// ---- remote upgrade --------------------------------------------------------------------------

QString upgradeFileType(long kind)
{
    switch (kind) {
    case 4:
        return QStringLiteral("quarn ipc");
    case 5:
        return QStringLiteral("lumivest ipc");
    case 6:
        return QStringLiteral("98c");
    case 7:
        return QStringLiteral("srp6");
    default:
        return QStringLiteral("normal");
    }
}

int toInt(const Json::Value &v)
{
    // Numbers from a page may be of any size or kind: never throw, clamp.
    if (v.isInt())
        return v.asInt();
    if (v.isInt64())
        return v.asInt64() < 0 ? INT_MIN : INT_MAX;
    if (v.isUInt() || v.isUInt64())
        return v.isUInt() && v.asUInt() <= uint(INT_MAX) ? int(v.asUInt()) : INT_MAX;
    if (v.isDouble()) {
        const double d = v.asDouble();
        if (d != d)
            return 0;
        return d >= double(INT_MAX) ? INT_MAX : d <= double(INT_MIN) ? INT_MIN : int(d);
    }
    return 0;
}

QString upgradeChannelList(const Json::Value &data)
{
    if (!data.isObject())
        return QStringLiteral("0");
    constexpr int kChannels = 256;
    constexpr int kBits = 32;
    const quint32 mask = quint32(toInt(data.get("Channelmask", 0)));
    const Json::Value ext = data.get("Channelmask_EX", Json::Value());
    QString list;
    for (int c = 0; c < kChannels; ++c) {
        bool on = false;
        if (c < kBits) {
            on = mask & (1u << c);
        } else if (ext.isArray() && Json::ArrayIndex(c / kBits) < ext.size()) {
            on = quint32(toInt(ext[Json::ArrayIndex(c / kBits)])) & (1u << (c % kBits));
        }
        if (on)
            list += QString::number(c) + QLatin1Char(' ');
    }
    list = list.trimmed();
    return list.isEmpty() ? QStringLiteral("0") : list;
}

int upgradeSleepTime(int p2pType, int connectStatus)
{
    constexpr int kLanMode = 18;
    if (p2pType == 0)
        return 0;
    return connectStatus == kLanMode ? 10 : 20;
}

QString upgradeFileFilter(const QString &filter, int clientType)
{
    if (filter == QLatin1String("csv"))
        return QStringLiteral("*.csv");
    if (filter.isEmpty())
        return clientType == 0 ? QStringLiteral("*.sw *.bin") : QStringLiteral("*.sw");
    return filter;
}

QByteArray cloudCertificateRecord(const Json::Value &data, QString *misfit)
{
    QByteArray record(kCloudRecordBytes, '\0');
    const Json::Value fields = data.isObject() ? data : Json::Value(Json::objectValue);
    const quint32 total = kCloudRecordBytes;
    for (int i = 0; i < 4; ++i)
        record[i] = char((total >> (8 * i)) & 0xff);
    QString tooLong;
    auto put = [&record, &fields, &tooLong](const char *key, int offset, int width) {
        const Json::Value v = fields.get(key, Json::Value());
        const std::string text = v.isString() ? v.asString() : std::string();
        if (text.size() > size_t(width)) {
            if (tooLong.isEmpty())
                tooLong = QString::fromLatin1(key);
            return;
        }
        std::memcpy(record.data() + offset, text.data(), text.size());
    };
    put("EndPoint", 16, 64);
    put("CertPem", 80, 4096);
    put("PrivateKey", 4176, 4096);
    put("ThingName", 8272, 32);
    if (misfit)
        *misfit = tooLong;
    return tooLong.isEmpty() ? record : QByteArray();
}

bool readCloudKeyFile(const QString &path, QString &accessKey, QString &secretKey)
{
    constexpr qint64 kLineLimit = 255;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    auto value = [&file]() {
        QByteArray line = file.readLine(kLineLimit + 1);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const int eq = line.indexOf('=');
        if (eq < 0)
            return QString();
        const int next = line.indexOf('=', eq + 1);
        return QString::fromUtf8(line.mid(eq + 1, next < 0 ? -1 : next - eq - 1));
    };
    accessKey = value();
    secretKey = value();
    return true;
}

// ---- files and links ---------------------------------------------------------------------------

QString baseFileName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = n.mid(n.lastIndexOf(QLatin1Char('/')) + 1);
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        return QString();
    return n;
}

QString workbookFileName(const QString &fileName)
{
    const QString base = baseFileName(fileName);
    const int dot = base.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? base : base.left(dot);
    return stem.isEmpty() ? QString() : stem + QStringLiteral(".xlsx");
}

QString downloadTarget(const QString &folder, const QString &proposedPath)
{
    QString dir = folder;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    const int slash = proposedPath.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? QLatin1Char('/') + proposedPath : proposedPath.mid(slash);
    return dir + name;
}

namespace {
std::string cellText(const Json::Value &row, const char *key)
{
    if (!row.isObject())
        return std::string();
    const Json::Value v = row.get(key, Json::Value());
    if (v.isNull())
        return std::string();
    if (v.isString())
        return v.asString();
    if (v.isBool())
        return v.asBool() ? "true" : "false";
    if (v.isIntegral())
        return v.isUInt64() && !v.isInt64() ? std::to_string(v.asUInt64()) : std::to_string(v.asInt64());
    if (v.isDouble()) {
        std::ostringstream s;
        s << v.asDouble();
        return s.str();
    }
    return compactJson(v);
}
} // namespace

bool writeWorkbook(const Json::Value &request, const QString &path)
{
    if (!request.isObject())
        return false;
    // libxlsxwriter writes the sheet's numbers (page margins among them)
    // through printf: a decimal comma of the operator's language would make
    // a workbook that no spreadsheet program opens.
    const kvtext::c_numbers_scope numbers;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const Json::Value rows = request.get("FileData", Json::Value());
    const int rowCount = toInt(request.get("FileRow", 0));
    const int colCount = toInt(request.get("FileCol", 0));
    const int layout = toInt(request.get("ExcelType", 0));
    auto write = [&](int row, int col, const Json::Value &element, const char *key) {
        const std::string text = cellText(element, key);
        if (sheet)
            worksheet_write_string(sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), text.c_str(), nullptr);
    };
    auto element = [&rows](int i) { return rows.isArray() && Json::ArrayIndex(i) < rows.size() ? rows[i] : Json::Value(); };
    constexpr int kRowLimit = 1048576; // rows of one worksheet
    if (layout == 3) {
        for (int r = 1; r < rowCount && r < kRowLimit; ++r) {
            const Json::Value e = element(r - 1);
            if (colCount < 2)
                break;
            write(r, 1, e, "starttime");
            if (colCount >= 3)
                write(r, 2, e, "endtime");
            for (int c = 3; c <= colCount - 2; ++c)
                write(r, c, e, std::to_string(c - 3).c_str());
            if (colCount >= 4)
                write(r, colCount - 1, e, "summary");
        }
    } else {
        static const char *const kTimeOperInfo[] = {"time", "oper", "info"};
        static const char *const kChannelLog[] = {"ch", "type", "time", "oper", "rec", "ip"};
        static const char *const kTimeNum[] = {"time", "num"};
        const char *const *keys = kTimeNum;
        int count = 2;
        if (layout == 1) {
            keys = kTimeOperInfo;
            count = 3;
        } else if (layout == 2) {
            keys = kChannelLog;
            count = 6;
        }
        for (int r = 1; r <= rowCount && r <= kRowLimit; ++r) {
            const Json::Value e = element(r - 1);
            for (int c = 0; c < count; ++c)
                write(r, c + 1, e, keys[c]);
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

namespace {
std::function<bool(const QUrl &)> &urlOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}
} // namespace

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool openExternalUrl(const QUrl &url)
{
    if (!isWebAddress(url))
        return false;
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

void setUrlOpener(std::function<bool(const QUrl &)> opener) { urlOpener() = std::move(opener); }

// ---- page settings -----------------------------------------------------------------------------

QStringList miradMainStreamModels()
{
    QSettings *s = KvAppSettingItemBase::settings();
    return s ? s->value(QStringLiteral("edition/miradMainStreamModels")).toStringList() : QStringList();
}

QString pageLanguage(const QString &language)
{
    if (language == QLatin1String("POS") || language == QLatin1String("UKA") || language == QLatin1String("VIE"))
        return QStringLiteral("ENU");
    return language;
}

QString streamRequest(int channel, int streamType)
{
    QString type = QStringLiteral("sub stream");
    if (streamType == 0)
        type = QStringLiteral("main stream");
    else if (streamType == 2)
        type = QStringLiteral("mobile stream");
    const QJsonObject o{{QStringLiteral("channel"), channel},
                        {QStringLiteral("stream type"), type},
                        {QStringLiteral("auto connect"), true}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::string compactJson(const Json::Value &value)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, value) + "\n";
}

bool parseJson(const std::string &text, Json::Value &out)
{
    Json::CharReaderBuilder b;
    b["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    std::string errors;
    out = Json::Value();
    return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
}

Json::Value toJsoncpp(const QJsonObject &object, bool &ok)
{
    Json::Value v;
    ok = parseJson(QJsonDocument(object).toJson().toStdString(), v);
    return v;
}

} // namespace kvweb
