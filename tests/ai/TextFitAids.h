#pragma once
// Aids of the tests that show a page in the client's English texts: the
// texts of shown controls that do not fit the room they are given or would
// not show as written. Tests on "T<n>" texts cannot see a cut.
#include "CXmlLanguage.h"
#include "KvTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace textfit {

inline void loadEnglish() { InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml")); }

// One line per shown label, button, check box or combo box whose text is cut
// or (a lone "&", a shortcut mark) would not show; empty when all read whole.
inline QString cutTexts(QWidget &page)
{
    QStringList cut;
    for (QLabel *l : page.findChildren<QLabel *>()) {
        if (!l->isVisibleTo(&page) || l->text().isEmpty())
            continue;
        // A wrapping label breaks between words: its widest word must fit.
        int needed = 0;
        for (const QString &w : l->wordWrap() ? l->text().split(QLatin1Char(' ')) : QStringList{l->text()})
            needed = qMax(needed, l->fontMetrics().horizontalAdvance(w));
        if (needed > l->contentsRect().width())
            cut << QStringLiteral("label %1: \"%2\"").arg(l->objectName(), l->text());
    }
    for (QAbstractButton *b : page.findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(&page) || b->text().isEmpty())
            continue;
        if (QString(b->text()).remove(QStringLiteral("&&")).contains(QLatin1Char('&')))
            cut << QStringLiteral("button %1: \"%2\" hides its \"&\"").arg(b->objectName(), b->text());
        // A push button's size hint keeps a floor of its own (80 px in the
        // usual styles): its text must only stay inside its 1 px frame.
        const bool push = qobject_cast<QPushButton *>(b) != nullptr;
        const int needed = push ? b->fontMetrics().horizontalAdvance(b->text()) + 2 : b->sizeHint().width();
        if (b->width() < needed)
            cut << QStringLiteral("button %1: \"%2\" (%3 of %4 px)")
                       .arg(b->objectName(), b->text())
                       .arg(b->width())
                       .arg(needed);
    }
    for (QComboBox *c : page.findChildren<QComboBox *>()) {
        if (!c->isVisibleTo(&page) || c->currentText().isEmpty())
            continue;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        if (c->fontMetrics().horizontalAdvance(c->currentText()) > field.width())
            cut << QStringLiteral("combo %1: \"%2\"").arg(c->objectName(), c->currentText());
    }
    return cut.join(QStringLiteral("; "));
}

// One line per shown read-only field (a date field, a detail field) whose
// text is wider than its room; empty when all read whole.
inline QString cutFields(QWidget &page)
{
    QStringList cut;
    for (QLineEdit *e : page.findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(&page) || e->text().isEmpty() || !e->isReadOnly())
            continue;
        // The text's room: the style's contents less the text margins, the
        // line edit's own 2 px on either side and its action buttons.
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QMargins m = e->textMargins();
        int room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() - m.left() - m.right() - 4;
        for (QToolButton *side : e->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
            if (side->isVisibleTo(e))
                room -= side->width();
        if (e->fontMetrics().horizontalAdvance(e->text()) > room)
            cut << QStringLiteral("field %1: \"%2\"").arg(e->objectName(), e->text());
    }
    return cut.join(QStringLiteral("; "));
}

} // namespace textfit
