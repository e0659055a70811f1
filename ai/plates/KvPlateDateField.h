#pragma once
// The room a date field of the plate capture pages needs to show its whole
// date and time.
#include "KvDateTimeEdit.h"

#include <QStyle>
#include <QStyleOptionFrame>

namespace kvplate {

// The width at which a date field shows its whole text: the text, the frame
// and padding the style gives a line edit, Qt's two-pixel text margins and
// the calendar button at its trailing end.
inline int wholeDateTimeWidth(const KvDateTimeEdit *e)
{
    constexpr int kLineEditTextMargin = 2;
    constexpr int kProbeWidth = 1000;
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
    opt.rect = QRect(0, 0, kProbeWidth, kProbeWidth);
    const int frame = kProbeWidth - e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width();
    const int icon = e->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, e);
    const int button = icon + 2 * (icon / 4);
    return e->fontMetrics().horizontalAdvance(e->text()) + frame + 2 * kLineEditTextMargin + button + 1;
}

// Widens a field that already shows its date and time to that width.
inline void fitWholeDateTime(KvDateTimeEdit *e) { e->setMinimumWidth(qMax(e->minimumWidth(), wholeDateTimeWidth(e))); }

} // namespace kvplate
