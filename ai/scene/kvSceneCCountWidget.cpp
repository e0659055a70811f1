// The rule page's form, its three requests, the replies and the live
// picture taken from the player's render thread.
#include "kvSceneCCountWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmConfigBtn.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvSessionWait.h"
#include "play/KvPlayTypes.h"
#include "KvXPComboBox.h"
#include "devBase.h"
#include "httpObj.h"
#include "kvAISceneEnv.h"
#include "kvAiSetupGeometry.h"
#include "kvSetupCCountWidget.h" // the line frame of a counting line

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QTimeEdit>
#include <QTimer>
#include <chrono>

namespace ccpage {
constexpr int kTextFailed = 373;
constexpr int kTextNoRange = 1039;
constexpr int kTextSaved = 222;
constexpr int kTextOffline = 1199;
constexpr int kTextBadWindow = 473;
constexpr int kTextRefused = 1061;
// The page names no channel before the list, so its text names the function.
constexpr int kTextConflict = 4022;
const char *const kRangePath = "/API/AI/Setup/CrossCount/Range";
const char *const kGetPath = "/API/AI/Setup/CrossCount/Get";
const char *const kSetPath = "/API/AI/Setup/CrossCount/Set";

// Device words of the object types with their texts, in the order the
// saved text is matched back.
struct TypeWord {
    // The word the device uses in its range and its values.
    const char *word;
    // Text id shown for the word; two words may share one.
    int text;
    // The word sent back when that text is chosen.
    const char *saved;
};
// "Vehicle" and "Motor Vehicle" share text 917, so the shown text cannot tell them apart; both
// rows therefore save as "Motor Vehicle".
const TypeWord kTypes[] = {{"Motion", 2059, "Motion"},
                           {"Person", 1381, "Person"},
                           {"Vehicle", 917, "Motor Vehicle"},
                           {"Pedestrian", 1491, "Pedestrian"},
                           {"Motor Vehicle", 917, "Motor Vehicle"},
                           {"Non-motorized Vehicle", 2190, "Non-motorized Vehicle"}};

QString shownType(const QString &word)
{
    for (const TypeWord &t : kTypes) {
        if (word == QLatin1String(t.word))
            return LoadStringFromID(t.text);
    }
    // A word missing from the table is shown as the device sent it, and savedType passes it back
    // unchanged.
    return word;
}

QString savedType(const QString &text)
{
    // Translated texts are compared in this order, so if two ids have the same text in some
    // language, the earlier one wins. Example: "Vehicle" is shown as text 917, matches the third
    // id here, and is saved as "Motor Vehicle".
    for (int id : {2059, 1381, 917, 1491, 2190}) {
        if (text == LoadStringFromID(id)) {
            for (const TypeWord &t : kTypes) {
                if (t.text == id)
                    return QString::fromLatin1(t.saved);
            }
        }
    }
    return text;
}

// Milliseconds of a clock that never runs backwards; setting the system time cannot stall or flood
// the picture throttle.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// Atomic because the render thread reads it in pictureCb while setPictureClock may exchange it on
// another thread.
std::atomic<qint64 (*)()> s_clock{&steadyMs};

// The pages alive; the render thread uses a page only while it finds it
// here, under the lock.
QMutex &livePagesLock()
{
    static QMutex lock;
    return lock;
}
// Call it, and use the set it returns, only with livePagesLock held.
QSet<const QObject *> &livePages()
{
    static QSet<const QObject *> pages;
    return pages;
}
} // namespace ccpage

// The order matters: the form must exist before it is hidden, labelled and connected, and the page
// joins the live set only once it is complete. The deferred range request then starts the chain of
// range, values, filled form and live picture.
kvSceneCCountWidget::kvSceneCCountWidget(DeviceIteminfo *device, int channel, QWidget *parent)
    : QWidget(parent), m_channel(channel), m_curDev(device), m_checkRect(0, 0, -1, -1)
{
    // The id is kept apart from the pointer so that later logout and stop calls can be matched by
    // number.
    if (device)
        m_curDevId = quint64(device->m_id);
    // Runs when the awaited session is there; a preview that has been started in the meantime is
    // left alone.
    m_sessionWait = new KvSessionWait(this, [this] {
        if (!m_previewHandle)
            startStream();
    });
    buildForm();
    hideWidget();
    init();
    createConnect();
    {
        QMutexLocker lock(&ccpage::livePagesLock());
        ccpage::livePages().insert(this);
    }
    // Sent from the event loop rather than from the constructor. With this as context the timer is
    // dropped if the page is destroyed within the 100 ms.
    QTimer::singleShot(100, this, [this] { sendHttpReq(kRangeType); });
}

kvSceneCCountWidget::~kvSceneCCountWidget()
{
    {
        // A callback in progress finishes first; later ones find no page.
        QMutexLocker lock(&ccpage::livePagesLock());
        ccpage::livePages().remove(this);
    }
    // Cut off first, so that a signal the device sends while the stream is being stopped cannot
    // enter a half-destroyed page.
    if (m_curDev)
        disconnect(m_curDev, nullptr, this, nullptr);
    stopStream();
}

void kvSceneCCountWidget::setPictureClock(qint64 (*clockMs)())
{
    // Passing null restores the steady clock. The clock is shared by all pages, not set for one.
    ccpage::s_clock.store(clockMs ? clockMs : &ccpage::steadyMs);
}

// Creates the controls with fixed object names and lays them out; texts, visibility and enabled
// state are left to init and hideWidget, which rely on these members being set.
void kvSceneCCountWidget::buildForm()
{
    setObjectName(QStringLiteral("kvSceneCCountWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(kPageWidth, 701);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->addItem(new QSpacerItem(20, 70, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(15);
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(5, 0, 0, 0);
    outer->addLayout(grid, 1, 0);
    // Keeps a fixed width of 980 free to the right of the form column.
    m_formSpacer = new QSpacerItem(980, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    outer->addItem(m_formSpacer, 1, 1);
    m_labHint = new QLabel(this);
    m_labHint->setObjectName(QStringLiteral("m_labHint"));
    m_labHint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_labHint->setWordWrap(true);
    outer->addWidget(m_labHint, 3, 0);
    // Spare height is divided 1 to 4 between the space above the form and the hint row below it,
    // which keeps the form towards the top.
    outer->setRowStretch(0, 1);
    outer->setRowStretch(3, 4);
    outer->setColumnStretch(1, 1);

    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto combo = [this](const char *name) {
        auto *c = new KvXPComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumSize(120, 35);
        return c;
    };
    auto time = [this](const char *name) {
        auto *t = new QTimeEdit(this);
        t->setObjectName(QLatin1String(name));
        t->setMinimumSize(120, 35);
        t->setButtonSymbols(QAbstractSpinBox::NoButtons);
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return t;
    };
    m_LabCCenable = label("m_LabCCenable");
    m_BtnCCenable = new KvAlarmConfigBtn(this);
    m_BtnCCenable->setObjectName(QStringLiteral("m_BtnCCenable"));
    m_LabCCtype = label("m_LabCCtype");
    m_CombCCtype = combo("m_CombCCtype");
    m_LabCCsensitivity = label("m_LabCCsensitivity");
    m_CombCCsensitivity = combo("m_CombCCsensitivity");
    m_LabCCruleType = label("m_LabCCruleType");
    m_CombCCruleType = combo("m_CombCCruleType");
    m_LabCCstartTime = label("m_LabCCstartTime");
    m_TimeCCstartTime = time("m_TimeCCstartTime");
    m_TimeCCstartTime->setMinimumTime(QTime(0, 0, 0));
    m_LabCCendTime = label("m_LabCCendTime");
    m_TimeCCendTime = time("m_TimeCCendTime");
    m_LabCCdynamic = label("m_LabCCdynamic");
    m_CombCCdynamic = combo("m_CombCCdynamic");
    auto *switchRow = new QHBoxLayout;
    switchRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    switchRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    switchRow->addWidget(m_BtnCCenable);
    switchRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(m_LabCCenable, 0, 0);
    grid->addLayout(switchRow, 0, 1);
    // Label and control pairs in display order. Row 0 belongs to the switch, so pair r goes to row
    // r + 1 and the six pairs fill rows 1 to 6.
    const QList<QPair<QLabel *, QWidget *>> rows{{m_LabCCtype, m_CombCCtype},           {m_LabCCsensitivity, m_CombCCsensitivity},
                                                {m_LabCCruleType, m_CombCCruleType},   {m_LabCCstartTime, m_TimeCCstartTime},
                                                {m_LabCCendTime, m_TimeCCendTime},     {m_LabCCdynamic, m_CombCCdynamic}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r].first, r + 1, 0);
        grid->addWidget(rows[r].second, r + 1, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(10);
    m_BtnCCRemove = new QPushButton(QStringLiteral("Remove"), this);
    m_BtnCCsave = new QPushButton(QStringLiteral("Save"), this);
    for (QPushButton *b : {m_BtnCCRemove, m_BtnCCsave}) {
        b->setMinimumSize(85, 35);
        buttons->addWidget(b);
    }
    // Spans both columns and leaves row 7 empty between the last pair and the buttons.
    grid->addLayout(buttons, 8, 0, 1, 2);
}

void kvSceneCCountWidget::init()
{
    setStyleSheet(QStringLiteral("kvSceneCCountWidget QLabel{color: #000000;}"));
    m_LabCCenable->setText(LoadStringFromID(75));
    m_LabCCtype->setText(LoadStringFromID(481));
    m_LabCCsensitivity->setText(LoadStringFromID(1490));
    m_LabCCruleType->setText(LoadStringFromID(1475));
    m_LabCCstartTime->setText(LoadStringFromID(264));
    m_LabCCendTime->setText(LoadStringFromID(77));
    m_LabCCdynamic->setText(LoadStringFromID(1459));
    m_BtnCCRemove->setText(LoadStringFromID(953));
    m_BtnCCsave->setText(LoadStringFromID(221));
    m_BtnCCRemove->setObjectName(QStringLiteral("tablebtn"));
    m_BtnCCsave->setObjectName(QStringLiteral("tablebtn"));
    m_labHint->hide();
    // The controls stay disabled until updateCCInterface has filled them from the device's
    // replies.
    setWidgetEnable(false);
}

void kvSceneCCountWidget::createConnect()
{
    // Without a device the page still builds, but no replies or logouts reach it.
    if (m_curDev) {
        connect(m_curDev, &DeviceIteminfo::sendHttpObjSigSceneCountWidget, this, &kvSceneCCountWidget::HttpRespSlot,
                Qt::UniqueConnection);
        connect(m_curDev, &DeviceIteminfo::DevLogout, this, &kvSceneCCountWidget::logoutStreamstop,
                Qt::UniqueConnection);
    }
    // The activated signal comes from the operator's choice only, so filling the box in
    // updateCCInterface does not write the rule back into the data.
    connect(m_CombCCruleType, QOverload<const QString &>::of(&QComboBox::activated), this,
            &kvSceneCCountWidget::ruleTypeChange);
    connect(m_BtnCCRemove, &QPushButton::clicked, this, [this] {
        if (m_bSelected) {
            deleteRect();
            update();
        }
    });
    connect(m_BtnCCsave, &QPushButton::clicked, this, [this] {
        if (!m_curDev || !m_curDev->isOnlineDev()) {
            kvaiscene::message(LoadStringFromID(ccpage::kTextOffline), false);
            return;
        }
        // A refused form sends nothing: the operator would otherwise save
        // the old values while being told the new ones are wrong.
        if (saveCCountChannelConfig())
            sendHttpReq(kSetType);
    });
    // Emitted on the render thread by setPixmap; the queued connection moves the picture to the
    // GUI thread, where a QPixmap may be made.
    connect(this, &kvSceneCCountWidget::sendPicture, this, &kvSceneCCountWidget::recvPixmap, Qt::QueuedConnection);
}

// Hides the whole form; updateCCInterface later shows just the rows the device's range contains.
void kvSceneCCountWidget::hideWidget()
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_LabCCenable, m_BtnCCenable, m_LabCCtype, m_CombCCtype, m_LabCCsensitivity, m_CombCCsensitivity,
             m_LabCCruleType, m_CombCCruleType, m_LabCCstartTime, m_TimeCCstartTime, m_LabCCendTime,
             m_TimeCCendTime, m_LabCCdynamic, m_CombCCdynamic, m_BtnCCRemove, m_BtnCCsave})
        w->hide();
    m_formSpacer->changeSize(980, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

void kvSceneCCountWidget::setWidgetEnable(bool on)
{
    m_BtnCCenable->setEnable(on);
    for (QWidget *w : std::initializer_list<QWidget *>{m_CombCCtype, m_CombCCsensitivity, m_CombCCruleType,
                                                       m_CombCCdynamic, m_TimeCCstartTime, m_TimeCCendTime,
                                                       m_BtnCCRemove, m_BtnCCsave})
        w->setEnabled(on);
}

// Used when the range or the values could not be fetched: without them the form would show
// defaults that look like device settings.
void kvSceneCCountWidget::refreshTimeOut()
{
    hideWidget();
    m_labHint->setText(LoadStringFromID(ccpage::kTextFailed));
    m_labHint->show();
}

// Key of this page's channel in both m_rangeMap and m_dataMap; empty without a device, which then
// finds nothing in either map.
QString kvSceneCCountWidget::channelKey() const { return m_curDev ? m_curDev->getBoardChName(m_channel) : QString(); }

// The rule as currently held, including edits not yet saved; an empty object if the channel or its
// rule is missing.
QJsonObject kvSceneCCountWidget::ruleInfo() const
{
    return m_dataMap.value(channelKey()).value(QStringLiteral("rule_info")).toJsonObject();
}

// The type travels with the request and comes back as the index in HttpRespSlot, which is how a
// reply finds its handling. An unknown type sends nothing.
void kvSceneCCountWidget::sendHttpReq(int type)
{
    if (!m_curDev || !m_curDev->m_httpObj)
        return;
    qDebug() << "sendHttpReq: " << type << "m_curDev:" << m_curDev->m_name;
    // Range and Get need no more than the page type; Set sends the full data from getJsonObject
    // instead.
    const QJsonObject plain{{QStringLiteral("version"), QStringLiteral("1.0")},
                            {QStringLiteral("data"), QJsonObject{{QStringLiteral("page_type"), QStringLiteral("ChannelConfig")}}}};
    bool sent = false;
    if (type == kRangeType)
        sent = m_curDev->m_httpObj->postAPI(QString::fromLatin1(ccpage::kRangePath), plain, type, kTimeoutSec, -1);
    else if (type == kGetType)
        sent = m_curDev->m_httpObj->postAPI(QString::fromLatin1(ccpage::kGetPath), plain, type, kTimeoutSec, -1);
    else if (type == kSetType)
        sent = m_curDev->m_httpObj->postAPI(QString::fromLatin1(ccpage::kSetPath), getJsonObject(), type, kTimeoutSec, -1);
    else
        return;
    // The busy state is shown only for a request that was really sent, since it is the reply that
    // ends it.
    if (sent)
        kvaiscene::startBusy(this, kBusySeconds);
}

void kvSceneCCountWidget::HttpRespSlot(int index, QJsonObject obj, int res)
{
    // Replies to other requests on the same device arrive here too and must not end this page's
    // busy state.
    if (index != kRangeType && index != kGetType && index != kSetType)
        return;
    qDebug() << "HttpRespSlot" << "-------------" << QJsonDocument(obj).toJson(QJsonDocument::Compact);
    if (res != 0 || obj.isEmpty()) {
        // A failed Set keeps the form, so the operator's entries survive and can be sent again; a
        // failed Range or Get leaves nothing worth showing.
        if (index != kSetType)
            refreshTimeOut();
        kvaiscene::stopBusy();
        kvaiscene::message(LoadStringFromID(ccpage::kTextFailed), false);
        return;
    }
    if (index == kRangeType) {
        // The range must be stored before the values are requested: updateCCInterface walks the
        // range and would show the no-range hint without it. The busy state is carried on into the
        // second request.
        analysisCCRange(obj);
        sendHttpReq(kGetType);
    } else if (index == kGetType) {
        analysisCCData(obj);
        updateCCInterface();
        startStream();
        kvaiscene::stopBusy();
    } else {
        kvaiscene::stopBusy();
        // The request can succeed while the device refuses the content, so the result word decides
        // between the saved text and the reason given by analysisRes.
        if (obj.value(QStringLiteral("result")).toString() == QLatin1String("success"))
            kvaiscene::message(LoadStringFromID(ccpage::kTextSaved), true);
        else
            kvaiscene::message(analysisRes(obj), false);
    }
}

// Reads the limits and choices into channel, then field, then description. The useful part lies
// under data, channel_info, items, the channel and once more items; a missing level gives an empty
// object, so an incomplete reply leaves an empty map rather than failing.
void kvSceneCCountWidget::analysisCCRange(const QJsonObject &reply)
{
    if (reply.isEmpty())
        return;
    m_rangeMap.clear();
    const QJsonObject channels = reply.value(QStringLiteral("data"))
                                     .toObject()
                                     .value(QStringLiteral("channel_info"))
                                     .toObject()
                                     .value(QStringLiteral("items"))
                                     .toObject();
    for (auto ch = channels.begin(); ch != channels.end(); ++ch) {
        QMap<QString, QJsonObject> fields;
        const QJsonObject items = ch.value().toObject().value(QStringLiteral("items")).toObject();
        for (auto f = items.begin(); f != items.end(); ++f) {
            // The rule is nested deeper than the other fields. It is unwrapped down to the items
            // of rule_number1, so that updateCCInterface can read rule_type directly.
            if (f.key() == QLatin1String("rule_info"))
                fields.insert(f.key(), f.value()
                                           .toObject()
                                           .value(QStringLiteral("items"))
                                           .toObject()
                                           .value(QStringLiteral("rule_number1"))
                                           .toObject()
                                           .value(QStringLiteral("items"))
                                           .toObject());
            else
                fields.insert(f.key(), f.value().toObject());
        }
        m_rangeMap.insert(ch.key(), fields);
    }
}

// Reads the values into channel, then field, then value, with the type each field needs. Fields
// not named here are dropped and so do not appear in a later Set; a new field must be added both
// here and in getJsonObject.
void kvSceneCCountWidget::analysisCCData(const QJsonObject &reply)
{
    if (reply.isEmpty())
        return;
    m_dataMap.clear();
    const QJsonObject channels =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    for (auto ch = channels.begin(); ch != channels.end(); ++ch) {
        const QJsonObject obj = ch.value().toObject();
        // A channel that carries a reason instead of settings is left out, which also keeps it out
        // of the data sent by Save.
        if (obj.contains(QStringLiteral("reason")))
            continue;
        QMap<QString, QVariant> fields;
        for (auto f = obj.begin(); f != obj.end(); ++f) {
            const QString k = f.key();
            if (k == QLatin1String("switch") || k == QLatin1String("iva_lines") || k == QLatin1String("reset_count"))
                fields.insert(k, f.value().toBool());
            else if (k == QLatin1String("type") || k == QLatin1String("start_time") || k == QLatin1String("end_time"))
                fields.insert(k, f.value().toString());
            else if (k == QLatin1String("alarm_num") || k == QLatin1String("sensitivity"))
                fields.insert(k, f.value().toInt());
            else if (k == QLatin1String("rule_info"))
                fields.insert(k, f.value().toObject().value(QStringLiteral("rule_number1")).toObject());
        }
        m_dataMap.insert(ch.key(), fields);
    }
}

// Fills and shows one row for each field in the channel's range, taking the current value from
// m_dataMap. The range decides what is visible: a value without a range entry stays hidden, and a
// range entry without a value shows a default such as off or the first choice.
void kvSceneCCountWidget::updateCCInterface()
{
    const QString k = channelKey();
    // Returns before setWidgetEnable, so the page shows just the hint and stays disabled.
    if (m_rangeMap.isEmpty() || !m_rangeMap.contains(k)) {
        m_labHint->setText(LoadStringFromID(ccpage::kTextNoRange));
        m_labHint->show();
        update();
        return;
    }
    const QMap<QString, QJsonObject> range = m_rangeMap.value(k);
    const QMap<QString, QVariant> values = m_dataMap.value(k);
    for (auto it = range.begin(); it != range.end(); ++it) {
        const QString f = it.key();
        const QVariant v = values.value(f);
        if (f == QLatin1String("switch")) {
            m_BtnCCenable->setBtnStatus(v.toBool());
            m_LabCCenable->show();
            m_BtnCCenable->show();
        } else if (f == QLatin1String("iva_lines")) {
            // Index 0 stands for false and 1 for true; saveCCountChannelConfig relies on this
            // order.
            m_CombCCdynamic->addItem(LoadStringFromID(70));
            m_CombCCdynamic->addItem(LoadStringFromID(75));
            m_CombCCdynamic->setCurrentIndex(v.toBool() ? 1 : 0);
            m_LabCCdynamic->show();
            m_CombCCdynamic->show();
        } else if (f == QLatin1String("type")) {
            QStringList shown;
            // Stays at the first choice when the device's value is not among the offered ones;
            // m_curType is then left unchanged.
            int current = 0;
            const QJsonArray items = it.value().value(QStringLiteral("items")).toArray();
            for (int j = 0; j < items.size(); ++j) {
                const QString word = items.at(j).toString();
                if (word == v.toString()) {
                    current = j;
                    m_curType = word;
                }
                // The comparison above uses the device word, the list gets the translated text;
                // both keep the same position, so the index fits the box.
                shown << ccpage::shownType(word);
            }
            m_CombCCtype->addItems(shown);
            m_CombCCtype->setCurrentIndex(current);
            m_LabCCtype->show();
            m_CombCCtype->show();
        } else if (f == QLatin1String("sensitivity")) {
            QStringList shown;
            int current = 0;
            const QJsonArray items = it.value().value(QStringLiteral("items")).toArray();
            for (int j = 0; j < items.size(); ++j) {
                // Both sides are compared as text: an offered 4 becomes "4" and equals the stored
                // integer 4 converted by toString.
                const QString s = QString::number(items.at(j).toInt());
                if (s == v.toString())
                    current = j;
                shown << s;
            }
            m_CombCCsensitivity->addItems(shown);
            m_CombCCsensitivity->setCurrentIndex(current);
            m_LabCCsensitivity->show();
            m_CombCCsensitivity->show();
        } else if (f == QLatin1String("rule_info")) {
            const QJsonObject rule = v.toJsonObject();
            const QJsonObject rect = rule.value(QStringLiteral("rule_rect")).toObject();
            // A rectangle counts as drawn only if all eight coordinates are non-zero.
            // getJsonObject writes zeros for an unusable rectangle, so that one comes back here as
            // no rectangle.
            bool allSet = true;
            for (int i = 1; i <= 4; ++i)
                allSet = allSet && rect.value(QStringLiteral("x%1").arg(i)).toInt() != 0 &&
                         rect.value(QStringLiteral("y%1").arg(i)).toInt() != 0;
            if (allSet) {
                const QJsonObject line = rule.value(QStringLiteral("rule_line")).toObject();
                const QPoint p1(line.value(QStringLiteral("x1")).toInt(), line.value(QStringLiteral("y1")).toInt());
                const QPoint p2(line.value(QStringLiteral("x2")).toInt(), line.value(QStringLiteral("y2")).toInt());
                // The keys count from 1 and the array from 0: x1 and y1 go to m_rectPt[0], x4 and
                // y4 to m_rectPt[3]. Each corner is converted together with both ends of the line,
                // so the line must be read first.
                for (int i = 0; i < 4; ++i)
                    kvaisetup::toMidLineCoordinate(p1, p2,
                                                   QPoint(rect.value(QStringLiteral("x%1").arg(i + 1)).toInt(),
                                                          rect.value(QStringLiteral("y%1").arg(i + 1)).toInt()),
                                                   m_rectPt[i]);
            }
            for (const QJsonValue &t :
                 it.value().value(QStringLiteral("rule_type")).toObject().value(QStringLiteral("items")).toArray())
                m_CombCCruleType->addItem(t.toString());
            // Set after the choices are in, because a text that is not in the list selects
            // nothing.
            m_CombCCruleType->setCurrentText(rule.value(QStringLiteral("rule_type")).toString());
            m_LabCCruleType->show();
            m_CombCCruleType->show();
        } else if (f == QLatin1String("start_time")) {
            // A missing or malformed time gives an invalid QTime, which the edit ignores, keeping
            // the time it had.
            m_TimeCCstartTime->setTime(QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss")));
            m_LabCCstartTime->show();
            m_TimeCCstartTime->show();
        } else if (f == QLatin1String("end_time")) {
            m_TimeCCendTime->setTime(QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss")));
            m_LabCCendTime->show();
            m_TimeCCendTime->show();
        }
        // Inside the loop, so the buttons appear only if the range offers at least one field.
        m_BtnCCsave->show();
        m_BtnCCRemove->show();
    }
    setWidgetEnable(true);
    update();
}

// Writes the chosen rule type into the held data at once, unlike the other controls, which are
// read when saving. The map hands out copies, so the rule and the channel's values are both put
// back after the change; the repaint then works with the new type.
void kvSceneCCountWidget::ruleTypeChange(const QString &curType)
{
    const QString k = channelKey();
    QMap<QString, QVariant> values = m_dataMap.value(k);
    QJsonObject rule = values.value(QStringLiteral("rule_info")).toJsonObject();
    rule.insert(QStringLiteral("rule_type"), curType);
    values.insert(QStringLiteral("rule_info"), rule);
    m_dataMap.insert(k, values);
    update();
}

// Copies the form into m_dataMap, from which getJsonObject builds the request; it must run before
// the Set is sent. False means that the form was refused and nothing was changed.
bool kvSceneCCountWidget::saveCCountChannelConfig()
{
    const QString k = channelKey();
    // No values were received for this channel, so there is nothing to take from the form and
    // nothing to refuse.
    if (!m_dataMap.contains(k))
        return true;
    // Equal times pass: 08:00:00 to 08:00:00 is accepted, 08:00:00 to 07:59:59 is refused. A
    // window across midnight, such as 22:00:00 to 06:00:00, is therefore refused as well.
    if (m_TimeCCstartTime->time() > m_TimeCCendTime->time()) {
        kvaiscene::message(LoadStringFromID(ccpage::kTextBadWindow), false);
        return false;
    }
    QMap<QString, QVariant> values = m_dataMap.value(k);
    // A field whose row the device does not offer keeps its value: its hidden
    // control holds only a default, which would overwrite the device's setting.
    const QMap<QString, QJsonObject> offered = m_rangeMap.value(k);
    // Works on a copy that is stored after the loop, and touches only fields the device has sent.
    // The rule is not handled here because ruleTypeChange has already put its type into the data.
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString f = it.key();
        if (!offered.contains(f))
            continue;
        if (f == QLatin1String("switch"))
            it.value() = m_BtnCCenable->getBtnStatus();
        else if (f == QLatin1String("iva_lines"))
            it.value() = m_CombCCdynamic->currentIndex() != 0;
        else if (f == QLatin1String("start_time"))
            it.value() = KvTime::toString(m_TimeCCstartTime->time(), QStringLiteral("HH:mm:ss"));
        else if (f == QLatin1String("end_time"))
            it.value() = KvTime::toString(m_TimeCCendTime->time(), QStringLiteral("HH:mm:ss"));
        else if (f == QLatin1String("sensitivity"))
            it.value() = m_CombCCsensitivity->currentText();
        else if (f == QLatin1String("type")) {
            // The box holds translated text, so it is turned back into a device word. The
            // sensitivity above is kept as text as well and becomes a number again in
            // getJsonObject.
            m_curType = ccpage::savedType(m_CombCCtype->currentText());
            it.value() = m_curType;
        }
    }
    m_dataMap.insert(k, values);
    return true;
}

// Builds the Set body from the held data of all channels received, not just the one on the page,
// so the others go back with the values they came with. Field types are restored here: a
// sensitivity held as the text "4" is sent as the number 4.
QJsonObject kvSceneCCountWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto ch = m_dataMap.begin(); ch != m_dataMap.end(); ++ch) {
        QJsonObject obj;
        for (auto f = ch.value().begin(); f != ch.value().end(); ++f) {
            const QString k = f.key();
            if (k == QLatin1String("switch") || k == QLatin1String("iva_lines") || k == QLatin1String("reset_count")) {
                obj.insert(k, f.value().toBool());
            } else if (k == QLatin1String("type") || k == QLatin1String("start_time") || k == QLatin1String("end_time")) {
                obj.insert(k, f.value().toString());
            } else if (k == QLatin1String("alarm_num") || k == QLatin1String("sensitivity")) {
                obj.insert(k, f.value().toInt());
            } else if (k == QLatin1String("rule_info")) {
                QJsonObject rule = f.value().toJsonObject();
                // The rule is also told its own number, besides being filed under it below.
                rule.insert(QStringLiteral("rule_number"), QStringLiteral("rule_number1"));
                QJsonObject rect = rule.value(QStringLiteral("rule_rect")).toObject();
                QPoint c[4];
                for (int i = 0; i < 4; ++i)
                    c[i] = QPoint(rect.value(QStringLiteral("x%1").arg(i + 1)).toInt(),
                                  rect.value(QStringLiteral("y%1").arg(i + 1)).toInt());
                // Corners that judgeRuleRect rejects are sent as eight zeros. This changes the
                // copy being sent only; the held rule keeps its corners.
                if (!kvaisetup::judgeRuleRect(c[0], c[1], c[2], c[3])) {
                    for (int i = 1; i <= 4; ++i) {
                        rect.insert(QStringLiteral("x%1").arg(i), 0);
                        rect.insert(QStringLiteral("y%1").arg(i), 0);
                    }
                    rule.insert(QStringLiteral("rule_rect"), rect);
                }
                // Restores the level that analysisCCData removed, so the device gets the shape it
                // delivered.
                obj.insert(k, QJsonObject{{QStringLiteral("rule_number1"), rule}});
            }
        }
        channels.insert(ch.key(), obj);
    }
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("channel_info"), channels},
                                                            {QStringLiteral("page_type"), QStringLiteral("ChannelConfig")}}}};
}

// Turns a refused Set into a message. Only the first error entry is read; without any entry the
// text is empty.
QString kvSceneCCountWidget::analysisRes(const QJsonObject &reply) const
{
    const QJsonArray codes = reply.value(QStringLiteral("ch_error_code")).toArray();
    if (codes.isEmpty())
        return QString();
    const QJsonObject first = codes.at(0).toObject();
    // An entry without content says only that the device refused, so the general text is used.
    if (first.isEmpty())
        return LoadStringFromID(ccpage::kTextRefused);
    QStringList names;
    // Names of the functions that exclude this one. Known words are translated and others shown as
    // they are: "CC" and "ABC" give the conflict text, then text 1448, a comma and "ABC".
    for (const QJsonValue &v : first.value(QStringLiteral("mutual_array")).toArray()) {
        const QString s = v.toString();
        if (s == QLatin1String("PD&VD"))
            names << LoadStringFromID(1378);
        else if (s == QLatin1String("PID"))
            names << LoadStringFromID(1434);
        else if (s == QLatin1String("LCD"))
            names << LoadStringFromID(1433);
        else if (s == QLatin1String("CC"))
            names << LoadStringFromID(1448);
        else
            names << s;
    }
    return LoadStringFromID(ccpage::kTextConflict) + names.join(QLatin1Char(','));
}

// Starts the channel's live picture on the device's current session. It returns quietly when there
// is no session or the channel does not exist, so callers need no checks of their own.
void kvSceneCCountWidget::startStream()
{
    // One page holds at most one preview; the old handle would be lost if it were overwritten
    // below.
    if (m_previewHandle)
        stopStream();
    // Waiting for the device's new session: that session's login plays it.
    if (m_sessionWait->waiting())
        return;
    devBase *session = m_curDev ? m_curDev->m_conn : nullptr;
    if (!session)
        return;
    int total = 0;
    int analog = 0;
    session->getchNums(total, analog);
    // Channels count from 0, so with a total of 4 the valid ones are 0 to 3.
    if (m_channel < 0 || m_channel >= total)
        return;
    // The sub stream is preferred; the main stream is used only if the device's parameters say
    // that this channel has no sub stream.
    const bool sub = !m_curDev->m_paramWrap || m_curDev->m_paramWrap->isSupportSubStream(qulonglong(m_channel));
    // Kept in a named variable because params.json points into its buffer, which must stay alive
    // until startPreview has returned.
    const QByteArray request =
        QJsonDocument(QJsonObject{{QStringLiteral("auto connect"), true},
                                  {QStringLiteral("channel"), m_channel},
                                  {QStringLiteral("stream type"),
                                   sub ? QStringLiteral("sub stream") : QStringLiteral("main stream")}})
            .toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = request.constData();
    params.pictureCallback = reinterpret_cast<void *>(&kvSceneCCountWidget::pictureCb);
    // Set before the preview starts, because pictures may arrive on the render thread at once. It
    // also makes the first picture wait for one full gap.
    m_oldtime.store(ccpage::s_clock.load()());
    m_previewHandle = session->startPreview(params);
    // Remembered so that endStream can tell whether the handle still belongs to the device's
    // current session.
    m_previewSession = session;
}

bool kvSceneCCountWidget::waitsForSession() const { return m_sessionWait->waiting(); }

// Ends the picture for good: a pending wait is cancelled as well, otherwise the next session would
// start it again.
void kvSceneCCountWidget::stopStream()
{
    m_sessionWait->cancel();
    endStream();
}

// Ends only the preview and leaves a wait for a new session alone, which logoutStreamstop needs.
// Calling it without a preview does nothing.
void kvSceneCCountWidget::endStream()
{
    if (!m_previewHandle)
        return;
    // The handle is valid only for the session that issued it. If that session has been replaced
    // or is gone, the handle is merely forgotten and not passed to the new one.
    if (m_curDev && m_curDev->m_conn && m_curDev->m_conn == m_previewSession)
        m_curDev->m_conn->stopPreview(m_previewHandle);
    m_previewHandle = nullptr;
    m_previewSession = nullptr;
    qDebug() << "close video";
}

void kvSceneCCountWidget::stopStreamOf(quint64 id)
{
    // Compared by device id, so a call meant for another device leaves this picture running.
    if (m_curDev && m_curDevId == id)
        stopStream();
}

void kvSceneCCountWidget::logoutStreamstop(quint64 devid, int chid)
{
    // Reacts only to a logout of the whole device, marked by channel -1; a logout of a single
    // channel is ignored.
    if (!m_curDev || m_curDevId != devid || chid != -1)
        return;
    // A new session follows (an edit of the device, a new login after the
    // device ended the session): the picture ends with the old session and
    // plays again on the new one, on the same channel.
    if ((m_previewHandle || m_sessionWait->waiting()) && KvSessionWait::newSessionFollows(m_curDev, chid)) {
        // Not stopStream, which would cancel the wait. A further logout while already waiting also
        // comes through here and begins the wait anew.
        endStream();
        m_sessionWait->begin(m_curDev);
        return;
    }
    stopStream();
}

// Called for each rendered picture on the player's thread. It finds the page, drops pictures that
// follow too closely and passes on the rest; no widget function may be called from here.
void kvSceneCCountWidget::pictureCb(PICTURE_RENDER_INFO *info, void *user)
{
    if (!info)
        return;
    const qint64 now = ccpage::s_clock.load()();
    // The player hands back the stream's session record, whose receiver is
    // the page; a stopped session's record is not read, and the page is used
    // only while it is alive (its destructor waits for this lock).
    QObject *receiver = devBase::sessionReceiver(user);
    if (!receiver)
        return;
    // Held until the function returns, decoding included, so the destructor cannot finish while
    // the page is in use.
    QMutexLocker lock(&ccpage::livePagesLock());
    if (!ccpage::livePages().contains(receiver))
        return;
    // The cast is valid because only the constructor of this class puts objects into the live set.
    auto *page = static_cast<kvSceneCCountWidget *>(receiver);
    // The gap is measured from the last picture let through, not from the last one offered;
    // otherwise a steady stream faster than the gap would never show anything.
    if (now - page->m_oldtime.load() < kPictureGapMs)
        return;
    page->m_oldtime.store(now);
    page->setPixmap(reinterpret_cast<const char *>(info->bmp), info->size);
}

// Still on the render thread: decodes and scales the picture here, which spares the GUI thread
// that work. Data that cannot be decoded is dropped and the previous picture stays.
void kvSceneCCountWidget::setPixmap(const char *data, int size)
{
    // A QImage: pixmaps belong to the GUI thread.
    if (!data || size <= 0)
        return;
    QImage picture;
    if (!picture.loadFromData(reinterpret_cast<const uchar *>(data), size))
        return;
    // The target size is written by the GUI thread and read here, hence the atomics. Until both
    // sides are positive the picture keeps its own size.
    const int w = m_scaleWidth.load();
    const int h = m_scaleHeight.load();
    // The proportions are not kept; the picture is stretched to exactly the stored size.
    if (w > 0 && h > 0)
        picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    emit sendPicture(picture);
}

// Runs on the GUI thread through the queued connection. The size it stores becomes the target for
// the following pictures: after one of 640 x 360, a later one of 1280 x 720 is scaled down to 640
// x 360 before it is sent, as long as nothing else changes the stored size.
void kvSceneCCountWidget::recvPixmap(QImage picture)
{
    m_pixmap = QPixmap::fromImage(picture);
    m_scaleWidth.store(m_pixmap.width());
    m_scaleHeight.store(m_pixmap.height());
    update();
}
