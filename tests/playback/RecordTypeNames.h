#pragma once
// Whether every record type name that a panel shows can be read whole: each
// row lies inside the panel and clear of every other row, its label inside
// the row, the name's lines fit the label's height and no word is wider
// than the label.
#include "Widget_Playback_CheckBox.h"

#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QStringList>

#include <gtest/gtest.h>

namespace pbtest {

// The rows of panel that are shown (counted by the caller).
inline QList<Widget_Playback_CheckBox *> shownRecordTypeRows(QWidget *panel)
{
    QList<Widget_Playback_CheckBox *> rows;
    for (Widget_Playback_CheckBox *c : panel->findChildren<Widget_Playback_CheckBox *>())
        if (c->isVisibleTo(panel))
            rows << c;
    return rows;
}

inline void expectRecordTypeNamesWhole(QWidget *panel, const QList<Widget_Playback_CheckBox *> &rows)
{
    const QRect inside = panel->rect();
    for (int i = 0; i < rows.size(); ++i) {
        QLabel *label = rows[i]->label();
        const std::string name = label->text().toStdString();
        const QRect a(rows[i]->mapTo(panel, QPoint(0, 0)), rows[i]->size());
        EXPECT_TRUE(inside.contains(a)) << name;
        EXPECT_GE(a.height(), label->fontMetrics().height()) << name;
        // The name fits its label, on as many lines as it wraps to.
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
        const int room = label->contentsRect().width() - 2 * label->margin();
        for (const QString &word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_LE(label->fontMetrics().horizontalAdvance(word), room) << name;
        EXPECT_TRUE(rows[i]->rect().contains(QRect(label->mapTo(rows[i], QPoint(0, 0)), label->size()))) << name;
        for (int j = i + 1; j < rows.size(); ++j) {
            const QRect b(rows[j]->mapTo(panel, QPoint(0, 0)), rows[j]->size());
            EXPECT_FALSE(a.intersects(b)) << name << " / " << rows[j]->label()->text().toStdString();
        }
    }
}

} // namespace pbtest
