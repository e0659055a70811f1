// Password recovery of a found device over its HTTP JSON interface, without
// a session: login range, the two authorization replies, the recovery dialog
// and the device's verdict.
#include "Widget_Device_Online.h"
#include "KvHostText.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "Httparam.h"
#include "KvDialogRunner.h"
#include "KvEquipment.h"
#include "KvOnlineDevicesModel.h"
#include "KvOnlineFoundList.h"
#include "KvRecoverErrors.h"
#include "Model_MsgHelper.h"
#include "recoverPswUsePage.h"
#include "useRecoverPwdInfo.h"

#include <QDebug>

namespace {
constexpr int kLoginRangeKind = 166;
constexpr int kAuthRangeKind = 177;
constexpr int kAuthGetKind = 178;
constexpr int kAuthSetKind = 180;
constexpr int kNotAvailableText = 1822;
// A device that did not answer is not said to lack recovery (1822).
constexpr int kNoAnswerText = 3615;
constexpr int kTimedOutStatus = 2; // the request timed out or failed on the network
constexpr int kRecoveredText = 273;
constexpr int kRecoverTitle = 1759;
constexpr int kRecoverMessageMs = 3000;
constexpr quint16 kHttpsPort = 443;
constexpr quint64 kKindShift = 40;
constexpr quint64 kKindMask = 0xF;
constexpr quint64 kKindSwitch = 7;

void recoverMessage(int textId, bool success)
{
    Msg()->setMsg(LoadStringFromID(textId), success, 0, false, kRecoverMessageMs, true);
}

bool recoveryReady(const DevinceInfo &d)
{
    return d.recoverSupported && d.recoverInUse && !d.firstLogin;
}
} // namespace

// The record of a request, handed back with its answer; answers a device's
// challenge with the credentials of the record.
class FoundDeviceHttpContext : public HttparamContext {
public:
    explicit FoundDeviceHttpContext(DevinceInfo *record) : record(record) {}
    bool httpCredentials(QString *user, QString *password) const override
    {
        if (record->userName.isEmpty())
            return false;
        *user = record->userName;
        *password = record->password;
        return true;
    }
    DevinceInfo *record;
};

QString Widget_Device_Online::recoverUrl(const DevinceInfo &record, const QString &path)
{
    return QStringLiteral("%1://%2:%3/%4")
        .arg(record.webPort == kHttpsPort ? QStringLiteral("https") : QStringLiteral("http"), kvtext::url_host(record.ip))
        .arg(record.webPort)
        .arg(path);
}

HttparamContext *Widget_Device_Online::httpContextOf(DevinceInfo *record)
{
    auto &slot = m_httpContexts[record];
    if (!slot)
        slot = std::make_unique<FoundDeviceHttpContext>(record);
    return slot.get();
}

DevinceInfo *Widget_Device_Online::recordOfContext(HttparamContext *context) const
{
    for (const auto &entry : m_httpContexts)
        if (entry.second.get() == context)
            return entry.first;
    return nullptr;
}

void Widget_Device_Online::clearRecoverRequests()
{
    if (m_pHttp)
        m_pHttp->clear_http();
    m_httpContexts.clear();
}

void Widget_Device_Online::onRecoverPwdClicked(int row)
{
    if (row < 0 || row >= m_found->size())
        return;
    const QList<KvEquipment *> rows = m_pModel->toList();
    DevinceInfo *record = nullptr;
    if (row < rows.size()) {
        for (int i = 0; i < m_found->size() && !record; ++i)
            if (m_found->at(i)->ip == rows.at(row)->ipAddress)
                record = m_found->at(i);
    }
    if (!record)
        record = m_found->at(row);
    if (recoveryReady(*record))
        ModifyPwdBySecret(record);
    else
        getRangeInfo(record, kLoginRangeKind);
}

void Widget_Device_Online::postRecover(DevinceInfo *record, const QString &path, const QJsonObject &body, int kind)
{
    if (!m_pHttp) {
        m_pHttp = new Httparam(this);
        connect(m_pHttp, &Httparam::HttpResp, this, &Widget_Device_Online::dispatchHttpResp);
    }
    m_pHttp->post_http(recoverUrl(*record, path), body, httpContextOf(record), kind);
}

void Widget_Device_Online::getRangeInfo(DevinceInfo *record, int kind)
{
    qDebug() << "send http:" << recoverUrl(*record, QStringLiteral("API/Login/Range"));
    if (((record->deviceTypeCode >> kKindShift) & kKindMask) == kKindSwitch) {
        HttpRespSlot(record, QJsonObject());
        return;
    }
    postRecover(record, QStringLiteral("API/Login/Range"), QJsonObject(), kind);
}

void Widget_Device_Online::dispatchHttpResp(QString, int status, HttparamContext *context, int kind, QJsonObject reply)
{
    DevinceInfo *record = recordOfContext(context);
    if (!record)
        return;
    if (!m_found->contains(record))
        return;
    switch (kind) {
    case kLoginRangeKind:
        // Both a silent device and one without recovery leave the reply
        // without "data": the status, or the lack of any HTTP status (a
        // refused connection), tells the silent one.
        if (status == kTimedOutStatus || reply.value(QStringLiteral("htt_status")).toInt() == 0) {
            recoverMessage(kNoAnswerText, false);
            break;
        }
        HttpRespSlot(record, reply);
        break;
    case kAuthRangeKind:
    case kAuthGetKind:
        if (status != 0) {
            qDebug() << (kind == kAuthRangeKind ? "recvRecoverPswAuthRange" : "recvRecoverPswAuth")
                     << (kind == kAuthRangeKind ? "Get Recover Password Auth Range Failed!"
                                                : "Get Recover Password Auth Failed!");
            return;
        }
        if (kind == kAuthRangeKind)
            m_recoverInfo->AnalysisAuthRange(reply);
        else
            m_recoverInfo->AnalysisAuthGet(reply);
        if (m_nRecoverReplies++ == 1)
            showUseRecoverPwdPage(record);
        break;
    case kAuthSetKind:
        recvRecoverPswAuthSet(reply);
        break;
    default:
        break;
    }
}

void Widget_Device_Online::HttpRespSlot(DevinceInfo *record, const QJsonObject &reply)
{
    if (!reply.contains(QStringLiteral("data"))) {
        recoverMessage(kNotAvailableText, false);
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    auto copyFlag = [&data](const char *key, bool &field) {
        const QJsonValue v = data.value(QLatin1String(key));
        if (v.isBool())
            field = v.toBool();
    };
    copyFlag("support_recover_password", record->recoverSupported);
    copyFlag("use_recover_password", record->recoverInUse);
    copyFlag("password_enc", record->passwordEnc);
    copyFlag("first_login_flag", record->firstLogin);
    const QJsonObject password = data.value(QStringLiteral("password")).toObject();
    record->pwdMaxLen = quint32(qMax(0, password.value(QStringLiteral("max_len")).toInt()));
    record->pwdMinLen = quint32(qMax(0, password.value(QStringLiteral("min_len")).toInt()));
    ModifyPwdBySecret(record);
}

void Widget_Device_Online::ModifyPwdBySecret(DevinceInfo *record)
{
    if (!recoveryReady(*record)) {
        recoverMessage(kNotAvailableText, false);
        return;
    }
    m_nRecoverReplies = 0;
    if (!m_recoverInfo)
        m_recoverInfo = std::make_unique<useRecoverPwdInfo>();
    m_recoverInfo->reset();
    // Transfer keys and password rules are fetched only from a device that
    // wants the new password sealed; others may not offer them at all.
    m_recoverInfo->m_bNeedKeys = record->passwordEnc;
    postRecover(record, QStringLiteral("API/RecoverPassword/Authorization/Range"), QJsonObject(), kAuthRangeKind);
    postRecover(record, QStringLiteral("API/RecoverPassword/Authorization/Get"), QJsonObject(), kAuthGetKind);
}

void Widget_Device_Online::showUseRecoverPwdPage(DevinceInfo *record)
{
    auto *page = new recoverPswUsePage;
    page->setUinfo(*m_recoverInfo);
    page->m_pFoundDevice = record;
    // A device that reported no length keeps the page's own limits: a
    // maximum of 0 would refuse every password.
    if (!record->passwordEnc && record->pwdMaxLen > 0)
        page->setPwdLength(int(record->pwdMaxLen), int(record->pwdMinLen));
    Dialog_Base dialog(page, LoadStringFromID(kRecoverTitle), this);
    // A refresh while the dialog is open (the operation time-out's) deletes
    // the record: nothing is sent for it then.
    const unsigned refreshes = m_nRefreshes;
    if (kvwidgets::runDialog(&dialog) != ResultAccepted || m_nRefreshes != refreshes)
        return;
    // The object carries the new password: it is never logged.
    postRecover(record, QStringLiteral("API/RecoverPassword/Authorization/Set"), page->m_jsonObj, kAuthSetKind);
}

void Widget_Device_Online::recvRecoverPswAuthSet(const QJsonObject &reply)
{
    if (reply.value(QStringLiteral("result")).toString() == QLatin1String("success")) {
        recoverMessage(kRecoveredText, true);
        return;
    }
    const int textId = kvrecover::errorTextId(reply.value(QStringLiteral("error_code")).toString());
    if (textId != 0)
        recoverMessage(textId, false);
}
