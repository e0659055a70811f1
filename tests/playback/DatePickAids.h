#pragma once
// Dates picked as an operator picks them, under the client's own style
// sheet: a calendar turned to the month with its arrow buttons, then a click
// on the day's button, whose digits must show.
#include "KvBaseCalendar.h"
#include "KvCalendars.h"
#include "KvDateTimeEdit.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pbdates {

constexpr int kLightText = 170; // every channel of a digit's light pixels is above this
constexpr int kReopenMs = 350;

// The style sheet the client runs with.
inline void applyClientStyleSheet()
{
    kvInitThemeResources();
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
}

// Pixels of a widget's picture light enough to be the theme's text.
inline int lightPixels(QWidget *w)
{
    const QImage img = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > kLightText && c.green() > kLightText && c.blue() > kLightText)
                ++n;
        }
    return n;
}

// Turns the calendar to the month of `day` with its arrow buttons, then
// clicks the day's button, checking first that its digits show.
inline void clickDay(KvCalendar *calendar, const QDate &day)
{
    auto *prev = calendar->findChild<QToolButton *>(QStringLiteral("m_pMonPrevBtn"));
    auto *next = calendar->findChild<QToolButton *>(QStringLiteral("m_pMonNextBtn"));
    ASSERT_TRUE(prev && next);
    const QDate first(day.year(), day.month(), 1);
    for (int guard = 0; guard < 1200 && calendar->GetCurrentDate() != first; ++guard)
        QTest::mouseClick(calendar->GetCurrentDate() > first ? prev : next, Qt::LeftButton);
    ASSERT_EQ(calendar->GetCurrentDate(), first);
    KvCalendarButton *button = nullptr;
    for (KvCalendarButton *b : calendar->findChildren<KvCalendarButton *>())
        if (b->isVisible() && b->GetDate() == day && b->text() == QString::number(day.day()))
            button = b;
    ASSERT_NE(button, nullptr);
    // A two-digit day needs its whole text inside the button.
    EXPECT_GE(button->contentsRect().width(), button->fontMetrics().horizontalAdvance(QStringLiteral("30")));
    EXPECT_GT(lightPixels(button), 0) << "no digits drawn on the day button " << day.day();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Picks a day in a date field's pop-up, as the operator does.
inline void pickDay(KvDateTimeEdit *field, const QDate &day, const QString &picture)
{
    // The arrow opens the pop-up only 300 ms after it was last closed (or made).
    QTest::qWait(kReopenMs);
    field->popupShow();
    QWidget *shown = field->GetCalendar()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown, kvtest::deadlineMs(5000)));
    ASSERT_NO_FATAL_FAILURE(clickDay(field->GetCalendar(), day));
    shown->grab().save(kvtest::pictureDir() + QLatin1Char('/') + picture);
    shown->hide();
    EXPECT_EQ(field->getDateTime().date(), day);
}

} // namespace pbdates
