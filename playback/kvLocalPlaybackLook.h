#pragma once
// The local playback page's edition looks: the time line's colours and the
// play strategy. The page's styles are the colour schemes of the live view
// (their colours are the same, and the page's background is the live view's,
// kvSchemeBackground): dark style the grey scheme, gray style the graphite
// scheme, silver style the silver scheme, slate style the dark scheme, the
// two green styles the sage and moss schemes, violet the lilac scheme and
// sand the sand scheme.
#include "KvAppSettings.h"

#include <QColor>

namespace kvlocalpb {

struct Styles {
    bool dark = false;
    bool gray = false;
    bool green = false;
    bool violet = false;
    bool sand = false;
    bool strategy2 = false;
    bool denvar = false;

    static Styles fromSettings()
    {
        Styles s;
        if (const KvAppSettings *a = KvAppSettings::instance()) {
            s.dark = a->greySchemeEdition;
            s.gray = a->graphiteSchemeEdition;
            s.green = a->sageSchemeEdition || a->mossSchemeEdition;
            s.violet = a->lilacSchemeEdition;
            s.sand = a->sandSchemeEdition;
            s.strategy2 = a->localPlayStrategy2Edition;
            s.denvar = a->isDenvar;
        }
        return s;
    }
};

// The player's strategy of a window's local play.
inline int playStrategy(const Styles &s = Styles::fromSettings())
{
    if (s.denvar)
        return 1;
    return s.dark || s.strategy2 ? 2 : 0;
}

// The time line's colours.
struct TimeLineColours {
    QColor rulerFill{245, 247, 248};
    QColor rowsFill{245, 247, 248};
    QColor scalePen{199, 214, 222};
    QColor rulerText{175, 188, 195};
    QColor selectedLabel{255, 0, 0};
    QColor label{0, 43, 54};
    QColor rowBackground{199, 214, 222};
    QColor mouseText{31, 78, 106};
};

inline TimeLineColours timeLineColours(const Styles &s = Styles::fromSettings())
{
    TimeLineColours c;
    if (s.dark) {
        c.rulerFill = c.rowsFill = QColor(119, 119, 119);
        if (s.gray)
            c.scalePen = QColor(0x9f, 0x9f, 0x9f);
    } else if (s.gray) {
        c.rulerFill = c.rowsFill = QColor(124, 124, 124);
        c.scalePen = QColor(0x9f, 0x9f, 0x9f);
        c.rulerText = QColor(245, 247, 248);
    }
    if (s.gray) {
        c.selectedLabel = QColor(254, 0, 0);
        c.label = QColor(245, 247, 248);
        c.mouseText = QColor(245, 247, 248);
    }
    if (s.green)
        c.rowBackground = QColor(211, 229, 218);
    else if (s.dark)
        c.rowBackground = QColor(65, 67, 69);
    else if (s.gray)
        c.rowBackground = QColor(148, 148, 148);
    else if (s.violet)
        c.rowBackground = QColor(216, 202, 226);
    else if (s.sand)
        c.rowBackground = QColor(236, 221, 207);
    return c;
}

} // namespace kvlocalpb
