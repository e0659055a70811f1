#pragma once
#include <QList>
#include <QRect>
#include <QString>

#include "KvMainViewStatus.h"

// The windows the client remembers between runs, written to the
// window-status file at close and applied when the main window is built.
struct ViewStatus {
    int viewType = 0;
    bool isCurView = false;
    int order = 0;
    QString mainViewName;
    QList<MainViewStatus> mainViews;
    QList<int> emaps;
};

struct WindowStatus {
    QRect windowGeometry;
    bool isFullScreen = false;
    bool isCurWindow = false;
    bool isMainWindow = false;
    int maxTabIndex = 0;
    QList<ViewStatus> views;
};

// Reads and writes the window-status file (INI, QSettings arrays).
class KvWindowStatusFile {
public:
    // Writes the list as the whole file (local-account mode) or, in
    // direct-login mode, only copies the main window's figures into the
    // main-window records already in the file.
    static void saveWidgetsStatus(const QString &path, const QList<WindowStatus> &windows, bool directLogin);
    // What the file holds; of a file cut off, what it holds whole before
    // the cut.
    static QList<WindowStatus> readWidgetsStatus(const QString &path);
    // Where a file cut off breaks off (a disk that filled, a copy broken
    // off): the line, from 1, that its last byte is in. 0 for a whole file
    // and for none. The client ends every line with a line break and writes
    // the windows' count last, so a file that lacks either was cut; files
    // of earlier versions end the same way.
    static int cutLine(const QString &path);
    // The file's windows with the main window's figures of `windows` copied
    // into its main-window records: what a direct-login save writes.
    static QList<WindowStatus> mergedForDirectLogin(const QString &path, const QList<WindowStatus> &windows);
};

// The client's own status file (GlobalArg::statusConfigPath) under the
// current login type.
class Widget_Status {
public:
    // In direct device login the list becomes what was written: the file's
    // windows and pages with the main window's new figures.
    static void saveWidgetsStatus(QList<WindowStatus> &windows);
    static QList<WindowStatus> readWidgetsStatus();
};
