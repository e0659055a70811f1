// Image push button, tool box, number bar, pop-up panels, menu and side bar.
#include "ControlsFixture.h"
#include "KvBaseToolBox.h"
#include "KvClientSvgPushBtn.h"
#include "kvDisplayNumbar.h"
#include "kvpopupwidget.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class Controls : public ControlsFixture {
protected:
    // A sprite of n tiles side by side, each w x h, tile i filled with colours[i].
    QString sprite(int n, int w, int h)
    {
        static const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::gray};
        QImage img(n * w, h, QImage::Format_ARGB32);
        QPainter p(&img);
        for (int i = 0; i < n; ++i)
            p.fillRect(i * w, 0, w, h, colours[i % 4]);
        p.end();
        const QString path = m_dir.path() + QStringLiteral("/sprite%1.png").arg(n);
        img.save(path);
        return path;
    }
    QTemporaryDir m_dir;
};

void sendEnter(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QCoreApplication::sendEvent(w, &e);
}

void sendLeave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

// ---- image push button ----

TEST_F(Controls, sprite_tiles_follow_hover_disable_and_check)
{
    KvClientSvgPushBtn b;
    b.resize(50, 50);
    b.show();
    b.LoadImagePath(sprite(4, 50, 50), QString(), 4, 2);
    EXPECT_EQ(b.tileSize(), QSizeF(50, 50));
    EXPECT_EQ(b.viewBox(), QRectF(0, 0, 50, 50));
    sendEnter(&b);
    EXPECT_EQ(b.viewBox().x(), 50);
    sendLeave(&b);
    EXPECT_EQ(b.viewBox().x(), 0);

    b.setEnabled(false);
    (void)b.grab(); // the next paint switches to the disabled tile
    EXPECT_EQ(b.state(), KvClientSvgPushBtn::Disabled);
    EXPECT_EQ(b.viewBox().x(), 150);
    b.setEnabled(true);
    EXPECT_EQ(b.viewBox().x(), 0);

    b.setCheckable(true);
    b.setEnabled(false);
    (void)b.grab();
    b.setChecked(true);
    b.setEnabled(true);
    EXPECT_EQ(b.viewBox().x(), 100);
}

TEST_F(Controls, one_frame_sprite_shows_the_whole_image_in_every_state)
{
    KvClientSvgPushBtn b;
    b.show();
    b.LoadImagePath(sprite(4, 50, 50), QString(), 1, 2);
    for (int step = 0; step < 3; ++step) {
        if (step == 1)
            sendEnter(&b);
        if (step == 2) {
            b.setEnabled(false);
            (void)b.grab();
        }
        EXPECT_EQ(b.viewBox(), QRectF(0, 0, 200, 50)) << step;
    }
}

TEST_F(Controls, press_and_release_report_mouse_and_pick_tiles)
{
    KvClientSvgPushBtn b;
    b.resize(50, 50);
    b.LoadImagePath(sprite(4, 50, 50), QString(), 4, 2);
    QSignalSpy mouse(&b, &KvClientSvgPushBtn::SendMouseEvent);
    sendEnter(&b);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b.state(), KvClientSvgPushBtn::Pressed);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b.state(), KvClientSvgPushBtn::Hover);
    ASSERT_EQ(mouse.count(), 2);
    EXPECT_TRUE(mouse.at(0).at(0).toBool());
    EXPECT_FALSE(mouse.at(1).at(0).toBool());
}

// An SVG sprite of two 20 x 20 tiles side by side.
QString svgSprite(const QString &path, const char *left, const char *right)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" viewBox=\"0 0 40 20\">"
                       "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"") + left +
            "\"/><rect x=\"20\" y=\"0\" width=\"20\" height=\"20\" fill=\"" + right + "\"/></svg>");
    return path;
}

QColor centreOf(QWidget &w) { return w.grab().toImage().pixelColor(w.width() / 2, w.height() / 2); }

TEST_F(Controls, buttons_of_one_svg_file_each_draw_their_own_state_tile)
{
    const QString path = svgSprite(m_dir.filePath(QStringLiteral("two.svg")), "#ff0000", "#0000ff");
    KvClientSvgPushBtn hovered;
    KvClientSvgPushBtn plain;
    for (KvClientSvgPushBtn *b : {&hovered, &plain}) {
        b->resize(20, 20);
        b->LoadImagePath(path, QString(), 2, 2);
    }
    sendEnter(&hovered);
    // Drawn in turn, twice: a picture shared between the two must not carry
    // one button's tile into the other's drawing or its size.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(centreOf(hovered), QColor(Qt::blue)) << round;
        EXPECT_EQ(centreOf(plain), QColor(Qt::red)) << round;
    }
    KvClientSvgPushBtn later;
    later.resize(20, 20);
    later.LoadImagePath(path, QString(), 2, 2);
    EXPECT_EQ(later.tileSize(), QSizeF(20, 20));
    EXPECT_EQ(later.viewBox(), QRectF(0, 0, 20, 20));

    // The file rewritten (another size, so the change shows whatever the
    // clock's resolution): a button loading it now shows the new picture.
    svgSprite(path, "#00ff00", "blue");
    KvClientSvgPushBtn renewed;
    renewed.resize(20, 20);
    renewed.LoadImagePath(path, QString(), 2, 2);
    EXPECT_EQ(centreOf(renewed), QColor(Qt::green));
    EXPECT_EQ(centreOf(plain), QColor(Qt::red)); // loaded before: unchanged
}

struct ScaleCase {
    bool loadFirst;
    QSize start;
    QSize expected;
};

TEST_F(Controls, scale_multiplies_the_size_at_load_time)
{
    const ScaleCase cases[] = {{true, {32, 32}, {48, 48}}, {false, {32, 32}, {72, 72}}};
    for (const ScaleCase &c : cases) {
        KvClientSvgPushBtn b;
        b.resize(c.start);
        if (c.loadFirst)
            b.LoadImagePath(sprite(4, 50, 50), QString(), 4, 2);
        b.SetScale(1.5);
        EXPECT_EQ(b.size(), c.expected) << c.loadFirst;
    }
}

TEST_F(Controls, failed_load_keeps_the_previous_tiles)
{
    KvClientSvgPushBtn b;
    b.LoadImagePath(sprite(4, 50, 50), QString(), 4, 2);
    sendEnter(&b);
    b.LoadImagePath(m_dir.path() + QStringLiteral("/missing.png"), QString(), 2, 0);
    EXPECT_EQ(b.tileSize(), QSizeF(50, 50));
    EXPECT_EQ(b.viewBox().x(), 50);
}

TEST_F(Controls, tiles_run_in_each_direction)
{
    struct Dir {
        int direction;
        QRectF hover;
    };
    QImage img(50, 200, QImage::Format_ARGB32);
    img.fill(Qt::white);
    const QString tall = m_dir.path() + QStringLiteral("/tall.png");
    img.save(tall);
    const Dir dirs[] = {{0, QRectF(0, 50, 50, 50)}, {1, QRectF(0, 100, 50, 50)}};
    for (const Dir &d : dirs) {
        KvClientSvgPushBtn b;
        b.LoadImagePath(tall, QString(), 4, d.direction);
        sendEnter(&b);
        EXPECT_EQ(b.viewBox(), d.hover) << d.direction;
    }
    KvClientSvgPushBtn rtl;
    rtl.LoadImagePath(sprite(4, 50, 50), QString(), 4, 3);
    EXPECT_EQ(rtl.viewBox().x(), 150);
}

TEST_F(Controls, button_picture_shows_its_tile)
{
    KvClientSvgPushBtn b;
    b.resize(50, 50);
    b.LoadImagePath(sprite(4, 50, 50), QString(), 4, 2);
    const QImage normal = save(b, "control_svg_button");
    EXPECT_EQ(normal.pixelColor(25, 25), QColor(Qt::red));
    sendEnter(&b);
    EXPECT_EQ(b.grab().toImage().pixelColor(25, 25), QColor(Qt::green));
}

// ---- tool box ----

TEST_F(Controls, tool_box_keeps_one_section_open)
{
    KvBaseToolBox box;
    QLabel a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c"));
    box.AddItem(QStringLiteral("A"), &a);
    box.AddItem(QStringLiteral("None"), nullptr);
    box.AddItem(QStringLiteral("B"), &b);
    box.AddItem(QStringLiteral("C"), &c);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.item(2)->index(), 2); // the null content did not take an index
    EXPECT_FALSE(a.isHidden());
    EXPECT_TRUE(b.isHidden());
    EXPECT_TRUE(box.item(0)->arrowOpen());

    box.openItem(2);
    EXPECT_TRUE(a.isHidden());
    EXPECT_FALSE(c.isHidden());
    EXPECT_EQ(box.currentIndex(), 2);

    QTest::mouseClick(box.item(2), Qt::LeftButton);
    EXPECT_FALSE(c.isHidden());
    EXPECT_EQ(box.currentIndex(), 2);

    box.openItem(7);
    EXPECT_TRUE(a.isHidden());
    EXPECT_TRUE(b.isHidden());
    EXPECT_TRUE(c.isHidden());
    EXPECT_EQ(box.currentIndex(), 2);

    box.openItem(0);
    box.resize(270, 300);
    save(box, "control_tool_box");
    EXPECT_EQ(box.width(), 270);
}

// ---- number bar ----

TEST_F(Controls, number_bar_shows_counts_and_keeps_hidden_fields)
{
    kvDisplayNumbar bar;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.countLabel(i)->text(), QStringLiteral("0"));
    const displayNumbar zero = bar.getNumber();
    EXPECT_EQ(zero.available + zero.enter + zero.exit + zero.stay + zero.objType, 0);
    EXPECT_EQ(zero.chnId, 0);

    displayNumbar n;
    n.available = -3;
    n.enter = 12;
    n.exit = 7;
    n.stay = 5;
    n.objType = 2;
    n.chnId = 0x123456789LL;
    bar.setNumber(n);
    EXPECT_EQ(bar.countLabel(0)->text(), QStringLiteral("-3"));
    EXPECT_EQ(bar.countLabel(1)->text(), QStringLiteral("12"));
    EXPECT_EQ(bar.countLabel(2)->text(), QStringLiteral("7"));
    EXPECT_EQ(bar.countLabel(3)->text(), QStringLiteral("5"));
    EXPECT_EQ(bar.getNumber().chnId, 0x123456789LL);
    EXPECT_EQ(bar.getNumber().objType, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.captionLabel(i)->text(), LoadStringFromID(std::array<int, 4>{1514, 1510, 938, 1511}[i]));
        EXPECT_EQ(bar.captionLabel(i)->minimumWidth(), 56);
    }
}

class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

TEST_F(Controls, number_bar_click_emits_record_and_middle_click_reaches_parent)
{
    PressCounter parent;
    parent.resize(600, 80);
    // Placed in its cell the bar is an ordinary child, not a window of its own.
    auto *bar = new kvDisplayNumbar;
    bar->setParent(&parent);
    bar->setGeometry(0, 0, 546, 54);
    displayNumbar n;
    n.chnId = 77;
    bar->setNumber(n);
    QSignalSpy spy(bar, &kvDisplayNumbar::sendTonumber);
    struct Case {
        Qt::MouseButton button;
        int emitted;
        int parentPresses;
    };
    const Case cases[] = {{Qt::LeftButton, 1, 0}, {Qt::RightButton, 2, 0}, {Qt::MiddleButton, 2, 1}};
    for (const Case &c : cases) {
        QTest::mousePress(bar, c.button, {}, QPoint(20, 20));
        QTest::mouseRelease(bar, c.button, {}, QPoint(20, 20));
        EXPECT_EQ(spy.count(), c.emitted);
        EXPECT_EQ(parent.presses, c.parentPresses);
    }
    EXPECT_EQ(spy.at(0).at(0).value<displayNumbar>().chnId, 77);
    n.available = 20;
    n.enter = 134;
    n.exit = 98;
    n.stay = 36;
    bar->setNumber(n);
    const QImage img = save(*bar, "control_number_bar");
    EXPECT_EQ(img.pixelColor(2, 2), QColor(43, 44, 46));
}

// ---- pop-up panels ----

class Panel : public kvpopupwidget {
public:
    Panel() { SetWidth(200); }
};

TEST_F(Controls, pop_up_slides_in_once_and_stays_at_the_right_edge)
{
    auto *panel = new Panel;
    kvpopupdialog dlg(panel);
    dlg.resize(800, 400);
    QSignalSpy hidden(&dlg, &kvpopupdialog::hideSig);
    EXPECT_TRUE(dlg.isHidden());
    dlg.setPopAnimation();
    dlg.animation()->setCurrentTime(100);
    dlg.setPopAnimation(); // ignored while running
    EXPECT_EQ(dlg.animation()->currentTime(), 100);
    dlg.animation()->setCurrentTime(kvpopupdialog::kSlideMs);
    ASSERT_EQ(dlg.animation()->state(), QAbstractAnimation::Stopped);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.slidingFrame()->x(), 600);

    dlg.resize(1000, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.slidingFrame()->geometry().right(), 999);
    EXPECT_EQ(dlg.slidingFrame()->height(), 400);
    EXPECT_EQ(dlg.titleStrip()->height(), dlg.titleStrip()->sizeHint().height());
    EXPECT_EQ(panel->height(), 400 - dlg.titleStrip()->height());
    save(dlg, "control_popup_dialog");

    dlg.closeButton()->click();
    EXPECT_TRUE(dlg.isHidden());
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_GE(dlg.slidingFrame()->x(), 1000);
    dlg.resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_GE(dlg.slidingFrame()->x(), 600);
}

TEST_F(Controls, pop_up_overlay_darkens_the_page_under_it)
{
    QWidget page;
    page.setObjectName(QStringLiteral("overlayTestPage"));
    page.setStyleSheet(QStringLiteral("QWidget#overlayTestPage{background-color: #ffffff;}"));
    page.setAttribute(Qt::WA_StyledBackground);
    page.resize(800, 400);
    auto *panel = new Panel;
    auto *dlg = new kvpopupdialog(panel, &page);
    dlg->resize(page.size());
    dlg->setPopAnimation();
    dlg->animation()->setCurrentTime(kvpopupdialog::kSlideMs);
    QCoreApplication::processEvents();
    const QImage img = save(page, "control_popup_over_page");
    // White seen through the overlay's 150/255 of (43, 44, 46), in the theme's look too.
    const QColor through = img.pixelColor(100, 200);
    for (int c : {through.red(), through.green(), through.blue()}) {
        EXPECT_GT(c, 110);
        EXPECT_LT(c, 150);
    }
    EXPECT_EQ(img.pixelColor(700, 10), QColor(0xf5, 0xf7, 0xf8)) << "the title strip";
}

TEST_F(Controls, pop_up_menu_hides_on_close_and_stays_alive)
{
    QPointer<kvPopMenuWidget> menu = new kvPopMenuWidget;
    menu->addAction(QStringLiteral("one"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->show();
    EXPECT_FALSE(menu->close());
    QCoreApplication::processEvents();
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isHidden());
    delete menu;
}

TEST_F(Controls, pop_up_menu_style_follows_the_edition)
{
    KvControlEditions e;
    e.harlund = true;
    useEditions(e);
    kvPopMenuWidget harlund;
    EXPECT_TRUE(harlund.styleSheet().contains(QStringLiteral("#23a3a4")));
    e = {};
    useEditions(e);
    kvPopMenuWidget plain;
    EXPECT_TRUE(plain.styleSheet().isEmpty());
}

// ---- side bar ----

class SideBar : public Controls {
protected:
    void SetUp() override
    {
        Controls::SetUp();
        m_bar.setWidget(&m_content);
        m_bar.resize(300, 300);
    }
    void TearDown() override
    {
        m_bar.setWidget(nullptr);
        m_content.setParent(nullptr);
        Controls::TearDown();
    }
    QWidget m_content;
    KvDockSideBar m_bar;
};

TEST_F(SideBar, auto_hide_off_only_the_handle_toggles)
{
    setSetting(QStringLiteral("gen/sidebarautohide"), -1);
    m_bar.show();
    sendEnter(&m_bar);
    sendLeave(&m_bar);
    EXPECT_TRUE(m_bar.contentShown());
    EXPECT_FALSE(m_content.isHidden());
    EXPECT_FALSE(m_bar.hideTimer()->isActive());
    m_bar.handle()->click();
    EXPECT_TRUE(m_content.isHidden());
    m_bar.handle()->click();
    EXPECT_FALSE(m_content.isHidden());
}

TEST_F(SideBar, auto_hide_zero_hides_on_show_and_leave)
{
    setSetting(QStringLiteral("gen/sidebarautohide"), 0);
    m_bar.show();
    EXPECT_TRUE(m_content.isHidden());
    sendEnter(&m_bar);
    EXPECT_FALSE(m_content.isHidden());
    sendLeave(&m_bar);
    EXPECT_TRUE(m_content.isHidden());
}

TEST_F(SideBar, auto_hide_delay_restarts_while_the_mouse_is_over_the_bar)
{
    setSetting(QStringLiteral("gen/sidebarautohide"), 3);
    m_bar.move(0, 0);
    m_bar.show();
    EXPECT_TRUE(m_bar.hideTimer()->isActive());
    EXPECT_EQ(m_bar.hideTimer()->interval(), 3000);
    QCursor::setPos(m_bar.mapToGlobal(QPoint(150, 150)));
    if (m_bar.rect().contains(m_bar.mapFromGlobal(QCursor::pos()))) {
        m_bar.hideTimer()->stop();
        m_bar.hideTimeout();
        EXPECT_FALSE(m_content.isHidden());
        EXPECT_TRUE(m_bar.hideTimer()->isActive());
    }
    QCursor::setPos(m_bar.mapToGlobal(QPoint(900, 900)));
    m_bar.hideTimer()->stop();
    m_bar.hideTimeout();
    EXPECT_TRUE(m_content.isHidden());
    EXPECT_FALSE(m_bar.hideTimer()->isActive());
}

TEST_F(SideBar, hiding_the_content_stops_the_timer)
{
    setSetting(QStringLiteral("gen/sidebarautohide"), 5);
    m_bar.show();
    ASSERT_TRUE(m_bar.hideTimer()->isActive());
    m_bar.contentVisiBle(false);
    EXPECT_FALSE(m_bar.hideTimer()->isActive());
    m_content.setStyleSheet(QStringLiteral("background:#d0e0f0"));
    m_bar.contentVisiBle(true);
    m_bar.hideTimer()->stop();
    save(m_bar, "control_side_bar");
}

} // namespace
