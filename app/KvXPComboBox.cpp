/*
 * Sets up a drop-down box whose text cannot be typed over; init() makes it editable first, since
 * lineEdit() is null until then.
 */
#include "KvXPComboBox.h"

#include <QLineEdit>
#include <QListView>
#include <QWheelEvent>

KvXPComboBox::KvXPComboBox(QWidget *parent) : QComboBox(parent) { init(); }

KvXPComboBox::KvXPComboBox(int number, QWidget *parent) : QComboBox(parent), m_number(number) { init(); }

void KvXPComboBox::init()
{
    setEditable(true);
    lineEdit()->setReadOnly(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::HighlightedText, QBrush(QColor(0, 0, 0, 255)));
    setPalette(pal);
    setView(new QListView);
}

// The ignored event goes on to the parent.
void KvXPComboBox::wheelEvent(QWheelEvent *event) { event->ignore(); }
