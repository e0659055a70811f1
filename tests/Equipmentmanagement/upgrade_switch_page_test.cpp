// The switch upgrade page and its table, with sub-device doubles in place of
// the topology's device objects.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDevUpgradeDelegate.h"
#include "KvDevUpgradeModel.h"
#include "KvDevUpgradeWidget.h"
#include "KvClientStyleSheet.h"
#include "KvFileDialog.h"
#include "KvSubDevInfo.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "kvBaseLineEdit.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class FakeSubDev : public KvSubDevInfo {
public:
    void sendcgi() override { ++cgi; }
    void SetUpgradeInfo(const QString &u, const QString &p, const QString &path, const QString &name,
                        const QByteArray &data, qint64 size) override
    {
        calls << QStringList{u, p, path, name};
        bytes = data;
        bytesSize = size;
    }
    int cgi = 0;
    QList<QStringList> calls;
    QByteArray bytes;
    qint64 bytesSize = -1;
};

FakeSubDev *subDev(const QString &mac, int status = 0, int progress = 0)
{
    auto *d = new FakeSubDev;
    d->m_mac = mac;
    d->m_status = status;
    d->m_progress = progress;
    return d;
}

class SwitchPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
        KvDevUpgradeWidget::setSubDevFactory([] { return new FakeSubDev; });
        KvDevUpgradeWidget::setPortListSource([](const QString &, int) {
            QMap<int, KvPortRecord> ports;
            ports.insert(1, KvPortRecord{2, 0, 1, "recorder", "010.001.002.003", "V1", "aa-01"});
            ports.insert(2, KvPortRecord{7, 80, 1, "no type", "10.0.0.2", "V1", "aa-02"});
            ports.insert(3, KvPortRecord{4, 8080, 1, "camera", "cam.local", "V2", "aa-03"});
            return ports;
        });
    }
    void TearDown() override
    {
        KvDevUpgradeWidget::setSubDevFactory(nullptr);
        KvDevUpgradeWidget::setPortListSource(nullptr);
        KvFileDialog::setDialogRunner(nullptr);
    }
    static QJsonObject portReply(const QList<int> &indexes)
    {
        QJsonArray info;
        for (int i : indexes)
            info.append(QJsonObject{{"index", i}, {"multi_channel", 0}});
        return QJsonObject{{"htt_status", 200}, {"data", QJsonObject{{"port_info", info}}}};
    }
};

} // namespace

TEST_F(SwitchPageTest, header_state_follows_the_ticks)
{
    KvDevUpgradeModel model;
    QSignalSpy header(&model, &KvDevUpgradeModel::checkStateToHeaderView);
    model.SetSubDevList({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 8);
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(header.last().at(0).toInt(), 0);

    model.SetSubDevList({subDev("a"), subDev("b")});
    model.setData(model.index(0, 0), int(Qt::Checked), Qt::CheckStateRole);
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    model.setData(model.index(1, 0), int(Qt::Checked), Qt::CheckStateRole);
    EXPECT_EQ(header.last().at(0).toInt(), 2);
    model.setData(model.index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole);
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    EXPECT_EQ(model.getSelSubDev(), QList<KvSubDevInfo *>{model.getSubDevByRow(1)});
    model.onCheckStateChange(Qt::Checked);
    EXPECT_EQ(model.getSelSubDev().size(), 2);

    // Letters typed as a port store 0.
    EXPECT_TRUE(model.setData(model.index(0, 6), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(model.data(model.index(0, 6), Qt::EditRole).toInt(), 0);
    EXPECT_EQ(model.flags(model.index(0, 6)) & Qt::ItemIsEditable, Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
}

TEST_F(SwitchPageTest, status_texts_and_progress)
{
    KvDevUpgradeModel model;
    model.SetSubDevList({subDev("a", 19, 0), subDev("b", 19, 45), subDev("c", 0), subDev("d", 40), subDev("e", 18)});
    const auto status = [&](int row) { return model.data(model.index(row, 7)).toString(); };
    const auto progress = [&](int row) { return model.data(model.index(row, 7), KvDevUpgradeModel::kProgressRole); };
    EXPECT_TRUE(status(0).isEmpty());
    EXPECT_FALSE(progress(0).isValid());
    EXPECT_EQ(progress(1).toInt(), 45);
    EXPECT_TRUE(status(2).isEmpty());
    EXPECT_EQ(status(3), LoadStringFromID(291));
    EXPECT_EQ(status(4), LoadStringFromID(1845));
    EXPECT_EQ(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    const QRect cell(0, 0, 216, 36);
    EXPECT_EQ(KvDevUpgradeDelegate::barOuter(cell), QRect(8, 8, 200, 20));
    EXPECT_EQ(KvDevUpgradeDelegate::barFill(cell, 45).width(), 90);
    EXPECT_EQ(KvDevUpgradeModel::getDevTypeName(3), QStringLiteral("DVR"));
    EXPECT_EQ(KvDevUpgradeModel::getDevTypeName(9), QStringLiteral("Unknown"));
}

TEST_F(SwitchPageTest, versions_by_mac_with_port_devices_winning)
{
    KvDevUpgradeModel model;
    model.SetSubDevList({subDev("aa-01"), subDev("aa-02"), subDev("AA-03")});
    model.getSubDevByRow(2)->m_version = "keep";
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.UpdateVersion(QJsonObject{{"data", QJsonObject{}}});
    EXPECT_EQ(reset.size(), 1);
    const QJsonArray other{QJsonObject{{"dev_mac", "aa-01"}, {"dev_ver", "old"}},
                           QJsonObject{{"dev_mac", "aa-02"}, {"dev_ver", "V9"}},
                           QJsonObject{{"dev_mac", "aa-03"}, {"dev_ver", "lower"}}};
    const QJsonArray port{QJsonObject{{"dev_mac", "aa-01"}, {"dev_ver", "new"}}};
    model.UpdateVersion(QJsonObject{{"data", QJsonObject{{"other_dev", other}, {"port_dev", port}}}});
    EXPECT_EQ(model.getSubDevByRow(0)->m_version, QStringLiteral("new"));
    EXPECT_EQ(model.getSubDevByRow(1)->m_version, QStringLiteral("V9"));
    EXPECT_EQ(model.getSubDevByRow(2)->m_version, QStringLiteral("keep"));
}

TEST_F(SwitchPageTest, only_a_left_press_on_the_box_toggles_it)
{
    KvDevUpgradeModel model;
    model.SetSubDevList({subDev("a")});
    QTableView view;
    view.setModel(&model);
    KvDevUpgradeDelegate delegate;
    view.setItemDelegate(&delegate);
    view.resize(400, 200);
    view.show();
    const QModelIndex cell = model.index(0, 0);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = view.visualRect(cell);
    option.widget = &view;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint centre =
        view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view).center();
    QMouseEvent right(QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    EXPECT_FALSE(delegate.editorEvent(&right, &model, option, cell));
    EXPECT_EQ(model.getSubDevByRow(0)->m_checkState, 0);
    QMouseEvent left(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(delegate.editorEvent(&left, &model, option, cell));
    EXPECT_EQ(model.getSubDevByRow(0)->m_checkState, 2);
}

TEST_F(SwitchPageTest, port_reply_builds_rows_from_the_topology_records)
{
    KvDevUpgradeWidget page(nullptr);
    page.AnalyseSubDevInfo(161, portReply({1, 2, 3, 9}), 0);
    KvDevUpgradeModel *model = page.model();
    ASSERT_EQ(model->rowCount(), 2); // port 2 has no type, port 9 no record
    EXPECT_EQ(model->data(model->index(0, 1)).toInt(), 1);
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("recorder"));
    EXPECT_EQ(model->data(model->index(0, 3)).toString(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(model->data(model->index(0, 4)).toString(), QStringLiteral("NVR"));
    EXPECT_EQ(model->data(model->index(0, 6)).toInt(), 80);
    EXPECT_EQ(model->data(model->index(1, 3)).toString(), QStringLiteral("cam.local"));
    EXPECT_EQ(static_cast<FakeSubDev *>(model->getSubDevByRow(0))->cgi, 1);

    // A reply that is not a 200 changes nothing.
    QJsonObject failed = portReply({3});
    failed.insert("htt_status", 500);
    page.AnalyseSubDevInfo(161, failed, 0);
    EXPECT_EQ(model->rowCount(), 2);
    model->getSubDevByRow(1)->m_status = 19;
    model->getSubDevByRow(1)->m_progress = 45;
    page.resize(1400, 600);
    page.show();
    QCoreApplication::processEvents();
    page.grab().save(kvtest::pictureDir() + QStringLiteral("/switch_upgrade_page.png"));
    {
        const kvtest::ClientStyleSheet style;
        page.grab().save(kvtest::pictureDir() + QStringLiteral("/switch_upgrade_page_client_style.png"));
    }
    // Columns 0 to 6 take their set widths, none below the header's smallest
    // section; the status column takes the rest.
    const int widths[] = {20, 30, 200, 110, 100, 250, 100};
    const int smallest = page.m_tableview->horizontalHeader()->minimumSectionSize();
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(page.m_tableview->columnWidth(c), std::max(widths[c], smallest)) << c;
}

// The topology is asked for the switch's own ports: its channel count, not the
// system channel number, which a switch leaves at 0.
TEST_F(SwitchPageTest, the_topology_is_asked_for_every_port_of_the_switch)
{
    QString askedMac;
    int askedPorts = -1;
    KvDevUpgradeWidget::setPortListSource([&](const QString &mac, int ports) {
        askedMac = mac;
        askedPorts = ports;
        QMap<int, KvPortRecord> records;
        records.insert(10, KvPortRecord{4, 80, 1, "uplink camera", "10.0.0.10", "V1", "aa-10"});
        return records;
    });
    DeviceIteminfo sw(nullptr);
    sw.m_macAddr = QStringLiteral("00-11-22-33-44-55");
    sw.m_channelNum = 10;
    sw.m_sysChannelNum = 0;
    KvDevUpgradeWidget page(&sw, nullptr);
    page.AnalyseSubDevInfo(161, portReply({10}), 0);
    EXPECT_EQ(askedMac, sw.m_macAddr);
    EXPECT_EQ(askedPorts, 10);
    EXPECT_EQ(page.model()->rowCount(), 1);
}

TEST_F(SwitchPageTest, upgrade_checks_its_inputs_then_hands_the_file_to_each_ticked_device)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cam.sw");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'z'));
    }
    KvDevUpgradeWidget page(nullptr);
    page.AnalyseSubDevInfo(161, portReply({1, 3}), 0);
    auto *first = static_cast<FakeSubDev *>(page.model()->getSubDevByRow(0));
    auto *second = static_cast<FakeSubDev *>(page.model()->getSubDevByRow(1));
    page.UpgradeSelSubDev(); // nothing ticked
    page.model()->setData(page.model()->index(1, 0), int(Qt::Checked), Qt::CheckStateRole);
    page.UpgradeSelSubDev(); // no path
    // The client's file dialog asks for firmware files in the folder last chosen;
    // a cancelled dialog keeps the path, a chosen file becomes the new folder.
    const QString lastFolder = Model_ServiceLocator::s_bcurPath;
    Model_ServiceLocator::s_bcurPath = QDir::tempPath();
    QStringList filters;
    QString folder;
    int mode = -1;
    bool choose = false;
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        filters = d->nameFilters();
        folder = d->directory().absolutePath();
        mode = int(d->fileMode());
        if (!choose)
            return int(QDialog::Rejected);
        d->selectFile(path);
        return int(QDialog::Accepted);
    });
    page.m_btnOpen->click();
    EXPECT_TRUE(page.m_LineUpgradePath->text().isEmpty());
    EXPECT_EQ(filters, QStringList({"*.sw *.bin *.img"}));
    EXPECT_EQ(folder, QDir(QDir::tempPath()).absolutePath());
    EXPECT_EQ(mode, int(QFileDialog::ExistingFiles));
    choose = true;
    page.m_btnOpen->click();
    EXPECT_EQ(page.m_LineUpgradePath->text(), path);
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, dir.path());
    Model_ServiceLocator::s_bcurPath = lastFolder;
    page.lineEdit_User->setText("admin");
    page.UpgradeSelSubDev(); // no password
    EXPECT_TRUE(second->calls.isEmpty());
    page.lineEdit_Password->setText(" pw ");
    page.UpgradeSelSubDev();
    EXPECT_TRUE(first->calls.isEmpty());
    ASSERT_EQ(second->calls.size(), 1);
    EXPECT_EQ(second->calls.first(), QStringList({"admin", " pw ", path, "cam.sw"}));
    EXPECT_EQ(second->bytes, QByteArray(3000, 'z'));
    EXPECT_EQ(second->bytesSize, 3000);

    page.readUpgradeFile(dir.path() + "/");
    EXPECT_TRUE(page.fileName().isEmpty());
    EXPECT_TRUE(page.fileData().isEmpty());
}

TEST_F(SwitchPageTest, real_ip_drops_leading_zeros_of_dotted_addresses_only)
{
    const QList<QPair<QString, QString>> rows = {{"010.001.002.003", "10.1.2.3"},
                                                 {"192.168.1.10", "192.168.1.10"},
                                                 {"camera.local", "camera.local"},
                                                 {"256.1.1.1", "256.1.1.1"},
                                                 {"", ""}};
    for (const auto &r : rows)
        EXPECT_EQ(KvDevUpgradeWidget::getRealIp(r.first), r.second) << r.first.toStdString();
}
