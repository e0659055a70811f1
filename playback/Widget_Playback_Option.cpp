/*
 * Builds two pop-up panels for choosing playback search options and turns their widget state into
 * stream names, time texts and record type masks. create picks a panel; its constructor makes the
 * widgets, then runs InitWindows for texts and defaults and CreateConnection for signals, and
 * create finally applies the page mode through setRecordType. The getters read the widgets at the
 * moment of the call, so hosts pull the current choice instead of receiving a stored copy. In the
 * compact panel, device abilities become (data, text id) items, the data goes into the record
 * combo box, and getRecordType converts the selected data to a mask.
 */
#include "Widget_Playback_Option.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmConfigBtn.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvRecordTYpeWidget.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

const char kTimeFormat[] = "hh:mm:ss";
const char kMainStreamText[] = "main stream";
const char kSubStreamText[] = "sub stream";
constexpr int kInterfaceTypeCompact = 3;
constexpr int kDirectDeviceLogin = 1;
constexpr int kNvrDevType = 3;
constexpr quint64 kOptionlLocalMask = 60;
constexpr int kUsualPanelWidth = 900;
constexpr int kUsualPanelHeight = 510;

enum TextId {
    // The numbers are lookup keys for LoadStringFromID, so they need no order and must not be
    // renumbered.
    kTextMainStream = 130,
    kTextSubStream = 272,
    kTextBegin = 753,
    kTextEnd = 755,
    kTextRecordTypes = 777,
    kTextSynchronous = 778,
    kTextStreamType = 779,
    kTextRecordType = 780,
    kTextStreamItem = 781,
    kTextStartTime = 264,
    kTextEndTime = 77,
    kTextAll = 14,
    kTextNormal = 49,
    kTextAlarm = 1,
    kTextMotion = 2059,
    kTextSensor = 783,
    kTextPir = 186,
    kTextIntelligent = 782,
    kTextHumanVehicle = 1191,
    kTextManual = 132,
    kTextManualRecord = 1311,
    kTextMotionRecord = 1312,
    kTextPersonRecord = 1313,
};

// Record type item data of the compact panel.
enum ItemData {
    // These values are stored as combo box data and passed to GetRightRecordType and
    // GetNewRightRecordType. A new value needs handling there as well: 22, for example, gives mask
    // 0 in both.
    kDataAll = 0,
    kDataNormal = 1,
    kDataAlarm = 2,
    kDataMotion = 3,
    kDataSensor = 4,
    kDataIntelligent = 9,
    kDataPir = 18,
    kDataHumanVehicle = 20,
    kDataPerson = 21,
};

QString switchImage(const char *name) { return ResFun::GetPngResUrlByName(QLatin1String(name)); }

QTimeEdit *timeEdit(QWidget *parent, const QSize &minimum)
{
    auto *e = new QTimeEdit(parent);
    e->setMinimumSize(minimum);
    return e;
}

QLabel *label(QWidget *parent, const char *name, const QSize &minimum = QSize())
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // The default QSize() is -1 by -1 and so not valid, which leaves the label's minimum size
    // untouched when the caller gives none.
    if (minimum.isValid())
        l->setMinimumSize(minimum);
    return l;
}

// Hands the new label and switch back through the reference parameters, so both panels fill their
// inherited members here. The returned row has no parent until the caller adds it to a layout,
// which then owns it.
QHBoxLayout *switchRow(QWidget *parent, QLabel *&lab, KvSwitchControl *&control)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    lab = label(parent, "m_SynchronousLab");
    control = new KvSwitchControl(parent);
    control->setObjectName(QStringLiteral("m_pSynchronous"));
    control->setMinimumSize(40, 20);
    control->setMaximumHeight(25);
    row->addWidget(lab);
    row->addWidget(control);
    return row;
}

using Items = QVector<QPair<int, int>>; // (data, text id)

// Returns the index of the first item with this data, or -1 when there is none; followAbility
// relies on the -1 to tell missing from present.
int findData(const Items &items, int data)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].first == data)
            return i;
    return -1;
}

// Appends the item when the ability holds and it is missing, removes it when
// the ability is missing and the item is there.
void followAbility(Items &items, int data, int text, bool ability)
{
    // An item that is present and supported stays as it is, keeping its position and its text. An
    // appended item goes to the end, so the order of calls decides the order of entries.
    const int at = findData(items, data);
    if (at < 0 && ability)
        items.push_back({data, text});
    else if (at >= 0 && !ability)
        items.remove(at);
}

} // namespace

// ---- the shared interface ----------------------------------------------------------------------

Widget_Playback_SearchConfig *Widget_Playback_SearchConfig::create(QWidget *host, int pageMode)
{
    // The device and its parameter wrapper are both checked for null before the interface type is
    // read; if either is null, the usual panel is built. The host becomes the Qt parent and
    // deletes the panel with itself.
    Widget_Playback_SearchConfig *panel = nullptr;
    DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin();
    if (Model_ServiceLocator::kv_nLoginType == kDirectDeviceLogin && device && device->m_paramWrap &&
        device->m_paramWrap->getDevUIType() == kInterfaceTypeCompact)
        panel = new Widget_Playback_Optionl(host, device);
    else
        panel = new Widget_Playback_Option(host);
    panel->setRecordType(pageMode);
    panel->hide();
    return panel;
}

void Widget_Playback_SearchConfig::closeEvent(QCloseEvent *event)
{
    // Ignoring the event stops Qt from completing the close, which would also delete a widget that
    // has WA_DeleteOnClose set. The pointer the host holds therefore stays valid.
    event->ignore();
    hide();
}

void Widget_Playback_SearchConfig::initTimesAndSwitch()
{
    // The two edits, the switch and its label must exist by now, since none is checked for null.
    // Both InitWindows methods come through here, so calling InitWindows again also resets a time
    // window the user has changed.
    for (QTimeEdit *e : {m_pEditBeginTime, m_pEditEndTime})
        e->setDisplayFormat(QLatin1String(kTimeFormat));
    m_pEditBeginTime->setTime(QTime(0, 0, 0));
    m_pEditEndTime->setTime(QTime(23, 59, 59));
    m_pSynchronous->setImage(switchImage("common/switch_off"), switchImage("common/switch_on"));
    m_pSynchronous->setChecked(false, false);
    m_SynchronousLab->setText(LoadStringFromID(kTextSynchronous));
    m_SynchronousLab->hide();
    m_pSynchronous->hide();
}

QString Widget_Playback_SearchConfig::timeText(const QTimeEdit *edit) const
{
    // Uses the same format the edits display, so the text a host gets matches what the user sees.
    return KvTime::toString(edit->time(), QLatin1String(kTimeFormat));
}

// ---- the usual panel ---------------------------------------------------------------------------

Widget_Playback_Option::Widget_Playback_Option(QWidget *parent) : Widget_Playback_SearchConfig(parent)
{
    setObjectName(QStringLiteral("Widget_Playback_Option"));
    setWindowTitle(QStringLiteral("Frame"));
    // Wide enough for the longest record type names in three columns.
    resize(kUsualPanelWidth, kUsualPanelHeight);
    setMinimumWidth(500);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    auto *vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));

    auto *streams = new QHBoxLayout;
    streams->setObjectName(QStringLiteral("horizontalLayout"));
    // The English texts here and on the next button are replaced in InitWindows with loaded
    // strings.
    m_pCbMainStreamType = new QRadioButton(QStringLiteral("MainStream"), this);
    m_pCbMainStreamType->setObjectName(QStringLiteral("m_pCbMainStreamType"));
    m_pCbSubStreamType = new QRadioButton(QStringLiteral("subStream"), this);
    m_pCbSubStreamType->setObjectName(QStringLiteral("m_pCbSubStreamType"));
    // Both buttons have this panel as parent, and Qt makes sibling radio buttons exclusive by
    // default. That is why no button group is needed, and why a further radio button with the same
    // parent would join the choice.
    for (QRadioButton *b : {m_pCbMainStreamType, m_pCbSubStreamType}) {
        b->setMinimumHeight(25);
        streams->addWidget(b);
    }
    vertical->addLayout(streams);

    m_pSearchConfigGroupBox = new QGroupBox(this);
    auto *boxLayout = new QVBoxLayout(m_pSearchConfigGroupBox);
    boxLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    boxLayout->setSpacing(2);
    boxLayout->setContentsMargins(5, 5, 5, 1);
    m_pRecordTypeWidget = new kvRecordTYpeWidget(m_pSearchConfigGroupBox);
    m_pRecordTypeWidget->setObjectName(QStringLiteral("m_pRecordTypeWidget"));
    m_pRecordTypeWidget->setMinimumHeight(100);
    // As a pop-up of its own the check list is narrow; in this panel it
    // takes the panel's width so that its texts are not cut.
    m_pRecordTypeWidget->setMinimumWidth(m_pRecordTypeWidget->width());
    m_pRecordTypeWidget->setMaximumWidth(QWIDGETSIZE_MAX);
    m_pRecordTypeWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    boxLayout->addWidget(m_pRecordTypeWidget);
    vertical->addWidget(m_pSearchConfigGroupBox);

    auto *times = new QHBoxLayout;
    times->setObjectName(QStringLiteral("horizontalLayout_3"));
    times->setContentsMargins(-1, -1, 0, -1);
    // Builds one label and edit pair and stores both in the members passed by reference. The
    // expanding spacer keeps the pair to the left when the row is wider than it needs.
    auto timeRow = [this](const char *layoutName, const char *labelName, QLabel *&lab, QTimeEdit *&edit) {
        auto *row = new QHBoxLayout;
        row->setObjectName(QLatin1String(layoutName));
        lab = label(this, labelName);
        edit = timeEdit(this, QSize(120, 22));
        row->addWidget(lab);
        row->addWidget(edit);
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        return row;
    };
    times->addLayout(timeRow("horizontalLayout_4", "label", m_label, m_pEditBeginTime));
    times->addLayout(timeRow("horizontalLayout_5", "label_2", m_label2, m_pEditEndTime));
    vertical->addLayout(times);
    vertical->addLayout(switchRow(this, m_SynchronousLab, m_pSynchronous));

    // These calls need the widgets created above. Inside a constructor a virtual call runs this
    // class's own version, so an override in a derived class would not be reached from here.
    InitWindows();
    CreateConnection();
    setWindowFlags(Qt::Popup);
}

void Widget_Playback_Option::InitWindows()
{
    const KvAppSettings *s = KvAppSettings::instance();
    m_pRecordTypeWidget->show();
    if (s && (s->isNormal || s->tintedSearchPanelEdition))
        setStyleSheet(QStringLiteral("background:#d6e7ef;"));
    m_pCbMainStreamType->setText(LoadStringFromID(kTextMainStream));
    m_pCbSubStreamType->setText(LoadStringFromID(kTextSubStream));
    m_label->setText(LoadStringFromID(kTextBegin));
    m_label2->setText(LoadStringFromID(kTextEnd));
    m_pSearchConfigGroupBox->setObjectName(QStringLiteral("Widget_Playback_SearchConfig_"));
    m_pSearchConfigGroupBox->setTitle(LoadStringFromID(kTextRecordTypes));
    m_pCbSubStreamType->show();
    initTimesAndSwitch();
    // Picks the initial stream. isPlumvane is tested first and wins over isMirad; without
    // settings, or with neither flag set, the main stream is checked. With isMirad alone, the
    // device of the login decides.
    if (s && s->isPlumvane) {
        m_pCbSubStreamType->setChecked(true);
    } else if (!s || !s->isMirad) {
        m_pCbMainStreamType->setChecked(true);
    } else {
        DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin();
        if (device && device->isSupportSubType()) {
            m_pCbSubStreamType->setChecked(true);
        } else {
            // With no device or no sub stream support the sub button is hidden, and the main
            // button must be checked so that getStreamType does not report a stream that cannot be
            // chosen.
            m_pCbSubStreamType->hide();
            m_pCbMainStreamType->setChecked(true);
        }
    }
}

void Widget_Playback_Option::CreateConnection()
{
    // clicked comes from a user's click and not from setChecked, so the defaults set in
    // InitWindows and setRecordType emit no SwitchstreamType. Clicking the button that is already
    // checked does emit it again, so a receiver cannot take the signal as proof of a change.
    for (QRadioButton *b : {m_pCbMainStreamType, m_pCbSubStreamType})
        connect(b, &QRadioButton::clicked, this, [this](bool checked) {
            if (checked)
                emit SwitchstreamType();
        });
    // Connects signal to signal: the switch's new state is passed on as changeRemotePlayBackWay,
    // with no slot in between.
    connect(m_pSynchronous, &KvSwitchControl::checkedChanged, this,
            &Widget_Playback_SearchConfig::changeRemotePlayBackWay);
}

// Sets a state despite the question in its name. It changes the visibility of the buttons and not
// which one is checked, so getStreamType still answers from the hidden buttons.
void Widget_Playback_Option::isLocalPlayback(bool local)
{
    m_pCbMainStreamType->setVisible(!local);
    m_pCbSubStreamType->setVisible(!local);
}

// The second argument false changes the switch without a signal, as in initTimesAndSwitch, so a
// host that sets the state here does not get changeRemotePlayBackWay back.
void Widget_Playback_Option::setRemotePlayWay(bool on) { m_pSynchronous->setChecked(on, false); }

void Widget_Playback_Option::setRemoteEnable(bool on) { m_pSynchronous->setEnabled(on); }

void Widget_Playback_Option::isImageType()
{
    m_pCbMainStreamType->hide();
    m_pCbSubStreamType->hide();
    // A later setRecordType replaces this limit, because setFixedHeight sets both the minimum and
    // the maximum height.
    setMaximumHeight(250);
}

unsigned Widget_Playback_Option::getRecordType(bool newLayout) { return m_pRecordTypeWidget->getRecordType(newLayout); }

QJsonValue Widget_Playback_Option::getRecordTypeEx() { return m_pRecordTypeWidget->getRecordExType(); }

QJsonValue Widget_Playback_Option::getRecordStringArrType() { return m_pRecordTypeWidget->getRecordArrType(); }

QPair<quint64, quint64> Widget_Playback_Option::getLocalType() { return {m_pRecordTypeWidget->getLocalType(), 0}; }

QString Widget_Playback_Option::getEndTime() { return timeText(m_pEditEndTime); }

QString Widget_Playback_Option::getStartTime() { return timeText(m_pEditBeginTime); }

// The argument is ignored here: the radio buttons alone decide, and whatever is not the sub stream
// counts as the main stream.
QString Widget_Playback_Option::getStreamType(bool)
{
    return QLatin1String(m_pCbSubStreamType->isChecked() ? kSubStreamText : kMainStreamText);
}

void Widget_Playback_Option::setRecordType(int pageMode)
{
    // The mode goes to the check list before its height is asked for, so that the height is read
    // from a list already set to this page mode.
    m_pRecordTypeWidget->setRecordType(pageMode);
    int height = m_pRecordTypeWidget->getOptionHeight();
    if (pageMode >= SmartSearchPage && pageMode <= PicturePanelB) {
        m_pCbMainStreamType->hide();
        m_pCbSubStreamType->hide();
        // Checking the main button also unchecks the sub button, so these page modes report the
        // main stream even if InitWindows chose the other. The height then shrinks with the hidden
        // row: an option height of 300 becomes 260.
        m_pCbMainStreamType->setChecked(true);
        height -= kStreamRowsHeight;
    }
    // The hidden edits keep their values, so getStartTime and getEndTime still return the full day
    // unless something sets other times. This method does not show them again for a different page
    // mode.
    if (pageMode == EventPlaybackPage || pageMode == BackupPage) {
        for (QWidget *w : std::initializer_list<QWidget *>{m_label, m_label2, m_pEditBeginTime, m_pEditEndTime})
            w->hide();
    }
    setFixedHeight(height);
}

QList<qint64> Widget_Playback_Option::getLocalRecordType() { return m_pRecordTypeWidget->getLocalRecordType(); }

bool Widget_Playback_Option::getAllIntelligentCheck() { return m_pRecordTypeWidget->getAllIntelligentCheck(); }

// ---- the compact panel -------------------------------------------------------------------------

const char Widget_Playback_Optionl::kOwnListModel[] = "MRD-W4K";

// Collects plain values from the device so that recordTypeItems can work without one. A null
// device gives the defaults: hasDevice false, devType 0 and no abilities.
KvOptionlAbilities KvOptionlAbilities::of(DeviceIteminfo *device)
{
    KvOptionlAbilities a;
    if (!device)
        return a;
    a.hasDevice = true;
    a.devType = device->m_devType;
    // A device without a parameter wrapper still reports its type, with the abilities left false
    // and the model empty.
    if (const KvDevParamWrap *w = device->m_paramWrap) {
        a.intelAnalysis = w->isSupportIntelAnalysis();
        a.pir = w->isSupportPir();
        a.person = w->isSupportPerson();
        a.batteryWireless = w->isWirelessBattery();
        a.normalWireless = w->isNormalWireless();
        // The wireless classes are kinds of wireless devices.
        a.wireless = w->isWirelessDev() || a.batteryWireless || a.normalWireless;
        a.alarmInput = w->m_bAlarmInValid;
        a.model = w->m_DeviceNameType;
    }
    return a;
}

// Depends on its arguments alone. The steps run in a fixed order, and a later step may edit or
// replace the whole list built so far, so moving one changes the result. Example: mirad, a device
// of type 0 and only pir set starts with data 0, 1, 2, 3, 4, 18, 9; 9 goes for lack of
// intelAnalysis, then 2 and 4 for lack of alarmInput, leaving 0, 1, 3, 18.
QVector<QPair<int, int>> Widget_Playback_Optionl::recordTypeItems(const KvOptionlAbilities &a, bool mirad)
{
    Items items{{kDataAll, kTextAll},       {kDataNormal, kTextNormal}, {kDataAlarm, kTextAlarm},
                {kDataMotion, kTextMotion}, {kDataSensor, kTextSensor}, {kDataPir, kTextPir},
                {kDataIntelligent, kTextIntelligent}};
    // Type 0 is also the default when there is no device, so that case takes the same path here.
    const bool recorderOrCamera = a.devType == 0 || a.devType == 6;
    if (!(mirad && (!a.hasDevice || recorderOrCamera)))
        items.push_back({kDataHumanVehicle, kTextHumanVehicle});
    if (mirad && a.devType == kNvrDevType) {
        // This list swaps the texts of data 2 and 4.
        if (a.batteryWireless) {
            items = {{kDataAll, kTextAll}, {kDataMotion, kTextMotion}};
        } else {
            // The search mask follows the data and not the text: the entry showing kTextAlarm
            // carries data 4, which GetRightRecordType turns into 0x8.
            items = {{kDataAll, kTextAll},
                     {kDataNormal, kTextNormal},
                     {kDataSensor, kTextAlarm},
                     {kDataMotion, kTextMotion},
                     {kDataAlarm, kTextSensor}};
            // Adding this item here puts it before the intelligent one, which followAbility
            // appends below. With both abilities the data order is 0, 1, 4, 3, 2, 18, 9.
            if (a.pir)
                items.push_back({kDataPir, kTextPir});
        }
    }
    followAbility(items, kDataIntelligent, kTextIntelligent, a.intelAnalysis);
    followAbility(items, kDataPir, kTextPir, a.pir);
    // Type 3 does not come in here, so the swapped texts of its list are not touched by the alarm
    // input ability.
    if (recorderOrCamera) {
        followAbility(items, kDataAlarm, kTextAlarm, a.alarmInput);
        followAbility(items, kDataSensor, kTextSensor, a.alarmInput);
    }
    if (a.normalWireless)
        items = {{kDataAll, kTextAll}, {kDataNormal, kTextNormal}, {kDataMotion, kTextMotion}};
    // Replaces the whole list, including what the ability steps appended. The manual text sits on
    // kDataNormal, so choosing it searches with the mask of the normal type.
    if (a.wireless)
        items = {{kDataNormal, kTextManual}, {kDataMotion, kTextMotion}};
    if (a.model == QLatin1String(kOwnListModel))
        items = {{kDataNormal, kTextManualRecord}, {kDataMotion, kTextMotionRecord}, {kDataPerson, kTextPersonRecord}};
    // Runs last so that the person item also reaches the replaced lists. The lookup avoids a
    // second entry where the model's own list already has one.
    if (findData(items, kDataPerson) < 0 && a.person)
        items.push_back({kDataPerson, kTextPersonRecord});
    return items;
}

// Maps data to a bit mask by two shifted ranges plus a few fixed cases. Data 3 gives 0x4, data 9
// gives 0x80 and data 18 gives 0x10000; a value outside the cases and ranges gives 0.
unsigned Widget_Playback_Optionl::GetRightRecordType(unsigned long long data)
{
    switch (data) {
    case 0:
        return kAllTypes;
    // 5 and 6 share bit 4. That is why the shift is data - 1 up to 4 but data - 2 from 7 on.
    case 5:
    case 6:
        return 0x10;
    case 19:
        return 0x7FFFFFFF;
    // 20 and 21 do not follow the data - 2 rule, which would give bits 18 and 19; they use bits 17
    // and 21.
    case 20:
        return 0x20000;
    case 21:
        return 0x200000;
    default:
        break;
    }
    if (data >= 1 && data <= 4)
        return 1u << (data - 1);
    if (data >= 7 && data <= 18)
        return 1u << (data - 2);
    return 0;
}

// Looks masks up by position and joins them with OR. The results differ from GetRightRecordType
// for the same data: 3 gives 0x2 here and 0x4 there, 18 gives 0x400 here and 0x10000 there.
unsigned Widget_Playback_Optionl::GetNewRightRecordType(unsigned long long data)
{
    // Mask of each type position in the newer layout (17, 19 and above 20 add nothing).
    static const unsigned kMasks[] = {kAllTypes, 0x1,   0x2,   0x2,   0x4,   0x10, 0x8,   0x10,  0x20, 0x80,  0x100,
                                      0x40,      0x400, 0x800, 0x80,  0x100, 0x200, 0,    0x400, 0,    0x1000};
    // Counted from the table, so a mask added at the end is covered by the loop and by the bounds
    // check below.
    constexpr unsigned kPositions = sizeof(kMasks) / sizeof(kMasks[0]);
    QVector<unsigned> positions;
    if (data == 0) {
        for (unsigned p = 0; p < kPositions; ++p)
            positions << p;
    } else if (data == 2) {
        positions = {0, 1, 2, 4};
    } else {
        positions << unsigned(data % 32);
    }
    unsigned mask = 0;
    // The modulo above allows positions up to 31 while the table has 21 entries, so this check
    // prevents a read past its end. A skipped position adds no bits.
    for (unsigned p : qAsConst(positions))
        if (p < kPositions)
            mask |= kMasks[p];
    return mask;
}

// The panel keeps a plain pointer and does not delete the device. InitWindows reads through it on
// each call, so the device must still exist whenever that is called.
Widget_Playback_Optionl::Widget_Playback_Optionl(QWidget *parent, DeviceIteminfo *device)
    : Widget_Playback_SearchConfig(parent), m_device(device ? device : Model_ServiceLocator::getDevForDevLogin())
{
    setObjectName(QStringLiteral("Widget_Playback_Optionl"));
    setWindowTitle(QStringLiteral("Frame"));
    resize(240, 262);
    auto *vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout_3"));
    vertical->setSpacing(2);
    vertical->setContentsMargins(3, 3, 3, 3);
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    // Builds a column with the label above its combo box and stores both in the members passed by
    // reference.
    auto comboRow = [this](const char *labelName, QLabel *&lab, KvXPComboBox *&combo, const char *comboName) {
        auto *column = new QVBoxLayout;
        auto *row = new QHBoxLayout;
        lab = label(this, labelName, QSize(125, 23));
        row->addWidget(lab);
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        column->addLayout(row);
        combo = new KvXPComboBox(this);
        combo->setObjectName(QLatin1String(comboName));
        combo->setMinimumSize(125, 35);
        column->addWidget(combo);
        return column;
    };
    grid->addLayout(comboRow("m_pLabStream", m_pLabStream, m_pComStreamType, "m_pComStreamType"), 0, 0);
    grid->addLayout(comboRow("m_pLabRecord", m_pLabRecord, m_pComRecordType, "m_pComRecordType"), 1, 0);
    auto *times = new QGridLayout;
    times->setObjectName(QStringLiteral("gridLayout"));
    m_pLabStartTime = label(this, "m_pLabStartTime");
    m_pEditBeginTime = timeEdit(this, QSize(80, 35));
    m_pLabEndTime = label(this, "m_pLabEndTime");
    m_pEditEndTime = timeEdit(this, QSize(80, 35));
    times->addWidget(m_pLabStartTime, 0, 0);
    times->addWidget(m_pEditBeginTime, 0, 1);
    times->addWidget(m_pLabEndTime, 1, 0);
    times->addWidget(m_pEditEndTime, 1, 1);
    grid->addLayout(times, 2, 0);
    grid->addLayout(switchRow(this, m_SynchronousLab, m_pSynchronous), 3, 0);
    vertical->addLayout(grid);
    setWindowFlags(Qt::Popup);
    InitWindows();
    CreateConnection();
}

void Widget_Playback_Optionl::InitWindows()
{
    m_pLabStream->setText(LoadStringFromID(kTextStreamType));
    m_pLabRecord->setText(LoadStringFromID(kTextRecordType));
    m_pLabStartTime->setText(LoadStringFromID(kTextStartTime));
    m_pLabEndTime->setText(LoadStringFromID(kTextEndTime));
    // Both combo boxes are cleared before they are filled, so a repeated InitWindows rebuilds the
    // entries instead of doubling them.
    m_pComStreamType->clear();
    m_pComStreamType->addItem(LoadStringFromID(kTextStreamItem));
    m_pComStreamType->setCurrentIndex(0);
    initTimesAndSwitch();
    const KvAppSettings *s = KvAppSettings::instance();
    m_pComRecordType->clear();
    // The text is for display and the number travels as item data, which getRecordType and
    // getAllIntelligentCheck read back. Selection logic thus does not depend on the language or on
    // the entry's position.
    for (const auto &item : recordTypeItems(KvOptionlAbilities::of(m_device), s && s->isMirad))
        m_pComRecordType->addItem(LoadStringFromID(item.second), item.first);
    m_paramWrap = m_device ? m_device->m_paramWrap : nullptr;
}

void Widget_Playback_Optionl::CreateConnection()
{
    connect(m_pSynchronous, &KvSwitchControl::checkedChanged, this,
            &Widget_Playback_SearchConfig::changeRemotePlayBackWay);
}

void Widget_Playback_Optionl::setRemotePlayWay(bool on) { m_pSynchronous->setChecked(on, false); }

void Widget_Playback_Optionl::setRemoteEnable(bool on) { m_pSynchronous->setEnabled(on); }

unsigned Widget_Playback_Optionl::getRecordType(bool newLayout)
{
    // An empty combo box counts as data 0, which gives kAllTypes in both layouts.
    const unsigned data = m_pComRecordType->count() > 0 ? m_pComRecordType->currentData().toUInt() : 0;
    return newLayout ? GetNewRightRecordType(data) : GetRightRecordType(data);
}

// The value is fixed and does not follow the record type selected in the combo box.
QPair<quint64, quint64> Widget_Playback_Optionl::getLocalType() { return {kOptionlLocalMask, 0}; }

QString Widget_Playback_Optionl::getEndTime() { return timeText(m_pEditEndTime); }

QString Widget_Playback_Optionl::getStartTime() { return timeText(m_pEditBeginTime); }

QString Widget_Playback_Optionl::getStreamType(bool subAllowed)
{
    // Both conditions must hold for the sub stream: index 1 selected and subAllowed true.
    // InitWindows adds a single entry at index 0, which gives the main stream.
    return QLatin1String(m_pComStreamType->currentIndex() == 1 && subAllowed ? kSubStreamText : kMainStreamText);
}

void Widget_Playback_Optionl::setRecordType(int pageMode)
{
    // Page modes other than EventPlaybackPage leave the panel as it was built. Hiding the edits
    // does not clear them, so their times are still returned.
    if (pageMode != EventPlaybackPage)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{m_pLabStartTime, m_pLabEndTime, m_pEditBeginTime, m_pEditEndTime})
        w->hide();
}

bool Widget_Playback_Optionl::getAllIntelligentCheck()
{
    // True when the selected entry carries data 9, whatever text it shows; an empty combo box
    // gives false.
    return m_pComRecordType->count() > 0 && m_pComRecordType->currentData().toInt() == kDataIntelligent;
}
