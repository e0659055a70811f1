/*
 * Keeps what a device told about itself and answers what it can do. init() stores the login reply
 * and prepares one status record and one intelligence record per channel; later JSON replies,
 * reports and binary records write into these records, and signals announce many of the changes.
 * The ability tests read from a source chosen by login kind: JSON flags and parsed ability strings
 * on an API login, otherwise control words of the reply and ability bits of the channel. Updates
 * are bounded by the number of records, so before init() they change no channel; a status given to
 * setChStatus() that early is kept and replayed.
 */
#include "KvDevParamWrap.h"

#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvReportSinks.h"
#include "Model_ServiceLocator.h"
#include "kvVendorDispatch.h"

#include <QDebug>
#include <QVariant>

namespace {

constexpr int kDevTypeIpc = 4;
constexpr int kDevTypeNvr = 3;
constexpr int kDevTypeDvr6 = 6;
constexpr int kChannelStateOnline = 2;
constexpr int kChannelStateOffline = 255;

// The first bytes of a record, zero-padded to `size`: a short
// record decodes as if its layout were filled with zero bytes.
QByteArray padded(const char *data, int length, int size)
{
    // The buffer starts zero-filled, so null or empty input gives all zeros and longer input is
    // cut at `size`. The readers below do no bounds check of their own: each decoder must pad to
    // at least its highest offset plus the width of that field.
    QByteArray record(size, 0);
    if (data && length > 0)
        memcpy(record.data(), data, size_t(qMin(length, size)));
    return record;
}

quint8 u8(const QByteArray &r, int offset) { return quint8(r.at(offset)); }

// Little-endian and put together byte by byte, so neither the alignment of the data nor the byte
// order of the host matters: bytes 34 12 read as 0x1234.
quint16 u16(const QByteArray &r, int offset) { return quint16(u8(r, offset) | (u8(r, offset + 1) << 8)); }

quint32 u32(const QByteArray &r, int offset)
{
    // Each byte is widened to unsigned before the shift; as a plain int, 0x80 shifted by 24 would
    // run into the sign bit.
    return quint32(u8(r, offset)) | (quint32(u8(r, offset + 1)) << 8) | (quint32(u8(r, offset + 2)) << 16) |
           (quint32(u8(r, offset + 3)) << 24);
}

qint32 i32(const QByteArray &r, int offset) { return qint32(u32(r, offset)); }

// A text field: up to its first zero byte, never past the field.
QString text(const QByteArray &r, int offset, int width)
{
    const QByteArray field = r.mid(offset, width);
    // A field filled to its last byte has no zero byte, and the whole width is then the text.
    const int end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

// The range test has to come first, because shifting a 32-bit word by 32 or more is undefined. A
// bit number out of range reads as clear.
bool bit(quint32 word, int n) { return n >= 0 && n < 32 && ((word >> n) & 1u); }

// Channel states of the status JSON ("online" 3..16).
int stateFromOnline(int online)
{
    // Indexed by online minus 3: 3 gives 6, 4 gives 3 and 16 gives 16. The value 1 is not in the
    // table and would read as offline, so setChStatus() overrides it after the call.
    static const int table[] = {6, 3, 7, 1, 4, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    if (online >= 3 && online <= 16)
        return table[online - 3];
    return kChannelStateOffline;
}

int stateFromConnectStatus(const QString &status)
{
    // Matched whole and in case; an unknown word reads as 255. "Online" is left out too, so
    // initChnStatus() has to test that word itself. The numbers are the same states that
    // stateFromOnline() gives.
    static const QHash<QString, int> table = {
        {QStringLiteral("Sleep"), 6},         {QStringLiteral("Connect"), 3},
        {QStringLiteral("Offline"), 255},     {QStringLiteral("NotConfigured"), 8},
        {QStringLiteral("UnAuther"), 1},      {QStringLiteral("BandLimit"), 4},
        {QStringLiteral("FailConnectNetwork"), 9}, {QStringLiteral("Connecting"), 10},
        {QStringLiteral("NotActivate"), 11},  {QStringLiteral("NotPaired"), 12},
        {QStringLiteral("ResolutionExceed"), 13}, {QStringLiteral("ExceedLoginNumber"), 14},
        {QStringLiteral("WeakPassword"), 15}, {QStringLiteral("LoginBlock"), 16},
        {QStringLiteral("Privacy_Mode"), 7},
    };
    return table.value(status, kChannelStateOffline);
}

bool counts(const QJsonObject &object, const QString &key)
{
    // A key holding JSON null counts as missing, so callers skip it instead of reading it as 0 or
    // as an empty list.
    return object.contains(key) && !object.value(key).isNull();
}

// A value that is a whole number; anything else reads as 0.
int wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    // The round trip through int finds fractions: 3.0 gives 3, 3.5 gives 0. A text such as "3" was
    // already turned into 0 above.
    const double number = value.toDouble();
    const int whole = int(number);
    return double(whole) == number ? whole : 0;
}

KvAppSettings *settings() { return KvAppSettings::instance(); }

// The login reply for the debug log, without values of secret-looking keys.
QJsonObject redacted(QJsonObject reply)
{
    // The reply was taken by value, so the stars land in the copy and m_LoginRsp keeps the values
    // the ability tests read.
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        const QString key = it.key().toLower();
        if (key.contains(QLatin1String("password")) || key.contains(QLatin1String("token")) ||
            key.contains(QLatin1String("cookie")) || key.contains(QLatin1String("key")) ||
            key.contains(QLatin1String("secret")))
            it.value() = QStringLiteral("***");
    }
    return reply;
}

} // namespace

// ---- product lists of the Mirad edition --------------------------------------

namespace kvmirad {
const QStringList &wirelessKits()
{
    // Built once on the first call and handed out by reference. The callers use contains(), which
    // compares whole entries in case: "WNK804" is found, "wnk804" is not.
    static const QStringList list = {
        QStringLiteral("WNK804"), QStringLiteral("WNK808"), QStringLiteral("WNK904"), QStringLiteral("WNK908"),
        QStringLiteral("WNK1004"), QStringLiteral("WNK1008"), QStringLiteral("WNB404"), QStringLiteral("WNB408"),
        QStringLiteral("WNS304"), QStringLiteral("WNS308")};
    return list;
}
const QStringList &noSubStreamType()
{
    static const QStringList list = {QStringLiteral("WNB404"), QStringLiteral("WNB408"), QStringLiteral("NVR1604P")};
    return list;
}
const QStringList &noAlarmInputs()
{
    static const QStringList list = {QStringLiteral("WNB404"), QStringLiteral("WNB408")};
    return list;
}
const QStringList &noRedBlueLight()
{
    static const QStringList list = {QStringLiteral("WNS308")};
    return list;
}
} // namespace kvmirad

// ---- construction --------------------------------------------------------------

DeviceIteminfo *KvReportingDevice::of(QObject *parent)
{
    // A null parent and a parent without this interface both give null, on which the report
    // analysers return before doing anything.
    auto *device = dynamic_cast<KvReportingDevice *>(parent);
    return device ? device->reportingDevice() : nullptr;
}

KvDevParamWrap::KvDevParamWrap(QObject *parent) : QObject(parent) {}

KvDevParamWrap::~KvDevParamWrap()
{
    // Both lists hold plain pointers created in init() and owned by this object.
    qDeleteAll(m_chnInfoList);
    qDeleteAll(m_intelList);
}

// ---- key readers -------------------------------------------------------------

bool KvDevParamWrap::flag(const char *key) const { return m_LoginRsp.value(QLatin1String(key)).toBool(); }

bool KvDevParamWrap::variantFlag(const char *key) const
{
    // toBool() on the JSON value accepts a JSON boolean and nothing else. The way through QVariant
    // takes numbers and texts too: 1 and "true" read as true, 0 and "false" as false.
    return m_LoginRsp.value(QLatin1String(key)).toVariant().toBool();
}

// Gives 0 for a missing key, a text, a fraction or a number beyond int. A word with bit 31 set,
// such as 0x80000000, would thus read as 0 and lose all its bits; use unsignedKey() for bit sets.
int KvDevParamWrap::intKey(const char *key) const { return m_LoginRsp.value(QLatin1String(key)).toInt(); }

quint32 KvDevParamWrap::unsignedKey(const char *key) const
{
    const QJsonValue value = m_LoginRsp.value(QLatin1String(key));
    // The step through qint64 keeps the bits of a word sent as a negative number: -1 becomes
    // 0xFFFFFFFF, whereas a direct conversion of a negative double to unsigned is undefined. A
    // text goes through QVariant and gives 0 if it is no number.
    if (value.isDouble())
        return quint32(qint64(value.toDouble()));
    return value.toVariant().toUInt();
}

bool KvDevParamWrap::present(const char *key) const { return counts(m_LoginRsp, QLatin1String(key)); }

bool KvDevParamWrap::controlWord(int index, quint32 &word) const
{
    // `word` is left untouched whenever this returns false, so callers set it to 0 beforehand.
    const QJsonValue value = m_LoginRsp.value(QStringLiteral("ControlBitArray"));
    if (!value.isArray())
        return false;
    const QJsonArray words = value.toArray();
    if (index < 0 || index >= words.size())
        return false;
    const QJsonValue item = words.at(index);
    word = item.isDouble() ? quint32(qint64(item.toDouble())) : item.toVariant().toUInt();
    return true;
}

bool KvDevParamWrap::apiFlagOrControlBit(const char *key, int index, int bitNo) const
{
    // The login kind picks one source and there is no fallback: on an API login a missing key
    // means no, even if the control bit is set.
    if (m_bApiDev)
        return flag(key);
    quint32 word = 0;
    return controlWord(index, word) && bit(word, bitNo);
}

// 0 is the value the ability tests treat as the native protocol; a test against kVendorOnvif uses
// the factory type itself.
int KvDevParamWrap::vendor() const { return kvVendorOf(m_nFactoryType); }
bool KvDevParamWrap::mirad() const { return settings() && settings()->isMirad; }
bool KvDevParamWrap::tolva() const { return settings() && settings()->isTolva; }
bool KvDevParamWrap::quarn() const { return settings() && settings()->isQuarn; }
bool KvDevParamWrap::denvar() const { return settings() && settings()->isDenvar; }

bool KvDevParamWrap::zeroChannelGuard(qulonglong ch) const
{
    // The zero channel has no number of its own; it is the last record of the list. The empty test
    // matters because size - 1 would be -1 and turn into the largest unsigned value.
    return m_bZeroChn && !m_chnInfoList.isEmpty() && ch == qulonglong(m_chnInfoList.size() - 1);
}

// inRange() goes first, so a channel without a record reads as lacking the ability and the list is
// never indexed past its end.
bool KvDevParamWrap::ab(qulonglong ch, int n) const { return inRange(ch) && bit(m_chnInfoList.at(int(ch))->abilities, n); }

// ---- login reply -------------------------------------------------------------

void KvDevParamWrap::init(int devType, QJsonObject &loginRsp, int factoryType, bool apiDev)
{
    m_bApiDev = apiDev;
    // Armed again at each login, so that the next 610 record reports its video loss changes by
    // signal once more.
    m_bFirstStatus = true;
    m_nDevType = devType;
    m_LoginRsp = loginRsp;
    m_nFactoryType = factoryType;
    m_nUiType = intKey("UiType");
    // The model name comes under a different key for each login kind; the model lists in kvmirad
    // are compared with it.
    m_DeviceNameType = m_LoginRsp.value(QLatin1String(apiDev ? "device_type" : "ProductName")).toString();
    qDebug() << "device model:" << m_DeviceNameType << "login reply:" << redacted(m_LoginRsp);

    const int channelNum = intKey("ChannelNum");
    const int analogNum = intKey("AnalogChNum");
    const quint32 high = quint32(intKey("HighType"));
    const quint32 low = quint32(intKey("LowType"));

    struct ModelRow {
        quint32 high;
        quint32 low;
        bool KvDevParamWrap::*flag;
        bool wireless;
    };
    // Both halves must match exactly, and the member pointer names the flag to set. A row marked
    // wireless settles that question; for the other rows the range test after the loop still
    // decides.
    static const ModelRow rows[] = {
        {0x4B760305, 0x02120105, &KvDevParamWrap::m_bType2120105, true},
        {0x4B760305, 0x02120901, &KvDevParamWrap::m_bType2120901, true},
        {0x4B760305, 0x03120101, &KvDevParamWrap::m_bType3120101, true},
        {0x4B760305, 0x00120105, &KvDevParamWrap::m_bType0120105, false},
        {0x4B760305, 0x02120902, &KvDevParamWrap::m_bType2120902, true},
        {0x4B760305, 0x02120900, &KvDevParamWrap::m_bType2120900, true},
        {0x4B760305, 0x07220100, &KvDevParamWrap::m_bType7220100, false},
        {0x4B760305, 0x07220200, &KvDevParamWrap::m_bType7220200, false},
        {0x4B76030A, 0x071E0100, &KvDevParamWrap::m_bType71E0100, false},
        {0x4B760305, 0x071C0200, &KvDevParamWrap::m_bType71C0200, false},
    };
    m_bHighType0700 = high == 0x4B760700;
    bool wireless = false;
    bool checkWireless = true;
    if (!m_bHighType0700) {
        for (const ModelRow &row : rows) {
            if (row.high == high && row.low == low) {
                this->*(row.flag) = true;
                if (row.wireless) {
                    wireless = true;
                    checkWireless = false;
                }
                break;
            }
        }
    }
    // The range looks at the low half alone. An unlisted 0x02130000 lies inside it and counts as
    // wireless, 0x071C0200 lies above it and does not. 0x00120105 lies below the range, which is
    // why its flag is tested by name.
    if (checkWireless && (m_bType0120105 || (low >= 0x02000000 && low <= 0x05FFFFFF)))
        wireless = true;
    if (wireless)
        m_bWirelessDev = true;
    if (m_bType71E0100 || m_bType71C0200 || m_bType7220100 || m_bType7220200)
        m_bNormalWireless = true;
    if (m_bType2120900 || m_bType3120101)
        m_bWirelessBattery = true;

    // A missing key reads as 0 and so falls outside 1 to 16 as well.
    const int alarmIn = intKey("AlarmInNum");
    if (alarmIn < 1 || alarmIn > 16)
        m_bAlarmInValid = false;

    // The zero channel is the last record of the list as it stands after this login.
    const int lastIndex = qMax(channelNum, m_chnInfoList.size()) - 1;
    // Records already present are reset in place, not replaced, so pointers to them stay valid
    // across a new login.
    for (int i = 0; i < channelNum; ++i) {
        quint8 recState = 0;
        if (i < m_chnInfoList.size()) {
            // The recording state is saved before the reset and put back after it; otherwise a
            // repeated login would show the channel as not recording until the next report.
            recState = m_chnInfoList.at(i)->recState;
        } else {
            // Both lists grow together, so that a channel number valid in one has its partner in
            // the other.
            m_chnInfoList.append(new ChnStatusInfo);
            m_intelList.append(new ChnIntelAbility);
        }
        *m_chnInfoList[i] = ChnStatusInfo();
        *m_intelList[i] = ChnIntelAbility();
        m_chnInfoList[i]->recState = recState;
        const bool lastIsZero = m_bZeroChn && i == lastIndex;
        // These channels are online from the start: type 4 devices, units whose channels are all
        // analog, such as 16 of 16, and the zero channel. With 8 analog of 16 the records keep
        // their default state until a report comes.
        if (devType == kDevTypeIpc || (analogNum != 0 && analogNum == channelNum) || lastIsZero)
            m_chnInfoList[i]->state = kChannelStateOnline;
    }

    // A status that came before the login could not reach records that did not exist yet. It is
    // replayed here, after the loop, since the reset above would wipe it.
    if (!m_chStatusJson.isEmpty())
        setChStatus(m_chStatusJson);

    // The default for each login; the steps below can withdraw it.
    m_bSupportSubstreamType = true;
    KvAppSettings *app = settings();
    if (apiDev) {
        if (app)
            app->isSubStreamPlayback = true;
        // The exception list names the models themselves, whatever the edition.
        if (kvmirad::noSubStreamType().contains(m_DeviceNameType))
            m_bSupportSubstreamType = false;
        return;
    }
    // The PageControl test applies to vendor 0 only. Other vendors keep the default of true from
    // above.
    if (vendor() != 0)
        return;
    if (m_LoginRsp.contains(QStringLiteral("PageControl"))) {
        // A bit set: read unsigned, so that bit 31 does not hide the others.
        const quint32 pageControl = unsignedKey("PageControl");
        // 0x800 is bit 11: a word of 0x0800 keeps the stream type choice, 0x07FF takes it away. A
        // reply without the key is not tested and keeps the default.
        if (pageControl & 0x800u) {
            if (app)
                app->isSubStreamPlayback = true;
            m_bSupportSubstreamType = true;
        } else {
            m_bSupportSubstreamType = false;
        }
    }
    // Login type 0 turns the setting on whatever PageControl said. init() never turns it off, and
    // the settings object is shared, so one device that supports it is enough.
    if (Model_ServiceLocator::kv_nLoginType == 0 && app)
        app->isSubStreamPlayback = true;
}

void KvDevParamWrap::setChStatus(QJsonObject status)
{
    // Stored before any channel is touched, because init() replays it if the records do not exist
    // yet.
    m_chStatusJson = status;
    const QJsonArray channels = status.value(QStringLiteral("channel status")).toArray();
    // Bounded by the shorter side: surplus entries are ignored, and records without an entry keep
    // their state.
    const int n = qMin(channels.size(), m_chnInfoList.size());
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        const QJsonObject item = channels.at(i).toObject();
        const int online = item.value(QStringLiteral("online")).toInt();
        int state = stateFromOnline(online);
        // Overrides the table for the two cases it cannot know: online 1, and the zero channel,
        // which counts as online whatever the entry says.
        if (online == 1 || (m_bZeroChn && i == m_chnInfoList.size() - 1))
            state = kChannelStateOnline;
        qInfo() << "--------------" << "i: " << i << "ChnState:" << state;
        ChnStatusInfo *record = m_chnInfoList.at(i);
        record->dwChannelNo = item.value(QStringLiteral("dwChannelNo")).toInt();
        if (record->state != quint8(state)) {
            record->state = quint8(state);
            changed = true;
        }
    }
    // One signal for the whole list, with -1 in place of a channel number, and none when no state
    // changed. A new dwChannelNo alone does not raise it.
    if (changed)
        emit updateChState(-1, 0);
}

void KvDevParamWrap::initChnStatus(QJsonObject reply)
{
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("success"))
        return;
    // Each missing level yields an empty object or array, so a reply without items updates no
    // record; the signal at the end is still sent.
    const QJsonArray items = reply.value(QStringLiteral("data"))
                                 .toObject()
                                 .value(QStringLiteral("channel_param"))
                                 .toObject()
                                 .value(QStringLiteral("items"))
                                 .toArray();
    const int n = qMin(items.size(), m_chnInfoList.size());
    for (int i = 0; i < n; ++i) {
        const QJsonObject item = items.at(i).toObject();
        const QString status = item.value(QStringLiteral("connect_status")).toString();
        int state = stateFromConnectStatus(status);
        // The word "Online" is not in the table and reads as 255 there, so it is set here,
        // together with the zero channel.
        if (status == QLatin1String("Online") || (m_bZeroChn && i == m_chnInfoList.size() - 1))
            state = kChannelStateOnline;
        ChnStatusInfo *record = m_chnInfoList.at(i);
        record->state = quint8(state);
        if (counts(item, QStringLiteral("ability")))
            AnalysisAbilityArray(i, item.value(QStringLiteral("ability")).toArray());
        if (counts(item, QStringLiteral("intelligent_ability")))
            AnalysisIntelligentArray(i, item.value(QStringLiteral("intelligent_ability")).toArray());
        record->hideInstantPlayback = item.value(QStringLiteral("hide_instant_playback")).toBool();
        // 2 means the channel said nothing about tags, and isSupportRecordTag() then asks the
        // login reply. A tag in abilityEx replaces it with the channel's own yes (1) or no (0).
        record->tagSupport = 2;
        const QJsonObject abilityEx = item.value(QStringLiteral("abilityEx")).toObject();
        if (counts(item, QStringLiteral("abilityEx")) && counts(abilityEx, QStringLiteral("tag")))
            record->tagSupport = abilityEx.value(QStringLiteral("tag")).toBool() ? 1 : 0;
    }
    emit updateChState(-1, 0);
}

void KvDevParamWrap::AnalysisAbilityArray(int ch, QJsonArray abilities)
{
    if (ch < 0 || ch >= m_chnInfoList.size())
        return;
    ChnStatusInfo *r = m_chnInfoList.at(ch);
    // The array replaces the former set: everything is cleared first, so an ability that is no
    // longer listed goes off. An empty array therefore clears all these flags.
    r->fisheye = r->faceAlarm = r->mainstream = r->substream = r->mobilestream = r->fourthstream = false;
    r->floodlight = r->speaker = r->talkHalf = r->talkFull = r->audioAlarm = r->redBlueLight = false;
    r->notAutoReconnect = r->ptz = r->ptz3D = r->iris = r->color = false;
    r->floodlightDisable = r->redBlueLightDisable = r->audioAlarmDisable = false;

    enum Test { Contains, ContainsCase, Equals, EqualsCase };
    struct Row {
        const char *pattern;
        Test test;
        bool ChnStatusInfo::*flag;
    };
    // The first matching row wins, so their order counts. "Ptz_3D" must stand before "Ptz", which
    // it contains; the other way round ptz3D would never be set. "Floodlight", "RedBlueLight" and
    // "AudioAlarm" are compared whole, so that their "...Disable" forms pass by and reach their
    // own rows further down.
    static const Row rows[] = {
        {"Fisheye", Contains, &ChnStatusInfo::fisheye},
        {"FaceAlarm", Contains, &ChnStatusInfo::faceAlarm},
        {"Mainstream", Contains, &ChnStatusInfo::mainstream},
        {"Substream", Contains, &ChnStatusInfo::substream},
        {"Mobilestream", Contains, &ChnStatusInfo::mobilestream},
        {"Fourthstream", ContainsCase, &ChnStatusInfo::fourthstream},
        {"Floodlight", Equals, &ChnStatusInfo::floodlight},
        {"Speaker", Contains, &ChnStatusInfo::speaker},
        {"TalkHalf", Contains, &ChnStatusInfo::talkHalf},
        {"TalkFull", Contains, &ChnStatusInfo::talkFull},
        {"AudioAlarm", EqualsCase, &ChnStatusInfo::audioAlarm},
        {"RedBlueLight", Equals, &ChnStatusInfo::redBlueLight},
        {"NotAutoReconnect", ContainsCase, &ChnStatusInfo::notAutoReconnect},
        {"Ptz_3D", Contains, &ChnStatusInfo::ptz3D},
        {"Ptz", ContainsCase, &ChnStatusInfo::ptz},
        {"Iris", ContainsCase, &ChnStatusInfo::iris},
        {"Color", ContainsCase, &ChnStatusInfo::color},
        {"FloodlightDisable", ContainsCase, &ChnStatusInfo::floodlightDisable},
        {"RedBlueLightDisable", ContainsCase, &ChnStatusInfo::redBlueLightDisable},
        {"AudioAlarmDisable", ContainsCase, &ChnStatusInfo::audioAlarmDisable},
    };
    for (const QJsonValue &value : abilities) {
        const QString ability = value.toString();
        qDebug() << "AnalysisAbilityArray" << "FunAblity:" << ability;
        for (const Row &row : rows) {
            const QString pattern = QLatin1String(row.pattern);
            bool match = false;
            switch (row.test) {
            case Contains: match = ability.contains(pattern, Qt::CaseInsensitive); break;
            case ContainsCase: match = ability.contains(pattern, Qt::CaseSensitive); break;
            case Equals: match = ability.compare(pattern, Qt::CaseInsensitive) == 0; break;
            case EqualsCase: match = ability == pattern; break;
            }
            // Leaves the rows, not the list of abilities: one string sets at most one flag, and
            // the next string starts again at the first row.
            if (match) {
                r->*(row.flag) = true;
                break;
            }
        }
    }
}

void KvDevParamWrap::AnalysisIntelligentArray(int ch, QJsonArray abilities)
{
    if (ch < 0 || ch >= m_intelList.size())
        return;
    ChnIntelAbility *r = m_intelList.at(ch);
    *r = ChnIntelAbility();
    // The record was reset just before, so the array replaces the former set here too. Each string
    // sets at most one flag, and unknown strings are ignored.
    for (const QJsonValue &value : abilities) {
        const QString ability = value.toString();
        if (ability.contains(QLatin1String("CrossCount"), Qt::CaseInsensitive))
            r->crossCount = true;
        else if (ability.contains(QLatin1String("HeatMap"), Qt::CaseInsensitive))
            r->heatMap = true;
        else if (ability.contains(QLatin1String("FireDetect"), Qt::CaseInsensitive))
            r->fireDetect = true;
        else if (ability.contains(QLatin1String("TempMeas"), Qt::CaseInsensitive))
            r->tempMeas = true;
    }
}

// ---- binary status records -----------------------------------------------------

int KvDevParamWrap::ipcStatusFill(char &out, unsigned value, unsigned flag)
{
    // The value counts only if its flag is non-zero: value 1 with flag 0 gives 0. Only the low
    // byte is kept, and the return value is unsigned, so 200 comes back as 200 even where char is
    // signed.
    out = flag != 0 ? char(quint8(value)) : char(0);
    return quint8(out);
}

int KvDevParamWrap::getChState(int ch) const
{
    // -1 marks a channel without a record; it cannot be mistaken for a state, since states are
    // stored as unsigned bytes.
    if (ch < 0 || ch >= m_chnInfoList.size())
        return -1;
    return m_chnInfoList.at(ch)->state;
}

int KvDevParamWrap::getRecordState(int ch) const
{
    if (ch < 0 || ch >= m_chnInfoList.size())
        return -1;
    return m_chnInfoList.at(ch)->recState;
}

bool KvDevParamWrap::getRecFlag(int ch, int alarmKind) const
{
    if (ch < 0 || ch >= m_chnInfoList.size())
        return false;
    const ChnStatusInfo *r = m_chnInfoList.at(ch);
    // Only the exact value 1 counts as an alarm: a stored 2 reads as false, and so does an unknown
    // kind.
    switch (alarmKind) {
    case 191: return r->motionFlag == 1;
    case 192: return r->ioAlarmFlag == 1;
    case 187: return r->pirFlag == 1;
    case 213: return r->hddAlarmFlag == 1;
    case 194: return r->alarm194Flag == 1;
    default: return false;
    }
}

bool KvDevParamWrap::isZeroChn(int ch) const
{
    return m_bZeroChn && !m_chnInfoList.isEmpty() && ch == m_chnInfoList.size() - 1;
}

void KvDevParamWrap::SetChStatusByDevice(_IPChnStatus_ status)
{
    // Writes the state into every record, the zero channel's included, and sends no signal.
    for (ChnStatusInfo *r : qAsConst(m_chnInfoList))
        r->state = status;
}

void KvDevParamWrap::inputStrcut(int kind, char *data, int length)
{
    const int alarmChns = intKey("GetAlarmChns");
    // The kind picks the layout, and the size given to padded() covers the highest offset read, so
    // short data reads as zeros and not past its end. Kinds 190, 610 and 611 change the channel
    // records; the others are turned into JSON and passed on by signal. An unknown kind is
    // ignored.
    switch (kind) {
    case 253: {
        const QByteArray r = padded(data, length, 56);
        QJsonObject o;
        // Stored as qint64 because an int would turn a word with bit 31 set negative: a mask of
        // 0xFFFFFFFF arrives as 4294967295.
        o.insert(QStringLiteral("ChannelMask"), qint64(u32(r, 4)));
        o.insert(QStringLiteral("curZoomValue"), qint64(u32(r, 8)));
        o.insert(QStringLiteral("zoomStep"), qint64(u32(r, 12)));
        o.insert(QStringLiteral("curFocusValue"), qint64(u32(r, 16)));
        o.insert(QStringLiteral("focusStep"), qint64(u32(r, 20)));
        o.insert(QStringLiteral("autoFocusState"), int(u8(r, 24)));
        emit updatePTZIpcStat(o);
        break;
    }
    case 258: {
        const QByteArray r = padded(data, length, 72);
        QJsonObject o;
        o.insert(QStringLiteral("chn"), qint64(u32(r, 4)));
        o.insert(QStringLiteral("FloodLightMode"), int(u8(r, 8)));
        o.insert(QStringLiteral("FloodLightValue"), int(u8(r, 9)));
        o.insert(QStringLiteral("AudioAlarmSwitch"), int(u8(r, 10)));
        o.insert(QStringLiteral("FlashLight"), int(u8(r, 11)));
        o.insert(QStringLiteral("LineOutVolume"), int(u8(r, 12)));
        o.insert(QStringLiteral("FlashFrequency"), int(u8(r, 13)));
        o.insert(QStringLiteral("isDualtalkWorking"), int(u8(r, 14)));
        emit updateFloodLight(o);
        break;
    }
    case 257: {
        const QByteArray r = padded(data, length, 140);
        QJsonObject o;
        o.insert(QStringLiteral("chn"), qint64(u32(r, 4)));
        o.insert(QStringLiteral("pageType"), qint64(u32(r, 8)));
        emit GroupParamChanged(o);
        break;
    }
    case 113: {
        const QByteArray r = padded(data, length, 528);
        QJsonObject o;
        o.insert(QStringLiteral("times"), i32(r, 4));
        o.insert(QStringLiteral("Year"), int(u16(r, 8)));
        o.insert(QStringLiteral("Month"), int(u8(r, 10)));
        o.insert(QStringLiteral("Day"), int(u8(r, 11)));
        o.insert(QStringLiteral("Hour"), int(u8(r, 12)));
        o.insert(QStringLiteral("Minute"), int(u8(r, 13)));
        o.insert(QStringLiteral("Second"), int(u8(r, 14)));
        // The fixed fields adjoin: this one spans bytes 16 to 47 and the serial number bytes 48 to
        // 79. text() stops at the width, so a full field does not run into the next.
        o.insert(QStringLiteral("mac"), text(r, 16, 32));
        o.insert(QStringLiteral("serialNumber"), text(r, 48, 32));
        o.insert(QStringLiteral("loginlimitcount"), i32(r, 80));
        o.insert(QStringLiteral("locktime"), i32(r, 84));
        emit updateLoginForbidIP(o);
        break;
    }
    case 203: {
        const QByteArray r = padded(data, length, 4);
        QJsonObject o;
        o.insert(QStringLiteral("UpgradeProcess"), int(u8(r, 0)));
        o.insert(QStringLiteral("UpgradeStatus"), int(u8(r, 1)));
        qDebug() << "ftp upgrade UpgradeProcess:" << u8(r, 0) << "UpgradeStatus:" << u8(r, 1);
        emit updateUpgradeStatus(o);
        break;
    }
    case 213: {
        const QByteArray r = padded(data, length, 44);
        QJsonObject o;
        o.insert(QStringLiteral("HddStatus"), int(u8(r, 0)));
        o.insert(QStringLiteral("HddSN"), text(r, 4, 40));
        emit updateHddStatus(o);
        // One record raises two signals, the JSON form above and this alarm. No time is read from
        // the record, so the alarm carries the clock of this computer.
        emit updateHddAlarm(3, u8(r, 0), QDateTime::currentDateTime());
        break;
    }
    case 615: {
        const QByteArray r = padded(data, length, 1056);
        QJsonObject o;
        o.insert(QStringLiteral("OldVersion"), text(r, 0, 8));
        o.insert(QStringLiteral("NewVersion"), text(r, 8, 8));
        o.insert(QStringLiteral("model"), text(r, 16, 16));
        // The last field read ends at byte 544; the rest of the 1056 bytes is not used.
        o.insert(QStringLiteral("message"), text(r, 32, 512));
        emit httpUgradeInfo(o, false);
        break;
    }
    case 190:
        // GetAlarmChns of the login reply tells which of two layouts the device sends: 0 (or a
        // missing key) means the long one of 616 bytes, anything else the short one of 36.
        decodeChannel190(padded(data, length, alarmChns == 0 ? 616 : 36), alarmChns);
        break;
    case 610:
        decodeDeviceStatus610(padded(data, length, 2220));
        break;
    case 611:
        // Passed on unpadded with its real length, because this kind is a run of records whose
        // sizes are written in the data.
        decodeRemoteStatus611(data, length);
        break;
    default:
        break;
    }
}

void KvDevParamWrap::decodeChannel190(const QByteArray &r, int alarmChns)
{
    // The number comes from the device and becomes a list index, so both layouts compare it with
    // the number of records before anything is written.
    const qint32 channel = i32(r, 0);
    const bool full = alarmChns == 0;
    if (full) {
        if (channel < 0 || channel >= m_chnInfoList.size())
            return;
    } else if (quint32(channel) > quint32(intKey("ChannelNum")) || quint32(channel) >= quint32(m_chnInfoList.size())) {
        return;
    }
    ChnStatusInfo *rec = m_chnInfoList.at(channel);
    // The state sits at byte 4 in both layouts; the fields after it differ.
    rec->state = u8(r, 4);
    if (full) {
        char recState = 0;
        // Byte 19 tells whether the recording state in byte 16 is valid; with 0 there the channel
        // counts as not recording.
        ipcStatusFill(recState, u8(r, 16), u8(r, 19));
        rec->recState = quint8(recState);
        rec->protocolType = u32(r, 20);
        rec->abilities = u32(r, 24);
        rec->ipcDevTypeFlag = u8(r, 92);
        rec->wirelessIpcType = u8(r, 564);
        // Eight words from byte 568 to 599, inside the 616 bytes of the long layout.
        for (int k = 0; k < 8; ++k)
            rec->abilitiesArr[k] = u32(r, 568 + 4 * k);
    } else {
        // In the short layout the two words stand four bytes earlier than in the long one. It
        // yields no recording state, no wireless type and no ability array, so those fields keep
        // their former values.
        rec->protocolType = u32(r, 16);
        rec->abilities = u32(r, 20);
        rec->ipcDevTypeFlag = u8(r, 28);
    }
    qDebug() << "channel status ch:" << channel << "status:" << rec->state;
    // A channel that is online triggers a query for the device status, since its recording and
    // alarm flags may have changed meanwhile.
    if (rec->state == kChannelStateOnline)
        emit queryDevStatus();
    // The second argument tells the kinds of change apart: 0 after channel states were updated, 1
    // after recording or alarm flags were.
    emit updateChState(channel, 0);
}

void KvDevParamWrap::decodeDeviceStatus610(const QByteArray &r)
{
    // A type 4 device describes a single channel with pairs of words, a flag followed by its
    // value; other devices use one bit or byte per channel.
    if (m_nDevType == kDevTypeIpc) {
        if (!m_chnInfoList.isEmpty()) {
            ChnStatusInfo *rec = m_chnInfoList.first();
            char out = 0;
            // The flag is at byte 8 and the value at byte 12, hence the swapped look of the
            // offsets. `out` is required by the call but not used here.
            rec->recState = quint8(ipcStatusFill(out, u32(r, 12), u32(r, 8)));
            rec->motionFlag = quint8(ipcStatusFill(out, u32(r, 20), u32(r, 16)));
            rec->ioAlarmFlag = quint8(ipcStatusFill(out, u32(r, 28), u32(r, 24)));
            rec->pirFlag = quint8(ipcStatusFill(out, u32(r, 1412), u32(r, 1408)));
        }
    } else {
        // Fixed-size extension arrays of the record bound the channels they describe.
        const int count = m_chnInfoList.size();
        for (int i = 0; i < count; ++i) {
            ChnStatusInfo *rec = m_chnInfoList.at(i);
            // Bit number and extension word of the channel. Channels 0 to 31 use the base word;
            // channel 40 has b = 8 and k = 0, channel 70 has b = 6 and k = 1.
            const int b = i % 32;
            const int k = i / 32 - 1;
            auto bitAt = [&](int offsetLow, int offsetHigh) -> quint8 {
                // For motion, channel 5 reads bit 5 of the word at 20, channel 40 bit 8 of the
                // word at 384, and channel 70 bit 6 of the word at 388.
                const int offset = i < 32 ? offsetLow : offsetHigh + 4 * k;
                // Channels numbered too high for the record read as 0 instead of past its end.
                if (offset + 4 > r.size())
                    return 0;
                return bit(u32(r, offset), b) ? 1 : 0;
            };
            // One byte per channel here, not one bit: channel 5 is at 305, channel 40 at 456.
            const int recOffset = i < 32 ? 300 + i : 448 + (i - 32);
            rec->recState = recOffset < r.size() ? u8(r, recOffset) : 0;
            rec->motionFlag = bitAt(20, 384);
            rec->ioAlarmFlag = bitAt(28, 416);
            rec->pirFlag = bitAt(1412, 704);
            rec->alarm194Flag = bitAt(344, 348);
            // One byte for the whole device, copied into each channel so that getRecFlag() can
            // answer per channel.
            rec->hddAlarmFlag = u8(r, 36);
            // The video loss word has 32 bits, so channels from 32 on keep the state they had.
            if (i < 32) {
                const quint8 lost = bit(u32(r, 32), b) ? 1 : 0;
                if (lost != rec->vlossState) {
                    rec->vlossState = lost;
                    // The new state is stored each time, but the signal is sent only while the
                    // first record after a login is handled. Later changes reach listeners as
                    // signals through analyseAlarm().
                    if (m_bFirstStatus)
                        emit videoLossReq(lost == 1, i);
                }
            }
        }
        // The zero channel's state is taken from this record only if the list is exactly as long
        // as the login reply said.
        if (m_bZeroChn && count > 0 && count == intKey("ChannelNum"))
            m_chnInfoList.last()->state = u8(r, 335);
    }
    // Cleared after the loop, not inside it, so that every channel of the first record can still
    // report its loss.
    m_bFirstStatus = false;
    emit updateChState(-1, 1);
    emit hddAlaramSig(-1, false);
}

void KvDevParamWrap::decodeRemoteStatus611(const char *data, int length)
{
    constexpr int kRecordLayout = 312;
    if (!data)
        return;
    int n = 0;
    if (length >= 4) {
        // The size of the first record estimates how many there are: 3120 bytes with a size of 312
        // give 10, cut to the number of channels. Data shorter than four bytes leaves the count at
        // 0.
        const qint32 size0 = i32(padded(data, length, 4), 0);
        if (size0 > 0)
            n = qMin(length / size0, m_chnInfoList.size());
    }
    int offset = 0;
    for (int j = 0; j < n; ++j) {
        // Records may differ in size, so the estimate can be too high; each round checks that a
        // size field still fits.
        if (offset + 4 > length)
            break;
        const qint32 size = i32(padded(data + offset, length - offset, 4), 0);
        // Without this stop, a size of 0 would decode the same bytes for each further channel, and
        // a negative one would step back before the buffer.
        if (size <= 0)
            break;
        // Cut at the record's own end and then padded to the known layout: a longer record has its
        // extra bytes ignored, a shorter one reads as zeros there and takes nothing from its
        // neighbour.
        const QByteArray r = padded(data + offset, qMin(size, length - offset), kRecordLayout);
        ChnStatusInfo *rec = m_chnInfoList.at(j);
        rec->state = u8(r, 36);
        rec->vlossState = u8(r, 41);
        rec->ipcDevTypeFlag = u8(r, 46);
        rec->protocolType = u32(r, 48);
        rec->abilities = u32(r, 52);
        rec->chnMode = u8(r, 184);
        rec->wirelessIpcType = u8(r, 185);
        for (int k = 0; k < 8; ++k)
            rec->abilitiesArr[k] = u32(r, 196 + 4 * k);
        // On the Quarn edition, devices with these version marks are shown as online although they
        // report the unauthorised state. This must follow the reading of the state, which it
        // replaces.
        if (quarn() && rec->state == IPCHN_UNAUTHER &&
            (m_strDevVer.contains(QLatin1String("-2015")) || m_strDevVer.contains(QLatin1String("-2016"))))
            rec->state = kChannelStateOnline;
        offset += size;
    }
    qDebug() << "ch stats sig send";
    emit updateChState(-1, 0);
}

// ---- ability tests ---------------------------------------------------------------

bool KvDevParamWrap::isContentedControlBit(qulonglong kind, qulonglong n) const
{
    // Kinds 0 to 3 choose one 32-bit word by this order. Kind 4 takes n across the whole
    // ControlBitArray: n = 139 is word 4, bit 11, because 4 * 32 + 11 = 139.
    static const char *const keys[] = {"ControlBit", "ControlBit2", "PageControl", "PageControl2"};
    if (kind <= 3)
        return n < 32 && bit(unsignedKey(keys[kind]), int(n));
    if (kind == 4) {
        const QJsonValue value = m_LoginRsp.value(QStringLiteral("ControlBitArray"));
        if (!value.isArray())
            return false;
        qDebug() << "ControlBitArray" << value.toArray() << value.toArray().size();
        quint32 word = 0;
        // The word number is compared with the array size while still 64 bits wide, so a huge n
        // cannot be cut to a valid index by the cast.
        if (n / 32 >= qulonglong(value.toArray().size()) || !controlWord(int(n / 32), word))
            return false;
        return bit(word, int(n % 32));
    }
    return false;
}

bool KvDevParamWrap::isSupportMainStream(qulonglong ch) const
{
    if (isIPCDevice())
        return true;
    if (!inRange(ch))
        return false;
    // Bits 0, 1 and 2 of the channel's ability word stand for main, sub and mobile stream in this
    // test and the two that follow.
    return m_bApiDev ? m_chnInfoList.at(int(ch))->mainstream : ab(ch, 0);
}

bool KvDevParamWrap::isSupportSubStream(qulonglong ch) const
{
    if (isIPCDevice())
        return true;
    if (!inRange(ch))
        return false;
    return m_bApiDev ? m_chnInfoList.at(int(ch))->substream : ab(ch, 1);
}

bool KvDevParamWrap::isSupportMobileStream(qulonglong ch) const
{
    if (m_bApiDev)
        return inRange(ch) && m_chnInfoList.at(int(ch))->mobilestream;
    // The bit is negative: 0x40 set means no mobile stream. A reply without PageControl2 reads as
    // 0 and so counts as support.
    if (isIPCDevice())
        return (unsignedKey("PageControl2") & 0x40u) == 0;
    return inRange(ch) && isDigtalChannel(int(ch)) && ab(ch, 2);
}

bool KvDevParamWrap::isSupportFourthstream(qulonglong ch) const
{
    // Has no binary counterpart, so any login other than API answers no.
    return m_bApiDev && inRange(ch) && m_chnInfoList.at(int(ch))->fourthstream;
}

bool KvDevParamWrap::isLimitPreviewMainStream(int &limit) const
{
    const int previewNum = intKey("PreviewNum");
    const int channelNum = intKey("ChannelNum");
    const QJsonValue devTypeValue = m_LoginRsp.value(QStringLiteral("DevType"));
    // A 64-bit type sent as a number is only exact up to 2^53; a text is exact.
    const quint64 devType = devTypeValue.isString() ? devTypeValue.toString().toULongLong(nullptr, 0)
                                                    : quint64(devTypeValue.toVariant().toULongLong());
    // The type is split into its halves: 0x4B76060900140500 gives high 0x4B760609 and low
    // 0x00140500, the first pair tested below. Base 0 above lets a text be decimal or start with
    // 0x.
    const quint32 high = quint32(devType >> 32);
    const quint32 low = quint32(devType & 0xFFFFFFFFu);
    // For these two models the Mirad edition uses a fixed limit of 8, whatever PreviewNum says.
    if (mirad() && ((high == 0x4B760609 && low == 0x00140500) || (high == 0x4B760306 && low == 0x000E0301))) {
        limit = 8;
        return true;
    }
    // `limit` is filled in either case: without a PreviewNum it becomes the channel count, and the
    // result is false.
    limit = previewNum != 0 ? previewNum : channelNum;
    return previewNum != 0;
}

bool KvDevParamWrap::isDigtalChannel(int ch) const
{
    const unsigned channels = unsigned(intKey("ChannelNum"));
    const unsigned analog = unsignedKey("AnalogChNum");
    if (ch < 0)
        return false;
    // Digital channels are numbered after the analog ones: with 4 analog of 8, channels 0 to 3 are
    // analog and 4 to 7 digital. If both counts are equal, for example both missing and so 0, only
    // types 3 and 4 have digital channels.
    return unsigned(ch) >= analog && (channels != analog || m_nDevType == kDevTypeNvr || m_nDevType == kDevTypeIpc);
}

bool KvDevParamWrap::isSupportAutoConnect(qulonglong ch) const
{
    if (m_bApiDev)
        return true;
    // With bit 25 set, the channel's own mode decides. It is filled by decodeRemoteStatus611(), so
    // a 611 record has to come first. Channels without the bit follow the device: yes unless it is
    // wireless.
    if (inRange(ch) && isDigtalChannel(int(ch)) && ab(ch, 25))
        return m_chnInfoList.at(int(ch))->chnMode != 0;
    return !m_bWirelessDev;
}

bool KvDevParamWrap::isUseHDAndSD() const
{
    if (m_nDevType != kDevTypeDvr6 || !mirad())
        return false;
    const quint32 high = quint32(intKey("HighType"));
    const quint32 low = quint32(intKey("LowType"));
    // The excluded low halves differ between the two high halves, so the pairs have to be tested
    // together: 0x00110900 is excluded under 0x4B760609 but not under 0x4B760605.
    if (high == 0x4B760609 && (low == 0x00140700 || low == 0x00110900 || low == 0x00140500))
        return false;
    if (high == 0x4B760605 && (low == 0x00120900 || low == 0x00140500 || low == 0x00110700))
        return false;
    return true;
}

bool KvDevParamWrap::getHideInstantPlayBackStatus(int ch) const
{
    return ch >= 0 && inRange(qulonglong(ch)) && m_chnInfoList.at(ch)->hideInstantPlayback;
}

bool KvDevParamWrap::isSupportDevTalk() const
{
    // The Tolva edition offers device talk on type 4 devices only, whatever the login kind.
    if (tolva() && !isIPCDevice())
        return false;
    if (m_bApiDev)
        return !m_LoginRsp.value(QStringLiteral("talkback")).toString().isEmpty();
    return intKey("DualtalkShowTag") != 0;
}

bool KvDevParamWrap::isSupportChannelTalk(int ch) const
{
    const bool range = ch >= 0 && inRange(qulonglong(ch));
    if (m_bApiDev) {
        if (isIPCDevice() || !range)
            return false;
        return m_chnInfoList.at(ch)->talkHalf || m_chnInfoList.at(ch)->talkFull;
    }
    if (isIPCDevice())
        return intKey("DualtalkShowTag") != 0;
    // Tested before the ability bits, so the zero channel is refused even if its record has a talk
    // bit set.
    if (ch >= 0 && zeroChannelGuard(qulonglong(ch)))
        return false;
    const int analog = intKey("AnalogChNum");
    // Analog channels can talk in TalkMode 4 only, and then just the first AudioNum of them: with
    // AudioNum 2 these are channels 0 and 1.
    if (ch < analog)
        return intKey("TalkMode") == 4 ? ch < intKey("AudioNum") : false;
    return range && (ab(qulonglong(ch), 28) || ab(qulonglong(ch), 29));
}

QString KvDevParamWrap::getDevTalkMode(int &mode, qint64 ch) const
{
    const QString oldMode = QStringLiteral("old mode");
    const QString half = QStringLiteral("half duplex");
    const QString full = QStringLiteral("full duplex");
    const bool range = ch >= 0 && inRange(qulonglong(ch));
    if (m_bApiDev) {
        // -1 asks for the device itself and not for a channel.
        if (ch == -1) {
            mode = 0;
            return oldMode;
        }
        mode = 1;
        if (!range)
            return half;
        return m_chnInfoList.at(int(ch))->talkFull ? full : half;
    }
    // `mode` goes out with the device's TalkMode unless a digital channel changes it below. The
    // text can stay empty: mode 2 on a device that is not type 4 matches no branch.
    mode = intKey("TalkMode");
    QString answer;
    if (mode == 0 || mode == 3) {
        answer = oldMode;
    } else if (mode == 4) {
        answer = QStringLiteral("analogue audio");
    } else if (isIPCDevice()) {
        return mode == 1 ? half : full;
    }
    // Analog channels take the device's answer, and so does -1, which is below any analog count
    // from 0 up.
    if (ch < intKey("AnalogChNum"))
        return answer;
    // Either talk bit makes the channel half duplex with mode 1, replacing the device's mode.
    if (range && (ab(qulonglong(ch), 28) || ab(qulonglong(ch), 29))) {
        mode = 1;
        return half;
    }
    return answer;
}

bool KvDevParamWrap::isSupportAudio() const
{
    if (m_bApiDev) {
        if (flag("sound"))
            return true;
        // "soundOpen" is accepted as a second key on the Denvar edition only.
        return denvar() && flag("soundOpen");
    }
    return bit(unsignedKey("UserSetRight"), 9);
}

bool KvDevParamWrap::isSupportSpeakerSetting(qulonglong ch) const
{
    return m_bApiDev && inRange(ch) && m_chnInfoList.at(int(ch))->audioAlarm;
}

bool KvDevParamWrap::isSupportLoudSpeaker(qulonglong ch) const
{
    if (m_bApiDev)
        return inRange(ch) && m_chnInfoList.at(int(ch))->speaker;
    // Among other vendors only ONVIF can say yes, from its own ability list. Returning here keeps
    // the control words and ability bits below for vendor 0.
    if (vendor() != 0)
        return m_nFactoryType == kVendorOnvif && m_onvifAbilityArray.contains(QJsonValue(QStringLiteral("Speaker")));
    if (isIPCDevice())
        return bit(unsignedKey("PageControl2"), 28);
    return ab(ch, 27);
}

bool KvDevParamWrap::isSupportLightSetting(qulonglong ch) const
{
    // Stands before the login test, so the zero channel is refused for each login kind.
    if (zeroChannelGuard(ch))
        return false;
    if (m_bApiDev)
        return inRange(ch) && m_chnInfoList.at(int(ch))->floodlight;
    if (vendor() != 0 && m_nFactoryType == kVendorOnvif)
        return m_onvifAbilityArray.contains(QJsonValue(QStringLiteral("FloodLight")));
    return false;
}

bool KvDevParamWrap::isSupportRedBlueLight(qulonglong ch) const
{
    if (mirad() && kvmirad::noRedBlueLight().contains(m_DeviceNameType))
        return false;
    if (!m_bApiDev)
        return false;
    return inRange(ch) && m_chnInfoList.at(int(ch))->redBlueLight;
}

bool KvDevParamWrap::isFloodlightDisable(qulonglong ch) const
{
    return inRange(ch) && m_chnInfoList.at(int(ch))->floodlightDisable;
}

bool KvDevParamWrap::isRedBlueLightDisable(qulonglong ch) const
{
    return inRange(ch) && m_chnInfoList.at(int(ch))->redBlueLightDisable;
}

bool KvDevParamWrap::isAudioAlarmDisable(qulonglong ch) const
{
    return inRange(ch) && m_chnInfoList.at(int(ch))->audioAlarmDisable;
}

bool KvDevParamWrap::isSupportColor(qulonglong ch) const { return inRange(ch) && m_chnInfoList.at(int(ch))->color; }

bool KvDevParamWrap::isSupportIris(qulonglong ch) const
{
    if (m_bApiDev)
        return inRange(ch) && m_chnInfoList.at(int(ch))->iris;
    if (isIPCDevice())
        return variantFlag("CoaxialFlag");
    return ab(ch, 17);
}

bool KvDevParamWrap::isSupportFisheye(qulonglong ch) const
{
    if (zeroChannelGuard(ch))
        return false;
    if (m_bApiDev)
        return inRange(ch) && m_chnInfoList.at(int(ch))->fisheye;
    if (!isIPCDevice())
        return ab(ch, 19);
    // A type 4 device answers through a nested object; if the object or its key is missing the
    // value is 0, which means no.
    return m_LoginRsp.value(QStringLiteral("FishEye")).toObject().value(QStringLiteral("isFishEye")).toInt() != 0;
}

// The flag says hidden, so its absence means PTZ is offered.
bool KvDevParamWrap::isSupportPTZCtr() const { return m_bApiDev || !variantFlag("PtzHiddenFlag"); }

bool KvDevParamWrap::isSupportPTZCtrForCh(qulonglong ch) const
{
    if (isIPCDevice())
        return !variantFlag("PtzHiddenFlag");
    return ab(ch, 10);
}

bool KvDevParamWrap::isSupportPtzAPI(qulonglong ch) const { return inRange(ch) && m_chnInfoList.at(int(ch))->ptz; }

bool KvDevParamWrap::isSupport3DPos(qulonglong ch) const { return inRange(ch) && m_chnInfoList.at(int(ch))->ptz3D; }

int KvDevParamWrap::isNewOrOldPTZVersion() const
{
    if (m_bApiDev)
        return 0;
    return m_LoginRsp.value(QStringLiteral("autoFocus")).toObject().value(QStringLiteral("PTZVersion")).toInt();
}

bool KvDevParamWrap::isSupportIOAlarm() const
{
    if (m_bApiDev)
        return !kvmirad::noAlarmInputs().contains(m_DeviceNameType);
    if (unsignedKey("AlarmInNum") != 0)
        return true;
    // The device has no inputs of its own, so one digital channel with bit 9 is enough. The loop
    // starts after the analog channels, and qMax() keeps a negative count from becoming an index.
    for (int i = qMax(intKey("AnalogChNum"), 0); i < m_chnInfoList.size(); ++i) {
        if (ab(qulonglong(i), 9))
            return true;
    }
    return false;
}

bool KvDevParamWrap::isChSupportIOAlarm(int ch) const
{
    if (m_bApiDev)
        return true;
    // The numbers below AlarmInNum stand for the device's own inputs. With 4 inputs and 8 analog
    // channels, 3 is accepted here, 5 is refused by the next test, and 10 depends on bit 9 of its
    // channel.
    if (ch >= 0 && quint32(ch) < unsignedKey("AlarmInNum"))
        return true;
    if (ch < intKey("AnalogChNum"))
        return false;
    return ch >= 0 && ab(qulonglong(ch), 9);
}

bool KvDevParamWrap::LostIoAlarm() const { return intKey("AlarmInNum") == 0; }

bool KvDevParamWrap::isSupportPir() const
{
    if (m_bApiDev)
        return flag("support_pir_record");
    const quint32 p = unsignedKey("PageControl2");
    // The PIR bit is at another place for these devices: bit 5 here, bit 12 for the others. On the
    // Mirad edition the 3120101 model is an exception and uses bit 12, which relies on the model
    // flag set in init().
    if (tolva() || (mirad() && m_nDevType == kDevTypeNvr && !m_bType3120101))
        return bit(p, 5);
    return bit(p, 12);
}

bool KvDevParamWrap::isSupportFaceAlarm() const
{
    // This model family is refused before the login kind is looked at, so even an API flag cannot
    // switch the feature on.
    if (m_bHighType0700)
        return false;
    return apiFlagOrControlBit("support_face_config", 0, 6);
}

bool KvDevParamWrap::isSupportFaceOperator() const
{
    if (m_bHighType0700)
        return false;
    // An API login gives the same answer here as in isSupportFaceAlarm(), since both read one key;
    // the control word keeps them apart as bits 6 and 7.
    return apiFlagOrControlBit("support_face_config", 0, 7);
}

bool KvDevParamWrap::isSupportHumanVehicle() const
{
    if (m_bHighType0700)
        return false;
    return apiFlagOrControlBit("support_human_vehicle_search", 1, 0);
}

bool KvDevParamWrap::isSupportPerson() const { return m_bApiDev || isContentedControlBit(4, 139); }

bool KvDevParamWrap::isSupportIntelligent(int ch) const
{
    if (m_bApiDev)
        return true;
    if (ch >= 0 && quint32(ch) < unsignedKey("AlarmInNum"))
        return true;
    if (ch < intKey("AnalogChNum"))
        return false;
    return ch >= 0 && ab(qulonglong(ch), 16);
}

bool KvDevParamWrap::isSupportIntelAnalysis() const { return m_bApiDev || isContentedControlBit(3, 3); }

bool KvDevParamWrap::isSupportCrossCount(qulonglong ch) const { return inIntelRange(ch) && m_intelList.at(int(ch))->crossCount; }
bool KvDevParamWrap::isSupportHeatMap(qulonglong ch) const { return inIntelRange(ch) && m_intelList.at(int(ch))->heatMap; }
bool KvDevParamWrap::isSupportFireDetection(qulonglong ch) const { return inIntelRange(ch) && m_intelList.at(int(ch))->fireDetect; }
bool KvDevParamWrap::isSupportMeasurement(qulonglong ch) const { return inIntelRange(ch) && m_intelList.at(int(ch))->tempMeas; }

int KvDevParamWrap::refineAlarm(int kind, unsigned bits)
{
    // Only kind 251 is refined; other kinds come back unchanged, whatever the bits.
    if (kind != 251)
        return kind;
    static const struct {
        unsigned mask;
        int kind;
    } table[] = {{0x8, 215}, {0x20, 216}, {0x40, 218}, {0x80, 248}, {0x100, 249}, {0x200, 250}, {0x400, 272}, {0x800, 207}};
    // The first row whose mask is set wins: bits 0x60 contain 0x20 and 0x40 and give 216. If no
    // mask fits, the kind stays 251.
    for (const auto &row : table) {
        if (bits & row.mask)
            return row.kind;
    }
    return kind;
}

bool KvDevParamWrap::isNewRecordSearch() const
{
    // Kind 1 is ControlBit2, so without an API login this is bit 7 of that word, and the download
    // test below uses bit 8.
    return m_bApiDev ? flag("support_playback_new_rec_detail") : isContentedControlBit(1, 7);
}

bool KvDevParamWrap::isNewRecordDownload() const
{
    return m_bApiDev ? flag("support_playback_new_rec_file_download") : isContentedControlBit(1, 8);
}

bool KvDevParamWrap::isSupportRemotePlaybackReverse() const
{
    if (m_bApiDev)
        return variantFlag("support_backward_play");
    if (isIPCDevice())
        return false;
    return isContentedControlBit(1, 1);
}

bool KvDevParamWrap::isSupportSmartSearch() const
{
    return m_bApiDev ? variantFlag("support_smart_record") : isContentedControlBit(0, 28);
}

bool KvDevParamWrap::isSupportPicPlayBack() const
{
    return apiFlagOrControlBit("support_ie_down_snap", 0, 11);
}

bool KvDevParamWrap::isSupportRecordTag(qulonglong ch) const
{
    if (!inRange(ch))
        return false;
    // The channel's own word goes first: 1 is yes and 0 is no, even against the device. Only 2, no
    // statement by the channel, falls back to the flag of the login reply.
    switch (m_chnInfoList.at(int(ch))->tagSupport) {
    case 1: return true;
    case 2: return flag("support_record_tag");
    default: return false;
    }
}

bool KvDevParamWrap::isSupportRecordTypeEx() const { return flag("support_record_type_ex"); }

bool KvDevParamWrap::isIPCSupportSDCard() const
{
    // The control bit restricts type 4 devices on a login other than API; in all other cases the
    // answer is yes.
    if (m_bApiDev || !isIPCDevice())
        return true;
    return isContentedControlBit(0, 2);
}

bool KvDevParamWrap::isSupportRemoteLogOP() const
{
    if (m_bApiDev)
        return true;
    // Both are needed: the device must offer the log search and the account must have bit 4 of its
    // rights.
    return variantFlag("RemoteSearchLogFlag") && bit(unsignedKey("UserSetRight"), 4);
}

bool KvDevParamWrap::isSupportJsonQueryRemoteLog() const { return m_bApiDev || isContentedControlBit(4, 23); }

bool KvDevParamWrap::isSupportDevConfirmPermission() const { return m_bApiDev || isContentedControlBit(4, 41); }

QString KvDevParamWrap::getDataTime(DateTime &time) const
{
    const QDateTime value(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second),
                          Qt::LocalTime);
    return KvDateTime::toString(value, QStringLiteral("MM-dd-yyyy HH:mm:ss"));
}

bool KvDevParamWrap::isSupportHttpUpgrade() const
{
    if (mirad())
        return true;
    const quint32 value = unsignedKey("ControlBit");
    qDebug() << "support http upgrade 000 :" << value << "vv:" << (value >> 25);
    // Bit 25 of ControlBit decides. The Mirad edition has already answered yes above without
    // looking at it.
    const bool supported = isContentedControlBit(0, 25);
    if (supported)
        qDebug() << "support http upgrade";
    return supported;
}

bool KvDevParamWrap::isSupportFtpUpgrade() const
{
    if (m_bApiDev)
        return flag("support_ftp_upgrade");
    // The device must support it and the account must be an administrator; a missing key reads as
    // 0 and refuses.
    const bool supported = intKey("RemoteFtpUpgradeSupport") != 0 && intKey("ISAdmin") != 0;
    if (supported)
        qDebug() << "support ftp upgrade";
    return supported;
}

bool KvDevParamWrap::haveHttpApiVersion() const { return present("http_api_version"); }

bool KvDevParamWrap::hasHttpPort(ushort &port) const
{
    // `port` is written only when the result is true; otherwise the caller's value stays. The
    // number is taken from "https_port" and cut to 16 bits.
    if (!present("https_port"))
        return false;
    port = ushort(unsignedKey("https_port") & 0xFFFFu);
    return true;
}

QString KvDevParamWrap::getDevFileType() const
{
    const QJsonArray words = m_LoginRsp.value(QStringLiteral("ControlBitArray")).toArray();
    if (words.isEmpty())
        return QStringLiteral("srp6");
    quint32 second = 0;
    // With a control array present, bit 8 of the second word decides; an array of one word has no
    // such bit and gives "normal". Without any array the answer above is "srp6".
    if (controlWord(1, second) && bit(second, 8))
        return QStringLiteral("srp6");
    return QStringLiteral("normal");
}

bool KvDevParamWrap::isBatterypowered(qulonglong ch) const
{
    if (m_bApiDev)
        return false;
    // The type byte comes from a 611 record or from a 190 record in the long layout, so until one
    // has arrived the record's default is compared.
    return inRange(ch) && m_chnInfoList.at(int(ch))->wirelessIpcType == 1;
}

bool KvDevParamWrap::isLoadImage(qulonglong ch) const
{
    if (m_bApiDev)
        return true;
    // The tests run from the device to the channel, and the first yes ends them: the control bit,
    // then two fixed models (the first on the Mirad edition only), and last the channel's own bit
    // 25, which counts for digital channels only.
    if (bit(unsignedKey("ControlBit"), 0)) {
        qDebug() << "00support Wireless device load image ";
        return true;
    }
    const quint32 high = unsignedKey("HighType");
    const quint32 low = unsignedKey("LowType");
    if (mirad() && high == 0x4B760305 && low == 0x03120101) {
        qDebug() << "11support Wireless device load image ";
        return true;
    }
    if (high == 0x4B760305 && low == 0x02120901)
        return true;
    if (!inRange(ch) || !isDigtalChannel(int(ch)))
        return false;
    return ab(ch, 25);
}

bool KvDevParamWrap::isTolvaWifiNVR(qulonglong) const
{
    if (m_bApiDev)
        return false;
    // Without a control array the answer is no, even if init() set the m_bNormalWireless flag.
    if (m_LoginRsp.value(QStringLiteral("ControlBitArray")).toArray().isEmpty())
        return false;
    quint32 fourth = 0;
    // The result may be ignored, because `fourth` stays 0 when the array has fewer than four
    // words; the model flag then decides.
    controlWord(3, fourth);
    return bit(fourth, 11) || m_bNormalWireless;
}

bool KvDevParamWrap::isMiradWireless() const
{
    // Two signs, either of which is enough: the type numbers evaluated in init(), or the model
    // name in the list of kits.
    return mirad() && (m_bWirelessDev || kvmirad::wirelessKits().contains(m_DeviceNameType));
}

bool KvDevParamWrap::is5MPIPC() const
{
    return isIPCDevice() && unsignedKey("HighType") == 0x4B760406 && unsignedKey("LowType") == 0x000D0000;
}

// ---- JSON report analysers ----------------------------------------------------------

void KvDevParamWrap::analyseAlarm(const QJsonObject &report)
{
    // Alarms are handed on in the name of the device, so without one the report is dropped whole
    // and the channel flags stay unchanged too.
    DeviceIteminfo *device = KvReportingDevice::of(parent());
    if (!device)
        return;
    // All alarms of the report share this one time. A text that does not fit the pattern gives an
    // invalid QDateTime, which is passed on as it is.
    const QDateTime time = QDateTime::fromString(report.value(QStringLiteral("alarm time")).toString(),
                                                 QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    KvAlarmDistributor *distributor = Model_ServiceLocator::getMsgDistributor();
    auto distribute = [&](int kind, int channel, int value) {
        // Without a distributor only the handing on is skipped; the flags are still stored and the
        // signals still sent.
        if (distributor)
            distributor->distributeAlarm(device, kind, channel, value, time);
    };
    struct Row {
        const char *key;
        int kind;
    };
    static const Row rows[] = {
        {"hdd", 3},   {"ad", 23},   {"cd", 19},     {"io", 1},    {"lcd", 6},     {"vt", 9},
        {"video loss", 2}, {"lpd", 21}, {"motion", 0}, {"pid", 5},  {"pir", 8},     {"pvd", 18},
        {"qd", 20},   {"rsd", 22},  {"sod", 7},     {"sound", 14}, {"pd", 10},    {"fd", 11},
        {"cc", 12},   {"record", -1}, {"chmode", 13}, {"tf", 36},   {"tl", 38},     {"tm", 39},
        {"tp", 37},   {"intrusion", 43}, {"entrance", 44}, {"exiting", 45}, {"fireDetect", 46}, {"measure", 47},
    };
    bool recordChanged = false;
    const QJsonArray list = report.value(QStringLiteral("alarm list")).toArray();
    for (const QJsonValue &element : list) {
        const QJsonObject item = element.toObject();
        const int channel = item.value(QStringLiteral("channel")).toInt();
        if (channel < 0 || channel >= m_chnInfoList.size())
            continue;
        ChnStatusInfo *rec = m_chnInfoList.at(channel);
        // One entry may carry several keys, and each is handled. They are handed on in the order
        // of the table, not of the JSON. "record" has kind -1 because it changes a state and is
        // never distributed.
        for (const Row &row : rows) {
            const QString key = QLatin1String(row.key);
            if (!counts(item, key))
                continue;
            const int value = wholeNumber(item.value(key));
            const QByteArray name(row.key);
            if (name == "hdd") {
                // A disk belongs to the device and not to a channel, so channel 0 is reported
                // whatever the entry said.
                distribute(row.kind, 0, value);
            } else if (name == "io") {
                rec->ioAlarmFlag = quint8(value);
                distribute(row.kind, channel, value);
            } else if (name == "video loss") {
                rec->vlossState = quint8(value);
                // The end of a loss is not distributed as an alarm, but the signal below is sent
                // for both start and end.
                if (value != 0)
                    distribute(row.kind, channel, value);
                emit videoLossReq(value != 0, channel);
            } else if (name == "motion") {
                rec->motionFlag = quint8(value);
                distribute(row.kind, channel, value);
            } else if (name == "pir") {
                rec->pirFlag = quint8(value);
                distribute(row.kind, channel, value);
            } else if (name == "record") {
                rec->recState = quint8(value);
                recordChanged = true;
            } else {
                distribute(row.kind, channel, value);
            }
        }
    }
    // Sent once after all entries, so a report on many channels causes one refresh. The 1 marks
    // recording or alarm flags, as in decodeDeviceStatus610().
    if (recordChanged)
        emit updateChState(-1, 1);
}

void KvDevParamWrap::analyseHddAlarm(const QJsonObject &report)
{
    const QString type = report.value(QStringLiteral("hdd_alarm_type")).toString();
    // Anything but "Error" goes out with code -1 and true if the text contains "ok" or "yes" in
    // any case, so "OK" gives true and an empty type gives false.
    if (type != QLatin1String("Error")) {
        emit hddAlaramSig(-1, type.contains(QLatin1String("ok"), Qt::CaseInsensitive) ||
                                  type.contains(QLatin1String("yes"), Qt::CaseInsensitive));
        return;
    }
    // The lookup minds the case, which is why each word is listed in two spellings. An unknown
    // word gives -1, the same code as above, but with false.
    static const QHash<QString, int> codes = {
        {QStringLiteral("Unformat"), 2}, {QStringLiteral("unformat"), 2}, {QStringLiteral("NoDisk"), 3},
        {QStringLiteral("no disk"), 3},  {QStringLiteral("Full"), 4},     {QStringLiteral("full"), 4},
        {QStringLiteral("Bad"), 5},      {QStringLiteral("bad"), 5},      {QStringLiteral("Readonly"), 7},
        {QStringLiteral("readonly"), 7}, {QStringLiteral("Warning"), 8},  {QStringLiteral("warning"), 8},
    };
    emit hddAlaramSig(codes.value(report.value(QStringLiteral("hdd_alarm_info")).toString(), -1), false);
}

void KvDevParamWrap::analyseAbility(const QJsonObject &report)
{
    const QJsonArray list = report.value(QStringLiteral("channel ability")).toArray();
    for (const QJsonValue &element : list) {
        const QJsonObject item = element.toObject();
        const int channel = item.value(QStringLiteral("channel")).toInt();
        // The two analysers check the channel number themselves; the test further down guards the
        // direct use of the record.
        if (counts(item, QStringLiteral("ability")))
            AnalysisAbilityArray(channel, item.value(QStringLiteral("ability")).toArray());
        if (counts(item, QStringLiteral("intelligent_ability")))
            AnalysisIntelligentArray(channel, item.value(QStringLiteral("intelligent_ability")).toArray());
        // Skips this entry only; the rest of the list is still read.
        if (channel < 0 || channel >= m_chnInfoList.size())
            continue;
        ChnStatusInfo *rec = m_chnInfoList.at(channel);
        rec->hideInstantPlayback = item.value(QStringLiteral("hide_instant_playback")).toBool();
        rec->tagSupport = 2;
        const QJsonObject abilityEx = item.value(QStringLiteral("abilityEx")).toObject();
        if (counts(item, QStringLiteral("abilityEx")) && counts(abilityEx, QStringLiteral("tag")))
            rec->tagSupport = abilityEx.value(QStringLiteral("tag")).toBool() ? 1 : 0;
    }
}

void KvDevParamWrap::analyseAISnap(const QJsonObject &report)
{
    DeviceIteminfo *device = KvReportingDevice::of(parent());
    if (!device)
        return;
    KvFaceReportSink *sink = Model_ServiceLocator::getFaceReportSink();
    // The three parts are independent, and one report may hold several of them. The first argument
    // of parseFaceAlarm() tells them apart: 1 for FaceInfo, 0 for SnapedObjInfo, 7 for PlateInfo.
    if (counts(report, QStringLiteral("FaceInfo"))) {
        if (sink)
            sink->showScenePicture(device, 1, report);
        qWarning() << "analyseAISnap FaceInfo";
        if (sink)
            sink->parseFaceAlarm(1, report.value(QStringLiteral("FaceInfo")).toArray(), device);
    }
    if (counts(report, QStringLiteral("SnapedObjInfo"))) {
        if (sink)
            sink->showScenePicture(device, 0, report);
        qWarning() << "analyseAISnap SnapedObjInfo";
        if (sink)
            sink->parseFaceAlarm(0, report.value(QStringLiteral("SnapedObjInfo")).toArray(), device);
    }
    if (counts(report, QStringLiteral("PlateInfo"))) {
        qWarning() << "analyseAISnap PlateInfo";
        if (sink)
            sink->parseFaceAlarm(7, report.value(QStringLiteral("PlateInfo")).toArray(), device);
    }
    qWarning() << "analyseAISnap end";
}

void KvDevParamWrap::analyseHttpUpdate(const QJsonObject &report)
{
    QJsonObject info;
    // The keys are those that inputStrcut() builds for kind 615, so listeners of httpUpgradeInfo
    // can treat both sources alike. The message is sent empty to keep the set of keys complete.
    info.insert(QStringLiteral("OldVersion"), report.value(QStringLiteral("firm_version")).toString());
    info.insert(QStringLiteral("NewVersion"), report.value(QStringLiteral("new_version")).toString());
    info.insert(QStringLiteral("model"), report.value(QStringLiteral("device_type")).toString());
    info.insert(QStringLiteral("message"), QString());
    emit httpUgradeInfo(info, false);
}

// Log reports and alarm reports leave unchanged through one signal, so a listener has to tell them
// apart by their content.
void KvDevParamWrap::analyseLogInfo(const QJsonObject &report) { emit updateJsonAlarmData(report); }

void KvDevParamWrap::analyseAlarmJson(const QJsonObject &report) { emit updateJsonAlarmData(report); }
