// The paging bar: its two looks, the page it asks for, and following the
// view when the view changes page by itself.
#include "LocalFilesFixture.h"

#include "KvPictureView.h"
#include "Widget_FileSearch_Paging.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

using PagingBar = LocalFilesFixture;

TEST_F(PagingBar, pages_label_and_requests)
{
    Widget_FileSearch_Paging bar;
    bar.show();
    // The spy is attached before the first setPages call, so it would also catch a request made
    // while the bar sets itself up.
    QSignalSpy open(&bar, &Widget_FileSearch_Paging::openPage);
    EXPECT_FALSE(bar.label()->isVisible());
    EXPECT_EQ(bar.spinBox()->value(), 0);

    bar.setPages(3);
    EXPECT_TRUE(bar.label()->isVisible());
    EXPECT_EQ(bar.label()->text(), QStringLiteral("1/3"));
    EXPECT_EQ(bar.spinBox()->minimum(), 1);
    EXPECT_EQ(bar.spinBox()->maximum(), 3);
    EXPECT_EQ(bar.spinBox()->value(), 1);
    EXPECT_EQ(open.count(), 0);
    // Unlike setPages, a step in the spin box asks for a page. The signal counts from 0 while the
    // box counts from 1, so value 2 requests page 1.
    bar.spinBox()->stepUp();
    EXPECT_EQ(bar.label()->text(), QStringLiteral("2/3"));
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.takeFirst().first().toInt(), 1);
    bar.grab().save(kvtest::pictureDir() + QStringLiteral("/localfiles_paging_bar.png"));

    bar.setPages(0);
    EXPECT_FALSE(bar.label()->isVisible());
    EXPECT_EQ(bar.spinBox()->value(), 0);
    // Without pages the old maximum stays at 3, which leaves the box room to step from 0 to 1 and
    // request page 0 below.
    EXPECT_EQ(bar.spinBox()->maximum(), 3);
    EXPECT_EQ(open.count(), 0);
    bar.spinBox()->stepUp();
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.takeFirst().first().toInt(), 0);

    bar.setPages(5);
    bar.resetWidget();
    EXPECT_FALSE(bar.label()->isVisible());
    EXPECT_EQ(bar.spinBox()->maximum(), 5);
}

TEST_F(PagingBar, shows_the_page_the_view_moved_to)
{
    Widget_FileSearch_Paging bar;
    bar.setPages(3);
    bar.show();
    QSignalSpy open(&bar, &Widget_FileSearch_Paging::openPage);
    // showPage takes a page counted from 0, so 2 shows as 3. It must stay silent, since a request
    // here would send the view's own move back to it.
    bar.showPage(2);
    EXPECT_EQ(bar.spinBox()->value(), 3);
    EXPECT_EQ(bar.label()->text(), QStringLiteral("3/3"));
    EXPECT_EQ(open.count(), 0);
    bar.showPage(-1); // no page: the bar keeps its look
    bar.showPage(7);
    EXPECT_EQ(bar.spinBox()->value(), 3);
}

} // namespace
