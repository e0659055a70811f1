// The external command page: construction, settings file, loading and
// saving of the four relay lists, the two modes and device selection.
#include "Widget_KontrolnKommand.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvEquipmentModel.h"
#include "KvFlowlayout.h"
#include "KvImageButtons.h"
#include "KvIniFile.h"
#include "KvTreeView.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvDevWrap.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "KvWriteFolder.h"
#include "CXmlLanguage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kLoadTimeoutMs = 20000;
// The page adds up the numbers that come with the loaded lists; 6 is the sum of the four numbers
// get_sqlinfo passes to get_alarmTable.
constexpr int kAllListsLoaded = 0 + 1 + 2 + 3;
constexpr int kVoiceRowCount = 5;
constexpr int kUserCommandCount = 8;
constexpr int kOutputCount = 4;
constexpr int kLinkStateDown = 2;
constexpr int kGroupNode = 3;
constexpr int kTimeoutNoticeMs = 3000;
constexpr int kSettingsNoticeMs = 3000;
constexpr int kMaxFileNumber = 9999;
const char kSettingsFile[] = "w_kkWindows.ini";
const char kStopCommand[] = "sqstop";

QString png(const char *name) { return ResFun::GetPngResUrlByName(QLatin1String(name), true); }

// A button with one look only. A theme picture that other buttons cut into a
// strip of square state frames shows its first (normal) frame, not the strip.
void setNormalIcon(SSToolButton *button, const char *name)
{
    const QString path = png(name);
    const QPixmap picture(path);
    const int side = picture.height();
    // A 64 by 16 picture is cut to its first 16 by 16 frame; a square one goes to setStatusIcon
    // whole. The test of side comes first because a picture that failed to load has height 0,
    // which must not reach the modulo.
    if (side > 0 && picture.width() > side && picture.width() % side == 0) {
        button->setIcon(QIcon(picture.copy(0, 0, side, side)));
        return;
    }
    button->setStatusIcon(path, QString(), QString(), QString());
}

// The command of a voice row: "sqplay01f" and the file number in four digits.
QString playCommand(int fileNumber)
{
    // 7 gives "sqplay01f0007". OnInit reads the number back from the last four characters, so the
    // width here, the right(4) there and kMaxFileNumber have to agree.
    return QStringLiteral("sqplay01f%1").arg(fileNumber, 4, 10, QLatin1Char('0'));
}

// ReadSettings and WriteSettings address these by position: 0 and 1 are the check boxes, 2 to 7
// the radio buttons, 8 and 9 the spin boxes. A key put in between would shift the ones after it in
// both methods.
const char *const kSettingKeys[10] = {"/checkBox/box1", "/checkBox/box2", "/radioBtn/rad1", "/radioBtn/rad2",
                                      "/radioBtn/rad3", "/radioBtn/rad4", "/radioBtn/rad5", "/radioBtn/rad6",
                                      "/spinBox/sp1",   "/spinBox/sp2"};

} // namespace

Widget_KontrolnKommand::Widget_KontrolnKommand(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<KontrolnKommandForm>())
{
    ui->setupUi(this);
    // Grid row 1 is left out, so voice row 2 sits in grid row 2 and only the first one is off by
    // one from its number.
    const int voiceGridRows[kVoiceRowCount] = {0, 2, 3, 4, 5};
    for (int n = 0; n < kVoiceRowCount; ++n) {
        auto *spin = new QSpinBox;
        spin->setMaximum(kMaxFileNumber);
        spin->setObjectName(QStringLiteral("fileSpin_%1").arg(n + 1));
        if (n == 0)
            spin->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ui->gridLayout->addWidget(spin, voiceGridRows[n], 2);
        // The file numbers belong to the edit mode; on_editRadio_clicked shows them in place of
        // the voice texts.
        spin->hide();
        m_fileSpins[size_t(n)] = spin;
    }
    m_strStopCmd = QLatin1String(kStopCommand);
    // textEdited fires only for the user's typing, so the setText calls that fill these fields on
    // a mode change do not run holdCommandField.
    for (QLineEdit *edit : ui->userEdit)
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { holdCommandField(edit); });

    ui->m_pBtnShow->setStatusIcon(png("common/arrow-left"), png("common/arrow-left-w"), QString(), QString());
    for (SSToolButton *b : ui->playBtn) {
        b->setStatusIcon(png("playback/playback_blue"), QString(), QString(), png("playback/playback"));
        b->setIconSize(QSize(32, 32));
    }
    for (int n = 1; n <= kUserCommandCount; ++n)
        ui->tool_user[size_t(n - 1)]->setStatusIcon(png(QStringLiteral("common/%1-w").arg(n).toLatin1().constData()),
                                                    QString(), QString(),
                                                    png(QStringLiteral("common/%1-b").arg(n).toLatin1().constData()));
    setNormalIcon(ui->tool_add, "common/Add");
    setNormalIcon(ui->tool_modify, "common/modify");
    setNormalIcon(ui->tool_delete, "common/minus16");
    setNormalIcon(ui->tool_sortdown, "kcontrolnkomand/karrow-down");
    setNormalIcon(ui->tool_sortup, "kcontrolnkomand/karrow-up");
    setNormalIcon(ui->tool_send, "kcontrolnkomand/sendmsg");
    ui->m_pBtnShow->setObjectName(QStringLiteral("tablebtn"));
    ui->operateBtn->setObjectName(QStringLiteral("tablebtn"));
    ui->editBtn->setObjectName(QStringLiteral("tablebtn"));

    m_pDevTree = new KvTreeView(this);
    m_pDevTree->setAnimated(true);
    m_pDevTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pDevTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pDevTree->header()->setStretchLastSection(false);
    m_pDevTree->setHeaderHidden(true);
    m_pDevTree->setFocusPolicy(Qt::NoFocus);
    m_pDevTree->setIconSize(QSize(25, 25));
    auto *delegate = new KvItemDelegate;
    delegate->setParent(m_pDevTree); // a view does not own its delegate
    m_pDevTree->setItemDelegate(delegate);
    // Has no parent, so the destructor deletes it, after the tree that shows it.
    m_pDevProxy = new kvTreeModelProxy(true);
    m_pDevProxy->setRexType(kvTreeModelProxy::rexCommonChannels);
    if (kvTreeModel *model = Model_ServiceLocator::getGroupModel())
        m_pDevProxy->setSourceModel(model);
    m_pDevProxy->setDynamicSortFilter(true);
    m_pDevTree->setModel(m_pDevProxy);
    m_pDevTree->setProxyModel(m_pDevProxy);
    ui->m_pGroupLayout->addWidget(m_pDevTree, 1);
    ui->m_pGroupLayout->setSpacing(3);

    ui->stackedWidget->setCurrentIndex(0);
    setRadioBtnGroup();
    setAutoFillBackground(true);

    m_pAlarmTable = new KvQIVAlarmTable;
    m_pLoadTimer = new QTimer(this);
    m_pLoadTimer->setSingleShot(true);

    // Runs after setRadioBtnGroup so that stored choices replace the defaults set there.
    ReadSettings();
    get_sqlinfo();

    // get_sqlinfo has already started the timer, but its timeout needs the event loop, so
    // connecting only now loses nothing.
    connect(m_pLoadTimer, &QTimer::timeout, this, &Widget_KontrolnKommand::onTimerOut);
    connect(ui->m_pBtnShow, &QPushButton::clicked, this, &Widget_KontrolnKommand::m_pBtnShowOrHide_clicked);
    connect(m_pDevTree, &QTreeView::clicked, this, &Widget_KontrolnKommand::doTreeItemClicked);

    // With this login type the page is bound to one device: the tree is hidden here, and below the
    // panel is folded away together with its button.
    if (Model_ServiceLocator::kv_nLoginType == 1) {
        m_pCurDevice = Model_ServiceLocator::getDevForDevLogin();
        m_pDevTree->hide();
    }
    if (m_pCurDevice) {
        ui->deviceNameLabel->setText(LoadStringFromID(2246) + m_pCurDevice->m_name);
        connect(m_pCurDevice, &DeviceIteminfo::SendHttpkomandInfo, this, &Widget_KontrolnKommand::analysisHttp,
                Qt::UniqueConnection);
        setSendBtnEnabled();
        ui->m_pBtnShow->hide();
        m_pBtnShowOrHide_clicked();
    } else {
        setSendBtnDisabled();
    }
    connect(m_pAlarmTable, &KvQIVAlarmTable::del_alarmList, this, &Widget_KontrolnKommand::del_alarm_list);
}

Widget_KontrolnKommand::~Widget_KontrolnKommand()
{
    // No device result may reach the page from here on.
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->RemoveWebRemoteMap(this);
    // Saving reads the fields and needs both the lists and the alarm table, so it comes before
    // anything is freed.
    on_saveBtn_clicked();
    clearListdata();
    qDeleteAll(m_relayCommands);
    m_relayCommands.clear();
    del_alarm_list();
    delete m_pAlarmTable;
    m_pAlarmTable = nullptr;
    delete m_pDevTree;
    m_pDevTree = nullptr;
    delete m_pDevProxy;
    m_pDevProxy = nullptr;
    // Commands still with the device worker keep their storage until it has
    // passed them.
    std::vector<std::unique_ptr<KvSerialRequest>> out;
    // The requests change owner but keep their addresses, as the worker may still be writing into
    // them.
    for (auto &r : m_inFlight)
        out.push_back(std::move(r));
    m_inFlight.clear();
    KvSerialRequestKeeper::keep(std::move(out));
}

void Widget_KontrolnKommand::setRadioBtnGroup()
{
    // Each pair gets the ids 1 and 2 in the order given, and the group lets only one of the two be
    // checked.
    auto group = [this](QAbstractButton *a, QAbstractButton *b) {
        auto *g = new QButtonGroup(this);
        g->setExclusive(true);
        g->addButton(a, 1);
        g->addButton(b, 2);
        return g;
    };
    m_voiceGroup = group(ui->radioButton[0], ui->radioButton[1]);
    m_userGroup = group(ui->radioButton[2], ui->radioButton[3]);
    m_boxGroup = group(ui->radioButton[4], ui->radioButton[5]);
    m_modeGroup = group(ui->operateBtn, ui->editBtn);
    ui->radioButton[0]->setChecked(true);
    ui->radioButton[2]->setChecked(true);
    ui->radioButton[4]->setChecked(true);
}

QString Widget_KontrolnKommand::settingsPath()
{
    return KvAppSettings::configFolder() + QLatin1Char('/') + QLatin1String(kSettingsFile);
}

void Widget_KontrolnKommand::ReadSettings()
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    ui->checkBox->setChecked(settings.value(QLatin1String(kSettingKeys[0])).toBool());
    ui->checkBox_2->setChecked(settings.value(QLatin1String(kSettingKeys[1])).toBool());
    // A missing key reads as false, and Qt ignores unchecking the checked button of an exclusive
    // group. Without a settings file the first button of each pair therefore stays chosen, as
    // setRadioBtnGroup left it.
    for (int i = 0; i < 6; ++i)
        ui->radioButton[size_t(i)]->setChecked(settings.value(QLatin1String(kSettingKeys[2 + i])).toBool());
    ui->noKomSpinBox->setValue(settings.value(QLatin1String(kSettingKeys[8])).toInt());
    ui->doubleSpinBox->setValue(settings.value(QLatin1String(kSettingKeys[9])).toDouble());
}

bool Widget_KontrolnKommand::WriteSettings()
{
    // Whole or not at all: a disk that cannot take the file keeps the options
    // stored before, which is said.
    const bool written = kv::updateIniFile(settingsPath(), [this](QSettings &settings) {
        settings.setValue(QLatin1String(kSettingKeys[0]), ui->checkBox->isChecked());
        settings.setValue(QLatin1String(kSettingKeys[1]), ui->checkBox_2->isChecked());
        for (int i = 0; i < 6; ++i)
            settings.setValue(QLatin1String(kSettingKeys[2 + i]), ui->radioButton[size_t(i)]->isChecked());
        settings.setValue(QLatin1String(kSettingKeys[8]), ui->noKomSpinBox->value());
        settings.setValue(QLatin1String(kSettingKeys[9]), ui->doubleSpinBox->value());
    });
    if (!written) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(kvwritefolder::settingsNotSavedText(), false, 0, false, kSettingsNoticeMs, true);
    }
    return written;
}

// Empties the four lists, sets the sum back to 0 and asks for the lists again. The page stays
// disabled until customEvent has counted the answers, so nobody edits a half-loaded list.
void Widget_KontrolnKommand::get_sqlinfo()
{
    clearListdata();
    m_nLoadTotal = 0;
    setEnabled(false);
    m_pLoadTimer->start(kv::scaledMs(kLoadTimeoutMs));
    m_pAlarmTable->get_alarmTable(m_voiceRows, this, 0);
    m_pAlarmTable->get_alarmTable(m_userCommands, this, 1);
    m_pAlarmTable->get_alarmTable(m_alarmOutputs, this, 2);
    m_pAlarmTable->get_alarmTable(m_relayAlarms, this, 3);
}

void Widget_KontrolnKommand::clearListdata()
{
    // The lists own their entries. Clearing right after the delete matters, because the save loops
    // and OnInit follow whatever pointers are still in them.
    for (QList<KvQIVAlarm *> *list : {&m_voiceRows, &m_userCommands, &m_alarmOutputs, &m_relayAlarms}) {
        qDeleteAll(*list);
        list->clear();
    }
}

// Only tells the user. The page stays disabled and the sum is kept, so answers that come after the
// timeout still complete the loading and open the page.
void Widget_KontrolnKommand::onTimerOut()
{
    m_pLoadTimer->stop();
    Msg()->setMsg(LoadStringFromID(2259), false, 0, false, kTimeoutNoticeMs, true);
}

void Widget_KontrolnKommand::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type == int(CustomEventType::RelayAlarmsLoaded)) {
        m_nLoadTotal += int(static_cast<QDataBaseEvent *>(event)->value());
        if (m_nLoadTotal == kAllListsLoaded) {
            // Has to come before OnInit, which ends in a click() on a mode button; Qt ignores
            // click() on a disabled button, and the buttons are disabled along with the page.
            setEnabled(true);
            m_pLoadTimer->stop();
            OnInit();
        }
    } else if (type == int(CustomEventType::SimpleCommandResult)) {
        onCommandResult(static_cast<QDevDataEvent *>(event)->value1);
    } else if (type == int(CustomEventType::RelayCommandsLoaded)) {
        if (static_cast<QDataBaseEvent *>(event)->value() == 3)
            onRelayCommandsLoaded();
    }
}

void Widget_KontrolnKommand::OnInit()
{
    // With fewer than five voice rows nothing is filled in and no mode is chosen, so
    // m_userEditsShow stays as it was.
    if (m_voiceRows.size() < kVoiceRowCount)
        return;
    for (int n = 0; n < kVoiceRowCount; ++n) {
        const KvQIVAlarm *row = m_voiceRows.at(n);
        ui->voiceEdit[size_t(n)]->setText(row->detail);
        ui->spinBox[size_t(n)]->setValue(row->num);
        // "sqplay01f0007" gives 7; a command that does not end in digits gives 0.
        m_fileSpins[size_t(n)]->setValue(row->command.right(4).toInt());
    }
    for (int n = 0; n < kOutputCount && n < m_alarmOutputs.size(); ++n)
        ui->outputEdit[size_t(n)]->setText(m_alarmOutputs.at(n)->detail);
    ui->listWidget->clear();
    for (const KvQIVAlarm *a : qAsConst(m_relayAlarms))
        ui->listWidget->addItem(a->detail);
    ui->listWidget->setCurrentRow(0);
    curIndexOfListWidget();
    // The mode flag survives a reload, so the page comes back in the mode it was in.
    if (m_bEditMode)
        ui->editBtn->click();
    else
        ui->operateBtn->click();
}

// Copies the fields into the lists, hands each list to the alarm table and then writes the
// options. Both mode switches and the destructor come through here. The loops stop at the size of
// the lists, so a call before the lists have loaded copies nothing.
void Widget_KontrolnKommand::on_saveBtn_clicked()
{
    int count = 0;
    for (int n = 0; n < kVoiceRowCount && n < m_voiceRows.size(); ++n) {
        KvQIVAlarm *row = m_voiceRows.at(n);
        row->detail = ui->voiceEdit[size_t(n)]->text();
        row->num = ui->spinBox[size_t(n)]->value();
        row->command = playCommand(m_fileSpins[size_t(n)]->value());
    }
    m_pAlarmTable->set_alarmTable(m_voiceRows, count);
    // Must run before the user commands are handed over, or the text last typed into the eight
    // fields would be missing from them.
    storeUserEdits();
    m_pAlarmTable->set_alarmTable(m_userCommands, count);
    for (int n = 0; n < kOutputCount && n < m_alarmOutputs.size(); ++n)
        m_alarmOutputs.at(n)->detail = ui->outputEdit[size_t(n)]->text();
    m_pAlarmTable->set_alarmTable(m_alarmOutputs, count);
    // The numbers follow the present order, 1 for the first entry, so moving or deleting entries
    // leaves no gaps or duplicates.
    for (int i = 0; i < m_relayAlarms.size(); ++i)
        m_relayAlarms.at(i)->num = i + 1;
    m_pAlarmTable->set_alarmTable(m_relayAlarms, count);
    WriteSettings();
}

// One list for both setSendBtnEnabled and setSendBtnDisabled, so the two cannot drift apart. The
// mode switches name their controls themselves and do not touch tool_send; a new send control
// needs adding there too.
QList<QWidget *> Widget_KontrolnKommand::sendControls() const
{
    QList<QWidget *> out;
    for (auto *b : ui->playBtn)
        out << b;
    for (auto *c : ui->checkBox_alarm)
        out << c;
    for (auto *t : ui->tool_user)
        out << t;
    out << ui->checkBox << ui->pushButton << ui->tool_send;
    return out;
}

void Widget_KontrolnKommand::setSendBtnDisabled()
{
    for (QWidget *w : sendControls())
        w->setEnabled(false);
}

void Widget_KontrolnKommand::setSendBtnEnabled()
{
    for (QWidget *w : sendControls())
        w->setEnabled(true);
}

void Widget_KontrolnKommand::on_operateBtn_clicked()
{
    m_bEditMode = false;
    // Qt ignores setChecked on a button that is not checkable, so this comes first.
    ui->operateBtn->setCheckable(true);
    ui->operateBtn->setAutoExclusive(true);
    ui->operateBtn->setChecked(true);
    ui->editBtn->setChecked(false);
    // Stores the commands still in the fields and then shows the labels, so the save at the end
    // writes the edits of both modes.
    on_operateRadio_clicked();
    if (m_pCurDevice)
        QueryParam();
    on_saveBtn_clicked();
}

void Widget_KontrolnKommand::on_editBtn_clicked()
{
    m_bEditMode = true;
    ui->editBtn->setCheckable(true);
    ui->editBtn->setAutoExclusive(true);
    ui->editBtn->setChecked(true);
    ui->operateBtn->setChecked(false);
    // The mirror of the operate mode: the labels are stored first, then the commands take their
    // place in the same fields.
    on_editRadio_clicked();
    on_saveBtn_clicked();
}

bool Widget_KontrolnKommand::sendControlsAllowed() const
{
    // Any login state other than kLinkStateDown counts as usable, not just a finished login.
    return m_pCurDevice && m_pCurDevice->m_loginResult != kLinkStateDown;
}

void Widget_KontrolnKommand::on_operateRadio_clicked()
{
    // The eight fields serve both modes, so their text has to be stored before OnUserDefShow
    // overwrites it.
    storeUserEdits();
    OnUserDefShow();
    ui->checkBox->show();
    for (int n = 0; n < kVoiceRowCount; ++n) {
        m_fileSpins[size_t(n)]->hide();
        ui->voiceEdit[size_t(n)]->show();
        ui->spinBox[size_t(n)]->setEnabled(true);
    }
    for (QLineEdit *e : ui->outputEdit)
        e->setEnabled(true);
    ui->stackedWidget->setCurrentIndex(0);
    // Without a usable device the controls are left as they are, which after the edit mode means
    // disabled; selectDevice enables them once a usable device is chosen.
    if (sendControlsAllowed()) {
        for (auto *b : ui->playBtn)
            b->setEnabled(true);
        for (auto *t : ui->tool_user)
            t->setEnabled(true);
        for (auto *c : ui->checkBox_alarm)
            c->setEnabled(true);
        ui->checkBox->setEnabled(true);
        ui->pushButton->setEnabled(true);
    }
}

void Widget_KontrolnKommand::on_editRadio_clicked()
{
    // Stores the labels before OnEditUserDefShow puts the commands into the same fields.
    storeUserEdits();
    OnEditUserDefShow();
    ui->checkBox->hide();
    for (auto *b : ui->playBtn)
        b->setEnabled(false);
    for (auto *s : ui->spinBox)
        s->setEnabled(false);
    for (auto *t : ui->tool_user)
        t->setEnabled(false);
    for (auto *c : ui->checkBox_alarm)
        c->setEnabled(false);
    for (QLineEdit *e : ui->outputEdit)
        e->setEnabled(false);
    ui->checkBox->setEnabled(false);
    ui->pushButton->setEnabled(false);
    ui->stackedWidget->setCurrentIndex(1);
    for (int n = 0; n < kVoiceRowCount; ++n) {
        // A hidden field keeps its content, so on_saveBtn_clicked can read the voice texts and the
        // file numbers in either mode.
        ui->voiceEdit[size_t(n)]->hide();
        m_fileSpins[size_t(n)]->show();
    }
}

void Widget_KontrolnKommand::storeUserEdits()
{
    // Into the field the line edits show; nothing before a mode was shown.
    if (m_userEditsShow == UserEditsShow::Commands)
        OnCopyDefValue(1);
    else if (m_userEditsShow == UserEditsShow::Labels)
        OnCopyDefValue(0);
}

// A flag other than 0 stores the fields as commands, 0 stores them as labels. The caller must pass
// what the fields show at that moment, since the other text is not on screen to be recovered.
void Widget_KontrolnKommand::OnCopyDefValue(int flag)
{
    for (int n = 0; n < kUserCommandCount && n < m_userCommands.size(); ++n) {
        const QString text = ui->userEdit[size_t(n)]->text();
        if (flag != 0)
            m_userCommands.at(n)->command = text;
        else
            m_userCommands.at(n)->detail = text;
    }
}

void Widget_KontrolnKommand::OnUserDefShow()
{
    for (int n = 0; n < kUserCommandCount && n < m_userCommands.size(); ++n)
        ui->userEdit[size_t(n)]->setText(m_userCommands.at(n)->detail);
    // Set together with the text, so that the next storeUserEdits writes these fields back to
    // where they came from.
    m_userEditsShow = UserEditsShow::Labels;
}

void Widget_KontrolnKommand::OnEditUserDefShow()
{
    // Leaves with the marker unchanged, so the fields go on counting as what they showed before.
    if (m_userCommands.size() < kUserCommandCount)
        return;
    for (int n = 0; n < kUserCommandCount; ++n)
        ui->userEdit[size_t(n)]->setText(m_userCommands.at(n)->command);
    m_userEditsShow = UserEditsShow::Commands;
}

void Widget_KontrolnKommand::doTreeItemClicked(const QModelIndex &index)
{
    if (!index.isValid() || !index.model())
        return;
    // Done while m_pCurDevice still names the former device; selectDevice only connects the new
    // one and would leave this connection in place.
    if (m_pCurDevice)
        disconnect(m_pCurDevice, &DeviceIteminfo::SendHttpkomandInfo, this, &Widget_KontrolnKommand::analysisHttp);
    DeviceIteminfo *device = nullptr;
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    // The clicked index belongs to the proxy, while the group model understands only its own
    // indexes.
    const QModelIndex source = m_pDevProxy->mapToSource(index);
    // Only a node of this type leads to a device. A click on anything else leaves device null, and
    // selectDevice then clears the selection.
    if (model && source.isValid() && model->objectTypeFromIndex(source) == kGroupNode) {
        if (kvItemData *node = model->objectPointFromIndex(source)) {
            if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
                device = devices->getDevItemByGrpID(node->getID());
        }
    }
    selectDevice(device);
}

void Widget_KontrolnKommand::openOnDevice(DeviceIteminfo *device)
{
    // Opening on the device already selected changes nothing, so the sends waiting in m_httpSends
    // are kept.
    if (device && device != m_pCurDevice) {
        if (m_pCurDevice)
            disconnect(m_pCurDevice, &DeviceIteminfo::SendHttpkomandInfo, this, &Widget_KontrolnKommand::analysisHttp);
        selectDevice(device);
    }
}

// Expects the caller to have disconnected the former device. A null device is allowed and means
// that none is selected.
void Widget_KontrolnKommand::selectDevice(DeviceIteminfo *device)
{
    // Replies of the former device no longer reach the page.
    m_httpSends.clear();
    m_pCurDevice = device;
    if (m_pCurDevice) {
        // UniqueConnection keeps a second selection of the same device from delivering each reply
        // twice.
        connect(m_pCurDevice, &DeviceIteminfo::SendHttpkomandInfo, this, &Widget_KontrolnKommand::analysisHttp,
                Qt::UniqueConnection);
        ui->deviceNameLabel->setText(LoadStringFromID(2246) + m_pCurDevice->m_name);
        if (m_pCurDevice->m_loginResult == kLinkStateDown) {
            setSendBtnDisabled();
        } else {
            // In the edit mode the send controls stay off; on_operateRadio_clicked enables them on
            // the way back. The query below runs in both modes.
            if (!m_bEditMode)
                setSendBtnEnabled();
            QueryParam();
        }
    } else {
        if (!m_bEditMode)
            setSendBtnDisabled();
        ui->deviceNameLabel->setText(LoadStringFromID(2247));
    }
}

void Widget_KontrolnKommand::m_pBtnShowOrHide_clicked()
{
    // isHidden is false for a panel whose page has merely not been shown yet, so the call from the
    // constructor folds the panel away; a test of isVisible would show it instead.
    if (ui->m_pGroupTreeWidget->isHidden()) {
        ui->m_pBtnShow->setStatusIcon(png("common/arrow-left"), png("common/arrow-left-w"), QString(), QString());
        ui->m_pGroupTreeWidget->show();
    } else {
        ui->m_pBtnShow->setStatusIcon(png("common/arrow-right"), png("common/arrow-right_w"), QString(), QString());
        ui->m_pGroupTreeWidget->hide();
    }
}
