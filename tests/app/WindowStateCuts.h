#pragma once
// A window-state file as the client writes it, and every way a cut (a disk
// that filled, a copy broken off) can leave it: after each line, in the
// middle of each line, and just before the last line break.
#include "KvWindowStatus.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <algorithm>

namespace windowstatecuts {

struct Cut {
    QString name;
    QByteArray bytes;
    int line = 0;       // the line (from 1) that the cut file breaks off in
    int wholeLines = 0; // the lines before the cut that kept their line break
};

inline QList<QByteArray> linesOf(const QByteArray &whole)
{
    QList<QByteArray> lines = whole.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

inline QList<Cut> everyCut(const QByteArray &whole)
{
    const QList<QByteArray> lines = linesOf(whole);
    QList<Cut> cuts;
    int start = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int n = i + 1;
        // Before the line: after the line break of the one before it.
        cuts << Cut{QStringLiteral("before line %1").arg(n), whole.left(start), qMax(1, i), i};
        cuts << Cut{QStringLiteral("in the middle of line %1").arg(n), whole.left(start + qMax(1, lines[i].size() / 2)), n, i};
        start += lines[i].size() + 1;
    }
    cuts << Cut{QStringLiteral("before the last line break"), whole.left(whole.size() - 1), lines.size(),
                int(lines.size()) - 1};
    return cuts;
}

// The current live page "Hall" with one grid of the layout and channels given.
inline ViewStatus liveHallView(int layout, const QList<StreamStatus> &streams)
{
    ViewStatus view;
    view.viewType = 1;
    view.isCurView = true;
    view.mainViewName = QStringLiteral("Hall");
    MainViewStatus grid;
    grid.screenIndex = layout;
    grid.streams = streams;
    view.mainViews << grid;
    return view;
}

// A maximised main window with one current live page "Hall" whose grid has
// the layout and channels given, as the client writes it at close.
inline WindowStatus liveMainWindow(int layout, const QList<StreamStatus> &streams)
{
    WindowStatus main;
    main.windowGeometry = QRect(0, 0, 1280, 1000);
    main.isFullScreen = true;
    main.isCurWindow = true;
    main.isMainWindow = true;
    main.views << liveHallView(layout, streams);
    return main;
}

// The line (from 1) of the first line of `whole` that holds `text`; 0 if none.
inline int lineOf(const QByteArray &whole, const QByteArray &text)
{
    const QList<QByteArray> lines = linesOf(whole);
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text))
            return i + 1;
    return 0;
}

// The last line of `whole` that holds `text`: where an entry ends.
inline int lastLineOf(const QByteArray &whole, const QByteArray &text)
{
    const QList<QByteArray> lines = linesOf(whole);
    for (int i = lines.size() - 1; i >= 0; --i)
        if (lines[i].contains(text))
            return i + 1;
    return 0;
}

// What a reader may take from the file kept up to `wholeLines` lines: the
// channels whose every key is before the cut, in the file's order.
inline QList<StreamStatus> streamsBefore(const QByteArray &whole, const QList<StreamStatus> &written, int wholeLines)
{
    QList<StreamStatus> kept;
    for (int s = 0; s < written.size(); ++s) {
        const QByteArray entry = "stream_status\\" + QByteArray::number(s + 1) + '\\';
        if (lastLineOf(whole, entry) <= wholeLines && lineOf(whole, entry) > 0)
            kept << written[s];
    }
    return kept;
}

} // namespace windowstatecuts
