// Service registry: services made once per batch, per login mode; lazy
// accessors; helpers for icons, layouts, dates and record files.
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelHooks.h"
#include "KvStartupServices.h"
#include "Model_ServiceLocator.h"
#include "kvDevThread.h"

#include "KvTestSupport.h"
#include "KvThemeResources.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both create calls run twice on one registry, and the pointers kept from the first round must
// equal those from the second. The accessors are static, so they can still be read once the inner
// block has ended the registry.
TEST(Registry, services_are_made_once_and_gone_after_destruction)
{
    // The hooks have to be in place before the registry is built; without them neither the device
    // model nor the direct-login device object is made, as the test that sets them to null shows.
    KvEquipmentModelHooks::install();
    // The login mode is a static that outlives each test, so it is set here before a registry is
    // built rather than taken from whatever ran earlier.
    Model_ServiceLocator::kv_nLoginType = 0;
    {
        Model_ServiceLocator services;
        services.createUserServices();
        services.createServices();
        KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
        DeviceIteminfo *direct = Model_ServiceLocator::getDevForDevLogin();
        ASSERT_NE(devices, nullptr);
        ASSERT_NE(direct, nullptr);
        EXPECT_NE(Model_ServiceLocator::getLocalRecFiles(), nullptr);
        EXPECT_NE(Model_ServiceLocator::getAttentanceSceneData(), nullptr);
        EXPECT_NE(Model_ServiceLocator::getAttentanceConfigData(), nullptr);
        // Repeating both calls on the live registry must replace nothing. A second object would
        // leave every holder of the first pointer with a stale one.
        services.createUserServices();
        services.createServices();
        EXPECT_EQ(Model_ServiceLocator::getDevicesModel(), devices);
        EXPECT_EQ(Model_ServiceLocator::getDevForDevLogin(), direct);
        kvDevThread *thread = Model_ServiceLocator::GetDevThread();
        EXPECT_EQ(Model_ServiceLocator::GetDevThread(), thread);
        EXPECT_TRUE(thread->isDevThreadRun());
    }
    // From here on `devices` and `direct` dangle. The accessors are asked again, and null from
    // them shows that the static state was cleared along with the objects.
    EXPECT_EQ(Model_ServiceLocator::getDevicesModel(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getDevForDevLogin(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getUsers(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getLocalRecFiles(), nullptr) << "a child of the registry, gone with it";
    EXPECT_EQ(Model_ServiceLocator::getAttentanceSceneData(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getAttentanceConfigData(), nullptr);
}

// Mode 1 is the counterpart of mode 0 above: the same two create calls now leave the device model
// and both attendance objects null, while the direct-login device and the waiting dialog exist.
TEST(Registry, direct_login_mode_has_no_device_model)
{
    KvEquipmentModelHooks::install();
    Model_ServiceLocator::kv_nLoginType = 1;
    Model_ServiceLocator services;
    services.createUserServices();
    services.createServices();
    EXPECT_EQ(Model_ServiceLocator::getDevicesModel(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getAttentanceSceneData(), nullptr) << "attendance needs an account login";
    EXPECT_EQ(Model_ServiceLocator::getAttentanceConfigData(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getDevForDevLogin(), nullptr);
    EXPECT_NE(Model_ServiceLocator::getWaitingDialog(), nullptr);
    // The checks above are EXPECTs, which do not leave the function, so this reset is reached even
    // if one fails. `services` is still alive here, and its destructor therefore runs with mode 0.
    Model_ServiceLocator::kv_nLoginType = 0;
}

TEST(Registry, without_the_device_model_it_makes_no_device_objects)
{
    // Start-up installs the device model's hooks; a registry without them
    // runs its services and start-up load with no devices at all.
    struct Reinstall {
        // Putting the hooks back in a destructor covers every way out of the test. The object is
        // declared before the inner block, so the hooks return after the registry is gone.
        ~Reinstall() { KvEquipmentModelHooks::install(); }
    } reinstall;
    Model_ServiceLocator::setDeviceModelHooks(nullptr);
    // Mode 0 with hooks yields both device objects, so the nulls checked below come from the
    // missing hooks and not from the mode.
    Model_ServiceLocator::kv_nLoginType = 0;
    {
        Model_ServiceLocator services;
        services.createUserServices();
        services.createServices();
        // The start-up load has to get through with a null device model; the user service must
        // still be there afterwards.
        services.initServices();
        EXPECT_EQ(Model_ServiceLocator::getDevicesModel(), nullptr);
        EXPECT_EQ(Model_ServiceLocator::getDevForDevLogin(), nullptr);
        EXPECT_NE(Model_ServiceLocator::getUsers(), nullptr);
    }
    EXPECT_EQ(Model_ServiceLocator::getUsers(), nullptr);
}

// A stand-in for the device tree model of the higher layer.
class StubTree : public QObject, public KvStartupTree {
public:
    using QObject::QObject;
    // The count has to be static because it is read after the object has been deleted.
    ~StubTree() override { ++destroyed; }
    void InitData(QObject *) override {}
    void copyGroupData(bool) override {}
    void copyChannelData() override {}
    void initModel() override {}
    void initTreeForRecordStategyIDs(const QList<KvLocalRecordPlan *> &) override {}
    void addAlarmManualTreeForRecordStategy(const QList<KvLocalRecordPlan *> &) override {}
    // An empty map means no channels, so code that walks the tree's channels has nothing to visit.
    QMap<quint64, kvChannelData *> getmChannel() const override { return {}; }
    static int destroyed;
};
int StubTree::destroyed = 0;

// One maker serves two registries in turn, first in mode 1, where it must not be called, then in
// mode 0, where two createServices calls must call it once. The counter `made` runs across both
// blocks.
TEST(Registry, tree_model_is_made_once_in_account_mode_and_deleted_with_the_registry)
{
    int made = 0;
    StubTree *last = nullptr;
    // The maker captures this test's locals by reference, so it must not remain installed once the
    // test returns.
    Model_ServiceLocator::setTreeModelMaker([&](QObject *parent) {
        ++made;
        // Passing `parent` on ties the stub to its QObject parent, which deletes its children. The
        // test itself never deletes the stub.
        last = new StubTree(parent);
        // The model pointer stays opaque to this layer; any distinct address will do.
        return Model_ServiceLocator::TreeModelParts{reinterpret_cast<kvTreeModel *>(last), last, last};
    });
    // The counter is shared by all stubs in the program, so it goes back to zero before the count
    // that matters.
    StubTree::destroyed = 0;
    Model_ServiceLocator::kv_nLoginType = 1;
    {
        Model_ServiceLocator services;
        services.createServices();
        EXPECT_EQ(made, 0);
        EXPECT_EQ(Model_ServiceLocator::getGroupModel(), nullptr);
    }
    Model_ServiceLocator::kv_nLoginType = 0;
    {
        Model_ServiceLocator services;
        services.createServices();
        services.createServices();
        EXPECT_EQ(made, 1);
        // The cast gives an address to compare and nothing more. A StubTree is no kvTreeModel, so
        // this pointer must not be dereferenced.
        EXPECT_EQ(Model_ServiceLocator::getGroupModel(), reinterpret_cast<kvTreeModel *>(last));
    }
    // One stub was made, so 1 means it was deleted exactly once: 0 would be a leak and 2 a double
    // delete.
    EXPECT_EQ(StubTree::destroyed, 1);
    EXPECT_EQ(Model_ServiceLocator::getGroupModel(), nullptr);
    // Clearing the maker drops the references to `made` and `last` before those locals go out of
    // scope.
    Model_ServiceLocator::setTreeModelMaker(nullptr);
}

// The cruise plans serve the live view's cruise in both login modes.
TEST(Registry, cruise_plans_are_made_in_every_login_mode)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // The counter and the pointer live inside the loop, so each mode starts from zero and a
        // call made in mode 0 cannot hide a missing one in mode 1.
        int made = 0;
        QObject *last = nullptr;
        Model_ServiceLocator::setCruisePlansMaker([&](QObject *parent) {
            ++made;
            last = new QObject(parent);
            // One plain QObject fills both parts, which is enough here because the test looks at
            // its address and at how often it was made.
            return Model_ServiceLocator::ServiceParts{last, last};
        });
        Model_ServiceLocator::kv_nLoginType = mode;
        {
            Model_ServiceLocator services;
            services.createServices();
            services.createServices();
            EXPECT_EQ(made, 1);
            // The two pointers have unrelated static types, so both go to void * before they are
            // compared; nothing is called through them.
            EXPECT_EQ(static_cast<void *>(Model_ServiceLocator::getCruisePlans()), static_cast<void *>(last));
        }
        EXPECT_EQ(Model_ServiceLocator::getCruisePlans(), nullptr);
        // This belongs inside the loop: the maker refers to locals of this pass, which end with
        // it.
        Model_ServiceLocator::setCruisePlansMaker(nullptr);
    }
    Model_ServiceLocator::kv_nLoginType = 0;
}

// The caller deletes the manager behind the registry's back. An accessor that kept a plain pointer
// would hand back freed memory on the next call, so it has to notice the deletion and make a new
// one.
TEST(Registry, network_manager_is_made_again_after_deletion)
{
    QNetworkAccessManager *first = Model_ServiceLocator::GetNetworkManager();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Model_ServiceLocator::GetNetworkManager(), first);
    delete first;
    QNetworkAccessManager *second = Model_ServiceLocator::GetNetworkManager();
    // The new pointer is not compared with `first`, since the allocator may reuse the freed
    // address for the second object.
    EXPECT_NE(second, nullptr);
    delete second;
}

// The test sets one capture flag for account mode and one record flag for device mode. The two
// getters must then give opposite answers in each mode: true and false in mode 0, false and true
// in mode 1.
TEST(Registry, disk_full_flags_follow_the_login_mode)
{
    // This runs before the test builds its registry, so the getter must answer false without a
    // record path to look at.
    EXPECT_FALSE(Model_ServiceLocator::getStopCapbool());
    Model_ServiceLocator services;
    services.createServices();
    RecordPath *path = Model_ServiceLocator::getRecordPath();
    ASSERT_NE(path, nullptr);
    path->m_bStopCapAccount = true;
    path->m_bStopRecordDevice = true;
    // The mode changes while the registry stays the same, so the getters have to read it at each
    // call and not when the services are made.
    Model_ServiceLocator::kv_nLoginType = 0;
    EXPECT_TRUE(Model_ServiceLocator::getStopCapbool());
    EXPECT_FALSE(Model_ServiceLocator::getStopRecordbool());
    Model_ServiceLocator::kv_nLoginType = 1;
    EXPECT_FALSE(Model_ServiceLocator::getStopCapbool());
    EXPECT_TRUE(Model_ServiceLocator::getStopRecordbool());
    Model_ServiceLocator::kv_nLoginType = 0;
}

// QIcon copies that share their data have the same cacheKey, so equal keys show that the same icon
// was handed out, not merely one that looks alike. Statuses 11 and -1 share the icon of status 5
// when the second argument is 0.
TEST(RegistryHelpers, channel_icons_by_status)
{
    Model_ServiceLocator services;
    services.createServices();
    const qint64 alarmPlay = Model_ServiceLocator::getChIconForStatus(5, 0).cacheKey();
    EXPECT_EQ(Model_ServiceLocator::getChIconForStatus(11, 0).cacheKey(), alarmPlay);
    EXPECT_EQ(Model_ServiceLocator::getChIconForStatus(-1, 0).cacheKey(), alarmPlay);
    // With second argument 1, status 11 must leave the icon set used above, so that argument
    // counts as well as the status.
    EXPECT_NE(Model_ServiceLocator::getChIconForStatus(11, 1).cacheKey(), alarmPlay);
    EXPECT_EQ(Model_ServiceLocator::getChIconForStatus(1, 0).cacheKey(), Model_ServiceLocator::getChIcon(true, 0).cacheKey());
    EXPECT_EQ(Model_ServiceLocator::getGrpIconForStatus(2).cacheKey(), Model_ServiceLocator::getGrpIconForStatus(1).cacheKey());
    EXPECT_NE(Model_ServiceLocator::getGrpIconForStatus(0).cacheKey(), Model_ServiceLocator::getGrpIconForStatus(1).cacheKey());
    EXPECT_EQ(Model_ServiceLocator::getPicList().size(), 8);
    EXPECT_EQ(Model_ServiceLocator::getMiradPicList().size(), 9);
}

// Every status icon, overlay picture and layout picture comes from a picture
// of the theme; the sheet shows them in their table order.
TEST(RegistryHelpers, status_icons_and_pictures_load_from_the_theme)
{
    // The theme pictures have to be registered before the services load icons from them.
    kvInitThemeResources();
    Model_ServiceLocator services;
    services.createServices();
    QList<QPixmap> row1;
    QList<QPixmap> row2;
    // Argument 0 fills row1 and argument 1 fills row2, with twelve pictures each for statuses 0 to
    // 11.
    for (int ball : {0, 1}) {
        for (int status = 0; status <= 11; ++status)
            (ball ? row2 : row1) << Model_ServiceLocator::getChIconForStatus(status, ball).pixmap(20, 20);
    }
    QList<QPixmap> row3;
    for (int status : {0, 1, 2})
        row3 << Model_ServiceLocator::getGrpIconForStatus(status).pixmap(20, 20);
    for (int index = 0; index <= 6; ++index)
        row3 << Model_ServiceLocator::getColorIcon(index).pixmap(20, 20);
    row3 << Model_ServiceLocator::getGrpSpeakerIcon(0).pixmap(20, 20)
         << Model_ServiceLocator::getGrpSpeakerIcon(1).pixmap(20, 20);
    QList<QPixmap> row4;
    for (const QImage &picture : Model_ServiceLocator::getPicList() + Model_ServiceLocator::getMiradPicList())
        row4 << QPixmap::fromImage(picture);
    // Indexes 0 to 18 give 19 pictures, the longest row, which sets the width of the sheet.
    QList<QPixmap> row5;
    for (int layout = 0; layout <= 18; ++layout)
        row5 << QPixmap(Model_ServiceLocator::getViewPicPathEx(layout));
    QList<QPixmap> row6;
    for (int layout = 0; layout <= 17; ++layout)
        row6 << QPixmap(Model_ServiceLocator::getViewPicPath(layout));
    // The loop below looks only at entries that exist, so a shortened list would pass unnoticed.
    // The number is 8 + 9 from the two picture lists.
    ASSERT_EQ(row4.size(), 17);
    const QList<QList<QPixmap>> rows{row1, row2, row3, row4, row5, row6};
    // Each picture gets a cell of 100 by 70 pixels, so 19 columns and 6 rows make an image of 1900
    // by 420.
    QImage sheet(19 * 100, 6 * 70, QImage::Format_ARGB32);
    sheet.fill(QColor(60, 60, 60));
    QPainter painter(&sheet);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            // A missing picture is reported without ending the loop, so one run names them all.
            // Rows are counted from 1 to match row1 to row6, pictures from 0 to match their index.
            EXPECT_FALSE(rows[r][c].isNull()) << "row " << r + 1 << " picture " << c;
            painter.drawPixmap(c * 100 + 2, r * 70 + 2, rows[r][c]);
        }
    }
    // Painting on the image must be finished before the image is handed on to be saved.
    painter.end();
    kvtest::savePicture(sheet, QStringLiteral("registry_status_icons.png"));
}

// The two tables also end at different places: the plain one is empty from index 18, while the Ex
// one still has a picture at 18 and is empty at 19. An index outside the table gives an empty
// path.
TEST(RegistryHelpers, layout_pictures_differ_from_index_16)
{
    EXPECT_TRUE(Model_ServiceLocator::getViewPicPath(16).contains(QStringLiteral("layout64")));
    EXPECT_TRUE(Model_ServiceLocator::getViewPicPathEx(16).contains(QStringLiteral("Cruise_48")));
    EXPECT_TRUE(Model_ServiceLocator::getViewPicPath(18).isEmpty());
    EXPECT_TRUE(Model_ServiceLocator::getViewPicPath(-1).isEmpty());
    EXPECT_TRUE(Model_ServiceLocator::getViewPicPathEx(18).contains(QStringLiteral("Cruise_128")));
    EXPECT_TRUE(Model_ServiceLocator::getViewPicPathEx(19).isEmpty());
}

// A leap day close to midnight exercises the upper end of the time fields and must come back
// unchanged through getQDateTime.
TEST(RegistryHelpers, date_time_round_trip_and_bad_text)
{
    const DateTime t = Model_ServiceLocator::getDateTime(QStringLiteral("2024-02-29 23:59:58"));
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 58);
    EXPECT_EQ(Model_ServiceLocator::getQDateTime(t), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    // Text in another layout gives date parts of 0 but time parts of 255. Hour 0 would be
    // midnight, a real time, whereas 255 cannot be mistaken for one.
    const DateTime bad = Model_ServiceLocator::getDateTime(QStringLiteral("29/02/2024"));
    EXPECT_EQ(bad.year, 0);
    EXPECT_EQ(bad.month, 0);
    EXPECT_EQ(bad.day, 0);
    EXPECT_EQ(bad.hour, 255);
    EXPECT_EQ(bad.second, 255);
    EXPECT_FALSE(Model_ServiceLocator::getQDateTime(bad).isValid());
}

TEST(RegistryHelpers, record_file_vendor_from_its_last_name_part)
{
    QTemporaryDir dir;
    // The files are left empty, so the answer can only come from the name. They must exist,
    // because a missing file has its own result; QFile closes the file when the lambda returns.
    auto touch = [&](const QString &name) {
        QFile file(dir.path() + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        return file.fileName();
    };
    EXPECT_EQ(Model_ServiceLocator::getFileFactoryType(touch("ch1_20240101_hikvid.dat")), 1);
    EXPECT_EQ(Model_ServiceLocator::getFileFactoryType(touch("ch1_dhcam")), 2);
    // The part after the last underscore decides: here it is "ch1.mp4", so the "dhcam" in front
    // does not count and the result is 0.
    EXPECT_EQ(Model_ServiceLocator::getFileFactoryType(touch("dhcam_ch1.mp4")), 0);
    EXPECT_EQ(Model_ServiceLocator::getFileFactoryType(touch("plainfile.mp4")), 0);
    // This file is never created. Its name ends in a marker, yet 4 is returned, so being missing
    // outranks the name.
    EXPECT_EQ(Model_ServiceLocator::getFileFactoryType(dir.path() + "/missing_hik"), 4);

    // Folders named like another maker's marker do not change the answer.
    for (const char *folder : {"rec_dhcam", "hik_archive", "adh"}) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        // Splitting the whole path would go wrong here: for "rec_dhcam/plainfile.mp4" the last
        // underscore is in the folder name, and the text after it starts with "dhcam". The file
        // name alone has no marker, hence 0.
        EXPECT_EQ(Model_ServiceLocator::getFileFactoryType(touch(QString(folder) + "/plainfile.mp4")), 0) << folder;
        EXPECT_EQ(Model_ServiceLocator::getFileFactoryType(touch(QString(folder) + "/ch1_hikvid.dat")), 1) << folder;
    }
}

TEST(RegistryHelpers, maximum_record_file_size_by_setting)
{
    // The settings object is shared by the whole program, so the default is saved first and put
    // back at the end.
    KvAppSettings *settings = KvAppSettings::instance();
    const int saved = settings->file_MaxSize.defaultValue();
    struct Case {
        int setting;
        int size;
    };
    // Settings 0 and 3 give 1024 and 4096, which is (setting + 1) * 1024 for both; 4 and -1 give
    // 512.
    for (const Case &c : {Case{0, 1024}, Case{3, 4096}, Case{4, 512}, Case{-1, 512}}) {
        settings->file_MaxSize.setDefaultValue(c.setting);
        EXPECT_EQ(Model_ServiceLocator::getVideoMaxSize(), c.size) << c.setting;
    }
    settings->file_MaxSize.setDefaultValue(saved);
}

} // namespace
