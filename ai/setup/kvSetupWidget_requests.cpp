// The AI setup window's requests: load (Range, then Get), save (Set) and the
// copy of every function's settings from one recorder to others, each under
// the modal busy dialog, and the dispatch of their replies.
#include "kvSetupWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvFaceDevBtn.h"
#include "kvSetupDeviceList.h"

#include <QDebug>
#include <QGridLayout>
#include <QJsonArray>
#include <QListWidget>
#include <QStackedWidget>

namespace {

constexpr int kCodeFirst = 41;
constexpr int kCodeEnd = -1;
constexpr int kHttpDefaultProtocol = -1;
constexpr int kTargetSetsWithoutOnlineChannels = 9;

constexpr int kTextOffline = 1199;
constexpr int kTextLoadFailed = 208;
constexpr int kTextNoAnswer = 373;
constexpr int kTextLoaded = 1236;
constexpr int kTextSaved = 222;
constexpr int kTextSaveFailed = 1061;
constexpr int kTextConflict = 1508;
constexpr int kTextCopied = 1431;
constexpr int kTextCopyFailed = 1432;

const char *const kFunctionPaths[kvSetupWidget::FunctionCount] = {
    "/API/AI/Setup/FD/",  "/API/AI/Setup/PVD/", "/API/AI/Setup/PID/",        "/API/AI/Setup/LCD/",
    "/API/AI/Setup/CrossCount/", "/API/AI/Setup/HeatMap/", "/API/AI/Setup/CD/", "/API/AI/Setup/QD/",
    "/API/AI/Setup/LPD/", "/API/AI/Setup/RSD/", "/API/Schedules/AI/"};
const char *const kKinds[3] = {"Range", "Get", "Set"};

struct MenuKey {
    const char *page;
    int function;
};
const MenuKey kMenuKeys[] = {
    {"chn_ai_fd", kvSetupWidget::FD},       {"chn_ai_pvd", kvSetupWidget::PVD},
    {"chn_ai_pid", kvSetupWidget::PID},     {"chn_ai_lcd", kvSetupWidget::LCD},
    {"chn_ai_cc", kvSetupWidget::CC},       {"chn_heat_map", kvSetupWidget::HeatMap},
    {"chn_ai_cd", kvSetupWidget::CD},       {"chn_ai_qd", kvSetupWidget::QD},
    {"chn_ai_lpd", kvSetupWidget::LPD},     {"chn_ai_rsd", kvSetupWidget::RSD},
    {"schedules_ai", kvSetupWidget::Schedule}, {"ai_schedules", kvSetupWidget::Schedule},
};

// The function of a code in 41..73, and whether it is its Range, Get or Set.
int functionOf(int code) { return (code - kCodeFirst) / 3; }
int kindOf(int code) { return (code - kCodeFirst) % 3; }
bool isFunctionCode(int code) { return code >= kCodeFirst && code < kCodeFirst + 3 * kvSetupWidget::FunctionCount; }

} // namespace

QString kvSetupWidget::requestPath(int code)
{
    if (code == kCodeChannelList)
        return QStringLiteral("/API/AI/Setup/FD/Get");
    if (!isFunctionCode(code))
        return QString();
    return QLatin1String(kFunctionPaths[functionOf(code)]) + QLatin1String(kKinds[kindOf(code)]);
}

QJsonObject kvSetupWidget::queryBody(int code)
{
    const bool schedule = isFunctionCode(code) && functionOf(code) == Schedule;
    const QJsonObject data = schedule ? QJsonObject()
                                      : QJsonObject{{QStringLiteral("page_type"), QStringLiteral("ChannelConfig")}};
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

QString kvSetupWidget::analysisRes(const QJsonObject &reply)
{
    const QJsonArray errors = reply.value(QStringLiteral("ch_error_code")).toArray();
    if (errors.isEmpty())
        return LoadStringFromID(kTextSaveFailed);
    const QJsonObject first = errors.first().toObject();
    if (first.isEmpty())
        return LoadStringFromID(kTextSaveFailed);
    QString text = first.value(QStringLiteral("channel")).toString() + QStringLiteral(" :") +
                   LoadStringFromID(kTextConflict);
    QStringList names;
    for (const QJsonValue &v : first.value(QStringLiteral("mutual_array")).toArray()) {
        const QString name = v.toString();
        if (name == QLatin1String("PD&VD"))
            names << LoadStringFromID(1378);
        else if (name == QLatin1String("PID"))
            names << LoadStringFromID(1434);
        else if (name == QLatin1String("LCD"))
            names << LoadStringFromID(1433);
        else if (name == QLatin1String("CC"))
            names << LoadStringFromID(1448);
        else
            names << name;
    }
    return text + names.join(QLatin1Char(','));
}

void kvSetupWidget::filterNotOnlineChannels(QJsonObject &body, const QStringList &channels)
{
    QJsonObject data = body.value(QStringLiteral("data")).toObject();
    QJsonObject info = data.value(QStringLiteral("channel_info")).toObject();
    for (const QString &key : info.keys()) {
        if (!channels.contains(key))
            info.remove(key);
    }
    data.insert(QStringLiteral("channel_info"), info);
    body.insert(QStringLiteral("data"), data);
}

void kvSetupWidget::message(const QString &text, bool success)
{
    if (m_env.message && !text.isEmpty())
        m_env.message(text, success);
}

void kvSetupWidget::sendHttpReq(int code)
{
    DeviceIteminfo *dev = currentDevice();
    if (!dev || !dev->m_httpObj) {
        // A copy that meets a vanished target ends here with its failure:
        // nothing was sent, so the window would stay covered until the busy
        // dialog's limit and the unfinished copy would never be told.
        if (m_bCopying)
            copyDevRes(false, LoadStringFromID(kTextOffline));
        return;
    }
    if (!dev->isLoggedIn() || !dev->isOnlineDev()) {
        // An offline target ends the copy the same way.
        if (m_bCopying) {
            copyDevRes(false, LoadStringFromID(kTextOffline));
            return;
        }
        message(LoadStringFromID(kTextOffline));
        return;
    }
    qDebug() << "sendHttpReq: " << code << "m_curDev:" << dev->m_name;
    QJsonObject body;
    if (isFunctionCode(code) && kindOf(code) == 2) {
        body = m_pages[size_t(functionOf(code))].body ? m_pages[size_t(functionOf(code))].body() : QJsonObject();
        if (m_bCopying)
            filterNotOnlineChannels(body, functionOf(code) == Schedule ? m_allChannels : m_onlineChannels);
    } else {
        body = queryBody(code);
    }
    if (!dev->m_httpObj->postAPI(requestPath(code), body, code, m_httpTimeoutSec, kHttpDefaultProtocol)) {
        // Nothing went out, so no answer will end a busy dialog: it ends as
        // an unanswered request does, before any dialog is up.
        HttpRespSlot(code, QJsonObject(), -1);
        return;
    }
    if (m_env.startWait)
        m_env.startWait(this, kWaitSeconds);
}

void kvSetupWidget::HttpRespSlot(int index, QJsonObject obj, int res)
{
    qDebug() << "HttpRespSlot" << obj;
    if (res != 0 || obj.isEmpty()) {
        if (m_bRefreshing)
            refreshTimeOut();
        if (m_bSaving) {
            m_bSaving = false;
            if (m_env.stopWait)
                m_env.stopWait();
            message(LoadStringFromID(kTextNoAnswer));
        }
        if (m_bCopying)
            copyDevRes(false, LoadStringFromID(kTextNoAnswer));
        return;
    }
    if (index == kCodeChannelList) {
        getOnlineChannels(obj);
        getNextHttp();
        return;
    }
    if (!isFunctionCode(index))
        return;
    const int function = functionOf(index);
    const PageOps &ops = m_pages[size_t(function)];
    switch (kindOf(index)) {
    case 0:
        if (ops.range)
            ops.range(obj);
        sendHttpReq(index + 1);
        return;
    case 1:
        if (ops.get)
            ops.get(obj);
        if (m_bCopying) {
            getNextHttp();
            return;
        }
        m_bRefreshing = false;
        if (ops.update)
            ops.update();
        m_stack->setCurrentIndex(function);
        if (m_env.stopWait)
            m_env.stopWait();
        // The pop-up has no neutral look: without the success look a load
        // that worked would be drawn as a failure (red, with the failed icon).
        message(LoadStringFromID(kTextLoaded), true);
        return;
    default:
        break;
    }
    const bool success = obj.value(QStringLiteral("result")).toString() == QLatin1String("success");
    // The heat map and schedule replies carry no conflict list.
    const bool plainFailure = function == HeatMap || function == Schedule;
    if (!m_bCopying) {
        m_bSaving = false;
        if (m_env.stopWait)
            m_env.stopWait();
        if (success)
            message(LoadStringFromID(kTextSaved), true);
        else
            message(plainFailure ? LoadStringFromID(kTextSaveFailed) : analysisRes(obj));
        return;
    }
    if (success) {
        getNextHttp();
        return;
    }
    const bool explained = function <= CC;
    copyDevRes(false, explained ? analysisRes(obj) : QString());
}

void kvSetupWidget::refreshTimeOut()
{
    if (m_curFuncIndex >= 0 && m_curFuncIndex < FunctionCount) {
        if (m_pages[size_t(m_curFuncIndex)].timeOut)
            m_pages[size_t(m_curFuncIndex)].timeOut();
        m_stack->setCurrentIndex(m_curFuncIndex);
    }
    m_bRefreshing = false;
    if (m_env.stopWait)
        m_env.stopWait();
    message(LoadStringFromID(kTextLoadFailed));
}

void kvSetupWidget::AnalyzeAlarmConfig()
{
    DeviceIteminfo *dev = currentDevice();
    if (!dev)
        return;
    const QJsonArray pages = kvaisetup::menuPages(dev->m_devicePage, QStringLiteral("Setup"));
    if (!pages.isEmpty())
        showAlarmConfigBtn(pages);
}

// The recorder answers its AI menu some time after its login: a window that
// chose it before then lays out its functions now.
void kvSetupWidget::devicePageArrived()
{
    DeviceIteminfo *dev = currentDevice();
    if (!dev || sender() != dev)
        return;
    m_menuLayout.arrived(*dev, QStringLiteral("Setup"), m_bCopying, m_bRefreshing || m_bSaving,
                         [this] { AnalyzeAlarmConfig(); },
                         [this](const QJsonArray &pages) { placeFunctionButtons(pages); });
}

void kvSetupWidget::showAlarmConfigBtn(const QJsonArray &pages)
{
    placeFunctionButtons(pages);
    if (!currentDevice())
        return;
    m_bRefreshing = true;
    m_curFuncIndex = 0;
    changeBtnState();
    if (m_pages[FD].clear)
        m_pages[FD].clear();
    sendHttpReq(rangeCode(FD));
}

void kvSetupWidget::placeFunctionButtons(const QJsonArray &pages)
{
    for (KvFaceDevBtn *button : m_buttons)
        button->hide();
    int columns[2] = {0, 0};
    for (int j = 0; j < pages.size(); ++j) {
        const QString key = pages.at(j).toObject().value(QStringLiteral("page")).toString();
        int function = -1;
        for (const MenuKey &k : kMenuKeys) {
            if (key == QLatin1String(k.page)) {
                function = k.function;
                break;
            }
        }
        if (function < 0)
            continue;
        const int row = j <= 6 ? 0 : 1;
        KvFaceDevBtn *button = m_buttons[size_t(function)];
        m_buttonGrid->removeWidget(button);
        m_buttonGrid->addWidget(button, row, columns[row]++, 1, 1);
        button->show();
    }
    if (DeviceIteminfo *dev = currentDevice())
        m_menuLayout.laidOutFor(dev->deviceId());
}

void kvSetupWidget::getOnlineChannels(const QJsonObject &reply)
{
    m_onlineChannels.clear();
    m_allChannels.clear();
    const QJsonObject info =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    for (auto it = info.constBegin(); it != info.constEnd(); ++it) {
        if (!it.value().toObject().contains(QStringLiteral("reason")))
            m_onlineChannels << it.key();
        m_allChannels << it.key();
    }
    if (m_onlineChannels.isEmpty()) {
        // The RSD and schedule Sets of this target still go out.
        for (int i = 0; i < kTargetSetsWithoutOnlineChannels && !m_copyReqQueue.isEmpty(); ++i)
            m_copyReqQueue.removeFirst();
    }
}

void kvSetupWidget::copyDevToDevs()
{
    QString source;
    QStringList names;
    if (!kvaisetup::copySourceAndNames(m_pListGroup, source, names))
        return;
    QString chosen;
    QStringList targets;
    if (m_env.chooseCopy)
        m_env.chooseCopy(this, names, source, chosen, targets);
    if (chosen.isEmpty() || targets.isEmpty())
        return;
    m_bCopying = true;
    m_copyDevIds.clear();

    // Devices are matched to the dialog's names by name, in ascending ID order.
    const QList<DeviceIteminfo *> devices = m_env.devices ? m_env.devices() : QList<DeviceIteminfo *>();
    for (DeviceIteminfo *dev : devices) {
        if (targets.contains(dev->m_name))
            m_copyDevIds << dev->deviceId();
        if (dev->m_name == chosen) {
            if (m_hasCurDev && !m_hasCopyOrigin) {
                m_copyOriginId = m_curDevId;
                m_hasCopyOrigin = true;
            }
            attachDevice(dev);
        }
    }
    m_copyReqQueue.clear();
    m_copyReqQueue << 41 << 44 << 47 << 50 << 53 << 56 << 59 << 62 << 66 << 69 << 71;
    for (int i = 0; i < m_copyDevIds.size(); ++i)
        m_copyReqQueue << kCodeChannelList << 43 << 46 << 49 << 52 << 55 << 58 << 61 << 64 << 67 << 70 << 73;
    m_copyReqQueue << kCodeEnd;
    getNextHttp();
}

void kvSetupWidget::getNextHttp()
{
    if (m_copyReqQueue.isEmpty())
        return;
    const int code = m_copyReqQueue.takeFirst();
    if (code == kCodeEnd) {
        copyDevRes(true, QString());
        return;
    }
    if (code == kCodeChannelList) {
        const quint64 id = m_copyDevIds.isEmpty() ? 0 : m_copyDevIds.takeFirst();
        DeviceIteminfo *target = m_env.device ? m_env.device(id) : nullptr;
        detachDevice();
        attachDevice(target);
    }
    sendHttpReq(code);
}

void kvSetupWidget::copyDevRes(bool ok, const QString &reason)
{
    m_bCopying = false;
    if (m_env.stopWait)
        m_env.stopWait();
    detachDevice();
    if (m_hasCopyOrigin) {
        const quint64 origin = m_copyOriginId;
        m_hasCopyOrigin = false;
        m_copyOriginId = 0;
        const int row = listRowOf(origin);
        if (row >= 0) {
            m_pListGroup->setCurrentRow(row);
            OnSingleClicked(m_pListGroup->item(row));
        } else {
            resetToFirstPage();
        }
    }
    if (ok)
        message(LoadStringFromID(kTextCopied), true);
    else
        message(LoadStringFromID(kTextCopyFailed) + reason);
}
