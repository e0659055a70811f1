// The device web page window: maintenance requests of the page (remote
// tests, upgrade, cloud provisioning), parameter files and spreadsheets,
// asynchronous JSON requests, simple commands, AI parameters and links.
// Whatever names a local file comes from the operator's own choice.
#include "kvWebPage.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvCustomEvent.h"
#include "KvWebFiles.h"
#include "KvWebRules.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvDevWrap.h"
#include "kvWebView.h"
#include "webWriteFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstdint>
#include <memory>

namespace {
enum Message {
    kRemoteUpgrade = 36,
    kRemoteTest = 41,
    kParamBackup = 54,
    kExportExcel = 109,
    kSimpleCmd = 125,
    kJsonAsync = 138,
    kImExportParam = 139,
};
enum UpgradeSub {
    kGetUpgradeFile = 37,
    kStartUpgrade = 38,
    kStopUpgrade = 39,
    kGetActivateKey = 120,
    kGetActivateFile = 121,
    kSendActivateFile = 122,
};
constexpr int kGetParamFolder = 55;
constexpr int kGetParamFile = 56;
constexpr int kExportParam = 140;
constexpr int kImportParam = 141;
constexpr int kParamExportIpc = 161121;
constexpr int kJsonTypeMsg = 429;
constexpr int kCloudMainType = 216;
constexpr int kCloudSubType = 824;
constexpr unsigned kMainUpgrade = 6;
constexpr unsigned kMainTestEvent = 7;
constexpr unsigned kMainParamBackup = 54;
constexpr unsigned kMainImExport = 55;
constexpr unsigned kMainExcel = 56;
constexpr int kCodeSuccess = 0;
constexpr int kCodeParamErr = 1;
constexpr int kCodeUnknownErr = 3;

Json::Value code(int c)
{
    Json::Value v(Json::objectValue);
    v["Code"] = c;
    return v;
}

QString text(const Json::Value &v) { return v.isString() ? QString::fromStdString(v.asString()) : QString(); }

QString folderOf(const QString &file) { return QFileInfo(file).absolutePath(); }
} // namespace

void kvWebPage::remoteTest(const QJsonObject &val)
{
    const int msgId = val.value(QStringLiteral("msgID")).toInt(0);
    const int subType = val.value(QStringLiteral("SubType")).toInt(0);
    bool ok = false;
    switch (msgId) {
    case kRemoteUpgrade: {
        const Json::Value msg = kvweb::toJsoncpp(val, ok);
        if (ok)
            sendMsgToWeb(unsigned(subType), kMainUpgrade, OnMsgRemoteUpgrade(msg, subType), 0);
        break;
    }
    case kRemoteTest:
        onRemoteTest(val, subType);
        break;
    case kParamBackup:
        onParamFileChoice(subType);
        break;
    case kExportExcel:
    case kSimpleCmd:
    case kImExportParam: {
        Json::Value data = kvweb::toJsoncpp(val.value(QStringLiteral("Data")).toObject(), ok);
        if (!ok)
            break;
        if (msgId == kExportExcel)
            OnMsgExportExcel(data, subType);
        else if (msgId == kSimpleCmd)
            OnMsgSimpleCmd(data);
        else
            OnMsgImExportParam(data, subType);
        break;
    }
    case kJsonAsync: {
        m_asyncJsonTime = QTime::currentTime();
        const Json::Value msg = kvweb::toJsoncpp(val, ok);
        if (ok)
            OnMsgJsonAsync(msg.get("Data", Json::Value()));
        break;
    }
    default:
        break;
    }
}

// ---- remote tests ------------------------------------------------------------------------------

void kvWebPage::onRemoteTest(const QJsonObject &val, int subType)
{
    devBase *conn = getConn();
    if (!conn)
        return;
    stopRemoteTest(conn);
    QJsonObject data = val.value(QStringLiteral("Data")).toObject().value(QStringLiteral("RemoteTestData")).toObject();
    const KvAppSettings *settings = KvAppSettings::instance();
    const bool tolva = settings && settings->isTolva;
    const kvweb::MailSubstitution result =
        kvweb::substituteAlertAccount(data, subType, tolva, kvweb::AlertAccounts::fromSettings());
    if (result == kvweb::MailSubstitution::NoAccount) {
        // No alert account is configured: the test is not sent (without its
        // server the account's key would go to whatever server the device
        // chose), and the page learns why instead of waiting for an answer.
        Json::Value reply = code(kCodeUnknownErr);
        reply["message"] = "no alert mail account is configured in the client";
        sendMsgToWeb(unsigned(subType), kMainTestEvent, reply, 0);
        return;
    }
    // A text longer than its field of the device's request would be tested
    // cut: the test is not sent, and the page learns which text and why.
    const QString misfit = kvweb::remoteTestMisfit(subType, data);
    if (!misfit.isEmpty()) {
        Json::Value reply = code(kCodeUnknownErr);
        reply["message"] = misfit.toStdString();
        sendMsgToWeb(unsigned(subType), kMainTestEvent, reply, 0);
        return;
    }
    // The test data may carry a mail password: it is never written to the log.
    _KvRemote_Test_ request;
    request.number = subType;
    request.json = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Indented));
    request.receiver = this;
    m_remoteTestHandle = conn->remoteTestStart(request);
}

// ---- remote upgrade and cloud provisioning ---------------------------------------------------------

int kvWebPage::GetUpgradeFile(QString &path, const QString &filter)
{
    path = QStringLiteral("-1");
    kvweb::ChoiceRequest request;
    request.kind = kvweb::Choice::ExistingFile;
    request.startFolder = Model_ServiceLocator::s_bcurPath;
    request.filter = kvweb::upgradeFileFilter(filter, m_clientType);
    const QString chosen = kvweb::chooseFile(request);
    if (chosen.isEmpty())
        return -1;
    Model_ServiceLocator::s_bcurPath = folderOf(chosen);
    m_pickedFile = chosen;
    path = chosen;
    return 0;
}

Json::Value kvWebPage::OnMsgRemoteUpgrade(const Json::Value &msg, int subType)
{
    Json::Value result = code(kCodeSuccess);
    const Json::Value data = msg.get("Data", Json::Value());
    devBase *conn = getConn();
    switch (subType) {
    case kGetUpgradeFile:
    case kGetActivateKey: {
        const QString filter = text(msg.get(subType == kGetUpgradeFile ? "FilePath" : "Filetype", Json::Value()));
        QString path;
        if (GetUpgradeFile(path, filter) == 0)
            result["Data"] = path.toStdString();
        return result;
    }
    case kStartUpgrade: {
        const Json::Value file = data.isObject() ? data.get("FilePath", Json::Value()) : Json::Value();
        // Only the file the operator picked in this window goes to the device.
        if (file.isNull() || !conn || text(file).isEmpty() || text(file) != m_pickedFile)
            return code(kCodeUnknownErr);
        stopUpgrade(conn);
        Json::Value order(Json::objectValue);
        order["file name"] = file.asString();
        order["file type"] = kvweb::upgradeFileType(kvweb::toInt(data.get("Filetype", 0))).toStdString();
        order["channel"] = kvweb::upgradeChannelList(data).toStdString();
        order["sleep time"] = kvweb::upgradeSleepTime(m_device->m_loginType, m_device->m_connectStatus);
        const std::string json = kvweb::compactJson(order);
        _KvUpgrade_Test_ request;
        request.json = json.c_str();
        request.receiver = this;
        request.user = this;
        m_upgradeHandle = conn->upgradeStart(request);
        Json::Value later = code(kCodeUnknownErr);
        later["status"] = "do in callback";
        return later;
    }
    case kStopUpgrade:
        if (!m_upgradeHandle || !conn)
            return code(kCodeUnknownErr);
        stopUpgrade(conn);
        return code(kCodeSuccess);
    case kGetActivateFile: {
        const Json::Value file = msg.get("FilePath", Json::Value());
        if (file.isNull() || msg.get("Data", Json::Value()).isNull())
            return code(kCodeUnknownErr);
        const QString path = text(file);
        if (path.isEmpty())
            return result;
        QString access;
        QString secret;
        if (path != m_pickedFile || !kvweb::readCloudKeyFile(path, access, secret))
            return code(kCodeUnknownErr);
        result["Data"]["AWSAccessKeyId"] = access.toStdString();
        result["Data"]["AWSSecretKey"] = secret.toStdString();
        return result;
    }
    case kSendActivateFile: {
        if (msg.get("ID", Json::Value()).isNull() || !data.isObject() || !conn)
            return code(kCodeUnknownErr);
        QString misfit;
        const QByteArray record = kvweb::cloudCertificateRecord(data, &misfit);
        if (record.isEmpty()) {
            // Cut, the certificate, key or name would be another one.
            Json::Value refused = code(kCodeUnknownErr);
            refused["message"] = (misfit + QStringLiteral(" is longer than the device's record takes")).toStdString();
            return refused;
        }
        if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
            wrap->postSetSimpleMsgToDev(m_vendorType, conn->m_devHandle, kCloudMainType, kCloudSubType, record, this);
        return Json::Value("");
    }
    default:
        return result;
    }
}

void kvWebPage::upgradeWebRsp()
{
    if (m_device)
        m_device->upgradeDev(false);
}

// ---- parameter files and spreadsheets ----------------------------------------------------------

void kvWebPage::onParamFileChoice(int subType)
{
    Json::Value reply = code(kCodeParamErr);
    if (subType == kGetParamFolder || subType == kGetParamFile) {
        kvweb::ChoiceRequest request;
        request.kind = subType == kGetParamFolder ? kvweb::Choice::Folder : kvweb::Choice::ExistingFile;
        request.startFolder = Model_ServiceLocator::s_bcurPath;
        const QString chosen = kvweb::chooseFile(request);
        if (!chosen.isEmpty()) {
            if (subType == kGetParamFolder) {
                Model_ServiceLocator::s_bcurPath = chosen;
                m_pickedFolder = chosen;
            } else {
                Model_ServiceLocator::s_bcurPath = folderOf(chosen);
                m_pickedFile = chosen;
            }
            reply["Code"] = kCodeSuccess;
            reply["Path"] = chosen.toStdString();
        }
    }
    sendMsgToWeb(unsigned(subType), kMainParamBackup, reply, 0);
}

bool kvWebPage::exportDVRparam(int number, Json::Value &message, QString &out)
{
    if (number != kParamExportIpc)
        return true;
    Json::Value inner;
    const Json::Value data = message.get("data", Json::Value());
    if (!data.isString() || !kvweb::parseJson(data.asString(), inner) || !inner.isObject())
        return false;
    kvweb::ChoiceRequest request;
    request.kind = kvweb::Choice::SaveFile;
    // The dialog opens where the page proposes; the operator still decides.
    const QString proposed = text(inner.get("filePath", Json::Value()));
    request.startFolder = proposed.isEmpty() ? Model_ServiceLocator::s_bcurPath : proposed;
    const QString chosen = kvweb::chooseFile(request);
    if (chosen.isEmpty())
        return false;
    // The export goes where the operator chose, not where the page said.
    inner["filePath"] = folderOf(chosen).toStdString();
    inner["fileName"] = QFileInfo(chosen).fileName().toStdString();
    message["data"] = kvweb::compactJson(inner);
    out = QString::fromStdString(kvweb::compactJson(message));
    return true;
}

void kvWebPage::OnMsgImExportParam(Json::Value &data, int subType)
{
    devBase *conn = getConn();
    if (!conn || !m_fileWriter || (subType != kExportParam && subType != kImportParam))
        return;
    Json::Value &request = data["data"];
    // Channel lists as plain numbers: the writer reads them as such.
    auto channelList = [&request](const char *key) {
        Json::Value numbers(Json::arrayValue);
        const Json::Value given = request.isObject() ? request.get(key, Json::Value()) : Json::Value();
        if (given.isArray())
            for (const Json::Value &c : given)
                numbers.append(kvweb::toInt(c));
        return numbers;
    };
    // A refusal ends the request in the form the writer ends it: an export
    // lists every channel as failed, an import answers -1 for each channel.
    auto refuse = [this, subType](const Json::Value &channels) {
        Json::Value result(Json::objectValue);
        if (subType == kExportParam) {
            result["Failed"] = channels;
            result["Success"] = Json::Value(Json::arrayValue);
        } else {
            result["Status"] = Json::Value(Json::arrayValue);
            for (Json::ArrayIndex i = 0; i < channels.size(); ++i)
                result["Status"].append(-1);
        }
        writeFileSlot(subType, result);
    };
    const char *channelKey = subType == kExportParam ? "Channel" : "ChArr";
    const Json::Value channels = channelList(channelKey);
    if (!request.isObject() || !request.get(channelKey, Json::Value()).isArray())
        return refuse(channels);
    request[channelKey] = channels;
    if (subType == kExportParam) {
        // Files go only into the folder the operator picked, under plain names, one per channel.
        if (m_pickedFolder.isEmpty())
            return refuse(channels);
        request["filePath"] = m_pickedFolder.toStdString();
        Json::Value &names = request["fileName"];
        if (!names.isArray() || names.size() < channels.size())
            return refuse(channels);
        for (Json::Value &name : names) {
            const QString base = kvweb::baseFileName(text(name));
            const QString target = QDir(m_pickedFolder).filePath(base);
            if (base.isEmpty() || (QFileInfo::exists(target) && !kvweb::confirmOverwrite(target)))
                return refuse(channels);
            name = base.toStdString();
        }
        // A replacement question waited for the operator: a device logged
        // out meanwhile has no session any more, and the export is dropped.
        conn = getConn();
        if (!conn)
            return;
        m_fileWriter->webWrite(data, kExportParam, kJsonTypeMsg, conn->m_devHandle);
    } else if (subType == kImportParam) {
        // Only the file the operator picked is read and sent to the device;
        // the writer opens "filePath" as that file.
        if (m_pickedFile.isEmpty())
            return refuse(channels);
        request["filePath"] = m_pickedFile.toStdString();
        request["fileName"] = QFileInfo(m_pickedFile).fileName().toStdString();
        m_fileWriter->webRead(data, kImportParam, kJsonTypeMsg, conn, false);
    }
}

void kvWebPage::writeFileSlot(int type, Json::Value root) { sendMsgToWeb(unsigned(type), kMainImExport, root, 0); }

void kvWebPage::OnMsgExportExcel(const Json::Value &data, int subType)
{
    Json::Value reply = code(kCodeParamErr);
    if (!data.isObject() || data.get("Path", Json::Value()).isNull() || data.get("FileName", Json::Value()).isNull()
        || data.get("FileData", Json::Value()).isNull()) {
        sendMsgToWeb(unsigned(subType), kMainExcel, reply, 0);
        return;
    }
    // The page proposes a name; the operator chooses where it goes (and
    // whether an existing file is replaced).
    kvweb::ChoiceRequest request;
    request.kind = kvweb::Choice::SaveFile;
    request.startFolder = Model_ServiceLocator::s_bcurPath;
    request.suggestedName = kvweb::workbookFileName(text(data["FileName"]));
    request.filter = QStringLiteral("*.xlsx");
    QString path = kvweb::chooseFile(request);
    if (!path.isEmpty()) {
        if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            path += QStringLiteral(".xlsx");
        Model_ServiceLocator::s_bcurPath = folderOf(path);
        if (kvweb::writeWorkbook(data, path))
            reply["Code"] = kCodeSuccess;
    }
    sendMsgToWeb(unsigned(subType), kMainExcel, reply, 0);
}

// ---- asynchronous JSON, simple commands, AI parameters, links ----------------------------------------

void ansy_json_callback(const char *text, int length, void *user)
{
    // A request the window could not stop (its device went offline) may
    // still answer after the window is gone: such answers are dropped.
    kvWebPage::callIfLive(user, [text, length](kvWebPage *window) { window->asyncJsonAnswer(text, length); });
}

void kvWebPage::asyncJsonAnswer(const char *text, int length)
{
    if (m_asyncJsonCallback)
        m_asyncJsonCallback(text, length);
}

void kvWebPage::OnMsgJsonAsync(const Json::Value &data)
{
    devBase *conn = getConn();
    if (!conn)
        return;
    if (m_asyncJsonHandle) {
        conn->stopAsyncJson(m_asyncJsonHandle);
        m_asyncJsonHandle = nullptr;
    }
    const std::string request = kvweb::compactJson(data.isObject() ? data.get("param", Json::Value()) : Json::Value());
    m_asyncJsonCallback = [this](const char *answer, int length) {
        emit sendSyncJson(new QDevDataEvent(kvevent::WebPageResult, answer, length, nullptr));
    };
    async_query_json_param param{};
    param.json = request.c_str();
    param.json_length = int(request.size());
    param.callback = &ansy_json_callback;
    param.user = this;
    m_asyncJsonHandle = reinterpret_cast<void *>(std::intptr_t(conn->startAsyncQueryJson(&param)));
}

void kvWebPage::sendSyncJsonRsp(QDevDataEvent *e)
{
    std::unique_ptr<QDevDataEvent> owned(e);
    if (!e || !m_bridgePage || int(e->type()) != kvevent::WebPageResult || e->length <= 0)
        return;
    Json::Value data;
    // A text cut short parses up to the break: the page gets null, never the
    // part of an object that was read.
    if (!kvweb::parseJson(std::string(e->data, size_t(e->length)), data))
        data = Json::Value();
    qDebug() << "get log time:" << (m_asyncJsonTime.isValid() ? m_asyncJsonTime.secsTo(QTime::currentTime()) : 0);
    Json::Value envelope(Json::objectValue);
    envelope["MainType"] = 19;
    envelope["SubType"] = 0;
    envelope["Data"] = data;
    m_bridgePage->sendMsg(envelope);
}

void kvWebPage::OnMsgSimpleCmd(const Json::Value &data)
{
    devBase *conn = getConn();
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    if (!conn || !wrap)
        return;
    const Json::Value main = data.get("CmdMainType", 0);
    const Json::Value sub = data.get("CmdSubType", 0);
    wrap->postSimpleMsgToDev(m_vendorType, conn->m_devHandle, kvweb::toInt(main), kvweb::toInt(sub), this);
}

void kvWebPage::faceWebReq(const QJsonObject &val)
{
    const QJsonValue data = val.value(QStringLiteral("Data"));
    if (!data.isObject() || !m_device)
        return;
    const QJsonValue inner = data.toObject().value(QStringLiteral("data"));
    if (!inner.isObject())
        return;
    const QJsonObject request{{QStringLiteral("msgType"), data.toObject().value(QStringLiteral("msgType")).toString()},
                              {QStringLiteral("data"), inner}};
    const QByteArray text = QJsonDocument(request).toJson(QJsonDocument::Compact);
    m_device->sendFaceParam(text.constData(), text.size());
}

void kvWebPage::faceWebParamRsp(QDevDataEvent *e)
{
    if (!e || !m_bridgePage)
        return;
    Json::Value data;
    if (!kvweb::parseJson(std::string(e->data ? e->data : "", e->data ? size_t(e->length) : 0), data))
        return;
    Json::Value envelope(Json::objectValue);
    envelope["MainType"] = 18;
    envelope["SubType"] = 0;
    envelope["Data"] = data;
    m_bridgePage->sendMsg(envelope);
}

void kvWebPage::reqOpenNewUrl(const QString &url)
{
    QByteArray latin = url.toLatin1();
    const int zero = latin.indexOf('\0');
    if (zero >= 0)
        latin.truncate(zero);
    // Web addresses only: the page cannot start programs or open local files.
    kvweb::openExternalUrl(QUrl(QString::fromLatin1(latin), QUrl::TolerantMode));
}
