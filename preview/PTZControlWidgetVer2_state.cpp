// The version-2 PTZ panel: the device's capability reply, its state reply,
// the preset table and the preset cruise.
#include "PTZControlWidgetVer2.h"

#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvImageButtons.h"
#include "KvXPComboBox.h"
#include "CXmlLanguage.h"
#include "PTZPushButton.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "presetCruiseDelegate.h"
#include "presetCruiseModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDesktopWidget>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace ptzv2_state {
constexpr int kMaxPresetSpeed = 100;
// kModes holds the names used in the capability reply, kModeData the names used in the state
// reply. Index i means the same mode in both and in m_modeNames, so the order must stay in step;
// just the first names differ.
const char *const kModes[] = {"Mode_Preset_Point", "Mode_Watch_Mode", "Mode_Line_Scan", "Mode_Trace",
                              "Mode_Pattern_Scan"};
// The index here is also the page number in stackedWidget, which is how pageOfMode finds a page:
// "Mode_Trace" gives 3.
const char *const kModeData[] = {"No_Cruise", "Mode_Watch_Mode", "Mode_Line_Scan", "Mode_Trace", "Mode_Pattern_Scan"};
const char *const kWatchModes[] = {"Mode_Default_Cruise", "Mode_Watch_Point", "Mode_Line_Scan", "Mode_Trace",
                                   "Mode_Pattern_Scan"};
const std::pair<const char *, int> kLineSpeeds[] = {{"low", 129}, {"middle", 1901}, {"high", 1902}};

// A missing key or a value of another type turns into an empty array, so the answer is false and
// callers need no check of their own.
bool lists(const QJsonObject &o, const QString &key, const QString &name)
{
    return o.value(key).toObject().value(QStringLiteral("items")).toArray().contains(QJsonValue(name));
}

int findData(QComboBox *box, const QVariant &data)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i) == data)
            return i;
    return -1;
}
} // namespace ptzv2_state

using namespace ptzv2_state;

int PTZControlWidgetVer2::pageOfMode(const QString &mode)
{
    for (int i = 0; i < 5; ++i)
        if (mode == QLatin1String(kModeData[i]))
            return i;
    return -1;
}

// Fills a box with entries such as "5s", the form secondsOf reads back. The box is cleared first,
// so a refused range leaves it empty rather than with old entries.
bool PTZControlWidgetVer2::fillTimeList(KvXPComboBox *box, const QJsonObject &range)
{
    box->clear();
    const int min = range.value(QStringLiteral("min")).toInt();
    // The count is worked out in 64 bits because max - min can overflow an int when the device
    // sends extreme values.
    const int max = range.value(QStringLiteral("max")).toInt();
    // A device may send any numbers: a reversed or huge range fills nothing.
    if (max < min || qint64(max) - qint64(min) + 1 > kMaxTimeEntries)
        return false;
    for (int n = min; n <= max; ++n)
        box->addItem(QStringLiteral("%1s").arg(n));
    // For the range 5 to 10 with default 7 this selects index 2. A default outside the range gives
    // -1, so nothing is chosen and secondsOf returns 0.
    box->setCurrentIndex(box->findText(QStringLiteral("%1s").arg(range.value(QStringLiteral("default_value")).toInt()),
                                       Qt::MatchExactly | Qt::MatchCaseSensitive));
    return true;
}

// ---- capability reply ------------------------------------------------------------------------

void PTZControlWidgetVer2::analysisRange(QJsonObject range, kvChannelData *channel)
{
    // Without a channel the present channel and device kind are kept. The old cruise must be
    // stopped before m_bIpc changes, because StartOrStopCriuse uses that flag to choose between
    // stopping the local timer and emitting a signal.
    if (channel) {
        if (channel != m_pChannel)
            StartOrStopCriuse(false);
        m_pChannel = channel;
        if (DeviceIteminfo *d = channel->getDevice())
            m_bIpc = d->isIPCDevice();
    }
    auto has = [&](const char *key) { return range.contains(QLatin1String(key)); };
    PTZZoomOut->setVisible(has("zoom_minus_add"));
    PTZZoomIn->setVisible(has("zoom_minus_add"));
    PTZFocusFar->setVisible(has("focus_minus_add"));
    PTZFocusNear->setVisible(has("focus_minus_add"));
    PTZIRISAdd->setVisible(has("iris_minus_add"));
    PTZIRISMinus->setVisible(has("iris_minus_add"));

    const QString version = range.value(QStringLiteral("ptz_version")).toString();
    // An unknown or absent version becomes 0, which the tour code treats like versions 1 and 2,
    // with a list instead of a table.
    m_ptzVersion = version == QLatin1String("1.0") ? 1 : version == QLatin1String("2.0") ? 2
                                                    : version == QLatin1String("3.0") ? 3 : 0;
    PtzDisc->setVisible(has("ptz_direction_control") && !range.value(QStringLiteral("ptz_direction_control")).isNull());

    m_bUtcMode = false;
    m_pChkUtc->setChecked(false);
    if (has("utc_protocol")) {
        m_pChkUtc->show();
        m_pComUtc->show();
        m_pComUtc->clear();
        for (const char *p : {"COAX1", "COAX2"})
            if (lists(range, QStringLiteral("utc_protocol"), QLatin1String(p)))
                m_pComUtc->addItem(QLatin1String(p));
    } else {
        m_pChkUtc->hide();
        m_pComUtc->hide();
    }

    const bool hasSpeed = has("speed");
    if (hasSpeed) {
        const QJsonObject s = range.value(QStringLiteral("speed")).toObject();
        const int min = s.value(QStringLiteral("min")).toInt();
        const int max = s.value(QStringLiteral("max")).toInt();
        ptzhorizontalSlider->setMinimum(min);
        ptzhorizontalSlider->setMaximum(max);
        // Starts in the middle: 1 to 8 gives 4. If max is below min, std::max keeps the value at
        // min.
        ptzhorizontalSlider->setValue(std::max(min, (min + max) / 2));
    }
    for (QWidget *w : {static_cast<QWidget *>(ptzhorizontalSlider), static_cast<QWidget *>(sliderminusButton),
                       static_cast<QWidget *>(sliderplusButton)})
        w->setVisible(hasSpeed);

    if (has("advanced_mode")) {
        // Entries are added just for the modes the device lists, so a box index need not equal a
        // page. With the preset and tour modes alone, tours are entry 1 but page 3, hence the mode
        // name kept as data.
        comboxMode->clear();
        for (int i = 0; i < 5; ++i)
            if (lists(range, QStringLiteral("advanced_mode"), QLatin1String(kModes[i])))
                comboxMode->addItem(m_modeNames.value(i), QLatin1String(kModeData[i]));
    }
    comboxMode->setVisible(has("advanced_mode"));
    stackedWidget->setVisible(has("advanced_mode"));

    // Whether presets can be cruised is read from different keys: for an IPC from the tour mode,
    // for other devices from the cruise command among the preset buttons.
    bool cruiseColumn = false;
    if (m_bIpc) {
        cruiseColumn = lists(range, QStringLiteral("advanced_mode"), QStringLiteral("Mode_Trace"));
    } else {
        const QJsonValue items = range.value(QStringLiteral("preset_point_cruise_btn")).toObject().value(QStringLiteral("items"));
        cruiseColumn = !items.isUndefined() && !items.isNull() && items.toArray().contains(QStringLiteral("Ptz_Cmd_Cruise"));
    }
    tableView->setColumnHidden(2, !cruiseColumn);
    btn_oldCruise->setVisible(cruiseColumn);

    if (has("x1") && has("y1")) {
        const QJsonObject x = range.value(QStringLiteral("x1")).toObject();
        const QJsonObject y = range.value(QStringLiteral("y1")).toObject();
        m_panRange = x.value(QStringLiteral("max")).toInt() - x.value(QStringLiteral("min")).toInt();
        m_tiltRange = y.value(QStringLiteral("max")).toInt() - y.value(QStringLiteral("min")).toInt();
    }

    if (has("line_scan_speed")) {
        comboxSpeedLc->clear();
        for (const auto &s : kLineSpeeds)
            if (lists(range, QStringLiteral("line_scan_speed"), QLatin1String(s.first)))
                comboxSpeedLc->addItem(LoadStringFromID(s.second), QLatin1String(s.first));
    }
    if (has("trace_interval")) {
        // Kept as well as filled into the box, because the version 3 table takes its interval
        // choices and the default for new rows from it.
        m_traceInterval = range.value(QStringLiteral("trace_interval")).toObject();
        fillTimeList(comboxTimeIntervalTour, m_traceInterval);
    }
    if (has("trace_scan_speed"))
        m_traceScanSpeed = range.value(QStringLiteral("trace_scan_speed")).toObject();
    if (has("watch_mode_time"))
        fillTimeList(comboxTimeIntervalWm, range.value(QStringLiteral("watch_mode_time")).toObject());
    if (has("watch_mode_mode")) {
        comboxModeWm->clear();
        for (int i = 0; i < 5; ++i)
            if (lists(range, QStringLiteral("watch_mode_mode"), QLatin1String(kWatchModes[i])))
                comboxModeWm->addItem(m_watchModeNames.value(i), QLatin1String(kWatchModes[i]));
    }

    const std::pair<KvClientSvgPushBtn *, const char *> quick[] = {
        {btn_3dPostion, "Ptz_QuickUse_3DPosition"}, {btn_AutoFocus, "Ptz_QuickUse_AutoFocus"},
        {btn_WatchMode, "Ptz_QuickUse_WatchMode"},  {btn_Reset, "Ptz_QuickUse_PtzReset"},
        {btn_lensReset, "Ptz_QuickUse_LensReset"},  {btn_ManualHumanTrace, "Ptz_QuickUse_ManualHumanTrace"}};
    for (const auto &q : quick)
        q.first->setVisible(lists(range, QStringLiteral("quick_use"), QLatin1String(q.second)));

    if (isVisible())
        refit();
}

void PTZControlWidgetVer2::refit()
{
    int height = 0;
    // Takes the tallest page among the offered modes, so changing the mode does not change the
    // panel's height. Pages of modes the device lacks do not count.
    for (int i = 0; i < comboxMode->count(); ++i) {
        const int p = pageOfMode(comboxMode->itemData(i).toString());
        if (p >= 0)
            height = std::max(height, stackedWidget->widget(p)->minimumSizeHint().height());
    }
    // Fixed before adjustSize(), since the panel's own size depends on the height of the page
    // stack.
    stackedWidget->setFixedHeight(height);
    adjustSize();
    QWidget *stack = parentWidget();
    if (!stack)
        return;
    stack->setFixedHeight(minimumSizeHint().height());
    // The dialog is the window that holds the page stack (the stack sits in
    // the dialog's content widget): moving anything below it would move the
    // panel inside the dialog.
    QWidget *dialog = stack->window();
    if (dialog == stack)
        return;
    dialog->adjustSize();
    QWidget *top = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!top)
        return;
    const QRect frame = top->frameGeometry();
    // Lines the dialog up with the lower left corner of the parent window: with the frame's bottom
    // at 899 and a dialog 400 high, the top goes to 499.
    QPoint target(frame.left(), frame.bottom() - dialog->height());
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry().adjusted(0, 0, -3, -3);
    // The test and the limits apply to the dialog's top left corner; a target already inside the
    // area is left as it is.
    if (!area.contains(target)) {
        target.setX(std::min(std::max(target.x(), 0), area.right()));
        target.setY(std::min(std::max(target.y(), 0), area.bottom()));
    }
    dialog->move(target);
}

// ---- state reply -----------------------------------------------------------------------------

void PTZControlWidgetVer2::analysisGet(QJsonObject state)
{
    // Cleared before the track box is refilled, because its handler reads this flag together with
    // m_patternIndex. If a pattern is running, the current_cruise_mode part below sets the flag
    // again.
    m_bPatternCruise = false;
    const bool v3 = m_ptzVersion == 3;
    // Depends on m_ptzVersion, so analysisRange has to handle the capability reply before this
    // one.
    for (QWidget *w : std::initializer_list<QWidget *>{btn_PatternScanDelete, m_pLabelDeletePs, btn_watchModeSave,
                                                       m_pLabelSaveWm, btn_LineScanSave, btn_TourSave})
        w->setVisible(v3);
    auto has = [&](const char *key) { return state.contains(QLatin1String(key)); };
    if (has("speed"))
        ptzhorizontalSlider->setValue(state.value(QStringLiteral("speed")).toInt());
    if (has("preset_point_obj"))
        m_pPresetCruiseModel->savePresetPoint(state.value(QStringLiteral("preset_point_obj")).toArray());
    if (has("pattern_scan_number_isset")) {
        const QJsonArray set = state.value(QStringLiteral("pattern_scan_number_isset")).toArray();
        m_patternRecorded.clear();
        // The track choice is not blocked: its handler sets the record and play
        // buttons from the flags this reply has just cleared.
        comboxTrackPs->clear();
        for (int i = 0; i < set.size(); ++i) {
            // The flag goes in before its entry: adding the first entry selects it and runs the
            // handler, which looks up flag 0.
            m_patternRecorded.push_back(set.at(i).toBool());
            comboxTrackPs->addItem(QString::number(i + 1));
        }
        m_patternIndex = std::max(0, state.value(QStringLiteral("pattern_scan_number")).toInt(0));
        comboxTrackPs->setCurrentIndex(m_patternIndex);
        // The track number comes from the device and may lie past the list, hence the size test.
        // The buttons are set directly because choosing an index that is already current sends no
        // signal.
        const bool recorded = m_patternIndex < int(m_patternRecorded.size()) && m_patternRecorded[size_t(m_patternIndex)];
        btn_PatternScanDelete->setEnabled(recorded);
        btn_PatternScanCruise->setEnabled(recorded);
    }
    if (has("trace_preset_point")) {
        m_tracePresetPoints = state.value(QStringLiteral("trace_preset_point")).toArray();
        listWidget->clear();
        {
            // Keeps onTraceIndexChanged from redrawing the tour while the box is being refilled.
            // The label is therefore set by hand below, and showTrace runs once after the block.
            const QSignalBlocker block(comboxTrackTour);
            comboxTrackTour->clear();
            for (int i = 0; i < m_tracePresetPoints.size(); ++i)
                comboxTrackTour->addItem(QString::number(i + 1));
            const int number = state.value(QStringLiteral("trace_number")).toInt(-1);
            // A missing number or -1 leaves the first tour chosen. The number counts from 0, so 2
            // is shown as 3 in the label.
            if (has("trace_number") && number != -1) {
                comboxTrackTour->setCurrentIndex(number);
                m_pLabelTrackNo->setText(LoadStringFromID(1897) + QStringLiteral(" ") + QString::number(number + 1));
            }
        }
        showTrace();
        if (has("trace_interval"))
            comboxTimeIntervalTour->setCurrentIndex(comboxTimeIntervalTour->findText(
                QStringLiteral("%1s").arg(state.value(QStringLiteral("trace_interval")).toInt()), Qt::MatchExactly));
    }
    if (has("line_scan_area")) {
        m_bLineScanAreaSet = state.value(QStringLiteral("line_scan_area")).toBool();
        btn_LineScanCruise->setEnabled(m_bLineScanAreaSet);
        const int i = findData(comboxSpeedLc, state.value(QStringLiteral("line_scan_speed")).toString());
        if (has("line_scan_speed") && i >= 0)
            comboxSpeedLc->setCurrentIndex(i);
    }
    // Has to come after the preset, pattern, tour and line-scan parts, because onWatchModeChanged
    // builds its values from what they store. The first SwitchCruiseModeIcon call turns the icons
    // off, so a mode that is not offered leaves nothing marked as running.
    if (has("current_cruise_mode")) {
        const QString mode = state.value(QStringLiteral("current_cruise_mode")).toString();
        SwitchCruiseModeIcon(mode, false);
        const int entry = findData(comboxMode, mode);
        comboxMode->setCurrentIndex(entry >= 0 ? entry : 0);
        // "No_Cruise" matches none of the names SwitchCruiseModeIcon compares, so the icons stay
        // off for it even with true.
        if (entry >= 0)
            SwitchCruiseModeIcon(mode, true);
        const int wm = findData(comboxModeWm, state.value(QStringLiteral("watch_mode_mode")).toString());
        if (has("watch_mode_mode") && wm >= 0) {
            comboxModeWm->setCurrentIndex(wm);
            // Called directly because setCurrentIndex sends no signal when the mode stays the
            // same. It must run before watch_mode_num is looked up, as it fills the list searched
            // there.
            onWatchModeChanged(wm);
        }
        if (has("watch_mode_time")) {
            const int i = comboxTimeIntervalWm->findText(
                QStringLiteral("%1s").arg(state.value(QStringLiteral("watch_mode_time")).toInt()), Qt::MatchExactly);
            if (i >= 0)
                comboxTimeIntervalWm->setCurrentIndex(i);
        }
        if (has("watch_mode_num")) {
            // A JSON number arrives as a double while the list holds ints; QVariant compares them
            // by value, so 3 finds entry 3.
            const int i = findData(comboxVariableWm, state.value(QStringLiteral("watch_mode_num")).toVariant());
            if (i >= 0)
                comboxVariableWm->setCurrentIndex(i);
        }
    }
    adjustColumnWidth();
    tableView->viewport()->update();
}

void PTZControlWidgetVer2::setCruiseIcon(QPushButton *button, bool running)
{
    button->setIcon(QIcon(ResFun::GetPngResUrlByName(running ? QStringLiteral("preview/ptzstop")
                                                              : QStringLiteral("preview/ptzplay"))));
}

// Keeps at most one of the four running flags true: "Mode_Trace" with true clears the other three,
// and false clears them all whatever the mode. It changes the panel alone; sending the command is
// left to the caller.
void PTZControlWidgetVer2::SwitchCruiseModeIcon(const QString &mode, bool running)
{
    m_bWatchModeCruise = running && mode == QLatin1String("Mode_Watch_Mode");
    m_bLineScanCruise = running && mode == QLatin1String("Mode_Line_Scan");
    m_bTraceCruise = running && mode == QLatin1String("Mode_Trace");
    m_bPatternCruise = running && mode == QLatin1String("Mode_Pattern_Scan");
    setCruiseIcon(btn_watchModeCruise, m_bWatchModeCruise);
    btn_WatchMode->setChecked(m_bWatchModeCruise);
    const std::pair<QPushButton *, bool> buttons[] = {
        {btn_LineScanCruise, m_bLineScanCruise}, {btn_TourCruise, m_bTraceCruise}, {btn_PatternScanCruise, m_bPatternCruise}};
    for (const auto &b : buttons) {
        setCruiseIcon(b.first, b.second);
        // setChecked() has no effect on a button that is not checkable, so this comes first.
        b.first->setCheckable(true);
        b.first->setChecked(b.second);
    }
    btn_PatternScanRecord->setEnabled(!m_bPatternCruise);
}

// ---- layout handlers ---------------------------------------------------------------------------

void PTZControlWidgetVer2::recvStackIndexChanged(int index)
{
    if (index < 0 || index >= comboxMode->count())
        return;
    // The page comes from the entry's mode name, not from its index, since the box may list fewer
    // modes than there are pages.
    const int p = pageOfMode(comboxMode->itemData(index).toString());
    if (p < 0)
        return;
    stackedWidget->setCurrentIndex(p);
    // Page 1 is the watch mode, whose values may be out of date after changes to presets, tours or
    // patterns.
    if (p == 1)
        onWatchModeChanged(comboxModeWm->currentIndex());
}

void PTZControlWidgetVer2::adjustColumnWidth()
{
    QHeaderView *h = tableView->horizontalHeader();
    // Setting the resize mode of a section that does not exist is an error in Qt, so the model
    // must be there with its four columns.
    if (m_pPresetCruiseModel && m_pPresetCruiseModel->columnCount() >= 4) {
        h->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        h->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        tableView->setColumnWidth(3, 80);
    }
    h->hide();
    for (int c = 0; c < 3; ++c)
        tableView_2->setColumnWidth(c, 65);
}

void PTZControlWidgetVer2::resizeEvent(QResizeEvent *event)
{
    adjustColumnWidth();
    QWidget::resizeEvent(event);
}

void PTZControlWidgetVer2::setVideo(PreviewVideo *video)
{
    m_pVideo = video;
    // Resets the two-click line scan without sending a command, so the next click sends a start
    // point for the new video.
    setLineScan(false);
}

// ---- presets and the preset cruise --------------------------------------------------------------

void PTZControlWidgetVer2::emitPreset(int row, int type, int time, const QString &name)
{
    // A speed outside 0 to 100 drops the whole request, whichever preset action it was for.
    const int s = speed();
    if (s < 0 || s > kMaxPresetSpeed)
        return;
    emit ptzPresetCtrlReq(row, type, time, s, name);
}

void PTZControlWidgetVer2::presetAdd(int row, QString name, int time) { emitPreset(row, kPresetAdd, time, name); }
void PTZControlWidgetVer2::presetDelete(int row, QString name, int time) { emitPreset(row, kPresetClear, time, name); }
void PTZControlWidgetVer2::presetCall(int row, QString name, int time) { emitPreset(row, kPresetCall, time, name); }
void PTZControlWidgetVer2::presetRename(int row, QString name, int time) { emitPreset(row, kPresetRename, time, name); }

// Sends nothing for an IPC, whose dwell IpcCruiseSlot reads from the model itself. Other devices
// get the new time if the row exists and its preset is set.
void PTZControlWidgetVer2::presetChangeCruiseTime(int row, QString name, int time)
{
    if (m_bIpc || row < 0 || row >= m_pPresetCruiseModel->rowCount() || !m_pPresetCruiseModel->isRowAdd(row))
        return;
    emitPreset(row, kPresetTime, time, name);
}

void PTZControlWidgetVer2::onOldCruiseClicked() { StartOrStopCriuse(!m_bPresetCruise); }

// The cruise runs in two ways. For an IPC the panel calls the presets itself, one per timer run,
// beginning at once; for other devices one signal asks for the cruise with a fixed dwell.
void PTZControlWidgetVer2::StartOrStopCriuse(bool start)
{
    m_bPresetCruise = start;
    setCruiseIcon(btn_oldCruise, start);
    if (!m_bIpc) {
        emit ptzCruiseCtrl(kCruiseDwell, start, speed());
        return;
    }
    if (start) {
        IpcCruiseSlot();
    } else {
        // The next start begins again at the first preset.
        m_ipcCruiseIndex = 0;
        m_pIpcCruiseTimer->stop();
    }
}

void PTZControlWidgetVer2::IpcCruiseSlot()
{
    const QVector<QJsonObject> presets = m_pPresetCruiseModel->getPresetPoint();
    if (presets.isEmpty())
        return;
    // Wraps to the start after the last preset, and also when the list has become shorter since
    // the previous call.
    if (m_ipcCruiseIndex >= presets.size())
        m_ipcCruiseIndex = 0;
    const QJsonObject entry = presets.at(m_ipcCruiseIndex);
    const QJsonValue no = entry.value(QStringLiteral("no"));
    // Preset numbers count from 1 and rows from 0, so number 5 is row 4. A null number falls back
    // to the position in the list.
    const int row = no.isNull() ? m_ipcCruiseIndex : no.toInt() - 1;
    int dwell = m_pPresetCruiseModel->getTimeByRow(row);
    // A dwell of 0 (or a device's nonsense) would call presets without pause,
    // flooding the camera with requests: such a preset waits the default.
    if (dwell <= 0)
        dwell = kCruiseDwell;
    presetCall(row, entry.value(QStringLiteral("name")).toString(), dwell);
    // The timer takes milliseconds, so a dwell of 5 waits 5000. It is set anew for each preset
    // because dwell times differ by row.
    m_pIpcCruiseTimer->start(dwell * 1000);
    ++m_ipcCruiseIndex;
}
