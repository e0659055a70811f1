/*
 * Builds a panel for camera movement, lens and presets and turns its input into signals with a
 * command number, a press flag and the speed. Presets have two displays: a fixed table, and a
 * model for foreign devices that setOnvifPreset fills; m_bOnvifDev decides which one the result
 * reports change. A preset button just emits a request, and its row changes when presetEditSuccess
 * or presetDeleteSuccess is called. analyPTZData shows the controls that a device names, and
 * setDisable locks the panel.
 */
#include "PTZControlWidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvPreviewEnv.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PTZPushButton.h"
#include "PtzLensModes.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "presetCruiseDelegate.h"
#include "presetCruiseModel.h"

#include <QCheckBox>
#include <QSettings>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFont>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ptz_panel {
constexpr int kMaxPanelSpeed = 100;
constexpr int kMaxRenameLength = 16;
constexpr int kTextPresetLetters = 1255;
constexpr int kTextPresetBytes = 4551;
constexpr int kRenameMessageMs = 3000;
constexpr int kAskDeletePreset = 23;
// Clear all removes every preset, not a selection: a question of its own.
constexpr int kAskClearAllPresets = 4131;

KvClientSvgPushBtn *panelImageButton(QWidget *parent, const char *image, int tip, int size)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(image)), QString(), 4, 2);
    b->setToolTip(LoadStringFromID(tip));
    b->setFixedSize(size, size);
    return b;
}
} // namespace ptz_panel

using namespace ptz_panel;

PTZControlWidget::PTZControlWidget(QWidget *parent) : QWidget(parent)
{
    setupUi();
}

PTZControlWidget::~PTZControlWidget() = default;

int PTZControlWidget::speed() const { return ptzhorizontalSlider->value(); }
// Guards the lens, cruise and single-preset requests. The slider starts with 1 to 100, but
// analyPTZData can give it another range; while its value is above 100, none of these requests
// goes out.
bool PTZControlWidget::speedOk() const { return speed() >= 0 && speed() <= kMaxPanelSpeed; }

// Creates the widgets, hides what the edition does not use and connects the signals last, so the
// start values set on the way send no request.
void PTZControlWidget::setupUi()
{
    setObjectName(QStringLiteral("PTZControlWidget"));
    resize(240, 751);
    setMinimumWidth(240);
    auto *v = new QVBoxLayout(this);
    auto *discRow = new QHBoxLayout;
    PtzDisc = new PTZPushButton(this);
    PtzDisc->setObjectName(QStringLiteral("PtzDisc"));
    PtzDisc->setFixedSize(144, 144);
    PtzDisc->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("preview/PTZ_disc")), 144);
    discRow->addStretch();
    discRow->addWidget(PtzDisc);
    discRow->addStretch();
    v->addLayout(discRow);

    auto *speedRow = new QHBoxLayout;
    sliderminusButton = new QToolButton(this);
    sliderplusButton = new QToolButton(this);
    ptzhorizontalSlider = new QSlider(Qt::Horizontal, this);
    ptzhorizontalSlider->setMinimumSize(118, 24);
    ptzhorizontalSlider->setRange(1, 100);
    ptzhorizontalSlider->setValue(50);
    ptzhorizontalSlider->setToolTip(QStringLiteral("50"));
    sliderminusButton->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Speed-"))));
    sliderplusButton->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Speed+"))));
    for (QToolButton *b : {sliderminusButton, sliderplusButton}) {
        b->setMinimumSize(24, 24);
        b->setIconSize(QSize(24, 24));
        b->setObjectName(QStringLiteral("toolSlider"));
    }
    speedRow->addWidget(sliderminusButton);
    speedRow->addWidget(ptzhorizontalSlider);
    speedRow->addWidget(sliderplusButton);
    v->addLayout(speedRow);

    auto *lens = new QGridLayout;
    lens->setVerticalSpacing(4);
    const QSize lensIcon(24, 24);
    // Builds one row of minus button, picture and plus button, and stores them in the members
    // passed by reference. The picture is a button without a handler and serves as an icon.
    auto lensRow = [&](int row, QPushButton *&minus, QPushButton *&pic, QPushButton *&plus, const char *icon,
                       int minusTip, int plusTip) {
        minus = new QPushButton(this);
        plus = new QPushButton(this);
        pic = new QPushButton(this);
        pic->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(icon))));
        pic->setIconSize(lensIcon);
        pic->setMinimumSize(30, 24);
        pic->setStyleSheet(QStringLiteral("background-color: transparent;\nborder: none;"));
        minus->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/-Btn"))));
        plus->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/+Btn"))));
        minus->setToolTip(LoadStringFromID(minusTip));
        plus->setToolTip(LoadStringFromID(plusTip));
        for (QPushButton *b : {minus, plus}) {
            b->setMinimumSize(36, 24);
            b->setIconSize(lensIcon);
            b->setObjectName(QStringLiteral("tablebtn"));
        }
        lens->addWidget(minus, row, 0);
        lens->addWidget(pic, row, 1);
        lens->addWidget(plus, row, 2);
    };
    // The left button of a row is the minus side, as with PTZFocusNear, and the right one the plus
    // side, as with PTZFocusFar. The table in eventFilter gives each its command number.
    lensRow(0, PTZZoomOut, PicZoomIn, PTZZoomIn, "preview/Zoom", 318, 317);
    lensRow(1, PTZFocusNear, PicFocus, PTZFocusFar, "preview/Focus", 90, 89);
    lensRow(2, PTZIRISClose, PicIRIS, PTZIRISOpen, "preview/Iris", 16, 15);
    auto *tools = new QGridLayout;
    btn_AutoFocus = new QPushButton(LoadStringFromID(1634), this);
    btn_restore = new QPushButton(LoadStringFromID(218), this);
    btn_Refresh = new QPushButton(LoadStringFromID(1231), this);
    // The three buttons take rows 0 to 2 over both columns. The mode boxes below have fixed rows 3
    // to 5, so one more button here would land on the first of them.
    int r = 0;
    for (QPushButton *b : {btn_AutoFocus, btn_restore, btn_Refresh}) {
        b->setToolTip(b->text());
        b->setMinimumHeight(25);
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        tools->addWidget(b, r++, 0, 1, 2);
    }
    label_4 = new QLabel(QStringLiteral("AF Mode"), this);
    m_comboBoxAFMode = ptzlens::box(this, ptzlens::afItems(), 3);
    label_5 = new QLabel(QStringLiteral("Power Mode"), this);
    m_comboBoxPowerMode = ptzlens::box(this, ptzlens::powerItems(), 2);
    label_6 = new QLabel(QStringLiteral("TDN AF"), this);
    m_comboBoxTDNAF = ptzlens::box(this, ptzlens::tdnItems(), 1);
    for (QComboBox *b : {m_comboBoxAFMode, m_comboBoxPowerMode, m_comboBoxTDNAF})
        b->setMinimumHeight(35);
    tools->addWidget(label_4, 3, 0);
    tools->addWidget(m_comboBoxAFMode, 3, 1);
    tools->addWidget(label_5, 4, 0);
    tools->addWidget(m_comboBoxPowerMode, 4, 1);
    tools->addWidget(label_6, 5, 0);
    tools->addWidget(m_comboBoxTDNAF, 5, 1);
    lens->addLayout(tools, 3, 0, 1, 3);
    v->addLayout(lens);

    PTZwidget = new QWidget(this);
    PTZwidget->setObjectName(QStringLiteral("ptzWidget"));
    // The leading dot limits the rule to plain QWidget objects, so the buttons and tables inside
    // keep their own backgrounds.
    PTZwidget->setStyleSheet(QStringLiteral(".QWidget{background: transparent;}"));
    auto *pv = new QVBoxLayout(PTZwidget);
    pv->setContentsMargins(0, 0, 0, 0);
    auto *utc = new QHBoxLayout;
    m_chkUtcProtocol = new QCheckBox(LoadStringFromID(1519), PTZwidget);
    m_ComUtcProtocol = new KvXPComboBox(PTZwidget);
    m_ComUtcProtocol->setMinimumHeight(35);
    utc->addWidget(m_chkUtcProtocol);
    utc->addWidget(m_ComUtcProtocol);
    pv->addLayout(utc);
    auto *presetRow = new QHBoxLayout;
    // The heading of the preset rows; "No." is the number column's title.
    label = new QLabel(LoadStringFromID(3536), PTZwidget);
    m_clearall_preset = panelImageButton(PTZwidget, "preview/preset_delete", 1265, 20);
    m_preset_set = panelImageButton(PTZwidget, "preview/Add", 238, 24);
    m_preset_delete = panelImageButton(PTZwidget, "Equipmentmanagement/delete", 39, 24);
    m_preset_call = panelImageButton(PTZwidget, "preview/action_forward", 27, 24);
    presetRow->addWidget(label);
    presetRow->addStretch();
    for (QWidget *w : {m_clearall_preset, m_preset_set, m_preset_delete, m_preset_call})
        presetRow->addWidget(w);
    pv->addLayout(presetRow);
    auto *interval = new QHBoxLayout;
    label_7 = new QLabel(LoadStringFromID(810), PTZwidget);
    PTZ_Intervals = new QSpinBox(PTZwidget);
    PTZ_Intervals->setMinimumSize(50, 25);
    PTZ_Intervals->setRange(kMinInterval, 255);
    PTZ_Intervals->setValue(kMinInterval);
    label_8 = new QLabel(LoadStringFromID(813), PTZwidget);
    interval->addWidget(label_7);
    interval->addWidget(PTZ_Intervals);
    interval->addWidget(label_8);
    pv->addLayout(interval);
    auto *cruise = new QHBoxLayout;
    label_2 = new QLabel(LoadStringFromID(811), PTZwidget);
    label_2->setObjectName(QStringLiteral("ptzWidget_label"));
    m_patrol_play = panelImageButton(PTZwidget, "preview/CruisePlay", 258, 24);
    m_patrol_stop = panelImageButton(PTZwidget, "preview/stop", 267, 24);
    cruise->addWidget(label_2);
    cruise->addStretch();
    cruise->addWidget(m_patrol_play);
    cruise->addWidget(m_patrol_stop);
    pv->addLayout(cruise);
    stackedWidget = new QStackedWidget(PTZwidget);
    presettable = new QTableWidget(kPresetRows, 3, stackedWidget);
    presettable->setObjectName(QStringLiteral("swiftWidget"));
    presettable->verticalHeader()->hide();
    presettable->setMinimumHeight(165);
    presettable->horizontalHeader()->setFont(QFont(QStringLiteral("Helvetica")));
    presettable->setColumnWidth(0, 30);
    presettable->setColumnWidth(1, 40);
    presettable->setColumnWidth(2, 115);
    presettable->setHorizontalHeaderLabels({LoadStringFromID(154), LoadStringFromID(482), LoadStringFromID(265)});
    presettable->setShowGrid(false);
    presettable->setFocusPolicy(Qt::NoFocus);
    presettable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    presettable->setSelectionBehavior(QAbstractItemView::SelectRows);
    presettable->setSelectionMode(QAbstractItemView::SingleSelection);
    presettable->horizontalHeader()->setStretchLastSection(true);
    presettable->setAlternatingRowColors(true);
    // Every position gets an item, which presetClear and SetAllCruise rely on when they use an
    // item without a null test. Column 0 shows the row plus one in at least two digits: row 8
    // gives 09 and row 9 gives 10. Column 1 is for the dwell and column 2 for the mark of a set
    // preset.
    for (int row = 0; row < kPresetRows; ++row)
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(c == 0 ? QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0')) : QString());
            item->setTextAlignment(Qt::AlignCenter);
            presettable->setItem(row, c, item);
        }
    // Row 0 is current from the start, so the preset buttons have a row before the user picks one.
    presettable->setCurrentCell(0, 2);
    onvifpresettable = new QTableView(stackedWidget);
    m_pPresetModel = new presetCruiseModel(this);
    m_pPresetDelegate = new presetCruiseDelegate(this);
    onvifpresettable->setModel(m_pPresetModel);
    onvifpresettable->setItemDelegate(m_pPresetDelegate);
    onvifpresettable->resizeColumnToContents(0);
    onvifpresettable->resizeColumnToContents(2);
    const int foreignWidths[] = {30, 50, 50, 80};
    for (int c = 0; c < 4; ++c)
        onvifpresettable->setColumnWidth(c, foreignWidths[c]);
    // Nothing is selected in this table; the delegate's signals say which row is meant. Mouse
    // tracking sends moves to it without a pressed button.
    onvifpresettable->setFocusPolicy(Qt::NoFocus);
    onvifpresettable->setSelectionMode(QAbstractItemView::NoSelection);
    onvifpresettable->setMouseTracking(true);
    onvifpresettable->setMinimumHeight(145);
    onvifpresettable->setAlternatingRowColors(true);
    // The order matters: isonvifDev picks page 0 for the fixed table and page 1 for the foreign
    // one.
    stackedWidget->addWidget(presettable);
    stackedWidget->addWidget(onvifpresettable);
    pv->addWidget(stackedWidget);
    v->addWidget(PTZwidget);

    if (!KvAppSettings::instance()->isQuarn)
        for (QWidget *w : std::initializer_list<QWidget *>{label_4, label_5, label_6, btn_restore, m_comboBoxAFMode,
                                                           m_comboBoxPowerMode, m_comboBoxTDNAF})
            w->hide();
    if (isHideMiradBtn())
        for (QWidget *w : {btn_restore, btn_AutoFocus, btn_Refresh})
            w->hide();
    // The protocol row stays hidden, and its list locked, until analyPTZData finds the entry for
    // it.
    m_ComUtcProtocol->setEnabled(false);
    m_ComUtcProtocol->hide();
    m_chkUtcProtocol->hide();
    m_clearall_preset->hide();
    m_patrol_stop->setEnabled(false);
    // The filter lets the slider follow the pointer, which eventFilter works out.
    ptzhorizontalSlider->installEventFilter(this);

    // The slider bounds the value itself, so minus at the lowest speed and plus at the highest
    // change nothing.
    connect(sliderminusButton, &QToolButton::clicked, this, [this] { ptzhorizontalSlider->setValue(speed() - 1); });
    connect(sliderplusButton, &QToolButton::clicked, this, [this] { ptzhorizontalSlider->setValue(speed() + 1); });
    connect(PtzDisc, &PTZPushButton::posPtzCurise, this, [this](int type, bool pressed, const QString &name) {
        // In this mode the disc sends the chosen protocol's text in place of a speed. A release is
        // dropped unless it comes from the centre, so a direction is sent once per press. In
        // normal mode press and release both go out.
        if (m_bUtcMode) {
            if (type == PTZPushButton::kCentre || pressed)
                emit setPtzUtcProtocol(type, m_ComUtcProtocol->currentText());
            return;
        }
        if (speed() <= kMaxPanelSpeed)
            emit ptzNormalCtrl(type, pressed, speed(), name);
    });
    // The next three commands are sent once per click with the flag true; no release follows them.
    connect(btn_restore, &QPushButton::clicked, this,
            [this] { emit ptzNormalCtrl(0, true, speed(), QStringLiteral("Ptz_Btn_Default")); });
    connect(btn_AutoFocus, &QPushButton::clicked, this,
            [this] { emit ptzNormalCtrl(19, true, speed(), QStringLiteral("Ptz_Btn_AutoFocus")); });
    connect(btn_Refresh, &QPushButton::clicked, this,
            [this] { emit ptzNormalCtrl(20, true, speed(), QStringLiteral("Ptz_Btn_Refresh")); });
    for (QComboBox *b : {m_comboBoxAFMode, m_comboBoxPowerMode, m_comboBoxTDNAF})
        connect(b, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PTZControlWidget::comboBoxSlot);
    connect(ptzhorizontalSlider, &QSlider::valueChanged, this,
            [this](int value) { ptzhorizontalSlider->setToolTip(QString::number(value)); });
    connect(m_chkUtcProtocol, &QCheckBox::stateChanged, this, &PTZControlWidget::curutzStatus);
    connect(m_preset_set, &QPushButton::clicked, this, &PTZControlWidget::presetSite);
    connect(m_preset_call, &QPushButton::clicked, this, &PTZControlWidget::presetCall);
    connect(m_preset_delete, &QPushButton::clicked, this, &PTZControlWidget::presetClear);
    connect(m_clearall_preset, &QPushButton::clicked, this, &PTZControlWidget::clearAllPreviewPoint);
    connect(m_patrol_play, &QPushButton::clicked, this, &PTZControlWidget::CurisePlay);
    connect(m_patrol_stop, &QPushButton::clicked, this, &PTZControlWidget::CuriseStop);
    connect(m_pPresetDelegate, &presetCruiseDelegate::addPoint, this, &PTZControlWidget::presetAdd);
    connect(m_pPresetDelegate, &presetCruiseDelegate::callPoint, this, &PTZControlWidget::presetCall1);
    connect(m_pPresetDelegate, &presetCruiseDelegate::deletePoint, this, &PTZControlWidget::presetDelete);
    connect(m_pPresetDelegate, &presetCruiseDelegate::renamePoint, this, &PTZControlWidget::presetRename);
    connect(m_pPresetDelegate, &presetCruiseDelegate::changeCruiseTime, this,
            &PTZControlWidget::presetChangeCruiseTime);
    // These buttons use the filter because clicked comes at the release, while their command needs
    // the press and the release as separate reports.
    for (QPushButton *b : {PTZZoomOut, PTZZoomIn, PTZFocusNear, PTZFocusFar, PTZIRISClose, PTZIRISOpen})
        b->installEventFilter(this);
}

// ---- presets of a foreign device -------------------------------------------------------------

void PTZControlWidget::foreignPreset(int row, int type, QString name, int time)
{
    // The row is turned into the device's own token, which goes out as a number. The tests run
    // from left to right, so the question before a delete (17) comes up only for a row that has an
    // entry and with a valid speed.
    const onvifPreset *p = row < 0 ? nullptr : presetOfRow(row);
    if (!p || !speedOk() || (type == 17 && !confirm(kAskDeletePreset)))
        return;
    emit ptzPresetCtrlReq(row, type, time, speed(), p->token.toInt(), name);
}

// The three numbers match those for the fixed table: 16 sets, 18 calls and 17 deletes a preset.
void PTZControlWidget::presetAdd(int row, QString name, int time) { foreignPreset(row, 16, name, time); }

void PTZControlWidget::presetCall1(int row, QString name, int time) { foreignPreset(row, 18, name, time); }

void PTZControlWidget::presetDelete(int row, QString name, int time) { foreignPreset(row, 17, name, time); }

void PTZControlWidget::presetRename(int row, QString name, int)
{
    // This flag comes from the vendor argument of isonvifDev, not from its onvif argument.
    if (!m_bOnvifDev)
        return;
    // The name goes into the maker's preset record, whose field keeps bytes:
    // a letter other than A to Z takes two to four of them, so a name of 16
    // such letters would come back cut.
    const int bytes = kPresetNameBytes;
    // The letter count is tested first, so 17 plain letters are refused whatever their bytes.
    // QString counts UTF-16 units, and a character outside the basic plane counts as two.
    const QString refusal = name.size() > kMaxRenameLength     ? LoadStringFromID(kTextPresetLetters)
                            : name.toUtf8().size() > bytes ? LoadStringFromID(kTextPresetBytes).arg(bytes)
                                                           : QString();
    if (!refusal.isEmpty()) {
        // The table shows the name the device keeps, not the one refused.
        if (const onvifPreset *p = presetOfRow(row))
            m_pPresetModel->setData(m_pPresetModel->index(row, presetCruiseDelegate::kNameColumn), p->name,
                                    Qt::EditRole);
        if (Model_MsgHelper *m = Msg())
            m->setMsg(refusal, false, 0, false, kRenameMessageMs, true);
        return;
    }
    // The signal names the preset by its token, not by its row. A row without an entry sends
    // nothing.
    if (const onvifPreset *p = presetOfRow(row))
        emit changeHikName(p->token.toInt(), name);
}

// The dwell of a foreign preset is the device's own.
void PTZControlWidget::presetChangeCruiseTime(int, QString, int) {}

// ---- lens buttons ---------------------------------------------------------------------------

bool PTZControlWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Qt runs event filters before a disabled widget drops its mouse events, so this flag, and not
    // the disabled state, is what stops the lens commands.
    if (!m_bPtzEnable)
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
        return false;
    // True for a press and for a move, false for a release.
    const bool flag = t != QEvent::MouseButtonRelease;
    // A move or a release puts the handle under the pointer. With a width of 200, a range of 1 to
    // 100 and x at 50, the value is 1 + int(0.25 * 99) = 25. Keeping x as a double avoids an
    // integer division that would give 0 inside the slider.
    if (watched == ptzhorizontalSlider && t != QEvent::MouseButtonPress && ptzhorizontalSlider->width() > 0) {
        const double x = qRound(static_cast<QMouseEvent *>(event)->localPos().x());
        const int v = ptzhorizontalSlider->minimum() +
                      int(x / ptzhorizontalSlider->width() * (ptzhorizontalSlider->maximum() - ptzhorizontalSlider->minimum()));
        if (v != ptzhorizontalSlider->value())
            ptzhorizontalSlider->setValue(v);
    }
    // Tested after the slider part, so the new speed counts and a value above 100 can still be
    // dragged down.
    if (!speedOk())
        return false;
    const std::tuple<QObject *, int, const char *> buttons[] = {
        {PTZFocusFar, 13, "Ptz_Cmd_FocusAdd"}, {PTZFocusNear, 12, "Ptz_Cmd_FocusMinus"},
        {PTZZoomIn, 10, "Ptz_Cmd_ZoomAdd"},    {PTZZoomOut, 11, "Ptz_Cmd_ZoomMinus"},
        {PTZIRISClose, 15, "Ptz_Cmd_IrisMinus"}, {PTZIRISOpen, 14, "Ptz_Cmd_IrisAdd"}};
    // A move while the button is held starts the command again.
    for (const auto &b : buttons)
        if (watched == std::get<0>(b))
            emit ptzNormalCtrl(std::get<1>(b), flag, speed(), QLatin1String(std::get<2>(b)));
    // The watched widget still gets the event, so buttons show their pressed state and the slider
    // keeps its own handling.
    return false;
}

// ---- capabilities and focus settings ----------------------------------------------------------

void PTZControlWidget::analyPTZData(const QJsonObject &range)
{
    // Hides the controls and unlocks them first, so nothing that the last device showed stays
    // behind; the lines below show again what this one names.
    setModeHide(false);
    setDisable(false);
    // A capability counts only as a non-empty object. A missing key, a null or an empty object all
    // leave its controls hidden.
    auto has = [&](const char *key) { return !range.value(QLatin1String(key)).toObject().isEmpty(); };
    PtzDisc->setVisible(has("ptz_direction_control"));
    const bool mirad = isHideMiradBtn();
    btn_restore->setVisible(has("btn_default") && !mirad);
    btn_AutoFocus->setVisible(has("btn_autofocus") && !mirad);
    btn_Refresh->setVisible(has("btn_refresh") && !mirad);
    for (QWidget *w : {PTZZoomOut, PTZZoomIn, PicZoomIn})
        w->setVisible(has("zoom_minus_add"));
    for (QWidget *w : {PTZFocusFar, PTZFocusNear, PicFocus})
        w->setVisible(has("focus_minus_add"));
    for (QWidget *w : {PTZIRISClose, PTZIRISOpen, PicIRIS})
        w->setVisible(has("iris_minus_add"));
    if (has("speed")) {
        const QJsonObject s = range.value(QStringLiteral("speed")).toObject();
        const int min = s.value(QStringLiteral("min")).toInt();
        const int max = s.value(QStringLiteral("max")).toInt();
        for (QWidget *w : {static_cast<QWidget *>(sliderminusButton), static_cast<QWidget *>(sliderplusButton),
                           static_cast<QWidget *>(ptzhorizontalSlider)})
            w->show();
        ptzhorizontalSlider->setMinimum(min);
        ptzhorizontalSlider->setMaximum(max);
        // Starts in the middle of the device's range, rounded down: 1 to 8 gives 4.
        ptzhorizontalSlider->setValue(std::max(min, (min + max) / 2));
    }
    PTZwidget->setVisible(has("preset_point"));
    if (!has("utc_protocol")) {
        // This also ends the protocol mode if the last device left it on.
        setUtcHide(false);
        return;
    }
    setUtcHide(true);
    // Emptied first, or a second call would add the new device's items to the old ones.
    m_ComUtcProtocol->clear();
    const QJsonArray items = range.value(QStringLiteral("utc_protocol")).toObject().value(QStringLiteral("items")).toArray();
    for (int i = 0; i < items.size(); ++i)
        m_ComUtcProtocol->addItem(items.at(i).toString(), i);
}

void PTZControlWidget::setCHPTZ(const QJsonObject &o)
{
    const QList<QWidget *> modes{label_4, label_5, label_6, m_comboBoxAFMode, m_comboBoxPowerMode, m_comboBoxTDNAF};
    // Without settings the mode boxes vanish and the panel is left unlocked, so a lock from an
    // earlier device does not stay.
    if (o.isEmpty()) {
        for (QWidget *w : modes)
            w->hide();
        setDisable(false);
        return;
    }
    for (QWidget *w : modes)
        w->show();
    // Tells which of two key sets the device uses. comboBoxSlot reads the flag later to send a
    // change back in the same form.
    m_bNewAfKeys = o.contains(QStringLiteral("AFMode"));
    const int af = ptzlens::read(o, m_bNewAfKeys).af;
    ptzlens::show(m_comboBoxAFMode, m_comboBoxPowerMode, m_comboBoxTDNAF, ptzlens::read(o, m_bNewAfKeys));
    // Mode 0 locks the panel. setDisable leaves out the AF box, so the user can still choose
    // another mode.
    setDisable(af == 0);
    // Has to follow setDisable, which would enable this box again.
    if (af == 1)
        m_comboBoxTDNAF->setEnabled(false);
}

void PTZControlWidget::comboBoxSlot(int)
{
    // All three values go out together, whichever box changed, and the locks are set as in
    // setCHPTZ.
    const int af = m_comboBoxAFMode->currentIndex();
    const int power = m_comboBoxPowerMode->currentIndex();
    const int tdn = m_comboBoxTDNAF->currentIndex();
    setDisable(af == 0);
    if (af == 1)
        m_comboBoxTDNAF->setEnabled(false);
    if (m_bNewAfKeys)
        emit setPTZconSig(ptzlens::json({af, power, tdn}));
    else
        emit setPTZJsonData(af, power, tdn);
}

void PTZControlWidget::curutzStatus(int state)
{
    // The flag redirects the disc's handler in setupUi, and the image changes with it to show the
    // mode.
    m_bUtcMode = state != 0;
    m_ComUtcProtocol->setEnabled(m_bUtcMode);
    PtzDisc->setBorderImage(ResFun::GetPngResUrlByName(m_bUtcMode ? QStringLiteral("preview/Ptz_discUtc")
                                                                  : QStringLiteral("preview/PTZ_disc")),
                            144);
}

// True needs the edition flag, login type 1 and the device's model name in the list from the
// settings. The name must match exactly, and if the device, its parameters or the settings are
// missing, the buttons stay.
bool PTZControlWidget::isHideMiradBtn()
{
    const KvAppSettings *s = KvAppSettings::instance();
    if (!s || !s->isMirad || Model_ServiceLocator::kv_nLoginType != 1)
        return false;
    DeviceIteminfo *dev = KvPreviewEnv::loginDevice();
    QSettings *settings = KvAppSettingItemBase::settings();
    if (!dev || !dev->m_paramWrap || !settings)
        return false;
    return settings->value(QStringLiteral("edition/miradPtzFocusHiddenModels"))
        .toStringList()
        .contains(dev->m_paramWrap->m_DeviceNameType);
}

// Despite the name, true shows the widgets and false hides them.
void PTZControlWidget::setModeHide(bool visible)
{
    for (QWidget *w : std::initializer_list<QWidget *>{PtzDisc, PTZwidget, sliderminusButton, sliderplusButton,
                                                       ptzhorizontalSlider, PTZZoomOut, PicZoomIn, PTZZoomIn,
                                                       PTZFocusNear, PicFocus, PTZFocusFar, PTZIRISClose, PicIRIS,
                                                       PTZIRISOpen})
        w->setVisible(visible);
    // If the model hides these three buttons, they are left alone, so a call with true does not
    // bring them back.
    if (!isHideMiradBtn())
        for (QWidget *w : {btn_AutoFocus, btn_restore, btn_Refresh})
            w->setVisible(visible);
    if (KvAppSettings::instance()->isQuarn)
        for (QWidget *w : std::initializer_list<QWidget *>{label_4, label_5, label_6, m_comboBoxAFMode,
                                                           m_comboBoxPowerMode, m_comboBoxTDNAF})
            w->setVisible(visible);
}

// Locks or unlocks the panel and keeps m_bPtzEnable in step for eventFilter. Because it sets every
// listed widget, a single lock such as the one on the TDN box must be applied after it.
void PTZControlWidget::setDisable(bool disable)
{
    for (QWidget *w : std::initializer_list<QWidget *>{PtzDisc, label, label_7, label_8, label_4, label_5, label_6,
                                                       sliderminusButton, sliderplusButton, ptzhorizontalSlider,
                                                       PTZwidget, PTZZoomOut, PTZZoomIn, PTZFocusNear, PTZFocusFar,
                                                       PTZIRISClose, PTZIRISOpen, btn_AutoFocus, btn_restore,
                                                       btn_Refresh, m_comboBoxPowerMode, m_comboBoxTDNAF})
        w->setDisabled(disable);
    m_bPtzEnable = !disable;
}

// The AF box has a lock of its own, since setDisable does not touch it.
void PTZControlWidget::setAFDisable(bool disable) { m_comboBoxAFMode->setDisabled(disable); }

void PTZControlWidget::setClearbtnVisible(bool visible)
{
    m_clearall_preset->setVisible(visible);
    // Runs for either value, so the protocol row goes away and its mode ends. A caller that wants
    // the row has to call analyPTZData afterwards.
    setUtcHide(false);
}

void PTZControlWidget::setUtcHide(bool visible)
{
    m_chkUtcProtocol->setVisible(visible);
    m_ComUtcProtocol->setVisible(visible);
    // Unchecking leads to curutzStatus(0), which gives the disc back its normal commands. A hidden
    // box left checked would keep the disc in protocol mode with no visible way out.
    if (!visible)
        m_chkUtcProtocol->setChecked(false);
}

// ---- presets -----------------------------------------------------------------------------------

void PTZControlWidget::isonvifDev(bool onvif, int vendor)
{
    // The two arguments act apart: vendor decides which presets the result reports and the
    // interval limits apply to, while onvif picks the page and hides the controls of the fixed
    // table.
    m_bOnvifDev = vendor != 0;
    for (QWidget *w : std::initializer_list<QWidget *>{label, m_preset_set, m_preset_call, m_preset_delete, label_7,
                                                       label_8, PTZ_Intervals})
        w->setVisible(!onvif);
    stackedWidget->setCurrentIndex(onvif ? 1 : 0);
}

int PTZControlWidget::rowTime(int row) const
{
    const QTableWidgetItem *i = presettable->item(row, 1);
    // The number is read from the user data, because the text carries a unit and "15s" does not
    // convert to an int. A missing item gives 0.
    return i ? i->data(Qt::UserRole).toInt() : 0;
}

bool PTZControlWidget::confirm(int textId)
{
    auto *box = new Widget_ConfirmBox(LoadStringFromID(textId));
    Dialog_Base dialog(box, LoadStringFromID(58), this, true, 0);
    // A result of 0 counts as consent; any other result makes the callers stop without a request.
    return kvwidgets::runDialog(&dialog) == 0;
}

// Compares the row field and not the list index, because setOnvifPreset puts the free rows after
// the real ones. With real presets in rows 0 and 2 and free rows 1 and 3, row 1 sits at index 2.
// The pointer leads into the member list, so do not keep it past a change of that list.
const onvifPreset *PTZControlWidget::presetOfRow(int row) const
{
    for (const onvifPreset &p : m_onvifPresets)
        if (p.row == row)
            return &p;
    return nullptr;
}

void PTZControlWidget::presetSite()
{
    const int row = presettable->currentRow();
    // Rows 32, 33 and 91 to 98, shown as 33, 34 and 92 to 99, cannot be set here. presetCall has
    // no such limit.
    if (m_bOnvifDev || row < 0 || row == 32 || row == 33 || (row >= 91 && row <= 98) || !speedOk())
        return;
    // A new preset takes its dwell from the spin box; calling or deleting uses the one stored in
    // the row.
    emit ptzPresetCtrlReq(row, 16, PTZ_Intervals->value(), speed(), 0, QString());
}

void PTZControlWidget::presetCall()
{
    const int row = presettable->currentRow();
    if (m_bOnvifDev || row < 0 || !speedOk())
        return;
    emit ptzPresetCtrlReq(row, 18, rowTime(row), speed(), 0, QString());
}

void PTZControlWidget::presetClear()
{
    const int row = presettable->currentRow();
    // An empty mark means that no preset is set, so neither a question nor a request follows. The
    // question stands last and comes up only if the request could go out.
    if (m_bOnvifDev || row < 0 || presettable->item(row, 2)->text().isEmpty() || !speedOk() || !confirm(kAskDeletePreset))
        return;
    emit ptzPresetCtrlReq(row, 17, rowTime(row), speed(), 0, QString());
}

void PTZControlWidget::clearAllPreviewPoint()
{
    if (confirm(kAskClearAllPresets))
        emit ptzPresetCtrlReq(0, 26, 0, 0, 0, QString());
}

void PTZControlWidget::presetEditSuccess(int row)
{
    if (m_bOnvifDev) {
        m_pPresetModel->changeRow(row, true);
        return;
    }
    QTableWidgetItem *time = presettable->item(row, 1);
    // A row that already has a dwell is left as it is, so a repeated report changes nothing.
    if (!time || !time->text().isEmpty())
        return;
    // Text and number are written together: an interval of 15 shows "15s" and keeps 15 for
    // rowTime.
    time->setText(QStringLiteral("%1s").arg(PTZ_Intervals->value()));
    time->setData(Qt::UserRole, PTZ_Intervals->value());
    presettable->item(row, 2)->setText(LoadStringFromID(kMarkText));
    // The list stays sorted and free of duplicates, so clearAllCruise sends one request per row
    // from the top down.
    if (std::find(m_presetRows.begin(), m_presetRows.end(), row) == m_presetRows.end()) {
        m_presetRows.push_back(row);
        std::sort(m_presetRows.begin(), m_presetRows.end());
    }
}

void PTZControlWidget::presetDeleteSuccess(int row)
{
    if (m_bOnvifDev) {
        m_pPresetModel->changeRow(row, false);
        return;
    }
    QTableWidgetItem *mark = presettable->item(row, 2);
    // A row without a mark has nothing to delete, which also makes a repeated report harmless to
    // the list.
    if (!mark || mark->text().isEmpty())
        return;
    presettable->item(row, 1)->setText(QString());
    mark->setText(QString());
    const auto it = std::find(m_presetRows.begin(), m_presetRows.end(), row);
    if (it != m_presetRows.end())
        m_presetRows.erase(it);
}

void PTZControlWidget::presetDeleteAllSuccess()
{
    for (int row = 0; row < kPresetRows; ++row)
        presetDeleteSuccess(row);
}

void PTZControlWidget::clearAllCruise()
{
    // A copy: the results of these requests may change the list.
    const std::vector<int> rows = m_presetRows;
    // Sends one delete per set row without asking the user. The rows stay filled until
    // presetDeleteSuccess is called for them.
    for (int row : rows)
        if (speedOk())
            emit ptzPresetCtrlReq(row, 17, rowTime(row), speed(), 0, QString());
}

void PTZControlWidget::SetAllCruise(const QMap<int, int> &times)
{
    for (int row = 0; row < kPresetRows; ++row) {
        // The map counts presets from 1 and the table from 0: {1: 15, 3: 20} writes "15s" into row
        // 0 and "20s" into row 2, and clears the texts of the other rows.
        const bool set = times.contains(row + 1);
        presettable->item(row, 1)->setText(set ? QStringLiteral("%1s").arg(times.value(row + 1)) : QString());
        presettable->item(row, 2)->setText(set ? LoadStringFromID(kMarkText) : QString());
    }
}

void PTZControlWidget::setOnvifPreset(const QList<onvifPreset> &presets, int max)
{
    m_onvifPresets = presets;
    QJsonArray rows;
    QList<onvifPreset> placeholders;
    // Without a known maximum the list is shown as it comes, and the rows follow its order, not
    // the tokens.
    if (max < 1) {
        for (int i = 0; i < m_onvifPresets.size(); ++i) {
            m_onvifPresets[i].row = i;
            rows.append(QJsonObject{{QStringLiteral("no"), i}, {QStringLiteral("name"), m_onvifPresets.at(i).name},
                                    {QStringLiteral("add"), true}, {QStringLiteral("time"), 15}});
        }
    } else {
        int next = 0;
        for (int c = 1; c <= max; ++c) {
            // One pass pairs the numbers 1 to max with the presets, so the list must ascend by
            // token; next moves on only at a match. With tokens 1 and 3 and a maximum of 4, rows 0
            // and 2 show these presets, and rows 1 and 3 become "point 2" and "point 4".
            if (next < m_onvifPresets.size() && m_onvifPresets.at(next).token.toInt() == c) {
                m_onvifPresets[next].row = c - 1;
                rows.append(QJsonObject{{QStringLiteral("no"), c - 1}, {QStringLiteral("name"), m_onvifPresets.at(next).name},
                                        {QStringLiteral("add"), true}, {QStringLiteral("time"), 15}});
                ++next;
                continue;
            }
            // A free row needs an entry too, or foreignPreset would find nothing to add at that
            // row. Its token "0" goes out as the number 0.
            onvifPreset free;
            free.name = QStringLiteral("point %1").arg(c);
            free.token = QStringLiteral("0");
            free.row = c - 1;
            placeholders.append(free);
            rows.append(QJsonObject{{QStringLiteral("no"), c - 1}, {QStringLiteral("name"), free.name},
                                    {QStringLiteral("add"), false}, {QStringLiteral("time"), 15}});
        }
    }
    // Added after the loop, so the test of next against the list size does not run into
    // placeholders.
    m_onvifPresets.append(placeholders);
    m_pPresetModel->savePresetPoint(rows);
}

void PTZControlWidget::setIpcMinInterval(bool ipc)
{
    // A foreign device overrides the ipc flag, so isonvifDev has to be called before this.
    const int max = m_bOnvifDev ? 3600 : ipc ? 240 : 255;
    // Read before setRange, which would pull the value to the nearest limit. A value out of range
    // goes back to the minimum instead: 250 with a limit of 240 becomes kMinInterval, not 240.
    const int value = PTZ_Intervals->value();
    PTZ_Intervals->setRange(kMinInterval, max);
    PTZ_Intervals->setValue(value > max || value < kMinInterval ? kMinInterval : value);
    label_8->setText(QStringLiteral("(%1~%2)S").arg(kMinInterval).arg(max));
}

// Exactly one of the two buttons is enabled. Pressing them does not switch them; the owner calls
// this with the cruise's state.
void PTZControlWidget::startCruise(bool running)
{
    m_patrol_play->setEnabled(!running);
    m_patrol_stop->setEnabled(running);
}

void PTZControlWidget::CurisePlay()
{
    // The cruise starts with the dwell of row 0, whichever row is current.
    if (speedOk())
        emit ptzCruiseCtrl(rowTime(0), true, speed());
}

void PTZControlWidget::CuriseStop()
{
    const int row = presettable->currentRow();
    if (row < 0 || !speedOk())
        return;
    // Stopping sends the current row's dwell, or the minimum for a foreign device, whose dwell is
    // not kept in this table.
    emit ptzCruiseCtrl(m_bOnvifDev ? kMinInterval : rowTime(row), false, speed());
}
