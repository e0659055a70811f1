// The detection pages with a smallest and a largest object size: a pair
// whose minimum is not below its maximum describes no object and is refused
// at Save with the same notice on every page, while a proper pair goes out.
#include "AiSetupDriver.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "kvSetupCDWidget.h"
#include "kvSetupFDWidget.h"
#include "kvSetupPVDWidget.h"

#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct PixelPage {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    // Loads the simulator's Range and Get replies into the shown page, CH1 on show.
    std::function<void(QWidget *)> load;
    const char *minSpin;
    const char *maxSpin;
    const char *saveButton;
    const char *saveSignal;
    std::function<QJsonObject(QWidget *)> body;
    int loadedMin; // CH1's pair as the device gave it
    int loadedMax;
};

template <class Page>
QJsonObject bodyOf(QWidget *w)
{
    return static_cast<Page *>(w)->getJsonObject();
}

const PixelPage kPages[] = {
    {"FD",
     [] { return std::unique_ptr<QWidget>(std::make_unique<kvSetupFDWidget>()); },
     [](QWidget *w) {
         auto *p = static_cast<kvSetupFDWidget *>(w);
         aisetuptest::load(*p, &kvSetupFDWidget::analysisFDRange, &kvSetupFDWidget::analysisFDData,
                           &kvSetupFDWidget::updateFDInterface, aisetuptest::fixture("fd_range.json"),
                           aisetuptest::fixture("fd_get.json"));
     },
     "m_SpinbFDminPixel", "m_SpinbFDmaxPixel", "m_BtnFDsave", SIGNAL(savaFDRrq()), bodyOf<kvSetupFDWidget>, 40, 500},
    {"PVD",
     [] { return std::unique_ptr<QWidget>(std::make_unique<kvSetupPVDWidget>()); },
     [](QWidget *w) {
         auto *p = static_cast<kvSetupPVDWidget *>(w);
         aisetuptest::load(*p, &kvSetupPVDWidget::analysisPVDRange, &kvSetupPVDWidget::analysisPVDData,
                           &kvSetupPVDWidget::updatePVDInterface, aisetuptest::fixture("pvd_range.json"),
                           aisetuptest::fixture("pvd_get.json"));
     },
     "m_SpinbPVDminPixel", "m_SpinbPVDmaxPixel", "m_BtnPVDsave", SIGNAL(savePVDReq()), bodyOf<kvSetupPVDWidget>, 100,
     700},
    {"CD",
     [] { return std::unique_ptr<QWidget>(std::make_unique<kvSetupCDWidget>()); },
     [](QWidget *w) {
         auto *p = static_cast<kvSetupCDWidget *>(w);
         p->clearData();
         p->analysisCDRange(aisetuptest::fixture("cd_range.json"));
         p->analysisCDData(aisetuptest::fixture("cd_get.json"));
         p->updateCDInterface(QString());
     },
     "m_SpinBoxMinpix", "m_SpinBoxMaxpix", "m_BtnSave_3", SIGNAL(saveCDReq()), bodyOf<kvSetupCDWidget>, 10, 90},
};

struct Pair {
    int min;
    int max;
    bool sent;
};

class PixelOrder : public ::testing::TestWithParam<PixelPage> {
protected:
    void SetUp() override
    {
        aisetuptest::loadTexts();
        Model_MsgHelper::setInstance(&messages);
    }
    void TearDown() override { Model_MsgHelper::setInstance(nullptr); }
    Model_MsgHelper messages;
};

TEST_P(PixelOrder, a_minimum_not_below_the_maximum_is_refused_with_the_notice_and_a_proper_pair_is_sent)
{
    const PixelPage &row = GetParam();
    // Inside every page's range (CD's ends at 100): equal, crossed by one,
    // crossed far, and proper by one.
    const Pair pairs[] = {{60, 60, false}, {61, 60, false}, {90, 5, false}, {59, 60, true}};
    for (const Pair &c : pairs) {
        SCOPED_TRACE(QStringLiteral("%1 %2/%3").arg(QLatin1String(row.name)).arg(c.min).arg(c.max).toStdString());
        std::unique_ptr<QWidget> page = row.make();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        row.load(page.get());
        kvtest::takeShownMessage(messages);
        auto *min = page->findChild<QSpinBox *>(QLatin1String(row.minSpin));
        auto *max = page->findChild<QSpinBox *>(QLatin1String(row.maxSpin));
        auto *save = page->findChild<QPushButton *>(QLatin1String(row.saveButton));
        ASSERT_TRUE(min && max && save);
        ASSERT_EQ(min->value(), row.loadedMin);
        ASSERT_EQ(max->value(), row.loadedMax);
        // Typed as the operator types them.
        for (QSpinBox *spin : {min, max}) {
            spin->selectAll();
            QTest::keyClicks(spin, QString::number(spin == min ? c.min : c.max));
            QTest::keyClick(spin, Qt::Key_Tab);
        }
        ASSERT_EQ(min->value(), c.min);
        ASSERT_EQ(max->value(), c.max);
        QSignalSpy saved(page.get(), row.saveSignal);
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(saved.count(), c.sent ? 1 : 0);
        EXPECT_EQ(kvtest::takeShownMessage(messages), c.sent ? QString() : aisetuptest::T(1701));
        // What would go to the recorder: the form's pair once taken, else the
        // device's pair as it was.
        const QJsonObject ch1 = row.body(page.get())["data"].toObject()["channel_info"].toObject()["CH1"].toObject();
        EXPECT_EQ(ch1["min_pixel"].toInt(), c.sent ? c.min : row.loadedMin);
        EXPECT_EQ(ch1["max_pixel"].toInt(), c.sent ? c.max : row.loadedMax);
    }
}

// A smallest size far above the largest: 900 against 50, or the range's top
// where the range ends below 900.
TEST_P(PixelOrder, a_far_larger_minimum_is_refused)
{
    const PixelPage &row = GetParam();
    std::unique_ptr<QWidget> page = row.make();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    row.load(page.get());
    auto *min = page->findChild<QSpinBox *>(QLatin1String(row.minSpin));
    auto *max = page->findChild<QSpinBox *>(QLatin1String(row.maxSpin));
    ASSERT_TRUE(min && max);
    kvtest::takeShownMessage(messages);
    min->setValue(qMin(900, min->maximum()));
    max->setValue(50);
    ASSERT_GT(min->value(), max->value());
    QSignalSpy saved(page.get(), row.saveSignal);
    QTest::mouseClick(page->findChild<QPushButton *>(QLatin1String(row.saveButton)), Qt::LeftButton);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(kvtest::takeShownMessage(messages), aisetuptest::T(1701));
}

INSTANTIATE_TEST_SUITE_P(Pages, PixelOrder, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<PixelPage> &i) { return std::string(i.param.name); });

} // namespace
