// The menu entry with its own widget: icon and label placement, sizes, the
// hover property, triggering by the icon button, by a press once the entry
// filters its events and by a click inside a menu (exactly once, the menu
// closes), and the sub-menu that opens on hover with its arrow.
#include "KvWidgetAction.h"
#include "KvClientStyleSheet.h"
#include "KvTestSupport.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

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
    // Under the client's own style sheet the entries are light, so the
    // black arrow shows there as well.
    {
        kvtest::ClientStyleSheet theme;
        ASSERT_TRUE(theme.ok());
        settle();
        EXPECT_EQ(arrowPixel(parent->actionWidget()), QColor(Qt::black));
        EXPECT_NE(arrowPixel(plain->actionWidget()), QColor(Qt::black));
    }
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

// The client's style sheet: a white entry with text #06446a and no border,
// #d3eefb while "hover" is true and white again once it is false; the icon
// button has no border.
TEST(WidgetAction, client_theme_styles_the_entry_by_its_hover_property)
{
    kvtest::ClientStyleSheet theme;
    ASSERT_TRUE(theme.ok());
    KvWidgetAction action(nullptr);
    action.setText(QStringLiteral("Open"));
    action.setIcon(QIcon(QPixmap(8, 8)));
    action.setActionSize(QSize(240, 40));
    KvWidgetActionWidget *w = action.actionWidget();
    w->show();
    settle();
    // A point of the ground: right of the label's text, left of nothing.
    const QPoint ground(w->width() - 4, w->height() - 4);
    auto groundColour = [&] { return w->grab().toImage().pixelColor(ground); };
    EXPECT_EQ(groundColour(), QColor(0xff, 0xff, 0xff));
    EXPECT_EQ(w->label()->palette().color(w->label()->foregroundRole()), QColor(0x06, 0x44, 0x6a));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w, &enter);
    settle();
    EXPECT_TRUE(w->isHovered());
    EXPECT_EQ(groundColour(), QColor(0xd3, 0xee, 0xfb));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
    settle();
    EXPECT_FALSE(w->isHovered());
    EXPECT_EQ(groundColour(), QColor(0xff, 0xff, 0xff));
    // No border: the button's edge is the entry's ground.
    const QRect button = w->iconButton()->geometry();
    EXPECT_EQ(w->grab().toImage().pixelColor(button.left(), button.center().y()), QColor(0xff, 0xff, 0xff));
}

// The icon button stays plain on the client's style sheet also where the
// theme's own button rules would paint it: a disabled entry (a dark square on
// the white row) or a press of the icon.
TEST(WidgetAction, client_theme_keeps_the_icon_button_plain_when_disabled_or_pressed)
{
    kvtest::ClientStyleSheet theme;
    ASSERT_TRUE(theme.ok());
    KvWidgetAction action(nullptr);
    action.setText(QStringLiteral("Play"));
    QPixmap clear(8, 8);
    clear.fill(Qt::transparent);
    action.setIcon(QIcon(clear));
    action.setActionSize(QSize(240, 40));
    KvWidgetActionWidget *w = action.actionWidget();
    w->show();
    settle();
    QPushButton *button = w->iconButton();
    const QPoint corner = button->geometry().topLeft() + QPoint(2, 2);
    auto cornerColour = [&] { return w->grab().toImage().pixelColor(corner); };
    const QColor white(0xff, 0xff, 0xff);
    EXPECT_EQ(cornerColour(), white);
    struct Row {
        const char *what;
        std::function<void(bool)> apply;
    };
    const Row rows[] = {
        {"disabled", [&](bool on) { w->setEnabled(!on); }},
        {"pressed", [&](bool on) { button->setDown(on); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        r.apply(true);
        button->update();
        settle();
        EXPECT_EQ(cornerColour(), white);
        r.apply(false);
        settle();
    }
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
