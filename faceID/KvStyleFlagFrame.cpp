/*
 * Stores each style flag as a dynamic property and restyles the widgets that depend on it when the
 * value changes.
 */
#include "KvStyleFlagFrame.h"

#include <QStyle>
#include <QVariant>

KvStyleFlagFrame::KvStyleFlagFrame(QWidget *parent) : QFrame(parent) {}

bool KvStyleFlagFrame::styleFlag(const char *name) const { return property(name).toBool(); }

void KvStyleFlagFrame::setStyleFlag(const char *name, bool on)
{
    // A flag never set reads as false. Equal values stop here, which saves a needless repolish.
    if (styleFlag(name) == on)
        return;
    setProperty(name, on);
    // Property selectors are matched at polish time.
    QList<QWidget *> widgets{this};
    widgets += restyledParts();
    for (QWidget *w : widgets) {
        // restyledParts may contain null entries for parts that do not exist.
        if (!w)
            continue;
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->update();
    }
}

void KvStyleFlagFrame::enterEvent(QEvent *event)
{
    if (styleFlag("hover"))
        return;
    setStyleFlag("hover", true);
    QFrame::enterEvent(event);
}

void KvStyleFlagFrame::leaveEvent(QEvent *event)
{
    if (!styleFlag("hover"))
        return;
    setStyleFlag("hover", false);
    QFrame::leaveEvent(event);
}
