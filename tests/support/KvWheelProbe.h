#pragma once
// Turns the mouse wheel over every combo box of a form, as an operator who
// scrolls a settings page with the pointer resting on a box would. The
// client's combo box leaves the choice alone; a plain one steps it.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QWheelEvent>

namespace kvtest {

// One notch of the wheel (120 eighths of a degree), up or down, at the middle
// of `target`.
inline void turnWheel(QWidget *target, bool up)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const QPoint notch(0, up ? 120 : -120);
    QWheelEvent wheel(at, target->mapToGlobal(at.toPoint()), QPoint(), notch, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// The names of the combo boxes below `root` whose choice moved when the
// wheel turned over them, one notch down and one up, over the box and over
// its line edit when it is editable. The probe sets no choice itself, so a box
// that ignores the wheel sends nothing anywhere; with two items or more one of
// the two notches always moves a box that takes the wheel. Boxes of fewer
// items cannot move and are not counted; `tried` receives how many were.
inline QStringList comboBoxesMovedByWheel(QWidget *root, int *tried = nullptr)
{
    QStringList moved;
    int probed = 0;
    const QList<QComboBox *> boxes = root->findChildren<QComboBox *>();
    for (int i = 0; i < boxes.size(); ++i) {
        QComboBox *box = boxes.at(i);
        if (box->count() < 2)
            continue;
        ++probed;
        const int start = box->currentIndex();
        QList<QWidget *> targets{box};
        if (box->lineEdit())
            targets << box->lineEdit();
        bool changed = false;
        for (QWidget *target : targets)
            for (bool up : {false, true}) {
                turnWheel(target, up);
                changed = changed || box->currentIndex() != start;
            }
        if (changed)
            moved << (box->objectName().isEmpty()
                          ? QStringLiteral("%1#%2 (%3)")
                                .arg(QLatin1String(box->metaObject()->className()))
                                .arg(i)
                                .arg(box->itemText(start))
                          : box->objectName());
    }
    if (tried)
        *tried = probed;
    return moved;
}

} // namespace kvtest
