#pragma once
// Delegates set a pointing hand as the application's override cursor while
// the pointer is over one of their buttons; they take it back with this.
#include <QApplication>
#include <QCursor>

namespace kvwidgets {
// Removes an override cursor other than the arrow; true when there was one.
inline bool restoreHandCursor()
{
    const QCursor *cursor = QApplication::overrideCursor();
    if (!cursor || cursor->shape() == Qt::ArrowCursor)
        return false;
    QApplication::restoreOverrideCursor();
    return true;
}
} // namespace kvwidgets
