#pragma once
// The font the client's window gets on this desktop: without a desktop theme
// Qt's generic Unix default is "Sans Serif" at 9 points. Offscreen test runs
// start with DejaVu LGC Sans at 12 points instead, so a check of how text
// fits the operator's window selects this font for its duration.
#include <QApplication>
#include <QFont>

namespace kvtest {

class OperatorFont {
public:
    OperatorFont() : m_saved(QApplication::font()) { QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9)); }
    ~OperatorFont() { QApplication::setFont(m_saved); }
    OperatorFont(const OperatorFont &) = delete;
    OperatorFont &operator=(const OperatorFont &) = delete;

private:
    QFont m_saved;
};

} // namespace kvtest
