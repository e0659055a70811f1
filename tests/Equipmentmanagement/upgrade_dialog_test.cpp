// The device upgrade offer: its pages, the tips of the online upgrade and
// the dialog the device object runs.
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDeviceUpdateWidget.h"
#include "KvDeviceUpgradeDialogs.h"
#include "KvDialogRunner.h"
#include "Model_ServiceLocator.h"
#include "widget_device_configfile.h"
#include "KvTestSupport.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class UpgradeOfferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
    }
    static void save(QWidget &w, const char *name)
    {
        w.show();
        QCoreApplication::processEvents();
        w.grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    static QJsonObject progress(const char *result, int percent, const char *error = nullptr)
    {
        QJsonObject o{{"result", result}, {"data", QJsonObject{{"upgrade_percent", percent}}}};
        if (error)
            o.insert("error_code", error);
        return o;
    }
};

} // namespace

TEST_F(UpgradeOfferTest, labels_show_only_when_they_have_text)
{
    KvDeviceUpdateWidget w(false);
    w.SetLabel(QString(), QStringLiteral("Current: V1"), QStringLiteral("New: V2"), QString());
    EXPECT_TRUE(w.m_LabDevType->isHidden());
    EXPECT_FALSE(w.m_LabOldVer->isHidden());
    EXPECT_FALSE(w.m_LabNewVer->isHidden());
    EXPECT_TRUE(w.scrollArea->isHidden());
    EXPECT_EQ(w.currentPage(), KvDeviceUpdateWidget::PageOffer);
    w.SetLabel(QStringLiteral("Model: NVR8"), QStringLiteral("Current: V1.0.3"), QStringLiteral("New: V1.2.0"),
               QStringLiteral("Fixes the time zone of recordings.\nFaster playback search."));
    EXPECT_FALSE(w.scrollArea->isHidden());
    save(w, "upgrade_offer");
    w.SetInfo(LoadStringFromID(553));
    EXPECT_EQ(w.currentPage(), KvDeviceUpdateWidget::PageInfo);
    save(w, "upgrade_offer_info");
}

TEST_F(UpgradeOfferTest, yes_asks_the_caller_to_upgrade_and_shows_the_progress_page)
{
    KvDeviceUpdateWidget w(true);
    QSignalSpy post(&w, &KvDeviceUpdateWidget::postUpgradeToDev);
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    w.m_BtnYes->click();
    ASSERT_EQ(post.size(), 1);
    EXPECT_TRUE(post.first().at(0).toBool());
    EXPECT_EQ(w.currentPage(), KvDeviceUpdateWidget::PageProgress);
    EXPECT_EQ(w.tipText(), LoadStringFromID(505));
    EXPECT_TRUE(w.m_BtnOK->isHidden());
    EXPECT_TRUE(w.m_progressBar->isHidden());
    w.m_BtnNo->click();
    w.m_BtnOK->click();
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultCancelled);
    EXPECT_EQ(done.at(1).at(0).value<ResultType>(), ResultConfirmed);
}

TEST_F(UpgradeOfferTest, online_upgrade_replies_set_the_tip)
{
    struct Row {
        int index;
        QJsonObject reply;
        int res;
        QString tip;
        bool okShown;
    };
    const QString unchanged = QStringLiteral("unchanged");
    const QList<Row> rows = {
        {234, progress("success", 37), 0, LoadStringFromID(505) + LoadStringFromID(1663) + ": 37%", false},
        {234, progress("success", 37), 5, LoadStringFromID(505) + LoadStringFromID(1663) + ": 37%", false},
        {234, progress("success", 100), 0, LoadStringFromID(508), true},
        {234, progress("failed", 0, "no_disk"), 0, LoadStringFromID(506), false},
        {172, QJsonObject{{"htt_status", 200}}, 0, LoadStringFromID(505), false},
        {172, QJsonObject{{"htt_status", 200}}, 1, LoadStringFromID(506), false},
        {236, QJsonObject{{"htt_status", 500}, {"reason", "busy"}}, 0, LoadStringFromID(506), false},
        {243, QJsonObject{{"result", "success"}}, 0, LoadStringFromID(508), false},
        {243, QJsonObject{{"result", "failed"}, {"error_code", "x"}}, 0, LoadStringFromID(506), false},
        {171, QJsonObject{{"result", "success"}}, 0, unchanged, false},
    };
    for (const Row &row : rows) {
        KvDeviceUpdateWidget w(false);
        w.m_LabTip->setText(unchanged);
        QSignalSpy stop(&w, &KvDeviceUpdateWidget::StopGetPercent);
        w.upgradeApiFtpStatusRes(row.index, row.reply, row.res);
        EXPECT_EQ(w.tipText(), row.tip) << row.index;
        EXPECT_EQ(!w.m_BtnOK->isHidden(), row.okShown) << row.index;
        EXPECT_EQ(stop.size(), row.okShown ? 1 : 0) << row.index;
    }
}

TEST_F(UpgradeOfferTest, sdk_state_reports_set_the_tip)
{
    const QList<QPair<int, int>> rows = {{0, 508}, {1, 932}, {2, 507}, {3, 506}};
    for (const auto &row : rows) {
        KvDeviceUpdateWidget w(false);
        w.upgradeStatusResp(QJsonObject{{"UpgradeStatus", row.first}, {"UpgradeProcess", 50}});
        EXPECT_EQ(w.tipText(), LoadStringFromID(row.second)) << row.first;
        EXPECT_EQ(!w.m_BtnOK->isHidden(), row.first == 0);
    }
    KvDeviceUpdateWidget w(false);
    w.m_LabTip->setText("keep");
    w.upgradeStatusResp(QJsonObject{{"UpgradeStatus", 9}});
    EXPECT_EQ(w.tipText(), QStringLiteral("keep"));
}

TEST_F(UpgradeOfferTest, closing_on_the_offer_page_still_stops_the_progress_poll)
{
    auto *w = new KvDeviceUpdateWidget(false);
    QSignalSpy stop(w, &KvDeviceUpdateWidget::StopGetPercent);
    delete w;
    EXPECT_EQ(stop.size(), 1);
}

TEST_F(UpgradeOfferTest, device_dialog_runs_the_offer_titled_552_with_the_content)
{
    KvDeviceUpgradeDialogs dialogs;
    QString title;
    QStringList texts;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        title = dialog->getDialogTitle()->title();
        auto *w = qobject_cast<KvDeviceUpdateWidget *>(dialog->contentWidget());
        if (!w)
            return 99;
        texts << w->m_LabDevType->text() << w->m_LabNewVer->text() << w->m_LabLatest->text();
        return int(ResultCancelled);
    });
    KvUpgradeDialogContent content;
    content.model = QStringLiteral("Model: NVR8");
    content.newVersion = QStringLiteral("New: V2");
    EXPECT_EQ(dialogs.runUpgradeDialog(nullptr, content), -1);
    EXPECT_EQ(title, LoadStringFromID(552));
    EXPECT_EQ(texts, QStringList({"Model: NVR8", "New: V2", ""}));
    content.infoOnly = true;
    content.info = QStringLiteral("latest");
    texts.clear();
    dialogs.runUpgradeDialog(nullptr, content);
    EXPECT_EQ(texts.value(2), QStringLiteral("latest"));
    kvwidgets::setDialogRunner(nullptr);
}

TEST_F(UpgradeOfferTest, device_dialog_opens_over_the_main_window)
{
    // The registry keeps the first main window for the program's life.
    auto *mainWindow = new QWidget;
    Model_ServiceLocator::setMainWnd(mainWindow);
    ASSERT_EQ(Model_ServiceLocator::mainWnd(), mainWindow);
    KvDeviceUpgradeDialogs dialogs;
    QWidget *parent = nullptr;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        parent = dialog->parentWidget();
        return int(ResultCancelled);
    });
    dialogs.runUpgradeDialog(nullptr, KvUpgradeDialogContent());
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(parent, mainWindow);
}

TEST_F(UpgradeOfferTest, config_file_page_file_names_end_in_bin_and_only_import_shows_the_table)
{
    const QList<QPair<QString, QString>> rows = {{"/d/backup.cfg", "/d/backup.bin"},
                                                 {"/d/backup", "/d/backup.bin"},
                                                 {"/d/backup.bin", "/d/backup.bin"},
                                                 {"/data/set1.2/backup", "/data/set1.2/backup.bin"}};
    for (const auto &r : rows)
        EXPECT_EQ(widget_device_configfile::binPath(r.first), r.second);

    widget_device_configfile exportPage(widget_device_configfile::kModeExport);
    widget_device_configfile importPage(widget_device_configfile::kModeImport);
    for (widget_device_configfile *page : {&exportPage, &importPage}) {
        QSignalSpy done(page, &Widget_DialogBase::doneRequest);
        page->m_pBtnOK->click(); // no path
        EXPECT_TRUE(done.isEmpty());
        page->show();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(exportPage.tableView->isHidden());
    EXPECT_FALSE(importPage.tableView->isHidden());
    // Columns of 20 and 100 pixels, the last the table's width less 120; in
    // the client's English the first two titles read whole at those widths.
    QTableView *table = importPage.tableView;
    EXPECT_EQ(table->columnWidth(0), 20);
    EXPECT_EQ(table->columnWidth(1), 100);
    EXPECT_EQ(table->columnWidth(2), table->width() - 120);
    QHeaderView *header = table->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column : {0, 1}) {
        const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + 2 * margin, header->sectionSize(column))
            << title.toStdString();
    }
    exportPage.grab().save(kvtest::pictureDir() + QStringLiteral("/config_file_export.png"));
    importPage.grab().save(kvtest::pictureDir() + QStringLiteral("/config_file_import.png"));
}
