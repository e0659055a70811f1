#pragma once
// The tree model's node colours suit a light tree; item painters of the
// client's trees write names in the text colour of the view's theme instead.
#include <QApplication>
#include <QPalette>
#include <QStyleOptionViewItem>
#include <QWidget>

namespace kvTree {

inline void useThemeTextColour(QStyleOptionViewItem *option)
{
    const QPalette themed = option->widget ? option->widget->palette() : QApplication::palette();
    option->palette.setBrush(QPalette::Text, themed.brush(QPalette::Text));
}

} // namespace kvTree
