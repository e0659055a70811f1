#include "KvShellRules.h"

#include "KvAppSettings.h"
#include "KvClock.h"

#include <QKeyEvent>
#include <algorithm>

namespace kvshell {

namespace {
constexpr int kLetterToCode = 53; // Control+A is code 12
constexpr int kFunctionKeys = 12;
} // namespace

QMap<int, int> hotKeyBindings(const KvAppSettings &s)
{
    const int codes[kHotKeyFunctions] = {
        s.hotkey_RecordType.value(),   s.hotkey_OpenPreview.value(),   s.hotkey_OpenPlayBack.value(),
        s.hotkey_OpenSystem.value(),   s.hotkey_OpenEvent.value(),     s.hotkey_OpenMoniton.value(),
        s.hotkey_OpenEquipment.value(), s.hotkey_LockScreen.value(),   s.hotkey_SwitchUser.value(),
        s.hotkey_AlarmSound.value(),   s.hotkey_LocalRecord.value(),
    };
    QMap<int, int> map;
    for (int f = 0; f < kHotKeyFunctions; ++f)
        map[codes[f]] = f;
    return map;
}

int resolveHotKey(int key, int modifiers, const QMap<int, int> &bindings)
{
    if (key < Qt::Key_A)
        return kNoHotKey;
    int code = -1;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        if ((modifiers & Qt::KeyboardModifierMask) != Qt::ControlModifier)
            return kNoHotKey;
        code = key - kLetterToCode;
    } else if (key >= Qt::Key_F1 && key < Qt::Key_F1 + kFunctionKeys) {
        code = key - Qt::Key_F1;
    } else {
        return kNoHotKey;
    }
    return bindings.value(code, kNoHotKey);
}

OverloadAction OverloadGuard::report(int cpu, int gpu, int threshold, bool singleWindowLayout,
                                     const QList<LiveWindowState> &windows)
{
    OverloadAction action;
    if (cpu <= threshold && gpu <= threshold) {
        m_start = QDateTime();
        return action;
    }
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
    if (!m_start.isValid()) {
        m_start = now;
        return action;
    }
    if (m_start.secsTo(now) < kHoldSeconds)
        return action;
    m_start = QDateTime();
    if (singleWindowLayout)
        return action;
    QList<int> playing;
    for (int i = 0; i < windows.size(); ++i) {
        if (windows[i].starting)
            action.stop << i;
        else if (windows[i].playing)
            playing << i;
    }
    if (!action.stop.isEmpty())
        ++action.messages;
    // Earliest first; at equal times the window earlier in the list sorts later.
    std::stable_sort(playing.begin(), playing.end(), [&](int a, int b) {
        if (windows[a].startedMs != windows[b].startedMs)
            return windows[a].startedMs < windows[b].startedMs;
        return a > b;
    });
    if (!playing.isEmpty()) {
        action.stop << playing.last();
        ++action.messages;
    }
    return action;
}

PlacedGeometry placeRestoredWindow(const QRect &r, bool fullScreen, const QRect &defaultScreen,
                                   const QList<QRect> &screens)
{
    // No place (a file cut before it, a key missing or written empty): the
    // window opens as at a first start, maximised on the main screen. Kept
    // with its size of nothing and centred like a place off every screen, it
    // would open at its minimum size with its corner at the screen's middle,
    // running off the right and bottom edges.
    if (r.width() <= 0 || r.height() <= 0) {
        PlacedGeometry first;
        first.rect = defaultScreen;
        first.maximise = true;
        return first;
    }
    QRect screen = defaultScreen;
    for (const QRect &s : screens)
        if (s.contains(r.topLeft()))
            screen = s;
    const QRect visible = screen.intersected(r);
    PlacedGeometry placed;
    if (visible.isEmpty()) {
        const int dx = screen.width() - r.width();
        const int dy = screen.height() - r.height();
        placed.rect = QRect(dx < -1 ? 0 : dx / 2, dy < -1 ? 0 : dy / 2, r.width(), r.height());
        placed.maximise = fullScreen;
        return placed;
    }
    placed.rect = r;
    constexpr double kVisibleShare = 0.2;
    placed.maximise = fullScreen || kVisibleShare * screen.width() > visible.width() ||
                      kVisibleShare * screen.height() > visible.height();
    return placed;
}

StripLayout stripLayout(int wideTabs, int tabWidth, int spacing, int available, int dropDownWidth,
                        int totalTabs)
{
    constexpr int kWideExtra = 60;
    constexpr int kMargin = 3;
    StripLayout out;
    const int needed = std::max(0, totalTabs - 1) * (tabWidth + spacing) + kWideExtra * wideTabs;
    if (needed > available - kMargin) {
        out.overflow = true;
        out.visible = (available - kWideExtra * wideTabs - dropDownWidth - kMargin) / (tabWidth + spacing);
        if (out.visible < 0)
            out.visible = 0;
    } else {
        out.visible = totalTabs;
    }
    return out;
}

int dropIndex(int x, const QList<QRect> &rects, int spacing, bool firstFixed)
{
    if (rects.isEmpty())
        return 0;
    if (x < rects.first().left())
        return firstFixed ? 1 : 0;
    if (x > rects.last().right())
        return rects.size();
    for (int s = 0; s < rects.size(); ++s) {
        const QRect &slot = rects[s];
        if (x >= slot.left() && x <= slot.right() + spacing) {
            if (firstFixed && s == 0)
                return 1;
            return x > slot.left() + slot.width() / 2 ? s + 1 : s;
        }
    }
    return 0;
}

int cpuUsageFromTicks(quint64 user, quint64 system, quint64 idle)
{
    const quint64 total = user + system + idle;
    if (total == 0)
        return 0;
    // Whole percent plus the first two decimals of the remainder, in integers.
    auto share = [total](quint64 part) {
        const quint64 scaled = 100 * part;
        return double(scaled / total) + double(100 * (scaled % total) / total) / 100.0;
    };
    return int(share(user) + share(system) + 0.5);
}

int memoryUsageFrom(quint64 used, quint64 total)
{
    if (total == 0)
        return 0;
    return int(qMin(used, total) * 100 / total);
}

QString bitRateText(quint32 d, bool download)
{
    const QString arrow = download ? QStringLiteral("\u2193") : QStringLiteral("\u2191");
    const double bits = double(d) * 8;
    QString unit;
    double value = 0;
    if (d < 126) {
        unit = QStringLiteral("bps");
        value = bits;
    } else if (d < 125001) {
        unit = QStringLiteral("Kbps");
        value = bits / 1024;
    } else if (d < 125000001) {
        unit = QStringLiteral("Mbps");
        value = bits / 1024 / 1024;
    } else {
        unit = QStringLiteral("Gbps");
        value = bits / 1024 / 1024 / 1024;
    }
    return arrow + QString::asprintf("%.2f", value) + QLatin1Char(' ') + unit;
}

NetRateTracker::Rate NetRateTracker::update(const QList<InterfaceCounters> &interfaces)
{
    Rate best;
    quint64 bestSum = 0;
    for (const InterfaceCounters &now : interfaces) {
        if (!m_previous.contains(now.name))
            m_previous.insert(now.name, now);
        const InterfaceCounters &before = m_previous[now.name];
        const quint32 received = now.received - before.received;
        const quint32 sent = now.sent - before.sent;
        const quint64 sum = quint64(received) + sent;
        if (sum > bestSum) {
            bestSum = sum;
            best.received = received;
            best.sent = sent;
        }
        m_previous[now.name] = now;
    }
    return best;
}

} // namespace kvshell
