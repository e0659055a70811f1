#include "KvWindowStatus.h"

#include "GlobalArg.h"
#include "KvAppSettings.h"
#include "KvIniFile.h"

#include <QSettings>
#include <QStringList>

namespace {
constexpr int kDirectLogin = 1;

void writeWindows(QSettings &ini, const QList<WindowStatus> &windows)
{
    ini.beginWriteArray(QStringLiteral("window_status"), windows.size());
    for (int w = 0; w < windows.size(); ++w) {
        const WindowStatus &ws = windows[w];
        ini.setArrayIndex(w);
        ini.setValue(QStringLiteral("windowGeometry"), ws.windowGeometry);
        ini.setValue(QStringLiteral("isFullScreen"), ws.isFullScreen);
        ini.setValue(QStringLiteral("isCurWindow"), ws.isCurWindow);
        ini.setValue(QStringLiteral("isMainWindow"), ws.isMainWindow);
        ini.setValue(QStringLiteral("maxTabIndex"), ws.maxTabIndex);
        ini.beginWriteArray(QStringLiteral("view_status"), ws.views.size());
        for (int v = 0; v < ws.views.size(); ++v) {
            const ViewStatus &vs = ws.views[v];
            ini.setArrayIndex(v);
            ini.setValue(QStringLiteral("isCurView"), vs.isCurView);
            ini.setValue(QStringLiteral("viewType"), vs.viewType);
            ini.setValue(QStringLiteral("order"), vs.order);
            ini.setValue(QStringLiteral("mainViewName"), vs.mainViewName);
            ini.beginWriteArray(QStringLiteral("mainview_status"), vs.mainViews.size());
            for (int m = 0; m < vs.mainViews.size(); ++m) {
                const MainViewStatus &ms = vs.mainViews[m];
                ini.setArrayIndex(m);
                ini.setValue(QStringLiteral("isFullScreen"), ms.isFullScreen);
                ini.setValue(QStringLiteral("screenIndex"), ms.screenIndex);
                ini.setValue(QStringLiteral("screenBeginIndex"), ms.screenBeginIndex);
                ini.setValue(QStringLiteral("isScreenEnlarge"), ms.isScreenEnlarge);
                ini.setValue(QStringLiteral("autoSwitchInterval"), ms.autoSwitchInterval);
                ini.setValue(QStringLiteral("autoSwitchIndependent"), ms.autoSwitchIndependent);
                ini.setValue(QStringLiteral("autoSwitchIsOn"), ms.autoSwitchIsOn);
                ini.beginWriteArray(QStringLiteral("stream_status"), ms.streams.size());
                for (int s = 0; s < ms.streams.size(); ++s) {
                    const StreamStatus &ss = ms.streams[s];
                    ini.setArrayIndex(s);
                    ini.setValue(QStringLiteral("groupChannelID"), ss.groupChannelID);
                    ini.setValue(QStringLiteral("videoIndex"), ss.videoIndex);
                    ini.setValue(QStringLiteral("isCurSelected"), ss.isCurSelected);
                    ini.setValue(QStringLiteral("isSoundOn"), ss.isSoundOn);
                }
                ini.endArray();
            }
            ini.endArray();
            ini.beginWriteArray(QStringLiteral("Emap_status"), vs.emaps.size());
            for (int e = 0; e < vs.emaps.size(); ++e) {
                ini.setArrayIndex(e);
                ini.setValue(QStringLiteral("emapIDIndex"), vs.emaps[e]);
            }
            ini.endArray();
        }
        ini.endArray();
    }
    ini.endArray();
}

// The file holds exactly the last state written. It is written anew and
// replaces the old one in one step: cleared and refilled in place, a kill
// between the two would leave it empty and the next start with no windows.
void writeAll(const QString &path, const QList<WindowStatus> &windows)
{
    kv::writeIniFile(path, [&windows](QSettings &ini) { writeWindows(ini, windows); });
}

} // namespace

void KvWindowStatusFile::saveWidgetsStatus(const QString &path, const QList<WindowStatus> &windows, bool directLogin)
{
    writeAll(path, directLogin ? mergedForDirectLogin(path, windows) : windows);
}

QList<WindowStatus> KvWindowStatusFile::mergedForDirectLogin(const QString &path, const QList<WindowStatus> &windows)
{
    QList<WindowStatus> stored = readWidgetsStatus(path);
    const WindowStatus *main = nullptr;
    for (const WindowStatus &w : windows)
        if (w.isMainWindow)
            main = &w;
    if (main) {
        for (WindowStatus &s : stored) {
            if (!s.isMainWindow)
                continue;
            s.windowGeometry = main->windowGeometry;
            s.isFullScreen = main->isFullScreen;
            s.isCurWindow = main->isCurWindow;
            s.maxTabIndex = main->maxTabIndex;
        }
    }
    return stored;
}

namespace {
QString statusPath() { return GlobalArg::statusConfigPath() ? *GlobalArg::statusConfigPath() : QString(); }
} // namespace

void Widget_Status::saveWidgetsStatus(QList<WindowStatus> &windows)
{
    const QString path = statusPath();
    if (path.isEmpty())
        return;
    if (KvAppSettings::loginType() == kDirectLogin)
        windows = KvWindowStatusFile::mergedForDirectLogin(path, windows);
    KvWindowStatusFile::saveWidgetsStatus(path, windows, false);
}

QList<WindowStatus> Widget_Status::readWidgetsStatus()
{
    const QString path = statusPath();
    return path.isEmpty() ? QList<WindowStatus>() : KvWindowStatusFile::readWidgetsStatus(path);
}

namespace {
// Counts from the file are bounded so a damaged file cannot make us build
// millions of records.
constexpr int kMaxEntries = 4096;

// The entries of the array just opened with beginReadArray, whose stored
// size is `stored`. The size key is written after the entries (keys are
// sorted), so a file cut off in the middle keeps entries without it: those
// numbered from 1 on are read.
int arrayEntries(QSettings &ini, int stored)
{
    if (stored > 0)
        return qMin(stored, kMaxEntries);
    const QStringList present = ini.childGroups();
    int entries = 0;
    while (entries < kMaxEntries && present.contains(QString::number(entries + 1)))
        ++entries;
    return entries;
}
} // namespace

QList<WindowStatus> KvWindowStatusFile::readWidgetsStatus(const QString &path)
{
    QList<WindowStatus> out;
    QSettings ini(path, QSettings::IniFormat);
    const int windows = arrayEntries(ini, ini.beginReadArray(QStringLiteral("window_status")));
    for (int w = 0; w < windows; ++w) {
        ini.setArrayIndex(w);
        WindowStatus ws;
        ws.windowGeometry = ini.value(QStringLiteral("windowGeometry")).toRect();
        ws.isFullScreen = ini.value(QStringLiteral("isFullScreen")).toBool();
        ws.isCurWindow = ini.value(QStringLiteral("isCurWindow")).toBool();
        ws.isMainWindow = ini.value(QStringLiteral("isMainWindow")).toBool();
        ws.maxTabIndex = ini.value(QStringLiteral("maxTabIndex")).toInt();
        const int views = arrayEntries(ini, ini.beginReadArray(QStringLiteral("view_status")));
        for (int v = 0; v < views; ++v) {
            ini.setArrayIndex(v);
            ViewStatus vs;
            vs.isCurView = ini.value(QStringLiteral("isCurView")).toBool();
            vs.viewType = ini.value(QStringLiteral("viewType")).toInt();
            vs.order = ini.value(QStringLiteral("order")).toInt();
            vs.mainViewName = ini.value(QStringLiteral("mainViewName")).toString();
            const int mains = arrayEntries(ini, ini.beginReadArray(QStringLiteral("mainview_status")));
            for (int m = 0; m < mains; ++m) {
                ini.setArrayIndex(m);
                MainViewStatus ms;
                ms.isFullScreen = ini.value(QStringLiteral("isFullScreen")).toBool();
                ms.screenIndex = ini.value(QStringLiteral("screenIndex")).toInt();
                ms.screenBeginIndex = ini.value(QStringLiteral("screenBeginIndex")).toInt();
                ms.isScreenEnlarge = ini.value(QStringLiteral("isScreenEnlarge")).toInt();
                ms.autoSwitchInterval = ini.value(QStringLiteral("autoSwitchInterval")).toInt();
                ms.autoSwitchIndependent = ini.value(QStringLiteral("autoSwitchIndependent")).toInt();
                ms.autoSwitchIsOn = ini.value(QStringLiteral("autoSwitchIsOn")).toInt();
                const int streams = arrayEntries(ini, ini.beginReadArray(QStringLiteral("stream_status")));
                for (int s = 0; s < streams; ++s) {
                    ini.setArrayIndex(s);
                    StreamStatus ss;
                    ss.groupChannelID = ini.value(QStringLiteral("groupChannelID")).toLongLong();
                    ss.videoIndex = ini.value(QStringLiteral("videoIndex")).toInt();
                    ss.isCurSelected = ini.value(QStringLiteral("isCurSelected")).toInt();
                    ss.isSoundOn = ini.value(QStringLiteral("isSoundOn")).toInt();
                    ms.streams << ss;
                }
                ini.endArray();
                vs.mainViews << ms;
            }
            ini.endArray();
            const int emaps = arrayEntries(ini, ini.beginReadArray(QStringLiteral("Emap_status")));
            for (int e = 0; e < emaps; ++e) {
                ini.setArrayIndex(e);
                vs.emaps << ini.value(QStringLiteral("emapIDIndex")).toInt();
            }
            ini.endArray();
            ws.views << vs;
        }
        ini.endArray();
        out << ws;
    }
    ini.endArray();
    return out;
}
