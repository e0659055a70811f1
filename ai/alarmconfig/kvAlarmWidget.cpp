// The AI alarm page shell: form, set-up, wiring, device list, login
// updates, the function buttons of the device's "Alarm" menu, and the face
// group table's page.
#include "kvAlarmWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvAlarmConfigBtn.h"
#include "KvLookEditions.h"
#include "KvEquipmentModel.h"
#include "KvFaceDevBtn.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "kvGroupData.h"
#include "kvSetupDeviceList.h"
#include "kvTreeModel.h"
#include "kvalarmFDdelegate.h"
#include "kvalarmFDmodel.h"

#include <QCheckBox>
#include <QColor>
#include <QJsonArray>
#include <QPalette>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace kvalarmcfg;

namespace {

constexpr int kShellTextCopy = 716;
constexpr int kShellButtonMinWidth = 75;
constexpr int kShellTextSave = 221;
constexpr int kShellTextRefresh = 1231;
constexpr int kShellTextAlarmOut = 1430;
constexpr int kShellTextAll = 14;
constexpr int kShellTextNoGroups = 1039;
constexpr int kShellTextShown = 1236;
constexpr int kShellListRowHeight = 30;
constexpr int kShellBoxSpacing = 16; // between the boxes of a working-day or group row
constexpr int kShellOnlineIcon = 364;
constexpr int kShellOfflineIcon = 379;
constexpr int kShellFirstRowButtons = 7;
constexpr uint kShellLanguageWrapA = 4;
constexpr uint kShellLanguageWrapB = 32;
constexpr int kShellRowHeight = 40;
const int kShellHeaderTexts[] = {478, 75, 1435, 743, 1, 1426, 1425};
const char *const kShellDarkBodies = ".QWidget {background:#494949;}QLabel {color:#ffffff;}QCheckBox {color:#ffffff;}";

QPushButton *shellButton(QWidget *parent, const char *name, int minWidth, int minHeight)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(minWidth, minHeight);
    return b;
}

} // namespace

kvAlarmWidgetEnv kvAlarmWidgetEnv::fromServices()
{
    kvAlarmWidgetEnv env;
    env.devices = &kvaisetup::sortedDevices;
    env.device = &kvaisetup::deviceById;
    env.groupIcon = [](quint64 groupId, bool online) {
        kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
        kvGroupData *group = tree ? tree->getGroupByGrpID(groupId) : nullptr;
        return group ? group->icon(online ? kShellOnlineIcon : kShellOfflineIcon) : QIcon();
    };
    env.message = &kvaisetup::showMessage;
    env.startWait = &kvaisetup::startWait;
    env.stopWait = &kvaisetup::stopWait;
    env.language = &kvaisetup::currentLanguage;
    return env;
}

kvAlarmWidget::kvAlarmWidget(QWidget *parent) : kvAlarmWidget(parent, kvAlarmWidgetEnv::fromServices()) {}

kvAlarmWidget::kvAlarmWidget(QWidget *parent, kvAlarmWidgetEnv env) : QWidget(parent), m_env(std::move(env))
{
    buildForm();
    init();
    createConnect();
}

kvAlarmWidget::~kvAlarmWidget() { detachDevice(); }

DeviceIteminfo *kvAlarmWidget::currentDevice() const
{
    return m_hasCurDev && m_env.device ? m_env.device(m_curDevId) : nullptr;
}

KvFaceDevBtn *kvAlarmWidget::functionButton(int function) const
{
    return function >= 0 && function < FunctionCount ? m_buttons[size_t(function)] : m_pBtnSOD;
}

QPoint kvAlarmWidget::buttonCell(int function) const
{
    return kvaisetup::gridCell(gridLayout_3, functionButton(function));
}

void kvAlarmWidget::message(int textId, bool success)
{
    if (m_env.message)
        m_env.message(LoadStringFromID(textId), success);
}

// ---- form -------------------------------------------------------------------

void kvAlarmWidget::buildForm()
{
    setObjectName(QStringLiteral("kvAlarmWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1100, 720);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_4"));

    auto *left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout_10"));
    left->setSpacing(0);
    left->setContentsMargins(0, 0, 0, 0);
    m_pListGroup = new QListWidget(this);
    m_pListGroup->setObjectName(QStringLiteral("m_pListGroup"));
    left->addWidget(m_pListGroup);
    auto *copyRow = new QHBoxLayout;
    copyRow->addStretch();
    m_pBtnCopyDev = shellButton(this, "m_pBtnCopyDev", 70, 25);
    copyRow->addWidget(m_pBtnCopyDev);
    left->addLayout(copyRow);
    outer->addLayout(left, 0, 0);

    auto *right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout"));
    gridLayout_3 = new QGridLayout;
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    for (int f = 0; f < FunctionCount; ++f) {
        auto *b = new KvFaceDevBtn(this);
        b->setObjectName(QLatin1String(functionInfo(f).buttonName));
        b->setMinimumSize(kShellButtonMinWidth, 25);
        m_buttons[size_t(f)] = b;
    }
    const int firstRow[] = {FaceGroups, FaceAttribute, HumanVehicle, Perimeter, LineCrossing, CrossCounting,
                            FaceAttendance};
    for (int c = 0; c < kShellFirstRowButtons; ++c)
        gridLayout_3->addWidget(m_buttons[size_t(firstRow[c])], 0, c);
    const int secondRow[] = {CD, QD, LPD, RSD};
    for (int c = 0; c < 4; ++c)
        gridLayout_3->addWidget(m_buttons[size_t(secondRow[c])], 1, c);
    m_pBtnSOD = new KvFaceDevBtn(this);
    m_pBtnSOD->setObjectName(QStringLiteral("m_pBtnSOD"));
    gridLayout_3->addWidget(m_pBtnSOD, 1, 4);
    gridLayout_3->setColumnStretch(kShellFirstRowButtons, 1);
    right->addLayout(gridLayout_3);

    StackedWidget = new QStackedWidget(this);
    StackedWidget->setObjectName(QStringLiteral("StackedWidget"));
    StackedWidget->addWidget(buildGroupPage());
    StackedWidget->addWidget(buildSharedPage());
    StackedWidget->addWidget(buildAttendancePage());
    StackedWidget->setCurrentIndex(1);
    right->addWidget(StackedWidget, 1);
    outer->addLayout(right, 0, 1);
    outer->setColumnStretch(1, 1);
}

QWidget *kvAlarmWidget::buildGroupPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Facedetection"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_FDwidget = new QWidget(page);
    m_FDwidget->setObjectName(QStringLiteral("m_FDwidget"));
    auto *body = new QVBoxLayout(m_FDwidget);
    m_pLaNopermission = new QLabel(m_FDwidget);
    m_pLaNopermission->setObjectName(QStringLiteral("m_pLaNopermission"));
    m_pLaNopermission->setStyleSheet(QStringLiteral("padding: 25px 0px 10px 15px;"));
    m_pLaNopermission->setMargin(0);
    body->addWidget(m_pLaNopermission);
    m_FDtabelView = new QTableView(m_FDwidget);
    m_FDtabelView->setObjectName(QStringLiteral("m_FDtabelView"));
    body->addWidget(m_FDtabelView);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(15, 3, -1, 3);
    m_pBtnFDSave = shellButton(m_FDwidget, "m_pBtnFDSave", 60, 25);
    m_pBtnFDRefresh = shellButton(m_FDwidget, "m_pBtnFDRefresh", 60, 25);
    buttons->addWidget(m_pBtnFDSave);
    buttons->addWidget(m_pBtnFDRefresh);
    buttons->addStretch();
    body->addLayout(buttons);
    body->addStretch();
    layout->addWidget(m_FDwidget);
    return page;
}

QWidget *kvAlarmWidget::buildSharedPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("sharedpage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("m_ScrollShared"));
    scroll->setWidgetResizable(true);
    scrollArea_shared = new QWidget;
    scrollArea_shared->setObjectName(QStringLiteral("scrollArea_shared"));
    auto *body = new QVBoxLayout(scrollArea_shared);
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(25);
    gridLayout->setVerticalSpacing(20);
    auto addRow = [this](int row, QLabel *&label, const char *labelName, QWidget *control) {
        label = new QLabel(scrollArea_shared);
        label->setObjectName(QLatin1String(labelName));
        gridLayout->addWidget(label, row, 0);
        gridLayout->addWidget(control, row, 2, Qt::AlignLeft);
    };
    auto combo = [this](KvXPComboBox *&box, const char *name) {
        box = new KvXPComboBox(scrollArea_shared);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    auto toggle = [this](KvAlarmConfigBtn *&button, const char *name) {
        button = new KvAlarmConfigBtn(scrollArea_shared);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    addRow(0, m_pLaChannel, "m_pLaChannel", combo(m_pComboxChannel, "m_pComboxChannel"));
    addRow(1, m_pLaBuzzer, "m_pLaBuzzer", combo(m_pComboxBuzzer, "m_pComboxBuzzer"));
    addRow(2, m_pLaLatchTime, "m_pLaLatchTime", combo(m_pComboxLatchTime, "m_pComboxLatchTime"));
    addRow(3, m_pLaPostRecording, "m_pLaPostRecording", combo(m_pComboxPostRecording, "m_pComboxPostRecording"));
    addRow(4, m_pLaAlarmType, "m_pLaAlarmType", combo(m_pComboxAlarmType, "m_pComboxAlarmType"));
    addRow(5, m_pLaSendEmail, "m_pLaSendEmail", toggle(m_pBtnSendEmail, "m_pBtnSendEmail"));
    addRow(6, m_pLaShowMessage, "m_pLaShowMessage", toggle(m_pBtnShowMessage, "m_pBtnShowMessage"));
    addRow(7, m_pLaFullScreen, "m_pLaFullScreen", toggle(m_pBtnFullScreen, "m_pBtnFullScreen"));
    addRow(8, m_pLaFTPpicture, "m_pLaFTPpicture", toggle(m_pBtnFTPpicture, "m_pBtnFTPpicture"));
    addRow(9, m_pLaFTPvideo, "m_pLaFTPvideo", toggle(m_pBtnFTPvideo, "m_pBtnFTPvideo"));
    addRow(10, m_pLaCloudPicture, "m_pLaCloudPicture", toggle(m_pBtnCloudPicture, "m_pBtnCloudPicture"));
    addRow(11, m_pLaCloudVideo, "m_pLaCloudVideo", toggle(m_pBtnCloudVideo, "m_pBtnCloudVideo"));
    addRow(12, m_pLaEnableRecord, "m_pLaEnableRecord", toggle(m_pBtnEnableRecord, "m_pBtnEnableRecord"));
    m_pLaRecordChannel = new QLabel(scrollArea_shared);
    m_pLaRecordChannel->setObjectName(QStringLiteral("m_pLaRecordChannel"));
    gridLayout->addWidget(m_pLaRecordChannel, 15, 0, Qt::AlignTop | Qt::AlignLeft);
    auto *record = new QVBoxLayout;
    m_pCboxAll = new QCheckBox(QStringLiteral("All"), scrollArea_shared);
    m_pCboxAll->setObjectName(QStringLiteral("m_pCboxAll"));
    record->addWidget(m_pCboxAll);
    m_BtnLayout = new QGridLayout;
    m_BtnLayout->setObjectName(QStringLiteral("m_BtnLayout"));
    m_BtnLayout->setSpacing(6);
    record->addLayout(m_BtnLayout);
    gridLayout->addLayout(record, 15, 2, Qt::AlignLeft);
    gridLayout->setColumnStretch(3, 1);
    body->addLayout(gridLayout);

    auto *hintRow = new QHBoxLayout;
    m_hintSpacer = new QSpacerItem(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pLaResHint = new QLabel(scrollArea_shared);
    m_pLaResHint->setObjectName(QStringLiteral("m_pLaResHint"));
    hintRow->addWidget(m_pLaResHint);
    hintRow->addItem(m_hintSpacer);
    body->addLayout(hintRow);
    auto *buttons = new QHBoxLayout;
    m_pBtnSharedSave = shellButton(scrollArea_shared, "m_pBtnSharedSave", 60, 25);
    m_pBtnSharedCopy = shellButton(scrollArea_shared, "m_pBtnSharedCopy", 60, 25);
    m_pBtnSharedRefresh = shellButton(scrollArea_shared, "m_pBtnSharedRefresh", 60, 25);
    m_pBtnSharedAlarmOut = shellButton(scrollArea_shared, "m_pBtnSharedAlarmOut", 60, 25);
    for (QPushButton *b : {m_pBtnSharedSave, m_pBtnSharedCopy, m_pBtnSharedRefresh, m_pBtnSharedAlarmOut})
        buttons->addWidget(b);
    buttons->addStretch();
    body->addLayout(buttons);
    body->addStretch();
    scroll->setWidget(scrollArea_shared);
    layout->addWidget(scroll);
    return page;
}

QWidget *kvAlarmWidget::buildAttendancePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("faceAttendancePage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("m_ScrollFA"));
    scroll->setWidgetResizable(true);
    scrollArea_FA = new QWidget;
    scrollArea_FA->setObjectName(QStringLiteral("scrollArea_FA"));
    auto *body = new QVBoxLayout(scrollArea_FA);
    body->setObjectName(QStringLiteral("verticalLayout_7"));
    body->setContentsMargins(20, 15, -1, 20);
    gridLayout_2 = new QGridLayout;
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setHorizontalSpacing(40);
    gridLayout_2->setVerticalSpacing(25);
    auto label = [this](QLabel *&l, const char *name, int row, bool top) {
        l = new QLabel(scrollArea_FA);
        l->setObjectName(QLatin1String(name));
        gridLayout_2->addWidget(l, row, 0, top ? Qt::AlignTop | Qt::AlignLeft : Qt::Alignment());
    };
    auto timeEdit = [this](QTimeEdit *&e, const char *name, int row) {
        e = new QTimeEdit(scrollArea_FA);
        e->setObjectName(QLatin1String(name));
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        e->setAlignment(Qt::AlignCenter);
        e->setButtonSymbols(QAbstractSpinBox::NoButtons);
        e->setWrapping(false);
        e->setCalendarPopup(false);
        gridLayout_2->addWidget(e, row, 1, Qt::AlignLeft);
    };
    auto allBox = [this](QCheckBox *&box, const char *name) {
        box = new QCheckBox(QStringLiteral("All"), scrollArea_FA);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    label(m_pLaEnable, "m_pLaEnable", 1, false);
    m_pBtnEnable = new KvAlarmConfigBtn(scrollArea_FA);
    m_pBtnEnable->setObjectName(QStringLiteral("m_pBtnEnable"));
    gridLayout_2->addWidget(m_pBtnEnable, 1, 1, Qt::AlignLeft);
    label(m_pLaEmailTime, "m_pLaEmailTime", 3, false);
    timeEdit(m_pTeditSendEmail, "m_pTeditSendEmail", 3);
    label(m_pLaOnWork, "m_pLaOnWork", 4, false);
    timeEdit(m_pTeditOnWork, "m_pTeditOnWork", 4);
    label(m_pLaOffWork, "m_pLaOffWork", 5, false);
    timeEdit(m_pTeditOffWork, "m_pTeditOffWork", 5);
    label(m_pLaMode, "m_pLaMode", 6, false);
    auto *modeRow = new QHBoxLayout;
    m_pComBoxMode = new KvXPComboBox(scrollArea_FA);
    m_pComBoxMode->setObjectName(QStringLiteral("m_pComBoxMode"));
    m_pComBoxMode->setMinimumWidth(100);
    m_pComBoxSubMode = new KvXPComboBox(scrollArea_FA);
    m_pComBoxSubMode->setObjectName(QStringLiteral("m_pComBoxSubMode"));
    m_pComBoxSubMode->setMinimumWidth(70); // longer weekday words widen it
    modeRow->addWidget(m_pComBoxMode);
    modeRow->addWidget(m_pComBoxSubMode);
    modeRow->addStretch();
    gridLayout_2->addLayout(modeRow, 6, 1);

    label(m_pLaWorkingDays, "m_pLaWorkingDays", 7, true);
    auto *days = new QVBoxLayout;
    days->addWidget(allBox(m_pCboxAllDays, "m_pCboxAllDays"));
    m_DaysLayout = new QHBoxLayout;
    m_DaysLayout->setObjectName(QStringLiteral("m_DaysLayout"));
    // Room between a box's text and the next box, so each text reads as its own.
    m_DaysLayout->setSpacing(kShellBoxSpacing);
    m_DaysLayout->addStretch();
    days->addLayout(m_DaysLayout);
    gridLayout_2->addLayout(days, 7, 1);
    label(m_pLaFAChannel, "m_pLaFAChannel", 8, true);
    auto *channels = new QVBoxLayout;
    channels->addWidget(allBox(m_pCboxAllChannel, "m_pCboxAllChannel"));
    m_ChannelLayout = new QGridLayout;
    m_ChannelLayout->setObjectName(QStringLiteral("m_ChannelLayout"));
    channels->addLayout(m_ChannelLayout);
    gridLayout_2->addLayout(channels, 8, 1);
    label(m_pLaGroup, "m_pLaGroup", 9, true);
    auto *groups = new QVBoxLayout;
    groups->addWidget(allBox(m_pCboxAllGroup, "m_pCboxAllGroup"));
    m_GroupLayout = new QHBoxLayout;
    m_GroupLayout->setObjectName(QStringLiteral("m_GroupLayout"));
    m_GroupLayout->setSpacing(kShellBoxSpacing);
    m_GroupLayout->addStretch();
    groups->addLayout(m_GroupLayout);
    gridLayout_2->addLayout(groups, 9, 1);
    gridLayout_2->setColumnStretch(2, 1);
    body->addLayout(gridLayout_2);

    auto *hintRow = new QHBoxLayout;
    m_pLaFAResHint = new QLabel(scrollArea_FA);
    m_pLaFAResHint->setObjectName(QStringLiteral("m_pLaFAResHint"));
    m_faHintSpacer = new QSpacerItem(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
    hintRow->addWidget(m_pLaFAResHint);
    hintRow->addItem(m_faHintSpacer);
    body->addLayout(hintRow);
    auto *buttons = new QHBoxLayout;
    m_pBtnFASave = shellButton(scrollArea_FA, "m_pBtnFASave", 60, 25);
    m_pBtnFARefresh = shellButton(scrollArea_FA, "m_pBtnFARefresh", 60, 25);
    buttons->addWidget(m_pBtnFASave);
    buttons->addWidget(m_pBtnFARefresh);
    buttons->addStretch();
    body->addLayout(buttons);
    body->addStretch();
    scroll->setWidget(scrollArea_FA);
    layout->addWidget(scroll);
    return page;
}

// ---- set-up and wiring --------------------------------------------------------

void kvAlarmWidget::init()
{
    // The colour editions in their order (Gold, Ruby, Slate, Graphite, Maroon,
    // Jade, Violet, Tangerine); Gold and Slate also darken the page bodies.
    struct Look {
        QColor colour;
        bool darkBodies;
    };
    const Look looks[] = {
        {QColor(119, 119, 119), true},  {QColor(185, 185, 185), false}, {QColor(73, 73, 73), true},
        {QColor(83, 83, 83), false},    {QColor(234, 234, 234), false}, {QColor(211, 229, 218), false},
        {QColor(221, 208, 231), false}, {QColor(242, 225, 207), false},
    };
    QColor colour(214, 226, 236);
    bool dark = false;
    if (const int edition = kvColourEdition()) {
        colour = looks[edition - 1].colour;
        dark = looks[edition - 1].darkBodies;
    }
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    for (int i = 0; i < StackedWidget->count(); ++i) {
        StackedWidget->widget(i)->setPalette(pal);
        StackedWidget->widget(i)->setAutoFillBackground(true);
    }
    if (dark) {
        for (QWidget *body : {scrollArea_shared, scrollArea_FA, m_FDwidget})
            body->setStyleSheet(QLatin1String(kShellDarkBodies));
    }

    for (int f = 0; f < FunctionCount; ++f) {
        m_buttons[size_t(f)]->setName(LoadStringFromID(functionInfo(f).caption));
        m_buttons[size_t(f)]->hideClose();
    }
    m_pBtnSOD->setName(LoadStringFromID(functionInfo(CD).caption));
    m_pBtnSOD->hideClose();
    m_pBtnSOD->hide();
    m_buttons[FaceGroups]->setSelectedEx(true, false);
    const uint language = m_env.language ? m_env.language() : 1u;
    if (language == kShellLanguageWrapA || language == kShellLanguageWrapB) {
        for (KvFaceDevBtn *b : m_buttons)
            b->setWordWrap(true);
        m_pBtnSOD->setWordWrap(true);
    } else {
        for (KvFaceDevBtn *b : m_buttons)
            kvaisetup::keepCaptionWhole(b, kShellButtonMinWidth);
    }

    m_pBtnCopyDev->setText(LoadStringFromID(kShellTextCopy));
    const std::pair<QLabel *, int> sharedLabels[] = {
        {m_pLaChannel, 751},       {m_pLaBuzzer, 957},       {m_pLaLatchTime, 1440},    {m_pLaPostRecording, 1447},
        {m_pLaAlarmType, 12},      {m_pLaSendEmail, 1439},   {m_pLaShowMessage, 1450},  {m_pLaFullScreen, 99},
        {m_pLaFTPpicture, 1443},   {m_pLaFTPvideo, 1444},    {m_pLaCloudPicture, 1445}, {m_pLaCloudVideo, 1446},
        {m_pLaEnableRecord, 1449}, {m_pLaRecordChannel, 1427},
    };
    for (const auto &l : sharedLabels)
        l.first->setText(LoadStringFromID(l.second));
    m_pBtnSharedSave->setText(LoadStringFromID(kShellTextSave));
    m_pBtnSharedCopy->setText(LoadStringFromID(kShellTextCopy));
    m_pBtnSharedRefresh->setText(LoadStringFromID(kShellTextRefresh));
    m_pBtnSharedAlarmOut->setText(LoadStringFromID(kShellTextAlarmOut));
    m_pCboxAll->setText(LoadStringFromID(kShellTextAll));
    m_pCboxAll->setTristate(false);
    m_pLaNopermission->setText(LoadStringFromID(kShellTextNoGroups));
    m_pLaNopermission->hide();
    m_pBtnFDRefresh->setText(LoadStringFromID(kShellTextRefresh));
    m_pBtnFDSave->setText(LoadStringFromID(kShellTextSave));
    m_pBtnFDRefresh->hide();
    m_pBtnFDSave->hide();

    const std::pair<QLabel *, int> faLabels[] = {
        {m_pLaEnable, 75}, {m_pLaEmailTime, 1439}, {m_pLaOnWork, 1229},     {m_pLaOffWork, 1230},
        {m_pLaMode, 801},  {m_pLaWorkingDays, 1213}, {m_pLaFAChannel, 751}, {m_pLaGroup, 940},
    };
    for (const auto &l : faLabels)
        l.first->setText(LoadStringFromID(l.second));
    for (QCheckBox *box : {m_pCboxAllDays, m_pCboxAllChannel, m_pCboxAllGroup}) {
        box->setText(LoadStringFromID(kShellTextAll));
        box->setTristate(false);
    }
    m_pComBoxMode->addItems({LoadStringFromID(909), LoadStringFromID(911), LoadStringFromID(912)});
    m_pBtnFASave->setText(LoadStringFromID(kShellTextSave));
    m_pBtnFARefresh->setText(LoadStringFromID(kShellTextRefresh));

    m_pListGroup->setStyleSheet(QStringLiteral("border:1px solid #9cb7c4;"));
    QStringList headers{QStringLiteral("  ")};
    for (int id : kShellHeaderTexts)
        headers << LoadStringFromID(id);
    m_pModel = new kvalarmFDmodel(headers, this);
    m_FDtabelView->setModel(m_pModel);
    m_pDelegate = new kvalarmFDdelegate(m_FDtabelView);
    m_FDtabelView->setItemDelegate(m_pDelegate);
    m_FDtabelView->verticalHeader()->setDefaultSectionSize(kShellRowHeight);
    m_FDtabelView->verticalHeader()->hide();
    m_FDtabelView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_FDtabelView->horizontalHeader()->setStretchLastSection(true);
    m_FDtabelView->setFocusPolicy(Qt::NoFocus);
    m_FDtabelView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_FDtabelView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_FDtabelView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_FDtabelView->setAlternatingRowColors(true);
    m_FDtabelView->setMouseTracking(true);
    m_FDtabelView->hide();

    fillDeviceList(false);
    for (KvXPComboBox *box : {m_pComboxChannel, m_pComboxBuzzer, m_pComboxLatchTime, m_pComboxPostRecording,
                              m_pComboxAlarmType, m_pComBoxMode})
        box->setMinimumWidth(100);
    m_funcIndex = 1; // hide the shared rows once before any drawing
    hideWidget();
    m_funcIndex = -1;
    m_pLaFAResHint->hide();
    m_pBtnFASave->hide();
    StackedWidget->setCurrentIndex(0);
}

void kvAlarmWidget::createConnect()
{
    if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
        connect(model, &KvEquipmentModel::devConnectStatusChange, this,
                [this](qulonglong id) { connectStatusChanged(quint64(id)); });
    // A device added, removed or renamed in the tree changes the list at
    // once; the rebuild also answers the connection changes before it.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &kvTreeModel::UpdataConfig, this, [this] {
            m_statusRebuild.answered();
            updataDevLogin();
        });
    connect(m_pBtnCopyDev, &QPushButton::clicked, this, &kvAlarmWidget::copyDevToDevs);
    connect(m_pListGroup, &QListWidget::itemClicked, this, &kvAlarmWidget::OnSingleClicked);
    void (kvAlarmWidget::*const handlers[FunctionCount])() = {
        &kvAlarmWidget::OnFaceDetectionChick, &kvAlarmWidget::OnAttrDetectionChick, &kvAlarmWidget::OnHVDetectionChick,
        &kvAlarmWidget::OnPIDChick,           &kvAlarmWidget::OnLCDChick,           &kvAlarmWidget::OnCrossCountingChick,
        &kvAlarmWidget::OnFaceAttendanceChick, &kvAlarmWidget::OnCDChick,           &kvAlarmWidget::OnQDChick,
        &kvAlarmWidget::OnLPDChick,           &kvAlarmWidget::OnRSDChick};
    for (int f = 0; f < FunctionCount; ++f)
        connect(m_buttons[size_t(f)], &KvFaceDevBtn::btnClicked, this, handlers[f]);
    connect(m_pCboxAll, &QCheckBox::stateChanged, this, &kvAlarmWidget::OnCheckBoxAllChick);
    connect(m_pCboxAllDays, &QCheckBox::stateChanged, this, &kvAlarmWidget::OnCBoxAllDaysChick);
    connect(m_pCboxAllChannel, &QCheckBox::stateChanged, this, &kvAlarmWidget::OnCBoxAllChannelChick);
    connect(m_pCboxAllGroup, &QCheckBox::stateChanged, this, &kvAlarmWidget::OnCBoxAllGroupChick);
    connect(m_pComboxChannel, &QComboBox::textActivated, this, &kvAlarmWidget::currentChannelChange);
    connect(m_pComBoxMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { currentModeChange(m_pComBoxMode->itemText(index)); });
    connect(m_pComBoxSubMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { currentSubModeChange(m_pComBoxSubMode->itemText(index)); });
    connect(m_pBtnSharedRefresh, &QPushButton::clicked, this, &kvAlarmWidget::OnSharedRefreshChick);
    connect(m_pBtnSharedAlarmOut, &QPushButton::clicked, this, &kvAlarmWidget::OnSharedAlarmOutChick);
    connect(m_pBtnSharedCopy, &QPushButton::clicked, this, &kvAlarmWidget::OnSharedCopyChick);
    connect(m_pBtnSharedSave, &QPushButton::clicked, this, &kvAlarmWidget::OnSharedSaveChick);
    connect(m_pBtnEnable, &KvAlarmConfigBtn::statusChange, this, &kvAlarmWidget::setFAWidgetStatus);
    // A save in a row dialog acts as a click on the table's save button.
    connect(m_pDelegate, &kvalarmFDdelegate::SaveAlarm, m_pBtnFDSave, [this] { emit m_pBtnFDSave->clicked(); });
    connect(m_pDelegate, &kvalarmFDdelegate::SaveAlarmSchedule, m_pBtnFDSave,
            [this] { emit m_pBtnFDSave->clicked(); });
    connect(m_pDelegate, &kvalarmFDdelegate::ChangeSimilarityData, m_pModel,
            [this](int value, int row) { m_pModel->Setsimilaritydata(row, value); });
    connect(m_pDelegate, &kvalarmFDdelegate::ChangeEnableData, m_pModel,
            [this](int status, int row) { m_pModel->SetEnabledata(row, status); });
    connect(m_pBtnEnableRecord, &KvAlarmConfigBtn::statusChange, this, [this](bool on) {
        m_pCboxAll->setEnabled(on);
        for (QPushButton *b : m_channelButtons.keys())
            b->setEnabled(on);
    });
    connect(m_pBtnFARefresh, &QPushButton::clicked, this, [this] {
        m_bRefresh = true;
        sendHttpReq(kTypeAttendanceRange);
    });
    connect(m_pBtnFASave, &QPushButton::clicked, this, [this] {
        m_bSave = true;
        saveFAConfig();
        sendHttpReq(kTypeAttendanceSet);
    });
    connect(m_pBtnFDSave, &QPushButton::clicked, this, [this] {
        // A group whose name field is blank stops the save at that field.
        for (int r = 0; r < m_pModel->rowCount(); ++r) {
            auto *name = qobject_cast<QLineEdit *>(m_FDtabelView->indexWidget(m_pModel->index(r, 1)));
            if (name && name->text().trimmed().isEmpty()) {
                // Focus first: a change of focus takes a shown tooltip away.
                name->setFocus();
                kvalarmFDdelegate::acceptGroupName(name);
                message(kvalarmFDdelegate::kGroupNameMissingText, false);
                return;
            }
        }
        m_bSave = true;
        sendHttpReq(kTypeGroupSet);
    });
    connect(m_pBtnFDRefresh, &QPushButton::clicked, this, [this] {
        m_bRefresh = true;
        sendHttpReq(kTypeGroupGet);
    });
}

// ---- device list ----------------------------------------------------------------

bool kvAlarmWidget::listable(const DeviceIteminfo *dev) const
{
    return dev && dev->m_supportFaceOp && (dev->m_realProtocol == 0 || dev->m_realProtocol == 1) &&
           !dev->isIPCDevice();
}

void kvAlarmWidget::fillDeviceList(bool byState)
{
    m_pListGroup->clear();
    const QList<DeviceIteminfo *> devices = m_env.devices ? m_env.devices() : QList<DeviceIteminfo *>();
    for (DeviceIteminfo *dev : devices) {
        if (listable(dev))
            m_pListGroup->addItem(makeListItem(dev, byState));
    }
    m_pBtnCopyDev->setEnabled(m_pListGroup->count() >= 2);
}

QListWidgetItem *kvAlarmWidget::makeListItem(const DeviceIteminfo *dev, bool byState) const
{
    const bool online = !byState || dev->isOnlineDev();
    // The item type carries the device ID; offline entries carry 0.
    auto *item = new QListWidgetItem(m_env.groupIcon ? m_env.groupIcon(dev->m_groupId, online) : QIcon(),
                                     dev->m_name, nullptr, online ? int(dev->deviceId()) : 0);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setSizeHint(QSize(item->sizeHint().width(), kShellListRowHeight));
    return item;
}

void kvAlarmWidget::connectStatusChanged(quint64 id)
{
    m_statusRebuild.request();
    // The current device's going off line or back is what the operator sees:
    // its row follows at once, whenever the next rebuild comes.
    if (!m_statusRebuild.isPending() || !m_hasCurDev || id != m_curDevId)
        return;
    DeviceIteminfo *dev = currentDevice();
    const int row = dev ? listRowOfName(dev->m_name) : -1;
    if (row >= 0) {
        delete m_pListGroup->takeItem(row);
        m_pListGroup->insertItem(row, makeListItem(dev, true));
    }
    followCurrentDevice();
}

int kvAlarmWidget::listRowOfName(const QString &name) const
{
    for (int row = 0; row < m_pListGroup->count(); ++row) {
        if (m_pListGroup->item(row)->text() == name)
            return row;
    }
    return -1;
}

void kvAlarmWidget::attachDevice(DeviceIteminfo *dev)
{
    detachDevice();
    if (!dev)
        return;
    m_curDevId = dev->deviceId();
    m_hasCurDev = true;
    m_attached = dev;
    connect(dev, &DeviceIteminfo::sendHttpObjSigAlarmWidget, this, &kvAlarmWidget::HttpRespSlot,
            Qt::UniqueConnection);
    connect(dev, &DeviceIteminfo::devicePageArrived, this, &kvAlarmWidget::devicePageArrived, Qt::UniqueConnection);
}

void kvAlarmWidget::detachDevice()
{
    if (m_attached) {
        disconnect(m_attached, &DeviceIteminfo::sendHttpObjSigAlarmWidget, this, &kvAlarmWidget::HttpRespSlot);
        disconnect(m_attached, &DeviceIteminfo::devicePageArrived, this, &kvAlarmWidget::devicePageArrived);
    }
    m_attached = nullptr;
    m_hasCurDev = false;
    m_curDevId = 0;
}

void kvAlarmWidget::resetToGroupPage()
{
    m_funcIndex = FaceGroups;
    hideWidget();
    changeBtnState();
    m_pBtnFDRefresh->hide();
    StackedWidget->setCurrentIndex(0);
}

void kvAlarmWidget::updataDevLogin() { updataDevLogin(0); }

void kvAlarmWidget::updataDevLogin(quint64 id)
{
    Q_UNUSED(id);
    fillDeviceList(true);
    followCurrentDevice();
}

void kvAlarmWidget::followCurrentDevice()
{
    // The current device is looked up by its ID: a deleted device leaves no
    // pointer behind to read a name from.
    if (DeviceIteminfo *dev = currentDevice()) {
        const int row = listRowOfName(dev->m_name);
        if (row >= 0) {
            m_pListGroup->setCurrentRow(row);
            return;
        }
    }
    if (m_hasCurDev || m_attached)
        detachDevice();
    m_menuLayout.forget();
    if (m_env.stopWait)
        m_env.stopWait();
    resetToGroupPage();
}

void kvAlarmWidget::clearStores()
{
    m_groupMap.clear();
    for (RangeStore &r : m_range)
        r.clear();
    for (ValueStore &v : m_values)
        v.clear();
    m_faRange.clear();
    m_faValues.clear();
}

void kvAlarmWidget::OnSingleClicked(QListWidgetItem *item)
{
    detachDevice();
    DeviceIteminfo *dev = item && m_env.device ? m_env.device(quint64(item->type())) : nullptr;
    if (item && item->type() != 0)
        attachDevice(dev);
    m_bCopying = false;
    m_bRefresh = false;
    m_bSave = false;
    m_requestQueue.clear();
    clearStores();
    m_menuLayout.forget();
    AnalyzeAlarmConfig();
}

// ---- function buttons -------------------------------------------------------------

void kvAlarmWidget::AnalyzeAlarmConfig()
{
    DeviceIteminfo *dev = currentDevice();
    if (!dev)
        return;
    const QJsonArray pages = kvaisetup::menuPages(dev->m_devicePage, QStringLiteral("Alarm"));
    if (!pages.isEmpty())
        showAlarmConfigBtn(pages);
}

// The recorder answers its AI menu some time after its login: a window that
// chose it before then lays out its functions now.
void kvAlarmWidget::devicePageArrived()
{
    DeviceIteminfo *dev = currentDevice();
    if (!dev || sender() != dev)
        return;
    m_menuLayout.arrived(*dev, QStringLiteral("Alarm"), m_bCopying, m_bRefresh || m_bSave,
                         [this] { AnalyzeAlarmConfig(); },
                         [this](const QJsonArray &pages) {
                             placeFunctionButtons(pages);
                             changeBtnState();
                         });
}

void kvAlarmWidget::showAlarmConfigBtn(const QJsonArray &pages)
{
    placeFunctionButtons(pages);
    if (!currentDevice())
        return;
    m_bRefresh = true;
    m_funcIndex = FaceGroups;
    changeBtnState();
    sendHttpReq(kTypeGroupGet);
}

void kvAlarmWidget::placeFunctionButtons(const QJsonArray &pages)
{
    for (KvFaceDevBtn *b : m_buttons)
        b->hide();
    m_pBtnSOD->hide();
    int columns[2] = {0, 0};
    for (int j = 0; j < pages.size(); ++j) {
        const int function = functionOfPage(pages.at(j).toObject().value(QStringLiteral("page")).toString());
        if (function < 0)
            continue;
        const int row = j < kShellFirstRowButtons ? 0 : 1;
        KvFaceDevBtn *b = m_buttons[size_t(function)];
        gridLayout_3->removeWidget(b);
        gridLayout_3->addWidget(b, row, columns[row]++);
        b->show();
    }
    if (DeviceIteminfo *dev = currentDevice())
        m_menuLayout.laidOutFor(dev->deviceId());
}

void kvAlarmWidget::changeBtnState()
{
    for (KvFaceDevBtn *b : m_buttons)
        b->setSelectedEx(false, false);
    if (m_funcIndex >= 0 && m_funcIndex < FunctionCount)
        m_buttons[size_t(m_funcIndex)]->setSelectedEx(true, false);
}

void kvAlarmWidget::functionClicked(int function)
{
    DeviceIteminfo *dev = currentDevice();
    if (!dev)
        return;
    m_funcIndex = function;
    changeBtnState();
    const FunctionInfo &info = functionInfo(function);
    if (hasAbility(*dev, info.ability)) {
        m_bRefresh = true;
        sendHttpReq(info.firstType);
        return;
    }
    m_range[size_t(function)].clear();
    m_values[size_t(function)].clear();
    updateSharedInterface(function, QString());
    StackedWidget->setCurrentIndex(1);
    message(kShellTextShown, true);
}

void kvAlarmWidget::OnFaceDetectionChick() { functionClicked(FaceGroups); }
void kvAlarmWidget::OnAttrDetectionChick() { functionClicked(FaceAttribute); }
void kvAlarmWidget::OnPIDChick() { functionClicked(Perimeter); }
void kvAlarmWidget::OnLCDChick() { functionClicked(LineCrossing); }
void kvAlarmWidget::OnCrossCountingChick() { functionClicked(CrossCounting); }
void kvAlarmWidget::OnHVDetectionChick() { functionClicked(HumanVehicle); }
void kvAlarmWidget::OnCDChick() { functionClicked(CD); }
void kvAlarmWidget::OnQDChick() { functionClicked(QD); }
void kvAlarmWidget::OnLPDChick() { functionClicked(LPD); }
void kvAlarmWidget::OnRSDChick() { functionClicked(RSD); }

void kvAlarmWidget::hideWidget()
{
    if (isLinkageFunction(m_funcIndex) || m_funcIndex == FaceAttendance) {
        const QList<QWidget *> rows{
            m_pLaChannel,      m_pComboxChannel,    m_pLaBuzzer,      m_pComboxBuzzer,      m_pLaLatchTime,
            m_pComboxLatchTime, m_pLaPostRecording, m_pComboxPostRecording, m_pLaAlarmType, m_pComboxAlarmType,
            m_pLaSendEmail,    m_pBtnSendEmail,     m_pLaShowMessage, m_pBtnShowMessage,    m_pLaFullScreen,
            m_pBtnFullScreen,  m_pLaFTPpicture,     m_pBtnFTPpicture, m_pLaFTPvideo,        m_pBtnFTPvideo,
            m_pLaCloudPicture, m_pBtnCloudPicture,  m_pLaCloudVideo,  m_pBtnCloudVideo,     m_pLaEnableRecord,
            m_pBtnEnableRecord, m_pLaRecordChannel, m_pCboxAll,       m_pLaResHint,         m_pBtnSharedSave,
            m_pBtnSharedCopy,  m_pBtnSharedAlarmOut};
        for (QWidget *w : rows)
            w->hide();
        m_hintSpacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        for (QPushButton *b : m_channelButtons.keys())
            b->hide();
    } else if (m_funcIndex == FaceGroups) {
        m_FDtabelView->hide();
        m_pBtnFDSave->hide();
        m_pLaNopermission->hide();
        m_pBtnFDRefresh->show();
    }
}

// ---- face group table ---------------------------------------------------------------

void kvAlarmWidget::updateInterfacedetection(int function)
{
    if (function != FaceGroups)
        return;
    m_FDtabelView->hide();
    m_pBtnFDSave->hide();
    m_pLaNopermission->hide();
    m_pBtnFDRefresh->show();
    if (m_groupMap.isEmpty()) {
        m_pLaNopermission->setText(LoadStringFromID(kShellTextNoGroups));
        m_pLaNopermission->show();
        return;
    }
    m_pModel->setAlarmInfo(m_groupMap);
    paintEditor(m_pModel->rowCount() - 1);
    m_FDtabelView->show();
    m_pBtnFDSave->show();
    drowTable();
}

void kvAlarmWidget::paintEditor(int lastRow)
{
    int rows = m_pModel->rowCount();
    if (lastRow < m_groupMap.size() - 1)
        --rows;
    for (int r = 0; r < rows; ++r) {
        // The policy box belongs to groups the operator may change ("CanDel"
        // not 0), wherever they stand; fixed groups show their policy as text.
        if (m_pModel->data(m_pModel->index(r, 3), Qt::EditRole).isValid())
            m_FDtabelView->openPersistentEditor(m_pModel->index(r, 3));
        for (int c : {0, 4, 1, 2})
            m_FDtabelView->openPersistentEditor(m_pModel->index(r, c));
        // The view marks a new line editor's whole text as chosen, as for an
        // edit the operator starts; these open on every row at once.
        if (auto *name = qobject_cast<QLineEdit *>(m_FDtabelView->indexWidget(m_pModel->index(r, 1))))
            name->deselect();
    }
}

void kvAlarmWidget::drowTable()
{
    const int height = groupTableHeight(m_groupMap.size(), m_tableAreaHeight);
    if (height > 0)
        m_FDtabelView->setFixedHeight(height);
}

void kvAlarmWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    m_tableAreaHeight = m_FDwidget->height();
    drowTable();
}
