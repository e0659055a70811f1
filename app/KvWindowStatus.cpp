#include "KvWindowStatus.h"

#include "GlobalArg.h"
#include "KvAppSettings.h"
#include "KvIniFile.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <initializer_list>

namespace {
constexpr int kDirectLogin = 1;
// The only kind of page the client writes and opens again.
constexpr int kLiveViewPage = 1;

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
// The window-status file is a few kilobytes; one far larger is not ours and
// is read by QSettings alone.
constexpr qint64 kMaxCheckedBytes = 16 * 1024 * 1024;

const QString kSizeKey = QStringLiteral("size");

// The entries (from 0) of the array `name`, opened for reading. Keys are
// stored sorted, so every array's size follows its entries and the windows'
// size is the file's last line: an array without its size was cut off, and
// every numbered entry before the cut is read, in number order ("10" is
// stored before "2").
QList<int> openArray(QSettings &ini, const QString &name)
{
    const bool sized = ini.contains(name + QLatin1Char('/') + kSizeKey);
    const int stored = ini.beginReadArray(name);
    QList<int> entries;
    if (sized) {
        for (int i = 0; i < qMin(stored, kMaxEntries); ++i)
            entries << i;
        return entries;
    }
    for (const QString &group : ini.childGroups()) {
        bool number = false;
        const int n = group.toInt(&number);
        if (number && n >= 1 && n <= kMaxEntries)
            entries << n - 1;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool hasAll(const QSettings &ini, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (!ini.contains(QLatin1String(key)))
            return false;
    return true;
}

// `cut`: the file broke off, and an entry the cut went through before its
// own keys were all read is left out, not read with defaults for what it
// lost: a channel without its window index would take window 0 from
// another, a grid without its layout would be shown in another one. A page without its kind is one the client wrote: it writes
// live-view pages only.
QList<WindowStatus> readFile(const QString &path, bool cut)
{
    QList<WindowStatus> out;
    QSettings ini(path, QSettings::IniFormat);
    for (int w : openArray(ini, QStringLiteral("window_status"))) {
        ini.setArrayIndex(w);
        // A window whose flags are not all read is not known to be the main
        // window or another.
        if (cut && !hasAll(ini, {"isCurWindow", "isFullScreen", "isMainWindow", "maxTabIndex"}))
            continue;
        WindowStatus ws;
        ws.windowGeometry = ini.value(QStringLiteral("windowGeometry")).toRect();
        ws.isFullScreen = ini.value(QStringLiteral("isFullScreen")).toBool();
        ws.isCurWindow = ini.value(QStringLiteral("isCurWindow")).toBool();
        ws.isMainWindow = ini.value(QStringLiteral("isMainWindow")).toBool();
        ws.maxTabIndex = ini.value(QStringLiteral("maxTabIndex")).toInt();
        for (int v : openArray(ini, QStringLiteral("view_status"))) {
            ini.setArrayIndex(v);
            if (cut && !hasAll(ini, {"isCurView", "mainViewName"}))
                continue;
            ViewStatus vs;
            vs.isCurView = ini.value(QStringLiteral("isCurView")).toBool();
            vs.viewType = ini.value(QStringLiteral("viewType"), cut ? kLiveViewPage : 0).toInt();
            vs.order = ini.value(QStringLiteral("order")).toInt();
            vs.mainViewName = ini.value(QStringLiteral("mainViewName")).toString();
            for (int m : openArray(ini, QStringLiteral("mainview_status"))) {
                ini.setArrayIndex(m);
                if (cut && !hasAll(ini, {"autoSwitchIndependent", "autoSwitchInterval", "autoSwitchIsOn", "isFullScreen",
                                         "isScreenEnlarge", "screenBeginIndex", "screenIndex"}))
                    continue;
                MainViewStatus ms;
                ms.isFullScreen = ini.value(QStringLiteral("isFullScreen")).toBool();
                ms.screenIndex = ini.value(QStringLiteral("screenIndex")).toInt();
                ms.screenBeginIndex = ini.value(QStringLiteral("screenBeginIndex")).toInt();
                ms.isScreenEnlarge = ini.value(QStringLiteral("isScreenEnlarge")).toInt();
                ms.autoSwitchInterval = ini.value(QStringLiteral("autoSwitchInterval")).toInt();
                ms.autoSwitchIndependent = ini.value(QStringLiteral("autoSwitchIndependent")).toInt();
                ms.autoSwitchIsOn = ini.value(QStringLiteral("autoSwitchIsOn")).toInt();
                for (int s : openArray(ini, QStringLiteral("stream_status"))) {
                    ini.setArrayIndex(s);
                    if (cut && !hasAll(ini, {"groupChannelID", "isCurSelected", "isSoundOn", "videoIndex"}))
                        continue;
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
            for (int e : openArray(ini, QStringLiteral("Emap_status"))) {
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

QByteArray fileBytes(const QString &path, bool *read)
{
    QFile file(path);
    *read = file.exists() && file.size() <= kMaxCheckedBytes && file.open(QIODevice::ReadOnly);
    return *read ? file.readAll() : QByteArray();
}

int cutLineOf(const QString &path, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return 1;
    // Every line the client writes ends with a line break.
    if (!bytes.endsWith('\n'))
        return bytes.count('\n') + 1;
    QSettings ini(path, QSettings::IniFormat);
    bool number = false;
    ini.value(QStringLiteral("window_status/size")).toString().toInt(&number);
    return number ? 0 : bytes.count('\n');
}
} // namespace

int KvWindowStatusFile::cutLine(const QString &path)
{
    bool read = false;
    const QByteArray bytes = fileBytes(path, &read);
    return read ? cutLineOf(path, bytes) : 0;
}

QList<WindowStatus> KvWindowStatusFile::readWidgetsStatus(const QString &path)
{
    bool read = false;
    QByteArray bytes = fileBytes(path, &read);
    if (!read || cutLineOf(path, bytes) == 0)
        return readFile(path, false);
    // A line the cut went through may hold part of its value (a channel
    // number missing its last digits): only the whole lines are read.
    bytes.truncate(bytes.lastIndexOf('\n') + 1);
    QTemporaryFile whole;
    if (!whole.open() || whole.write(bytes) != bytes.size() || !whole.flush())
        return {};
    whole.close();
    return readFile(whole.fileName(), true);
}
