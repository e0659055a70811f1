// The menu entry with its own widget: icon and label placement, sizes, the
// hover property, triggering by the icon button, by a press once the entry
// filters its events and by a click inside a menu (exactly once, the menu
// closes), and the sub-menu that opens on hover with its arrow.
#include "KvWidgetAction.h"
#include "KvClientStyleSheet.h"
#include "KvTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

TEST(WidgetAction, text_is_indented_without_icon_and_follows_the_icon_with_one)
{
    KvWidgetAction action(nullptr);
    action.setText(QStringLiteral("Open"));
    action.setActionSize(QSize(260, 35));
    KvWidgetActionWidget *w = action.actionWidget();
    w->show();
    w->adjustSize();
    settle();
    EXPECT_EQ(w->label()->x(), KvWidgetActionWidget::kSpacing);
    EXPECT_EQ(action.text(), QStringLiteral("Open"));
    EXPECT_TRUE(action.QAction::text().isEmpty());

    action.setIcon(QIcon(QPixmap(8, 8)));
    w->adjustSize();
    settle();
    EXPECT_TRUE(w->iconButton()->isVisible());
    EXPECT_EQ(w->iconButton()->x(), 0);
    EXPECT_EQ(w->label()->x(), w->iconButton()->width() + KvWidgetActionWidget::kSpacing);

    action.hideIcon();
    w->adjustSize();
    settle();
    EXPECT_FALSE(w->iconButton()->isVisible());
    EXPECT_EQ(w->label()->x(), KvWidgetActionWidget::kSpacing);
}

TEST(WidgetAction, action_size_sets_a_square_icon_and_the_rest_for_the_label)
{
    KvWidgetAction action(nullptr);
    action.setActionSize(QSize(260, 35));
    EXPECT_EQ(action.actionWidget()->iconButton()->size(), QSize(35, 35));
    EXPECT_EQ(action.actionWidget()->iconButton()->iconSize(), QSize(35, 35));
    EXPECT_EQ(action.actionWidget()->label()->size(), QSize(225, 35));
}

TEST(WidgetAction, icon_click_triggers_once_and_a_press_only_after_the_event_filter)
{
    KvWidgetAction action(nullptr);
    action.setIcon(QIcon(QPixmap(8, 8)));
    action.setActionSize(QSize(240, 40));
    QSignalSpy fired(&action, &QAction::triggered);
    KvWidgetActionWidget *w = action.actionWidget();
    w->show();
    settle();
    QTest::mouseClick(w->iconButton(), Qt::LeftButton);
    EXPECT_EQ(fired.count(), 1);

    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    EXPECT_EQ(fired.count(), 1);

    action.setEventFilter();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    EXPECT_EQ(fired.count(), 2);

    // A disabled entry and a right press trigger nothing.
    QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, QPoint(200, 20));
    action.setEnabled(false);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    EXPECT_EQ(fired.count(), 2);
}

TEST(WidgetAction, hover_property_follows_enter_and_leave_and_the_sub_menu_closing)
{
    KvWidgetAction action(nullptr);
    QMenu sub;
    action.setMenu(&sub);
    action.setMenuAutoPopup(true);
    KvWidgetActionWidget *w = action.actionWidget();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w, &enter);
    EXPECT_TRUE(w->isHovered());
    emit sub.aboutToHide();
    settle();
    EXPECT_FALSE(w->isHovered());
    QApplication::sendEvent(w, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
    EXPECT_FALSE(w->isHovered());
}

// A click on an entry inside a menu triggers it once and closes the menu,
// whether or not the entry filters its own events (the grid's entries do,
// the trees' do not).
TEST(WidgetAction, click_in_a_menu_triggers_once_and_closes_the_menu)
{
    for (bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "with event filter" : "plain");
        QMenu menu;
        auto *first = new KvWidgetAction(&menu);
        auto *second = new KvWidgetAction(&menu);
        first->setText(QStringLiteral("First"));
        second->setText(QStringLiteral("Second"));
        for (KvWidgetAction *a : {first, second}) {
            a->setActionSize(QSize(240, 40));
            if (filtered)
                a->setEventFilter();
            menu.addAction(a);
        }
        QSignalSpy firstFired(first, &QAction::triggered);
        QSignalSpy secondFired(second, &QAction::triggered);
        QSignalSpy menuFired(&menu, &QMenu::triggered);
        menu.popup(QPoint(100, 100));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, kvtest::deadlineMs(5000)));
        settle();
        QLabel *label = second->actionWidget()->label();
        ASSERT_TRUE(label->isVisible());
        const QPoint at = label->rect().center();
        QTest::mouseMove(label, at);
        settle();
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, at);
        settle();
        EXPECT_EQ(secondFired.count(), 1);
        EXPECT_EQ(firstFired.count(), 0);
        EXPECT_EQ(menuFired.count(), 1);
        EXPECT_FALSE(menu.isVisible());
    }
}

TEST(WidgetAction, auto_popup_entry_opens_its_sub_menu_on_hover_and_draws_an_arrow)
{
    QMenu menu;
    auto *plain = new KvWidgetAction(&menu);
    auto *parent = new KvWidgetAction(&menu);
    QMenu sub;
    auto *child = new KvWidgetAction(&sub);
    child->setText(QStringLiteral("Child"));
    child->setActionSize(QSize(240, 40));
    sub.addAction(child);
    parent->setMenu(&sub);
    parent->setMenuAutoPopup(true);
    for (KvWidgetAction *a : {plain, parent}) {
        a->setActionSize(QSize(240, 40));
        a->setEventFilter();
        menu.addAction(a);
    }
    QSignalSpy parentFired(parent, &QAction::triggered);
    menu.popup(QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, kvtest::deadlineMs(5000)));
    settle();

    // The arrow is drawn only on the entry with auto popup.
    auto arrowPixel = [](KvWidgetActionWidget *w) {
        const QImage img = w->grab().toImage();
        return img.pixelColor(w->width() - 15, w->height() / 2);
    };
    EXPECT_EQ(arrowPixel(parent->actionWidget()), QColor(Qt::black));
    EXPECT_NE(arrowPixel(plain->actionWidget()), QColor(Qt::black));
    // On a theme that gives the entries a light text colour on a dark menu,
    // the arrow takes the text's colour.
    const QColor light(0xe6, 0xe8, 0xeb);
    menu.setStyleSheet(QStringLiteral("KvWidgetActionWidget { color: #e6e8eb; background-color: #33373d; }"));
    settle();
    EXPECT_EQ(arrowPixel(parent->actionWidget()), light);
    EXPECT_NE(arrowPixel(plain->actionWidget()), light);
    // A black arrow on that menu could not be seen (below 3:1, what a
    // control's picture needs); the one drawn stands out.
    const QRgb ground = parent->actionWidget()->grab().toImage().pixel(2, 2);
    EXPECT_LT(kvtest::contrastRatio(qRgb(0, 0, 0), ground), 3.0);
    EXPECT_GE(kvtest::contrastRatio(arrowPixel(parent->actionWidget()).rgb(), ground), 3.0);
    menu.setStyleSheet(QString());
    settle();

    KvWidgetActionWidget *w = parent->actionWidget();
    QTest::mouseMove(w, w->rect().center());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w, &enter);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sub.isVisible(); }, kvtest::deadlineMs(2000)));
    // Opening the sub-menu is not a trigger of the entry.
    EXPECT_EQ(parentFired.count(), 0);
    EXPECT_TRUE(menu.isVisible());
    sub.hide();
    menu.hide();
}

// An auto-popup entry whose sub-menu was taken away runs its action on a
// click, never on hover.
TEST(WidgetAction, hover_never_triggers_an_auto_popup_entry)
{
    KvWidgetAction action(nullptr);
    action.setActionSize(QSize(240, 40));
    action.setEventFilter();
    action.actionWidget()->setMenuAutoPopup(true);
    QSignalSpy fired(&action, &QAction::triggered);
    KvWidgetActionWidget *w = action.actionWidget();
    w->show();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w, &enter);
    settle();
    EXPECT_EQ(fired.count(), 0);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    EXPECT_EQ(fired.count(), 1);
}

} // namespace
