#pragma once
// Takes the tool tip away at once, so that the next QToolTip::text() or
// QToolTip::isVisible() tells only a tip shown after this call.
//
// QToolTip::hideText() alone only starts the tip's short hide timer: until
// it fires (and the tip label is deleted later still), isVisible() stays
// true and text() keeps the tip shown before, so a case expecting the same
// tip as the case before it would pass without a new one ever being shown.
// Here the tip label itself is deleted, which clears both at once.
#include <QApplication>
#include <QToolTip>
#include <QWidget>

namespace kvtest {
inline void clearToolTip()
{
    QToolTip::hideText();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel"))
            delete window;
    }
}
} // namespace kvtest
