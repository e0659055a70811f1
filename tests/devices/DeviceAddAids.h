#pragma once
// Fixtures of the device adding tests: the device model with English texts and
// the theme (DeviceAddTest), and a whole profile (base.db, Alarm.db, tree,
// alarm hooks) for the adding pipeline and the device list files
// (PipelineTest).
#include "DbTestSupport.h"
#include "Dialog_Base.h"
#include "EquipmentModelAids.h"
#include "KvChannelRightTable.h"
#include "kvgroupTable.h"
#include "KvDeviceHooks.h"
#include "KvDeviceTreeEnv.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"
#include "KvDialogRunner.h"
#include "KvEquipment.h"
#include "KvThemeResources.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "Widget_Device_Add.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvLineEdit.h"
#include "kvTreeModel.h"
#include "widget_device_table.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QMutex>
#include <QTimer>
#include <QToolTip>


class DeviceAddTest : public EquipmentModelTest {
protected:
    void SetUp() override
    {
        EquipmentModelTest::SetUp();
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        qRegisterMetaType<ResultType>("ResultType");
        qRegisterMetaType<DeviceIteminfo *>("DeviceIteminfo*");
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        qApp->setStyleSheet(QString());
        EquipmentModelTest::TearDown();
    }
    static QString lastMessage()
    {
        return Msg()->popup() && Msg()->popup()->isVisible() ? Msg()->popup()->textLabel()->text() : QString();
    }
    static void hideMessage()
    {
        if (Msg()->popup())
            Msg()->popup()->hide();
    }
    static void save(QWidget &w, const char *name)
    {
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
        if (qss.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
        w.show();
        QCoreApplication::processEvents();
        w.grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    static void fill(Widget_Device_Add &d, const QString &name, const QString &address, const QString &port,
                     const QString &user = QStringLiteral("admin"), const QString &pwd = QStringLiteral("pw"))
    {
        d.m_pDeviceName->setText(name);
        d.m_pIpAddress->setText(address);
        d.m_pPort->setText(port);
        d.m_pUserName->setText(user);
        d.m_plinepassword->setText(pwd);
    }
};


// Records the alarm configuration step: which channels, and what the device
// model and the logins looked like when it ran.
class RecordingHooks : public KvDeviceHooks {
public:
    void addAlarmConfig(kvDataBase *db, const QList<kvChannelData *> &channels) override
    {
        QMutexLocker lock(&mutex);
        ++calls;
        dbGiven = dbGiven && db != nullptr;
        for (kvChannelData *c : channels)
            channelIds << c->m_id;
        modelRowsAtCall = model ? model->devices().size() : -1;
        loginsAtCall = FakeSdk::instance().count("kv_device_login_ex");
    }
    QMutex mutex;
    KvEquipmentModel *model = nullptr;
    int calls = 0;
    bool dbGiven = true;
    QList<quint64> channelIds;
    int modelRowsAtCall = -1;
    int loginsAtCall = -1;
};

class PipelineTest : public DeviceAddTest {
protected:
    KvUser admin{QStringLiteral("admin"), 0};
    void SetUp() override
    {
        DeviceAddTest::SetUp();
        KvDbHooks::setStringSource([](int id) { return LoadStringFromID(id); });
        KvChannelRightTable::setAccountSource([] { return QList<qint64>{1, 2}; });
        KvDeviceTreeEnv::install();
        // The device pages open only after a login: the administrator's, here.
        Model_ServiceLocator::setCurUser(&admin);
        DeviceIteminfo::setHooks(&hooks);
        startProfile();
    }
    void TearDown() override
    {
        endProfile();
        Model_ServiceLocator::setCurUser(nullptr);
        DeviceIteminfo::setHooks(nullptr);
        KvChannelRightTable::setAccountSource(nullptr);
        KvDbHooks::setStringSource(nullptr);
        DeviceAddTest::TearDown();
    }
    // A clean profile: new databases from the templates, an empty device
    // model and a tree that holds only the root group of base.db (ID 1).
    void startProfile()
    {
        dbs = std::make_unique<dbtest::Databases>();
        ASSERT_TRUE(dbs->ok());
        // The root group row (ID 1) that start-up finds in base.db.
        bool rooted = false;
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&rooted](kvDataBase *db) {
            KvGroupRecord root;
            root.m_name = QStringLiteral("root");
            rooted = kvgroupTable::addGroup(root, db) && root.m_id == 1;
        });
        ASSERT_TRUE(rooted);
        if (!model)
            model = std::make_unique<KvEquipmentModel>();
        KvDeviceTreeEnv::setDeviceModel(model.get());
        tree = std::make_unique<kvTreeModel>();
        tree->initModel();
        auto *root = new kvGroupData();
        root->setID(1);
        root->setParentID(0);
        root->setTreeItemName(QStringLiteral("root"));
        root->setTreeItemType(kvTree::DeviceRoot);
        tree->addGroup(root, false);
        tree->InitRootChild(root);
        kvTreeModel::setGroupModel(tree.get());
        QMutexLocker lock(&hooks.mutex);
        hooks.model = model.get();
    }
    void endProfile()
    {
        // Devices the pipeline made belong to the model, which frees them
        // with itself; those made otherwise go here.
        QList<DeviceIteminfo *> made;
        QList<DeviceIteminfo *> unowned;
        if (model) {
            for (DeviceIteminfo *d : model->devices()) {
                bool ours = false;
                for (auto &own : devices)
                    ours = ours || own.get() == d;
                if (!ours)
                    made << d;
                if (!ours && d->parent() != model.get())
                    unowned << d;
            }
        }
        for (DeviceIteminfo *d : made)
            d->logout(false, false, false, true);
        for (DeviceIteminfo *d : made)
            kvtest::releaseDeviceLeftovers(*d);
        {
            QMutexLocker lock(&hooks.mutex);
            hooks.model = nullptr;
        }
        kvTreeModel::setGroupModel(nullptr);
        KvDeviceTreeEnv::setDeviceModel(nullptr);
        tree.reset();
        model.reset();
        qDeleteAll(unowned);
        dbs.reset();
    }
    static QStringList rows(const QString &sql)
    {
        QStringList out;
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
            QSqlQuery query(*db->getDB());
            query.exec(sql);
            while (query.next()) {
                QStringList cells;
                for (int i = 0; i < query.record().count(); ++i)
                    cells << query.value(i).toString();
                out << cells.join(QLatin1Char('|'));
            }
        });
        return out;
    }
    bool waitDone(widget_device_table &tab)
    {
        return kvtest::waitUntil([&] { return tab.pendingDevices().isEmpty(); }, 10000);
    }
    // A reader's open transaction on base.db from a connection of its own:
    // the client's next commit waits for the file past its busy time and fails.
    void holdBase()
    {
        ASSERT_TRUE(dbtest::holdFile(dbs->basePath(), QStringLiteral("SQLITECIPHER"),
                                     DataBaseWrap::defaultDatabasePassword()));
    }
    void releaseBase() { dbtest::releaseHeldFile(); }
    std::unique_ptr<dbtest::Databases> dbs;
    std::unique_ptr<kvTreeModel> tree;
    RecordingHooks hooks;
};

