#include "kvSceneSetup.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "httpObj.h"
#include "kvAISceneEnv.h"
#include "kvSceneDelegates.h"
#include "kvSceneHeaderViews.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace setuppage {
constexpr int kTextTitle = 1521;
constexpr int kTextAdMode = 1522;
constexpr int kTextKeepAspect = 1523;
constexpr int kTextDwell = 1524;
constexpr int kTextImage = 764;
constexpr int kTextChannel = 751;
constexpr int kTextGroup = 940;
constexpr int kTextDescribe = 2777;
constexpr int kTextApply = 788;
constexpr int kTextRefresh = 1231;
const char *const kSetPath = "/API/AI/Scenario/CC/Config/Set";

QSpacerItem *hSpacer() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

QLabel *label(QWidget *parent, const char *name, const char *text, int points = 0)
{
    auto *l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    if (points > 0) {
        QFont f = l->font();
        f.setPointSize(points);
        l->setFont(f);
    }
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(80, 25);
    return b;
}

void setupTable(QTableView *view, QAbstractItemModel *model, QAbstractItemDelegate *delegate, QHeaderView *header)
{
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setHorizontalHeader(header);
    view->verticalHeader()->hide();
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setFocusPolicy(Qt::NoFocus);
    view->setShowGrid(false);
}
} // namespace setuppage

kvSceneSetup::kvSceneSetup(QWidget *parent) : QWidget(parent)
{
    buildForm();
    init();
    createConnect();
}

kvSceneSetup::~kvSceneSetup()
{
    // The member pop-up is a top-level window editing the channel model.
    delete m_memberPopup.data();
}

void kvSceneSetup::buildForm()
{
    setObjectName(QStringLiteral("kvSceneSetup"));
    setWindowTitle(QStringLiteral("Form"));
    resize(693, 667);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    const QMargins m = grid->contentsMargins();
    grid->setContentsMargins(m.left(), m.top(), m.right(), 20);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout_3"));
    const QMargins cm = column->contentsMargins();
    column->setContentsMargins(10, cm.top(), cm.right(), 5);
    grid->addLayout(column, 0, 0);

    auto *row1 = new QHBoxLayout;
    row1->setObjectName(QStringLiteral("horizontalLayout"));
    row1->setContentsMargins(0, 5, row1->contentsMargins().right(), 8);
    m_labImageConfigration = setuppage::label(this, "m_labImageConfigration", "Image Configration", 20);
    row1->addWidget(m_labImageConfigration);
    row1->addItem(setuppage::hSpacer());
    column->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("horizontalLayout_4"));
    auto *settings = new QVBoxLayout;
    settings->setObjectName(QStringLiteral("verticalLayout"));
    auto *modes = new QHBoxLayout;
    modes->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_labADvertiseMode = setuppage::label(this, "m_labADvertiseMode", "ADvertise Mode");
    m_chkADvertiseMode = new QCheckBox(this);
    m_chkADvertiseMode->setObjectName(QStringLiteral("m_chkADvertiseMode"));
    m_labKeepAspectRatic = setuppage::label(this, "m_labKeepAspectRatic", "Keep Aspect Ratio");
    m_chkKeepAspectRatic = new QCheckBox(this);
    m_chkKeepAspectRatic->setObjectName(QStringLiteral("m_chkKeepAspectRatic"));
    modes->addWidget(m_labADvertiseMode);
    modes->addWidget(m_chkADvertiseMode);
    modes->addWidget(m_labKeepAspectRatic);
    modes->addWidget(m_chkKeepAspectRatic);
    modes->addItem(setuppage::hSpacer());
    settings->addLayout(modes);
    auto *dwell = new QHBoxLayout;
    dwell->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_labSEQ = setuppage::label(this, "m_labSEQ", "SEQ Dwell Time");
    m_sboxTime = new QSpinBox(this);
    m_sboxTime->setObjectName(QStringLiteral("m_sboxTime"));
    m_sboxTime->setStyleSheet(QStringLiteral("QSpinBox::up-button,QSpinBox::down-button{\n\twidth: 0px;\n}"));
    m_btnImage = setuppage::button(this, "m_btnImage", "Image");
    dwell->addWidget(m_labSEQ);
    dwell->addWidget(m_sboxTime);
    dwell->addWidget(m_btnImage);
    dwell->addItem(setuppage::hSpacer());
    settings->addLayout(dwell);
    row2->addLayout(settings);
    row2->addItem(setuppage::hSpacer());
    m_labDescribe = setuppage::label(this, "m_labDescribe", "", 9);
    m_labDescribe->setMinimumWidth(300);
    m_labDescribe->setMaximumWidth(300);
    m_labDescribe->setWordWrap(true);
    row2->addWidget(m_labDescribe);
    column->addLayout(row2);

    auto *row3 = new QHBoxLayout;
    row3->setObjectName(QStringLiteral("horizontalLayout_6"));
    row3->setContentsMargins(row3->contentsMargins().left(), 8, row3->contentsMargins().right(), 5);
    m_labChannel = setuppage::label(this, "m_labChannel", "Channel", 20);
    row3->addWidget(m_labChannel);
    row3->addItem(setuppage::hSpacer());
    column->addLayout(row3);
    m_tableViewChannel = new QTableView(this);
    m_tableViewChannel->setObjectName(QStringLiteral("m_tableViewChannel"));
    column->addWidget(m_tableViewChannel, 1);

    auto *row5 = new QHBoxLayout;
    row5->setObjectName(QStringLiteral("horizontalLayout_7"));
    row5->setContentsMargins(row5->contentsMargins().left(), 5, row5->contentsMargins().right(), 5);
    m_labGroup = setuppage::label(this, "m_labGroup", "Group", 20);
    row5->addWidget(m_labGroup);
    row5->addItem(setuppage::hSpacer());
    column->addLayout(row5);
    m_tableViewGroup = new QTableView(this);
    m_tableViewGroup->setObjectName(QStringLiteral("m_tableViewGroup"));
    column->addWidget(m_tableViewGroup, 1);

    auto *row7 = new QHBoxLayout;
    row7->setObjectName(QStringLiteral("horizontalLayout_5"));
    const QMargins r7 = row7->contentsMargins();
    row7->setContentsMargins(r7.left(), 5, r7.right(), r7.bottom());
    row7->addItem(setuppage::hSpacer());
    m_btnRefresh = setuppage::button(this, "m_btnRefresh", "Refresh");
    m_btnApply = setuppage::button(this, "m_btnApply", "Apply");
    row7->addWidget(m_btnRefresh);
    row7->addWidget(m_btnApply);
    column->addLayout(row7);
}

void kvSceneSetup::init()
{
    m_labImageConfigration->setText(LoadStringFromID(setuppage::kTextTitle));
    m_labADvertiseMode->setText(LoadStringFromID(setuppage::kTextAdMode));
    m_labKeepAspectRatic->setText(LoadStringFromID(setuppage::kTextKeepAspect));
    m_labSEQ->setText(LoadStringFromID(setuppage::kTextDwell));
    m_btnImage->setText(LoadStringFromID(setuppage::kTextImage));
    m_labChannel->setText(LoadStringFromID(setuppage::kTextChannel));
    m_labGroup->setText(LoadStringFromID(setuppage::kTextGroup));
    m_labDescribe->setText(LoadStringFromID(setuppage::kTextDescribe));
    m_btnApply->setText(LoadStringFromID(setuppage::kTextApply));
    m_btnRefresh->setText(LoadStringFromID(setuppage::kTextRefresh));
    for (QLabel *l : {m_labImageConfigration, m_labChannel, m_labGroup})
        l->setStyleSheet(QStringLiteral("font-size: 20px;"));
    m_labDescribe->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    m_sboxTime->setRange(kvsceneconfig::kSeqTimeMin, kvsceneconfig::kSeqTimeMax);
    m_sboxTime->setToolTip(QStringLiteral("Range: 3~65535"));

    m_groupModel = new kvSceneGroupModel;
    m_groupModel->setParent(this);
    m_groupDelegate = new kvSceneGroupDelegate;
    m_groupDelegate->setParent(this);
    m_groupHeader = new sceneGroupHeaderView(Qt::Horizontal, m_tableViewGroup);
    setuppage::setupTable(m_tableViewGroup, m_groupModel, m_groupDelegate, m_groupHeader);
    m_tableViewGroup->verticalHeader()->setDefaultSectionSize(kGroupRowHeight);

    m_channelModel = new kvSceneChannelModel;
    m_channelModel->setParent(this);
    m_channelDelegate = new kvSceneChannelDelegate;
    m_channelDelegate->setParent(this);
    m_channelHeader = new sceneChannelHeaderView(Qt::Horizontal, m_tableViewChannel);
    setuppage::setupTable(m_tableViewChannel, m_channelModel, m_channelDelegate, m_channelHeader);

    setBtnState(false);
    for (QWidget *w : std::initializer_list<QWidget *>{m_tableViewChannel, m_tableViewGroup, m_channelHeader,
                                                       m_groupHeader, m_sboxTime})
        w->setObjectName(QStringLiteral("aiscene"));
}

void kvSceneSetup::createConnect()
{
    connect(m_btnApply, &QPushButton::clicked, this, &kvSceneSetup::saveCCSetup);
    connect(m_btnImage, &QPushButton::clicked, this, &kvSceneSetup::imageBtnClicked);
    connect(m_btnRefresh, &QPushButton::clicked, this, &kvSceneSetup::getParamConfig);
    connect(m_channelHeader, &sceneChannelHeaderView::changeEnableStateSig, m_channelModel,
            &kvSceneChannelModel::changeEnableStateSlot);
    connect(m_groupHeader, &sceneGroupHeaderView::changeEnableStateSig, m_groupModel,
            &kvSceneGroupModel::changeEnableStateSlot);
    connect(m_groupHeader, &sceneGroupHeaderView::changeTypeSig, m_groupModel, &kvSceneGroupModel::changeTypeSlot);
    connect(m_groupDelegate, &kvSceneGroupDelegate::groupAddCamera, this, &kvSceneSetup::setPopupWidgetData);
    connect(m_groupDelegate, &kvSceneGroupDelegate::groupAlarmSetup, this, &kvSceneSetup::groupAlarmSetupSlot);
    connect(m_groupDelegate, &kvSceneGroupDelegate::getspin, m_groupModel, &kvSceneGroupModel::changeqspin);
    connect(m_groupDelegate, &kvSceneGroupDelegate::gettimeedit, m_groupModel, &kvSceneGroupModel::changeTimeedit);
    connect(m_groupDelegate, &kvSceneGroupDelegate::getcombobox, m_groupModel, &kvSceneGroupModel::changeCombobox);
    connect(m_chkADvertiseMode, &QCheckBox::stateChanged, this, &kvSceneSetup::configChangeSlot);
    connect(m_chkKeepAspectRatic, &QCheckBox::stateChanged, this, &kvSceneSetup::configChangeSlot);
    connect(m_sboxTime, QOverload<int>::of(&QSpinBox::valueChanged), this, &kvSceneSetup::configChangeSlot);
    connect(m_channelDelegate, &kvSceneChannelDelegate::channelCCSetupSig, this, &kvSceneSetup::channelCCSetupSlot);
    connect(m_channelDelegate, &kvSceneChannelDelegate::channelCCAlarmSig, this, &kvSceneSetup::channelCCAlarmSlot);
    connect(m_channelDelegate, &kvSceneChannelDelegate::getspin, m_channelModel, &kvSceneChannelModel::changeqspin);
}

void kvSceneSetup::setCurDevice(DeviceIteminfo *device)
{
    m_curDevice = device;
    m_channelModel->setCurDevice(device);
}

void kvSceneSetup::setBtnState(bool on)
{
    m_btnImage->setEnabled(on);
    m_btnApply->setEnabled(on);
    m_btnRefresh->setEnabled(on);
}

void kvSceneSetup::clearData()
{
    m_adSwitch = false;
    m_adDisplayMode = false;
    m_adSeqTime = 0;
    for (kvSceneTableModel *model : std::initializer_list<kvSceneTableModel *>{m_groupModel, m_channelModel}) {
        model->rangeMap.clear();
        model->valueMap.clear();
        model->resetModel();
    }
    // With their signals on: the group view learns the cleared settings
    // while the old device is still set.
    m_chkADvertiseMode->setChecked(false);
    m_chkKeepAspectRatic->setChecked(false);
    m_sboxTime->setValue(kvsceneconfig::kSeqTimeMin);
    setBtnState(false);
}

void kvSceneSetup::analysisRange(QJsonObject reply) { kvsceneconfig::readRange(reply, &m_rangeMap); }

void kvSceneSetup::analysisValue(QJsonObject reply)
{
    kvsceneconfig::Values values;
    if (!kvsceneconfig::readValues(reply, &values))
        return;
    m_adSwitch = values.ad.adSwitch;
    m_adDisplayMode = values.ad.displayMode;
    m_adSeqTime = values.ad.seqTime;
    emit imageConfigChange(m_adSwitch, m_adDisplayMode, m_adSeqTime);
    emit setgroupType(values.groupTypes);
    m_valueMap = values.items;
}

void kvSceneSetup::updateInterface()
{
    m_channelModel->rangeMap = m_rangeMap.value(kvsceneconfig::kChannel);
    m_groupModel->rangeMap = m_rangeMap.value(kvsceneconfig::kGroup);
    m_channelModel->valueMap = m_valueMap.value(kvsceneconfig::kChannel);
    m_groupModel->valueMap = m_valueMap.value(kvsceneconfig::kGroup);
    m_groupModel->resetModel();
    m_channelModel->resetModel();
    paintEditor();
    setBtnState(true);

    const QSignalBlocker b1(m_chkADvertiseMode);
    const QSignalBlocker b2(m_chkKeepAspectRatic);
    const QSignalBlocker b3(m_sboxTime);
    m_chkADvertiseMode->setChecked(m_adSwitch);
    m_chkKeepAspectRatic->setChecked(!m_adDisplayMode);
    m_sboxTime->setValue(m_adSeqTime);
}

void kvSceneSetup::paintEditor()
{
    const int channels = m_channelModel->rowCount();
    for (int r = 0; r < channels; ++r) {
        for (int c : {1, 2})
            m_tableViewChannel->openPersistentEditor(m_channelModel->index(r, c));
    }
    const int groups = m_groupModel->rowCount();
    for (int r = 0; r < groups; ++r) {
        for (int c = 2; c <= 6; ++c)
            m_tableViewGroup->openPersistentEditor(m_groupModel->index(r, c));
    }
    if (channels > 0)
        ClearTableFocus(m_tableViewChannel);
    if (groups > 0)
        ClearTableFocus(m_tableViewGroup);
}

void kvSceneSetup::ClearTableFocus(QTableView *view)
{
    if (!view)
        return;
    for (QSpinBox *box : view->findChildren<QSpinBox *>()) {
        if (auto *edit = box->findChild<QLineEdit *>())
            edit->deselect();
    }
}

void kvSceneSetup::configChangeSlot()
{
    if (!m_curDevice)
        return;
    m_adDisplayMode = !m_chkKeepAspectRatic->isChecked();
    m_adSwitch = m_chkADvertiseMode->isChecked();
    m_adSeqTime = m_sboxTime->value();
    emit imageConfigChange(m_adSwitch, m_adDisplayMode, m_adSeqTime);
}

void kvSceneSetup::saveCCSetup()
{
    if (!m_curDevice)
        return;
    const kvsceneconfig::SetBody set =
        kvsceneconfig::buildSetBody(advertising(), m_channelModel->valueMap, m_groupModel->valueMap);
    if (set.refusedText != 0) {
        kvaiscene::message(LoadStringFromID(set.refusedText), false);
        return;
    }
    emit setgroupType(set.groupTypes);
    m_valueMap.insert(kvsceneconfig::kGroup, m_groupModel->valueMap);
    m_valueMap.insert(kvsceneconfig::kChannel, m_channelModel->valueMap);
    httpObj *http = m_curDevice->m_httpObj;
    if (!http)
        return;
    if (http->postAPI(QString::fromLatin1(setuppage::kSetPath), set.body, kSetMessageType, kSetTimeoutSec, -1))
        kvaiscene::startBusy(this, kBusySeconds);
}
