#pragma once
// Decisions of the application shell that do not need a window: hot keys,
// the live-video overload guard, placing restored windows, the tab strip's
// arithmetic and the network meter's texts. The widgets call these.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QRect>
#include <QString>
#include <QVector>
#include <functional>

class KvAppSettings;

namespace kvshell {

// ---- hot keys -------------------------------------------------------------
constexpr int kHotKeyFunctions = 11;
constexpr int kNoHotKey = -1;
// Key code -> function number from the settings; a later function wins a
// shared code.
QMap<int, int> hotKeyBindings(const KvAppSettings &settings);
// The function a key press runs, or kNoHotKey. modifiers are Qt::KeyboardModifiers.
int resolveHotKey(int key, int modifiers, const QMap<int, int> &bindings);

// ---- overload guard -------------------------------------------------------
struct LiveWindowState {
    bool starting = false;
    bool playing = false;
    qint64 startedMs = 0;
};
struct OverloadAction {
    QList<int> stop;  // indexes into the window list, in stopping order
    int messages = 0; // how many times the overload message is shown
};
class OverloadGuard {
public:
    static constexpr int kHoldSeconds = 5;
    // One report. singleWindowLayout: the live view uses the one-window
    // layout, so nothing is stopped.
    OverloadAction report(int cpu, int gpu, int threshold, bool singleWindowLayout,
                          const QList<LiveWindowState> &windows);
    bool timing() const { return m_start.isValid(); }

private:
    QDateTime m_start;
};

// ---- restored window geometry ---------------------------------------------
struct PlacedGeometry {
    QRect rect;
    bool maximise = false;
};
PlacedGeometry placeRestoredWindow(const QRect &saved, bool fullScreen, const QRect &defaultScreen,
                                   const QList<QRect> &screens);

// ---- tab strip --------------------------------------------------------------
struct StripLayout {
    int visible = 0;
    bool overflow = false;
};
// wideTabs: wide live-view tabs beside the first; available: room for the
// strip; dropDownWidth: the drop-down button's width; totalTabs: all tabs.
StripLayout stripLayout(int wideTabs, int tabWidth, int spacing, int available, int dropDownWidth,
                        int totalTabs);
// Where a page dropped at x goes, given the target rectangles of the visible tabs.
int dropIndex(int x, const QList<QRect> &visibleTabRects, int spacing, bool firstFixed);

// ---- processor and memory meters ----------------------------------------------
// Processor usage in percent from the ticks of one interval: the user and the
// system share are each cut to two decimals, then their sum is rounded.
int cpuUsageFromTicks(quint64 userTicks, quint64 systemTicks, quint64 idleTicks);
// Memory in use in percent, the integer part; 0 without a total.
int memoryUsageFrom(quint64 used, quint64 total);

// ---- network meter -----------------------------------------------------------
QString bitRateText(quint32 bytesPerTick, bool download);
struct InterfaceCounters {
    QString name;
    quint32 received = 0;
    quint32 sent = 0;
};
// Keeps the previous counters per interface and picks the busiest one.
class NetRateTracker {
public:
    struct Rate {
        quint32 received = 0;
        quint32 sent = 0;
    };
    Rate update(const QList<InterfaceCounters> &interfaces);

private:
    QMap<QString, InterfaceCounters> m_previous;
};

} // namespace kvshell
