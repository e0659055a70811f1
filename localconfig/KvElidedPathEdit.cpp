/*
 * Draws a shortened text in place of a line edit's own while its stored text stays untouched.
 * shownText cuts to the width of textArea, and paintEvent draws into that same rectangle, so the
 * cut and the drawing agree.
 */
#include "KvElidedPathEdit.h"

#include <QComboBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

KvElidedPathEdit::KvElidedPathEdit(QWidget *parent) : QLineEdit(parent) {}

QRect KvElidedPathEdit::textArea() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins());
}

QString KvElidedPathEdit::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textArea().width());
}

void KvElidedPathEdit::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    // With focus the base class paints, because cursor and selection positions count in the full
    // text. It also paints when nothing was cut.
    if (hasFocus() || shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textArea(), int(Qt::AlignLeft | Qt::AlignVCenter), shown);
}

void KvElidedPathEdit::install(QComboBox *chooser)
{
    if (!chooser || !chooser->isEditable())
        return;
    // Read what is needed from the old field before setLineEdit, which deletes it.
    QLineEdit *old = chooser->lineEdit();
    auto *edit = new KvElidedPathEdit(chooser);
    if (old) {
        edit->setReadOnly(old->isReadOnly());
        edit->setTextMargins(old->textMargins());
    }
    chooser->setLineEdit(edit);
    // The chooser opens its file dialog from presses on its field.
    edit->installEventFilter(chooser);
}
