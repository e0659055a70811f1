// The version-2 PTZ panel: tours, line scan, pattern scan and watch mode.
#include "PTZControlWidgetVer2.h"

#include "CXmlLanguage.h"
#include "KvClientSvgPushBtn.h"
#include "KvXPComboBox.h"
#include "ResFun.h"
#include "presetCruiseDelegate.h"
#include "presetCruiseModel.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>

namespace ptzv2_modes {
// Turns an entry such as "12s" into 12 by dropping its last character. fillTimeList writes entries
// in this form; a box with nothing chosen gives 0.
int secondsOf(KvXPComboBox *box)
{
    QString t = box->currentText();
    t.chop(1);
    return t.toInt();
}

bool hasData(QComboBox *box, const QVariant &data) { return box->findData(data) >= 0; }
} // namespace ptzv2_modes

using namespace ptzv2_modes;

// The signal carries the address of a record that lives on the calling method's stack, so the
// pointer is valid only until the emit returns and the caller ends.
void PTZControlWidgetVer2::sendRecord(PtzParamVer2 &param)
{
    param.speed = speed();
    emit ptzNormalCtrlVer2(&param);
}

// ---- tours -----------------------------------------------------------------------------------

void PTZControlWidgetVer2::addNewTraceCombox(int preset)
{
    // A preset of -1 means the user adds a row, which is also stored in the chosen tour. Any other
    // value comes from showTrace, which rebuilds rows from stored points. Without presets no row
    // is made.
    const QVector<QJsonObject> presets = m_pPresetCruiseModel->getPresetPoint();
    if (presets.isEmpty())
        return;
    auto *item = new QListWidgetItem;
    auto *box = new KvXPComboBox;
    box->setFixedSize(125, 35);
    item->setSizeHint(QSize(125, 35));
    for (const QJsonObject &p : presets)
        box->addItem(QString::number(p.value(QStringLiteral("no")).toInt()));
    // A stored number that is no longer among the presets gives -1 from findText, which std::max
    // turns into the first entry.
    if (preset != -1)
        box->setCurrentIndex(std::max(0, box->findText(QString::number(preset))));
    box->installEventFilter(this);
    // Connected after the first choice is made, so building the row does not run the handler. The
    // test skips the -1 reported when refreshTraceCombox clears the box.
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (i >= 0)
            btn_TourCruise->setEnabled(true);
    });
    listWidget->addItem(item);
    listWidget->setItemWidget(item, box);
    btn_TourCruise->setEnabled(true);
    const int t = comboxTrackTour->currentIndex();
    if (preset != -1 || t < 0 || t >= m_tracePresetPoints.size())
        return;
    // toArray() returns a copy, so the longer array must be put back with replace() to change the
    // stored tour.
    QJsonArray points = m_tracePresetPoints.at(t).toArray();
    points.append(box->currentText().toInt());
    m_tracePresetPoints.replace(t, points);
    // The watch-mode list holds tours that have points, counted from 1. The first point of tour
    // index 0 adds entry 1; later points find it already there.
    if (comboxModeWm->currentData().toString() == QLatin1String("Mode_Trace") && !hasData(comboxVariableWm, t + 1))
        comboxVariableWm->addItem(QString::number(t + 1), t + 1);
}

// Redraws the chosen tour from m_tracePresetPoints. Version 3 uses a table whose rows carry their
// own interval and speed; other versions use one box per point and a shared interval.
void PTZControlWidgetVer2::showTrace()
{
    const int t = comboxTrackTour->currentIndex();
    const QJsonArray points = t >= 0 && t < m_tracePresetPoints.size() ? m_tracePresetPoints.at(t).toArray() : QJsonArray();
    btn_TourCruise->setEnabled(!points.isEmpty());
    listWidget->clear();
    if (m_ptzVersion == 3) {
        stackedWidget_2->setCurrentWidget(page_2);
        comboxTimeIntervalTour->hide();
        m_pLabelTimeIntervalTour->hide();
        m_pPresetTourModel->InitData(points);
        // The delegate gets its choices before openTourEditors runs, because opening an editor
        // asks the delegate to build it.
        m_pPresetTourDelegate->setTimeData(m_traceInterval);
        m_pPresetTourDelegate->setPresetData(m_pPresetCruiseModel->getPresetPoint());
        m_pPresetTourDelegate->setSpeedData(m_traceScanSpeed);
        openTourEditors();
        return;
    }
    comboxTimeIntervalTour->show();
    m_pLabelTimeIntervalTour->show();
    stackedWidget_2->setCurrentWidget(page);
    for (const QJsonValue &p : points)
        addNewTraceCombox(p.toInt());
}

// Every list row offers the presets set now; earlier choices are not kept.
void PTZControlWidgetVer2::refreshTraceCombox()
{
    // Adding the first entry to an emptied box selects it, so the rows end on the first preset.
    // The stored tour is not touched here; onTraceCruiseClicked copies the shown rows into it.
    const QVector<QJsonObject> presets = m_pPresetCruiseModel->getPresetPoint();
    for (int r = 0; r < listWidget->count(); ++r) {
        auto *box = qobject_cast<QComboBox *>(listWidget->itemWidget(listWidget->item(r)));
        if (!box)
            continue;
        box->clear();
        for (const QJsonObject &p : presets)
            box->addItem(QString::number(p.value(QStringLiteral("no")).toInt()));
    }
}

// Version 3 adds the row to the table model alone, and it reaches m_tracePresetPoints when the
// tour is started or saved. Other versions store the point at once.
void PTZControlWidgetVer2::onAddTraceClicked()
{
    if (m_ptzVersion != 3) {
        addNewTraceCombox(-1);
        return;
    }
    const QVector<QJsonObject> presets = m_pPresetCruiseModel->getPresetPoint();
    if (presets.isEmpty())
        return;
    QJsonArray rows = m_pPresetTourModel->getInitData();
    rows.append(QJsonObject{{QStringLiteral("trace_interval"), m_traceInterval.value(QStringLiteral("default_value"))},
                            {QStringLiteral("trace_scan_speed"), m_traceScanSpeed.value(QStringLiteral("default_value"))},
                            {QStringLiteral("no"), presets.first().value(QStringLiteral("no"))}});
    m_pPresetTourDelegate->m_defaultPreset = presets.first().value(QStringLiteral("no")).toInt();
    m_pPresetTourModel->InitData(rows);
    openTourEditors();
    btn_TourCruise->setEnabled(true);
}

void PTZControlWidgetVer2::onDeleteTraceClicked()
{
    if (m_ptzVersion == 3) {
        m_pPresetTourModel->DeleteCurRow(tableView_2->currentIndex().row());
        openTourEditors();
        if (m_pPresetTourModel->rowCount() == 0)
            btn_TourCruise->setEnabled(false);
        return;
    }
    const int r = listWidget->currentRow();
    if (r < 0)
        return;
    const int t = comboxTrackTour->currentIndex();
    // takeItem() gives up the list's ownership, so the item must be deleted here.
    delete listWidget->takeItem(r);
    // An emptied tour can be neither run nor watched: losing the last point of tour index 2 also
    // removes watch-mode entry 3.
    if (listWidget->count() == 0) {
        btn_TourCruise->setEnabled(false);
        if (comboxModeWm->currentData().toString() == QLatin1String("Mode_Trace"))
            comboxVariableWm->removeItem(comboxVariableWm->findData(t + 1));
    }
    if (t >= 0 && t < m_tracePresetPoints.size()) {
        QJsonArray points = m_tracePresetPoints.at(t).toArray();
        if (r < points.size())
            points.removeAt(r);
        m_tracePresetPoints.replace(t, points);
    }
}

// Run after rows are added, removed or moved, since a new row has no open editor. Persistent
// editors let the user change values without a double click first.
void PTZControlWidgetVer2::openTourEditors()
{
    for (int r = 0; r < m_pPresetTourModel->rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            tableView_2->openPersistentEditor(m_pPresetTourModel->index(r, c));
}

void PTZControlWidgetVer2::moveTraceRow(int step)
{
    if (m_ptzVersion == 3) {
        const int r = tableView_2->currentIndex().row();
        if (r < 0 && step > 0)
            return;
        const int moved = step < 0 ? m_pPresetTourModel->UpCurRow(r) : m_pPresetTourModel->DownCurRow(r);
        openTourEditors();
        tableView_2->selectRow(moved >= 0 ? moved : r);
        return;
    }
    // The list rows swap the presets they show.
    const int r = listWidget->currentRow();
    // From row 2 with step -1, rows 2 and 1 trade presets and the selection follows to row 1. From
    // row 0 the target is -1 and nothing moves.
    const int to = r + step;
    if (r < 0 || to < 0 || to >= listWidget->count())
        return;
    auto *a = qobject_cast<QComboBox *>(listWidget->itemWidget(listWidget->item(r)));
    auto *b = qobject_cast<QComboBox *>(listWidget->itemWidget(listWidget->item(to)));
    // Trading indexes trades presets only while both boxes list the same presets in the same
    // order. The old index is kept first because the next line overwrites it.
    const int ai = a->currentIndex();
    a->setCurrentIndex(b->currentIndex());
    b->setCurrentIndex(ai);
    listWidget->setCurrentRow(to);
}

void PTZControlWidgetVer2::onTraceUpClicked() { moveTraceRow(-1); }

void PTZControlWidgetVer2::onTraceDownClicked() { moveTraceRow(1); }

void PTZControlWidgetVer2::onTraceIndexChanged(int index)
{
    if (index < 0)
        return;
    m_pLabelTrackNo->setText(LoadStringFromID(1897) + QStringLiteral(" ") + QString::number(index + 1));
    showTrace();
}

// m_bTraceCruise decides between start and stop, and SwitchCruiseModeIcon updates it before the
// command goes out. traceNumber counts from 0, unlike the label and the watch-mode list, which
// count from 1.
void PTZControlWidgetVer2::onTraceCruiseClicked()
{
    PtzParamVer2 p;
    const int t = comboxTrackTour->currentIndex();
    p.traceNumber = t;
    if (m_bTraceCruise) {
        SwitchCruiseModeIcon(QStringLiteral("Mode_Trace"), false);
        p.cmd = QStringLiteral("Ptz_Tour_Stop");
        sendRecord(p);
        return;
    }
    SwitchCruiseModeIcon(QStringLiteral("Mode_Trace"), true);
    if (t >= 0 && t < m_tracePresetPoints.size()) {
        // Choosing or moving presets in the boxes does not alter the stored tour, so the rows as
        // shown are written back before p.tracePoints is taken from it.
        QJsonArray shown;
        if (m_ptzVersion == 3) {
            shown = m_pPresetTourModel->getInitData();
        } else {
            for (int r = 0; r < listWidget->count(); ++r)
                if (auto *box = qobject_cast<QComboBox *>(listWidget->itemWidget(listWidget->item(r))))
                    shown.append(box->currentText().toInt());
        }
        m_tracePresetPoints.replace(t, shown);
    }
    p.cmd = QStringLiteral("Ptz_Tour_Start");
    p.traceInterval = secondsOf(comboxTimeIntervalTour);
    // The record carries the points of the whole tour array, not just tour t.
    p.tracePoints = m_tracePresetPoints;
    sendRecord(p);
}

// Reads the table model without a version check; analysisGet shows the save button for version 3
// only, where that model holds the rows.
void PTZControlWidgetVer2::onTraceSaveClicked()
{
    PtzParamVer2 p;
    const int t = comboxTrackTour->currentIndex();
    if (t >= 0 && t < m_tracePresetPoints.size())
        m_tracePresetPoints.replace(t, m_pPresetTourModel->getInitData());
    btn_TourCruise->setEnabled(m_pPresetTourModel->rowCount() > 0);
    p.cmd = QStringLiteral("Ptz_Tour_Save");
    p.traceNumber = t;
    p.traceInterval = secondsOf(comboxTimeIntervalTour);
    p.tracePoints = m_tracePresetPoints;
    sendRecord(p);
}

// ---- line scan ---------------------------------------------------------------------------------

void PTZControlWidgetVer2::setLineScan(bool on)
{
    m_bLineScanSetting = on;
    btn_LineScanSet->setIcon(QIcon(ResFun::GetPngResUrlByName(on ? QStringLiteral("preview/lineScanStop")
                                                                 : QStringLiteral("preview/lineScanStart"))));
}

// One button marks both ends: the first click turns the flag on and sends the start point, the
// second turns it off and sends the end point.
void PTZControlWidgetVer2::onLineScanSetClicked()
{
    setLineScan(!m_bLineScanSetting);
    PtzParamVer2 p;
    if (m_bLineScanSetting) {
        p.cmd = QStringLiteral("Ptz_LineScan_StartPoint");
    } else {
        p.cmd = QStringLiteral("Ptz_LineScan_EndPoint");
        // With both ends set the scan can run. The watch-mode buttons are enabled here too,
        // because this click does not run onWatchModeChanged, which would otherwise decide it.
        btn_LineScanCruise->setEnabled(true);
        m_bLineScanAreaSet = true;
        if (comboxModeWm->currentData().toString() == QLatin1String("Mode_Line_Scan")) {
            btn_watchModeCruise->setEnabled(true);
            btn_watchModeSave->setEnabled(true);
        }
    }
    p.lineScanSpeed = comboxSpeedLc->currentData().toString();
    sendRecord(p);
}

void PTZControlWidgetVer2::onLineScanCruiseClicked()
{
    PtzParamVer2 p;
    // Read before SwitchCruiseModeIcon overwrites the flag; read afterwards it would pick the
    // opposite command.
    const bool stop = m_bLineScanCruise;
    SwitchCruiseModeIcon(QStringLiteral("Mode_Line_Scan"), !stop);
    p.cmd = stop ? QStringLiteral("Ptz_LineScan_CruiseStop") : QStringLiteral("Ptz_LineScan_CruiseStart");
    p.lineScanSpeed = comboxSpeedLc->currentData().toString();
    sendRecord(p);
}

void PTZControlWidgetVer2::onLineScanSaveClicked()
{
    PtzParamVer2 p;
    p.cmd = QStringLiteral("Ptz_LineScan_Save");
    p.lineScanSpeed = comboxSpeedLc->currentData().toString();
    sendRecord(p);
}

// ---- pattern scan ------------------------------------------------------------------------------

void PTZControlWidgetVer2::onPatterScanCruiseClicked()
{
    PtzParamVer2 p;
    const int i = comboxTrackPs->currentIndex();
    p.patternNumber = i;
    // Stops only when the chosen pattern is the running one. With index 1 running and index 2
    // chosen, the click makes 2 the current pattern and sends a start for it.
    if (i == m_patternIndex && m_bPatternCruise) {
        SwitchCruiseModeIcon(QStringLiteral("Mode_Pattern_Scan"), false);
        p.cmd = QStringLiteral("Ptz_Pattern_CruiseStop");
    } else {
        m_patternIndex = i;
        SwitchCruiseModeIcon(QStringLiteral("Mode_Pattern_Scan"), true);
        p.cmd = QStringLiteral("Ptz_Pattern_CruiseStart");
    }
    sendRecord(p);
}

// The track box is locked while recording, so the user cannot move to another pattern before the
// stop, which takes its number from the box again.
void PTZControlWidgetVer2::onPatterScanRecordClicked()
{
    PtzParamVer2 p;
    const int i = comboxTrackPs->currentIndex();
    p.patternNumber = i;
    const QIcon play(ResFun::GetPngResUrlByName(QStringLiteral("preview/ptzplay")));
    if (m_bPatternRecording) {
        comboxTrackPs->setEnabled(true);
        btn_PatternScanDelete->setEnabled(true);
        btn_PatternScanCruise->setEnabled(true);
        m_bPatternRecording = false;
        btn_PatternScanRecord->setIcon(play);
        p.cmd = QStringLiteral("Ptz_Pattern_RecordStop");
        // Must be set before onPatterScanIndexChanged runs below, which enables delete and cruise
        // from this flag.
        if (i >= 0 && i < int(m_patternRecorded.size()))
            m_patternRecorded[size_t(i)] = true;
        if (comboxModeWm->currentData().toString() == QLatin1String("Mode_Pattern_Scan") &&
            !hasData(comboxVariableWm, i + 1))
            comboxVariableWm->addItem(QString::number(i + 1), i + 1);
        onPatterScanIndexChanged(i);
    } else {
        comboxTrackPs->setEnabled(false);
        btn_PatternScanDelete->setEnabled(false);
        btn_PatternScanCruise->setEnabled(false);
        m_bPatternRecording = true;
        btn_PatternScanRecord->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/ptzstop"))));
        p.cmd = QStringLiteral("Ptz_Pattern_RecordStart");
    }
    sendRecord(p);
}

void PTZControlWidgetVer2::onPatternScanDeleteClicked()
{
    const int i = comboxTrackPs->currentIndex();
    btn_PatternScanRecord->setEnabled(true);
    btn_PatternScanCruise->setEnabled(false);
    btn_PatternScanCruise->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/ptzplay"))));
    btn_PatternScanDelete->setEnabled(false);
    // With false, SwitchCruiseModeIcon clears the running flags of the other modes as well, so it
    // is called just for the track in m_patternIndex.
    if (i == m_patternIndex)
        SwitchCruiseModeIcon(QStringLiteral("Mode_Pattern_Scan"), false);
    if (i >= 0 && i < int(m_patternRecorded.size()))
        m_patternRecorded[size_t(i)] = false;
    PtzParamVer2 p;
    p.cmd = QStringLiteral("Ptz_Pattern_Delete");
    p.patternNumber = i;
    sendRecord(p);
}

// Record is off while the chosen track runs; delete and cruise need a recording. Another track
// shows the play icon even while a pattern runs, matching onPatterScanCruiseClicked, which would
// start it.
void PTZControlWidgetVer2::onPatterScanIndexChanged(int index)
{
    if (index < 0 || index >= int(m_patternRecorded.size()))
        return;
    const bool running = index == m_patternIndex && m_bPatternCruise;
    btn_PatternScanRecord->setEnabled(!running);
    btn_PatternScanCruise->setIcon(QIcon(ResFun::GetPngResUrlByName(running ? QStringLiteral("preview/ptzstop")
                                                                            : QStringLiteral("preview/ptzplay"))));
    const bool recorded = m_patternRecorded[size_t(index)];
    btn_PatternScanDelete->setEnabled(recorded);
    btn_PatternScanCruise->setEnabled(recorded);
}

// ---- watch mode --------------------------------------------------------------------------------

void PTZControlWidgetVer2::watchModeUIAdjust(bool on)
{
    comboxVariableWm->setVisible(on);
    m_pLabelVariableWm->setVisible(on);
    comboxVariableWm->clear();
}

// Rebuilds the value list, which drops the earlier choice of value. recvStackIndexChanged and
// analysisGet run it too, so that the list follows the present presets, tours and patterns.
void PTZControlWidgetVer2::onWatchModeChanged(int index)
{
    if (index < 0 || index >= comboxModeWm->count())
        return;
    const QString action = comboxModeWm->itemData(index).toString();
    if (action == QLatin1String("Mode_Default_Cruise")) {
        watchModeUIAdjust(false);
        btn_watchModeCruise->setEnabled(true);
        btn_watchModeSave->setEnabled(true);
        return;
    }
    watchModeUIAdjust(true);
    if (action == QLatin1String("Mode_Watch_Point")) {
        m_pLabelVariableWm->setText(LoadStringFromID(1895));
        for (const QJsonObject &p : m_pPresetCruiseModel->getPresetPoint()) {
            const int no = p.value(QStringLiteral("no")).toInt();
            comboxVariableWm->addItem(QString::number(no), no);
        }
    } else if (action == QLatin1String("Mode_Line_Scan")) {
        m_pLabelVariableWm->setText(LoadStringFromID(1900));
        for (int i = 0; i < comboxSpeedLc->count(); ++i)
            comboxVariableWm->addItem(comboxSpeedLc->itemText(i), comboxSpeedLc->itemData(i));
    } else if (action == QLatin1String("Mode_Trace")) {
        m_pLabelVariableWm->setText(LoadStringFromID(1897));
        // Tours without points are left out but numbers are kept: with points in tours 1 and 3 the
        // list reads 1, 3.
        for (int t = 0; t < m_tracePresetPoints.size(); ++t)
            if (!m_tracePresetPoints.at(t).toArray().isEmpty())
                comboxVariableWm->addItem(QString::number(t + 1), t + 1);
    } else if (action == QLatin1String("Mode_Pattern_Scan")) {
        m_pLabelVariableWm->setText(LoadStringFromID(1897));
        for (size_t t = 0; t < m_patternRecorded.size(); ++t)
            if (m_patternRecorded[t])
                comboxVariableWm->addItem(QString::number(t + 1), int(t + 1));
    }
    // The line-scan list holds speeds and cannot tell whether the area is set, so the flag
    // decides. The other modes need at least one value to choose.
    const bool enable = action == QLatin1String("Mode_Line_Scan") ? m_bLineScanAreaSet : comboxVariableWm->count() > 0;
    btn_watchModeCruise->setEnabled(enable);
    btn_watchModeSave->setEnabled(enable);
}

void PTZControlWidgetVer2::onWatchModeCruise()
{
    PtzParamVer2 p;
    p.watchTime = secondsOf(comboxTimeIntervalWm);
    p.watchMode = comboxModeWm->currentData().toString();
    // Line scan sends the stored code, such as "low", because the shown text is translated. The
    // other modes send the shown text, which is empty for the default cruise.
    p.watchNum = p.watchMode == QLatin1String("Mode_Line_Scan") ? comboxVariableWm->currentData().toString()
                                                                 : comboxVariableWm->currentText();
    const bool stop = m_bWatchModeCruise;
    p.cmd = stop ? QStringLiteral("Ptz_WatchMode_CruiseStop") : QStringLiteral("Ptz_WatchMode_CruiseStart");
    SwitchCruiseModeIcon(QStringLiteral("Mode_Watch_Mode"), !stop);
    sendRecord(p);
}

void PTZControlWidgetVer2::onWatchModeSaveClicked()
{
    PtzParamVer2 p;
    p.watchTime = secondsOf(comboxTimeIntervalWm);
    p.watchMode = comboxModeWm->currentData().toString();
    p.watchNum = p.watchMode == QLatin1String("Mode_Line_Scan") ? comboxVariableWm->currentData().toString()
                                                                 : comboxVariableWm->currentText();
    p.cmd = QStringLiteral("Ptz_WatchMode_Save");
    sendRecord(p);
}

// Shares m_bWatchModeCruise with onWatchModeCruise, so either button can stop a watch mode that
// the other started. No time, mode or value is filled in here.
void PTZControlWidgetVer2::onQuickUseWatchMode()
{
    PtzParamVer2 p;
    const bool stop = m_bWatchModeCruise;
    p.cmd = stop ? QStringLiteral("Ptz_QuickUse_WatchModeStop") : QStringLiteral("Ptz_QuickUse_WatchModeStart");
    SwitchCruiseModeIcon(QStringLiteral("Mode_Watch_Mode"), !stop);
    sendRecord(p);
}
