// The AI setup pages in the client's English texts: every label, button,
// check box and combo box shown after a load, after a load without data and
// after a failed load reads whole, and the invalid-area notice fits above the
// picture (the editors clip it to a band there; beyond the picture's width
// the page itself may end). The other page tests run
// on "T<n>" texts, which are too short to show a cut.
#include "AiSetupDriver.h"
#include "CXmlLanguage.h"
#include "KvTestSupport.h"
#include "TextFitAids.h"
#include "kvSetupCCountWidget.h"
#include "kvSetupCDWidget.h"
#include "kvSetupFDWidget.h"
#include "kvSetupHMWidget.h"
#include "kvSetupLcdWidget.h"
#include "kvSetupPVDWidget.h"
#include "kvSetupPidWidget.h"
#include "kvSetupRSDWidget.h"
#include "kvSetupScheduleWidget.h"

#include <QFontMetrics>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kTextNotSupported = 1039;
constexpr int kTextInvalidArea = 1499;
constexpr int kTextNoAnswer = 373;
// The live picture's width: the invalid-area notice stands above it.
constexpr int kPictureWidth = 320;

void loadEnglish()
{
    if (LoadStringFromID(kTextInvalidArea).isEmpty())
        textfit::loadEnglish();
}

struct PageCase {
    const char *name;
    bool picture; // the page paints the live picture beside its settings
    const char *fixture; // <fixture>_range.json and <fixture>_get.json
    std::function<QWidget *()> make;
    // Range and Get replies into the page, then the page shows its channel.
    std::function<void(QWidget *, const QJsonObject &, const QJsonObject &)> load;
    std::function<void(QWidget *)> failed;
};

template <class Page, class Range, class Get, class Show>
PageCase pageCase(const char *name, const char *fixture, Range range, Get get, Show show, bool picture = true)
{
    return {name, picture, fixture, [] { return new Page(); },
            [range, get, show](QWidget *w, const QJsonObject &r, const QJsonObject &g) {
                aisetuptest::load(*static_cast<Page *>(w), range, get, show, r, g);
            },
            [](QWidget *w) { static_cast<Page *>(w)->refreshTimeOut(); }};
}

std::vector<PageCase> pageCases()
{
    std::vector<PageCase> cases{
        pageCase<kvSetupFDWidget>("fd", "fd", &kvSetupFDWidget::analysisFDRange, &kvSetupFDWidget::analysisFDData,
                                  &kvSetupFDWidget::updateFDInterface),
        pageCase<kvSetupPVDWidget>("pvd", "pvd", &kvSetupPVDWidget::analysisPVDRange, &kvSetupPVDWidget::analysisPVDData,
                                   &kvSetupPVDWidget::updatePVDInterface),
        pageCase<kvSetupRSDWidget>("rsd", "rsd", &kvSetupRSDWidget::analysisRSDRange, &kvSetupRSDWidget::analysisRSDData,
                                   &kvSetupRSDWidget::updateRSDInterface, false),
        pageCase<kvSetupLcdWidget>("lcd", "lcd", &kvSetupLcdWidget::analysisRange, &kvSetupLcdWidget::analysisValue,
                                   &kvSetupLcdWidget::updateInterface),
        pageCase<kvSetupPidWidget>("pid", "pid", &kvSetupPidWidget::analysisRange, &kvSetupPidWidget::analysisValue,
                                   &kvSetupPidWidget::updateInterface),
        pageCase<kvSetupCCountWidget>("cc", "cc", &kvSetupCCountWidget::analysisCCRange,
                                      &kvSetupCCountWidget::analysisCCData, &kvSetupCCountWidget::updateCCInterface),
        pageCase<kvSetupHMWidget>("hm", "heatmap", &kvSetupHMWidget::analysisHMRange, &kvSetupHMWidget::analysisHMData,
                                  &kvSetupHMWidget::updateHMInterface),
        pageCase<kvSetupCDWidget>("cd", "cd", &kvSetupCDWidget::analysisCDRange, &kvSetupCDWidget::analysisCDData,
                                  &kvSetupCDWidget::updateCDInterface),
    };
    cases.push_back({"schedule", false, "schedule", [] { return new kvSetupScheduleWidget(); },
                     [](QWidget *w, const QJsonObject &r, const QJsonObject &g) {
                         auto *p = static_cast<kvSetupScheduleWidget *>(w);
                         p->analysisScheRange(r);
                         p->analysisScheData(g);
                         p->updateScheInterface();
                     },
                     [](QWidget *w) { static_cast<kvSetupScheduleWidget *>(w)->refreshTimeOut(); }});
    return cases;
}

// A reply that answers but names no channel.
QJsonObject noChannels() { return QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"channel_info", QJsonObject()}}}}; }

// The page at its narrowest, as a window too narrow for it leaves it: the
// live picture (Qt's gray, drawn 30 px from the top) ends inside the page.
bool pictureFitsTheNarrowestPage(QWidget &page)
{
    page.resize(page.minimumSizeHint());
    QApplication::sendPostedEvents();
    const QImage img = page.grab().toImage();
    const int y = 30 + 120;
    int right = -1;
    for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y) == QColor(Qt::gray))
            right = x;
    return right >= 0 && right < img.width() - 1;
}

bool showsText(QWidget &page, const QString &text)
{
    for (QLabel *l : page.findChildren<QLabel *>())
        if (l->isVisibleTo(&page) && l->text() == text)
            return true;
    return false;
}

} // namespace

TEST(SetupPagesEnglish, every_page_shows_its_texts_whole_loaded_without_data_and_after_a_failure)
{
    loadEnglish();
    ASSERT_EQ(LoadStringFromID(75), QStringLiteral("Enabled")) << "the English language file";
    for (const PageCase &c : pageCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> page(c.make());
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        const QString fx = QLatin1String(c.fixture);

        c.load(page.get(), aisetuptest::fixture(fx + QStringLiteral("_range.json")),
               aisetuptest::fixture(fx + QStringLiteral("_get.json")));
        QApplication::sendPostedEvents();
        EXPECT_EQ(textfit::cutTexts(*page).toStdString(), "") << "loaded";
        aisetuptest::savePicture(*page, QStringLiteral("ai_setup_en_%1").arg(QLatin1String(c.name)));
        if (c.picture)
            EXPECT_TRUE(pictureFitsTheNarrowestPage(*page));

        c.load(page.get(), noChannels(), noChannels());
        QApplication::sendPostedEvents();
        EXPECT_TRUE(showsText(*page, LoadStringFromID(kTextNotSupported)));
        EXPECT_EQ(textfit::cutTexts(*page).toStdString(), "") << "without data";

        c.failed(page.get());
        QApplication::sendPostedEvents();
        EXPECT_TRUE(showsText(*page, LoadStringFromID(kTextNoAnswer)));
        EXPECT_EQ(textfit::cutTexts(*page).toStdString(), "") << "after a failure";
    }
}

TEST(SetupPagesEnglish, the_invalid_area_notice_fits_above_the_picture)
{
    loadEnglish();
    const QString notice = LoadStringFromID(kTextInvalidArea);
    ASSERT_FALSE(notice.isEmpty());
    // The editors draw it in Arial 12 points.
    EXPECT_LE(QFontMetrics(QFont(QStringLiteral("Arial"), 12)).horizontalAdvance(notice), kPictureWidth)
        << notice.toStdString();

    // The perimeter page's rule 4 is concave: the notice shows above the picture.
    kvSetupPidWidget page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
    aisetuptest::load(page, &kvSetupPidWidget::analysisRange, &kvSetupPidWidget::analysisValue,
                      &kvSetupPidWidget::updateInterface, aisetuptest::fixture("pid_range.json"),
                      aisetuptest::fixture("pid_get.json"));
    aisetuptest::savePicture(page, QStringLiteral("ai_setup_en_pid_invalid_notice"));
}
