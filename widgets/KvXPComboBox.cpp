#include "KvXPComboBox.h"

#include <QListView>
#include <QWheelEvent>

KvXPComboBox::KvXPComboBox(QWidget *parent) : kvBaseComboBox(parent) { init(); }

KvXPComboBox::KvXPComboBox(int number, QWidget *parent) : kvBaseComboBox(parent), m_number(number) { init(); }

void KvXPComboBox::init()
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::HighlightedText, QBrush(QColor(0, 0, 0, 255)));
    setPalette(pal);
    setView(new QListView);
}

void KvXPComboBox::wheelEvent(QWheelEvent *event) { event->ignore(); }
