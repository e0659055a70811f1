/*
 * Builds the four tabs in code, connects their widgets to the linkage, schedule, arming and
 * speaker objects, and keeps the arming rows in step with the devices. The constructor sets the
 * order: setupForm fills m_ui, the Init methods follow, and CreateConnection links what exists by
 * then. After that, control comes in through signals and events. User input goes to the models or
 * to the page's slots, while device and tree changes either rebuild the arming rows through
 * updataDevLogin or take out a single device.
 */
#include "AlarmConfigPage.h"

#include "KvAlarmLinkDelegate.h"
#include "KvAlarmPageEnv.h"
#include "KvAppSettingItem.h"
#include "KvEquipmentHeadView.h"
#include "KvEquipmentModel.h"
#include "KvFaceDevBtn.h"
#include "KvScheduleDelegate.h"
#include "KvScheduleModel.h"
#include "kvAlarmSpkAudioConfig.h"
#include "kvAlarmSpkTableView.h"
#include "KvXPComboBox.h"
#include "kvArmingModel.h"
#include "kvBaseLineEdit.h"
#include "kvDevTreeView.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "DeviceIteminfo.h"
#include "KvAlarmConfigBtn.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The parent owns the button. The object name is what style sheets and findChild look for, and the
// text stays empty here. The sizes are minimums, so a layout can still make the button larger.
QPushButton *pageButton(QWidget *parent, const char *name, int w, int h)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(w, h);
    return b;
}

QFrame *hLine(QWidget *parent, const char *name)
{
    auto *l = new QFrame(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Plain);
    l->setLineWidth(1);
    return l;
}

// The framed column of a filter field above a device tree (linkage and speaker tabs).
QFrame *treeColumn(QWidget *parent, const char *frameName, const char *editName, const char *treeName,
                   const QMargins &margins, kvBaseLineEdit *&edit, kvDevTreeView *&tree)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(frameName));
    frame->setFixedWidth(270);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto *col = new QVBoxLayout(frame);
    col->setSpacing(3);
    col->setContentsMargins(margins);
    // edit and tree are references to the caller's pointers, so these assignments fill the
    // AlarmConfigPageUi fields directly. The frame owns both widgets.
    edit = new kvBaseLineEdit(frame);
    edit->setObjectName(QLatin1String(editName));
    tree = new kvDevTreeView(frame);
    tree->setObjectName(QLatin1String(treeName));
    col->addWidget(edit);
    col->addWidget(tree);
    return frame;
}

// Asks the hook in env() first, then the saved setting, and falls back to 1. The hook may be
// unset, so it is tested before the call. A settings store without the key gives 1 as well.
unsigned languageCurrent()
{
    if (kvalarmpage::env().languageCurrent)
        return kvalarmpage::env().languageCurrent();
    if (QSettings *s = KvAppSettingItemBase::settings())
        return s->value(QStringLiteral("function-customize/LanguageCurrent"), 1u).toUInt();
    return 1;
}

} // namespace

AlarmConfigPage::AlarmConfigPage(QWidget *parent)
    : QFrame(parent)
    , m_ui(new AlarmConfigPageUi)
{
    // Has to come first: the fields of m_ui are null until setupForm has run.
    setupForm();
    InitAlarmList();
    InitLinkage();
    InitSchedule();
    InitSpeaker();
    // The model, delegate, header and search action members start as null, so the steps that
    // create them must come before this line.
    CreateConnection();
    m_ui->tabWidget->setStyleSheet(QStringLiteral("QTabBar::tab{min-width:200}"));
    applyBackground();
    // The speaker tab was added last, so it has index 3 and the other tabs keep their indexes when
    // it goes. removeTab does not delete the page widget, so the speaker pointers in m_ui and the
    // connections made above stay valid.
    if (!kvalarmpage::editions().ipSpeakers)
        m_ui->tabWidget->removeTab(m_ui->tabWidget->count() - 1);
    // Language 4 raises the minimum width of the four linkage buttons from 70 to 80.
    if (languageCurrent() == kWideLanguage) {
        for (QPushButton *b : {m_ui->m_btnAllOn, m_ui->m_btnAllOff, m_ui->m_btnReset, m_ui->m_btnSave})
            b->setMinimumWidth(kWideButtonWidth);
    }
    m_pLinkModel->analyseDataChange();
}

// Deleting m_ui frees just the struct of pointers. The widgets belong to their Qt parents and are
// destroyed by the base class after this body has run, so nothing called from then on may use
// m_ui.
AlarmConfigPage::~AlarmConfigPage()
{
    delete m_pDevProxy;
    delete m_pSpeakerProxy;
    delete m_ui;
}

void AlarmConfigPage::setupForm()
{
    AlarmConfigPageUi &ui = *m_ui;
    setObjectName(QStringLiteral("AlarmConfigPage"));
    resize(1201, 456);
    auto *pageLayout = new QHBoxLayout(this);
    pageLayout->setObjectName(QStringLiteral("horizontalLayout_6"));
    ui.tabWidget = new QTabWidget(this);
    ui.tabWidget->setObjectName(QStringLiteral("tabWidget"));
    pageLayout->addWidget(ui.tabWidget);

    // Linkage tab.
    ui.tabLinkage = new QWidget;
    ui.tabLinkage->setObjectName(QStringLiteral("tabLinkage"));
    auto *linkRow = new QHBoxLayout(ui.tabLinkage);
    linkRow->setContentsMargins(1, 6, 6, 6);
    ui.frame = treeColumn(ui.tabLinkage, "frame", "m_FilterDevTreeEdit", "m_pDevTreeView", QMargins(0, 0, 0, 0),
                          ui.m_FilterDevTreeEdit, ui.m_pDevTreeView);
    linkRow->addWidget(ui.frame);
    auto *linkCol = new QVBoxLayout;
    auto *typeRow = new QHBoxLayout;
    ui.m_pLabType = new QLabel(ui.tabLinkage);
    ui.m_pLabType->setObjectName(QStringLiteral("m_pLabType"));
    ui.m_pComboxAlarm = new KvXPComboBox(ui.tabLinkage);
    ui.m_pComboxAlarm->setObjectName(QStringLiteral("m_pComboxAlarm"));
    ui.m_pComboxAlarm->setMinimumSize(300, 30);
    ui.m_btnAllOn = pageButton(ui.tabLinkage, "m_btnAllOn", kButtonWidth, 30);
    ui.m_btnAllOff = pageButton(ui.tabLinkage, "m_btnAllOff", kButtonWidth, 30);
    ui.m_btnReset = pageButton(ui.tabLinkage, "m_btnReset", kButtonWidth, 30);
    ui.m_btnSave = pageButton(ui.tabLinkage, "m_btnSave", kButtonWidth, 30);
    ui.m_FilterLinkEdit = new kvBaseLineEdit(ui.tabLinkage);
    ui.m_FilterLinkEdit->setObjectName(QStringLiteral("m_FilterLinkEdit"));
    ui.m_FilterLinkEdit->setFixedSize(190, 30);
    typeRow->addWidget(ui.m_pLabType);
    typeRow->addWidget(ui.m_pComboxAlarm);
    for (QPushButton *b : {ui.m_btnAllOn, ui.m_btnAllOff, ui.m_btnReset, ui.m_btnSave})
        typeRow->addWidget(b);
    typeRow->addStretch();
    typeRow->addWidget(ui.m_FilterLinkEdit);
    ui.m_pLinkTableView = new QTableView(ui.tabLinkage);
    ui.m_pLinkTableView->setObjectName(QStringLiteral("m_pLinkTableView"));
    linkCol->addLayout(typeRow);
    linkCol->addWidget(ui.m_pLinkTableView);
    linkRow->addLayout(linkCol);
    // addTab takes ownership of the page, which was created without a parent. The order of the
    // four addTab calls fixes the indexes 0 to 3 that kLinkageTab and kSpeakerTab stand for.
    ui.tabWidget->addTab(ui.tabLinkage, QString());

    // Schedule tab.
    ui.tabSchedule = new QWidget;
    ui.tabSchedule->setObjectName(QStringLiteral("tabSchedule"));
    auto *schCol = new QVBoxLayout(ui.tabSchedule);
    auto *schRow = new QHBoxLayout;
    schRow->setContentsMargins(6, 0, 6, 0);
    ui.m_btnAdd = pageButton(ui.tabSchedule, "m_btnAdd", kButtonWidth, 30);
    ui.m_btnDelete = pageButton(ui.tabSchedule, "m_btnDelete", kButtonWidth, 30);
    schRow->addWidget(ui.m_btnAdd);
    schRow->addWidget(ui.m_btnDelete);
    schRow->addStretch();
    ui.m_pSchTableView = new QTableView(ui.tabSchedule);
    ui.m_pSchTableView->setObjectName(QStringLiteral("m_pSchTableView"));
    schCol->addLayout(schRow);
    schCol->addWidget(ui.m_pSchTableView);
    ui.tabWidget->addTab(ui.tabSchedule, QString());

    // Arming tab.
    ui.tabArming = new QWidget;
    ui.tabArming->setObjectName(QStringLiteral("tabArming"));
    auto *armGrid = new QGridLayout(ui.tabArming);
    auto *armRow = new QHBoxLayout;
    ui.m_pBtnDisarmAll = pageButton(ui.tabArming, "m_pBtnDisarmAll", 80, 30);
    ui.m_pBtnArmAll = pageButton(ui.tabArming, "m_pBtnArmAll", 80, 30);
    ui.m_pBtnRefresh = pageButton(ui.tabArming, "m_pBtnRefresh", 80, 30);
    ui.m_FilterEdit = new kvBaseLineEdit(ui.tabArming);
    ui.m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    ui.m_FilterEdit->setMinimumHeight(30);
    ui.m_FilterEdit->setMaximumWidth(300);
    for (QPushButton *b : {ui.m_pBtnDisarmAll, ui.m_pBtnArmAll, ui.m_pBtnRefresh})
        armRow->addWidget(b);
    armRow->addStretch();
    armRow->addWidget(ui.m_FilterEdit);
    ui.tableView = new QTableView(ui.tabArming);
    ui.tableView->setObjectName(QStringLiteral("tableView"));
    armGrid->addLayout(armRow, 0, 0);
    armGrid->addWidget(ui.tableView, 1, 0);
    ui.tabWidget->addTab(ui.tabArming, QString());

    // Speaker tab.
    ui.tabSpeaker = new QWidget;
    ui.tabSpeaker->setObjectName(QStringLiteral("tabSpeaker"));
    auto *spkRow = new QHBoxLayout(ui.tabSpeaker);
    spkRow->setSpacing(9);
    // The left margin is read back from the layout, so just the other three sides are forced to 0.
    spkRow->setContentsMargins(spkRow->contentsMargins().left(), 0, 0, 0);
    ui.frame_2 = treeColumn(ui.tabSpeaker, "frame_2", "m_FilterSpeakerTreeEdit", "m_pSpeakerTreeView",
                            QMargins(0, 9, 0, 9), ui.m_FilterSpeakerTreeEdit, ui.m_pSpeakerTreeView);
    spkRow->addWidget(ui.frame_2);
    auto *frameSpeaker = new QFrame(ui.tabSpeaker);
    frameSpeaker->setObjectName(QStringLiteral("frameSpeaker"));
    frameSpeaker->setFrameShape(QFrame::StyledPanel);
    frameSpeaker->setFrameShadow(QFrame::Raised);
    auto *spkOuter = new QVBoxLayout(frameSpeaker);
    spkOuter->setSpacing(6);
    spkOuter->setContentsMargins(0, 0, 0, 0);
    auto *spkInner = new QVBoxLayout;
    auto *pageButtons = new QVBoxLayout;
    pageButtons->setSpacing(0);
    pageButtons->setContentsMargins(20, pageButtons->contentsMargins().top(), 20, pageButtons->contentsMargins().bottom());
    auto *btnRow = new QHBoxLayout;
    btnRow->setSpacing(15);
    btnRow->setContentsMargins(btnRow->contentsMargins().left(), 9, btnRow->contentsMargins().right(),
                               btnRow->contentsMargins().bottom());
    btnRow->addSpacing(20);
    ui.m_pBtnIpcConfig = new KvFaceDevBtn(frameSpeaker);
    ui.m_pBtnIpcConfig->setObjectName(QStringLiteral("m_pBtnIpcConfig"));
    ui.m_pBtnAudioConfig = new KvFaceDevBtn(frameSpeaker);
    ui.m_pBtnAudioConfig->setObjectName(QStringLiteral("m_pBtnAudioConfig"));
    for (KvFaceDevBtn *b : {ui.m_pBtnIpcConfig, ui.m_pBtnAudioConfig}) {
        b->setMinimumSize(75, 25);
        btnRow->addWidget(b);
    }
    btnRow->addStretch();
    pageButtons->addLayout(btnRow);
    pageButtons->addWidget(hLine(frameSpeaker, "line"));
    spkInner->addLayout(pageButtons);
    ui.stackedWidget = new QStackedWidget(frameSpeaker);
    ui.stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // One stack page per speaker view.
    auto addSpeakerPage = [&ui](const char *pageName, const char *viewName, QWidget *view) {
        // The view arrives without a parent and gets stackPage as one, and the stack then takes
        // over stackPage, so both are freed with the form. Each call takes the next index in the
        // stack.
        auto *stackPage = new QWidget;
        stackPage->setObjectName(QLatin1String(pageName));
        auto *grid = new QGridLayout(stackPage);
        grid->setContentsMargins(25, 6, 25, 6);
        view->setParent(stackPage);
        view->setObjectName(QLatin1String(viewName));
        grid->addWidget(view);
        ui.stackedWidget->addWidget(stackPage);
    };
    ui.m_pSpeakerTableView = new kvAlarmSpkTableView;
    ui.m_pSpeakerAudioConfig = new kvAlarmSpkAudioConfig;
    // Index 0 is the table view and index 1 the audio settings. The refresh and save handlers in
    // CreateConnection test for index 1, so swapping these two calls would make the buttons act on
    // the hidden view.
    addSpeakerPage("page", "m_pSpeakerTableView", ui.m_pSpeakerTableView);
    addSpeakerPage("page_2", "m_pSpeakerAudioConfig", ui.m_pSpeakerAudioConfig);
    spkInner->addWidget(ui.stackedWidget);
    auto *saveGrid = new QGridLayout;
    saveGrid->setHorizontalSpacing(20);
    saveGrid->setVerticalSpacing(9);
    saveGrid->setContentsMargins(20, saveGrid->contentsMargins().top(), 20, 15);
    // Spans the four columns of the row below: spacer, two buttons, spacer. The equal expanding
    // spacers keep the buttons centred.
    saveGrid->addWidget(hLine(frameSpeaker, "line_2"), 0, 0, 1, 4);
    ui.m_btnRefresh = pageButton(frameSpeaker, "m_btnRefresh", kButtonWidth, 30);
    ui.m_btnSaveSpk = pageButton(frameSpeaker, "m_btnSaveSpk", kButtonWidth, 30);
    saveGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding), 1, 0);
    saveGrid->addWidget(ui.m_btnRefresh, 1, 1);
    saveGrid->addWidget(ui.m_btnSaveSpk, 1, 2);
    saveGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding), 1, 3);
    spkInner->addLayout(saveGrid);
    spkOuter->addLayout(spkInner);
    spkRow->addWidget(frameSpeaker);
    ui.tabWidget->addTab(ui.tabSpeaker, QString());

    ui.tabWidget->setCurrentIndex(kLinkageTab);
    ui.stackedWidget->setCurrentIndex(0);
}

// The first edition flag that is set wins, in the order graphite, charcoal, orange, silver. With
// graphite and silver both set the colour is 119, 119, 119; with none set the light 214, 226, 236
// stays.
void AlarmConfigPage::applyBackground()
{
    const kvalarmpage::Editions e = kvalarmpage::editions();
    QColor colour(214, 226, 236);
    if (e.graphite)
        colour = QColor(119, 119, 119);
    else if (e.charcoal)
        colour = QColor(73, 73, 73);
    else if (e.orange)
        colour = QColor(242, 225, 207);
    else if (e.silver)
        colour = QColor(185, 185, 185);
    // A child widget does not fill its background from the palette by default, so without this
    // flag the colour set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, colour);
    setPalette(pal);
}

// Must run once only: a second run would double the connections, and one click would then act
// twice. The lambdas take the page as their context object, so Qt disconnects them when the page
// is destroyed.
void AlarmConfigPage::CreateConnection()
{
    AlarmConfigPageUi &ui = *m_ui;
    // Header and model inform each other: a change in the rows updates the header's check state,
    // and a change in the header goes back to the rows. The linkage table below has the same pair.
    connect(m_pScheduleModel, &KvScheduleModel::checkStateToHeaderView, m_pScheduleHead,
            &KvEquipmentHeadView::onCheckStateChangeToTable);
    connect(m_pScheduleHead, &KvEquipmentHeadView::checkStateChange, m_pScheduleModel, &KvScheduleModel::onCheckStateChange);
    connect(m_pLinkSearchAction, &QAction::triggered, this, &AlarmConfigPage::SearchFilter);
    connect(ui.m_FilterLinkEdit, &QLineEdit::textChanged, this, &AlarmConfigPage::SearchFilter);
    connect(m_pDevSearchAction, &QAction::triggered, this, &AlarmConfigPage::SearchFilter);
    connect(m_pSpeakerSearchAction, &QAction::triggered, this, &AlarmConfigPage::SearchFilter);
    connect(ui.m_FilterDevTreeEdit, &QLineEdit::textChanged, this, &AlarmConfigPage::SearchFilter);
    connect(m_pScheduleDelegate, &KvScheduleDelegate::OperateReq, this, &AlarmConfigPage::OperateRsp);
    connect(ui.m_btnAdd, &QPushButton::clicked, this, &AlarmConfigPage::AddScheduleInfo);
    connect(ui.m_btnDelete, &QPushButton::clicked, this, &AlarmConfigPage::delSelectInfo);
    connect(m_pLinkDelegate, &KvAlarmLinkDelegate::AlarmChange, m_pLinkModel, &kvAlarmLinkModel::AlarmRowChange);
    connect(m_pLinkHead, &KvAlarmHeadView::AlarmChange, m_pLinkModel, &kvAlarmLinkModel::AlarmColumnChange);
    connect(m_pLinkHead, &KvAlarmHeadView::checkStateChange, m_pLinkModel, &kvAlarmLinkModel::CheckColumnChange);
    connect(m_pLinkModel, &kvAlarmLinkModel::checkStateToHeaderView, m_pLinkHead, &KvAlarmHeadView::onCheckStateChangeToTable);
    connect(ui.m_btnAllOn, &QPushButton::clicked, m_pLinkModel, &kvAlarmLinkModel::AlarmAllOn);
    connect(ui.m_btnAllOff, &QPushButton::clicked, m_pLinkModel, &kvAlarmLinkModel::AlarmAllOff);
    connect(ui.m_btnReset, &QPushButton::clicked, m_pLinkModel, &kvAlarmLinkModel::RefreshAlarmConfig);
    connect(ui.m_btnSave, &QPushButton::clicked, m_pLinkModel, &kvAlarmLinkModel::SaveAlarmConfig);
    connect(ui.m_pDevTreeView, &kvDevTreeView::showDevChannel, m_pLinkModel, &kvAlarmLinkModel::updateDevChannel);
    // currentIndexChanged may be overloaded, so the int form is named. Choosing another alarm type
    // runs the same RefreshAlarmConfig as the reset button.
    connect(ui.m_pComboxAlarm, QOverload<int>::of(&QComboBox::currentIndexChanged), m_pLinkModel,
            &kvAlarmLinkModel::RefreshAlarmConfig);
    connect(m_pTypeSearchEdit, &QLineEdit::textChanged, this, &AlarmConfigPage::SearchFilter);
    connect(ui.m_FilterSpeakerTreeEdit, &QLineEdit::textChanged, this, &AlarmConfigPage::SearchFilter);
    connect(m_pLinkDelegate, &KvAlarmLinkDelegate::setAIGroupReq, this, &AlarmConfigPage::setAIGroup);
    connect(ui.m_pBtnIpcConfig, &KvFaceDevBtn::btnClicked, this, &AlarmConfigPage::switchPage);
    connect(ui.m_pBtnAudioConfig, &KvFaceDevBtn::btnClicked, this, &AlarmConfigPage::switchPage);
    // The stack's current page decides which view is refreshed. The save handler below makes the
    // same test, so both buttons act on the view the user sees.
    connect(ui.m_btnRefresh, &QPushButton::clicked, this, [this] {
        if (m_ui->stackedWidget->currentIndex() == 1)
            m_ui->m_pSpeakerAudioConfig->refreshWidget();
        else
            m_ui->m_pSpeakerTableView->refreshTable();
    });
    connect(ui.m_btnSaveSpk, &QPushButton::clicked, this, [this] {
        if (m_ui->stackedWidget->currentIndex() == 1)
            m_ui->m_pSpeakerAudioConfig->saveChange();
        else
            m_ui->m_pSpeakerTableView->saveChange();
    });
    connect(ui.m_pSpeakerTreeView, &kvDevTreeView::showSpeakerDev, this, &AlarmConfigPage::onSpeakerChosen);
    // May be null; the page is then built without the device signals.
    KvEquipmentModel *devices = kvalarmpage::devices();
    if (devices) {
        // A deletion passes false for onlyWhenOffline and also takes the device out of the arming
        // rows at once. The connection change below passes true and leaves the arming rows to the
        // coalesced rebuild.
        connect(devices, &KvEquipmentModel::delDevForVMSOpReq, this, [this](quint64 id) {
            speakerGone(id, false);
            armingDeviceGone(id);
        });
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this, [this](quint64 id) { speakerGone(id, true); });
    }
    connect(m_pArmSearchAction, &QAction::triggered, this, &AlarmConfigPage::onArmSearchFilter);
    connect(ui.m_FilterEdit, &QLineEdit::textChanged, this, &AlarmConfigPage::onArmSearchFilter);
    connect(ui.m_pBtnDisarmAll, &QPushButton::clicked, this, &AlarmConfigPage::onAllDisarmClicked);
    connect(ui.m_pBtnArmAll, &QPushButton::clicked, this, &AlarmConfigPage::onAllArmClicked);
    connect(m_pArmingDelegate, &kvArmingDelegate::setModelDatesig, m_pArmingModel, &kvArmingModel::setdataChange);
    // Goes through m_armingRebuild instead of calling updataDevLogin directly, because many
    // devices can change state together. The id is dropped, as the rebuild is not for one device.
    if (devices)
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this, [this] { m_armingRebuild.request(); });
    // A device added, removed or renamed in the tree changes the arming rows
    // at once; the rebuild also answers the connection changes before it.
    if (kvTreeModel *tree = kvalarmpage::tree())
        connect(tree, &kvTreeModel::UpdataConfig, this, [this] {
            m_armingRebuild.answered();
            updataDevLogin(0);
        });
    connect(ui.m_pBtnRefresh, &QPushButton::clicked, this, &AlarmConfigPage::refreshArmInfo);
}

// The search calls deviceId() on the listed devices, so the deleted one must still exist when this
// runs, and so must the others. An id that is not listed changes nothing.
void AlarmConfigPage::armingDeviceGone(quint64 id)
{
    // The arming rows keep their devices by address: a deleted device leaves
    // them at once, whenever the next rebuild comes.
    if (!m_pArmingModel)
        return;
    QList<DeviceIteminfo *> rows = m_pArmingModel->devices();
    const int before = rows.size();
    // remove_if moves the kept pointers to the front in their old order and erase cuts off the
    // rest. The DeviceIteminfo objects themselves are not deleted.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [id](DeviceIteminfo *d) { return d->deviceId() == id; }),
               rows.end());
    if (rows.size() == before)
        return;
    m_pArmingModel->InitDevice(rows);
    // Takes the row count after the removal: with 5 rows and one device deleted, the model is set
    // up again with 4 and openSwitches gets 4.
    openSwitches(rows.size());
}

// Reacts to events of two table viewports and the type search field but never swallows one: each
// path ends in QObject::eventFilter, which returns false. The table pointers are used without a
// check, so setupForm must have run before the filter is installed.
bool AlarmConfigPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->m_pLinkTableView->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            // localPos can hold fractions of a pixel, while indexAt takes whole ones; 12.6 becomes
            // 13.
            const QPoint at(int(std::round(me->localPos().x())), int(std::round(me->localPos().y())));
            // A left click on the area without cells leaves the table with no current cell.
            if (!m_ui->m_pLinkTableView->indexAt(at).isValid())
                m_ui->m_pLinkTableView->setCurrentIndex(QModelIndex());
        }
    } else if (watched == m_ui->m_pSchTableView->viewport()
               && (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave || event->type() == QEvent::Show)) {
        QWidget *vp = m_ui->m_pSchTableView->viewport();
        // Leave and Show carry no mouse position, so the cursor's global position is mapped into
        // the viewport for all three event types.
        const QModelIndex at = m_ui->m_pSchTableView->indexAt(vp->mapFromGlobal(QCursor::pos()));
        if (at.isValid()) {
            m_bHoverCleared = false;
        } else {
            QApplication::restoreOverrideCursor();
            // Mouse moves over the empty area come in a stream. The flag lets clearIconState run
            // for the first of them and not again until the cursor has been over a cell.
            if (!m_bHoverCleared) {
                m_bHoverCleared = true;
                if (m_pScheduleModel)
                    m_pScheduleModel->clearIconState();
            }
        }
    } else if (watched == m_pTypeSearchEdit) {
        // Clearing the field emits textChanged if it held text, and that runs SearchFilter, so the
        // last search does not remain for the next opening.
        if (event->type() == QEvent::Hide)
            m_pTypeSearchEdit->clear();
        else if (event->type() == QEvent::Show && m_pTypeListWidget->window())
            m_pTypeListWidget->window()->activateWindow();
    }
    return QObject::eventFilter(watched, event);
}

void AlarmConfigPage::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Rebuilds the arming rows at each showing, so they do not depend on what was noticed while
    // the page was hidden.
    updataDevLogin(0);
}

void AlarmConfigPage::hideEvent(QHideEvent *event)
{
    // A popup menu is a window of its own and would not go away with the page, so both are hidden
    // first. Either member may be null.
    if (m_pLinkDelegate)
        m_pLinkDelegate->hideMenu();
    if (m_pLinkHead)
        m_pLinkHead->hideheadMenu();
    QFrame::hideEvent(event);
}
