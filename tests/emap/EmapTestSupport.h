/*
 * Feeds hand-made drop events to an edit canvas and gives each test its own databases and client
 * settings path. The fixture points the global settings path into the database folder during SetUp
 * and puts the old path back in TearDown, so a derived fixture has to call both. Its static
 * builders return unsaved heap objects that the caller must store, parent or delete.
 */
#pragma once
// A throw-away installation for the e-map tests: a copy of the encrypted
// base.db opened under "base", and the settings file beside which the
// "E-Map" folder lies.
#include "DbTestSupport.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvDbSchema.h"
#include "KvEmap.h"
#include "KvEmapTable.h"

#include "KvEditEmapWidget.h"
#include "KvEmapTreeView.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QEvent>
#include <gtest/gtest.h>
#include <memory>

namespace emaptest {

// A canvas whose drags come from the given source, as a drag inside the
// client would.
class DropCanvas : public KvEditEmapWidget
{
public:
    DropCanvas(bool edit, KvEMapsModel *maps, kvTreeModel *tree = nullptr) : KvEditEmapWidget(nullptr, edit)
    {
        setModels(maps, tree);
    }
    // Handed to the canvas as the origin of each drop; it stays null until a test sets it.
    QObject *source = nullptr;
    bool drop(const QPoint &at, const char *format, const QByteArray &payload)
    {
        // The event keeps only a pointer to the mime data, so this has to outlive the dropEvent
        // call.
        QMimeData mime;
        mime.setData(QLatin1String(format), payload);
        QDropEvent event(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        dropEvent(&event);
        return event.isAccepted();
    }
    void dropChannel(quint64 id, const QPoint &at) { drop(at, KvEmapTreeView::channelMime(), KvEmapTreeView::encodeId(id)); }

protected:
    QObject *dropSource(const QDropEvent *) const override { return source; }
};

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbs = std::make_unique<dbtest::Databases>();
        ASSERT_TRUE(dbs->ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        m_oldSettings = *GlobalArg::settingConfigPath();
        *GlobalArg::settingConfigPath() = dbs->dir() + QStringLiteral("/client.ini");
        KvAppSettingItemBase::closeSettings();
    }
    void TearDown() override
    {
        // Closed while the path still names this test's file, and before dbs, whose folder holds
        // that file, is released.
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = m_oldSettings;
        dbs.reset();
    }
    static QStringList base(const QString &sql) { return dbtest::baseRows(sql); }
    // Only builds the path, creating no folder; dbs must be set.
    QString emapDir() const { return dbs->dir() + QStringLiteral("/E-Map"); }

    static KvEmap *map(const QString &name, quint64 parentId = 0, int kind = KvEmap::PictureMap)
    {
        // The name "hall" gives "/old/place/hall.png"; no picture is written there.
        auto *m = new KvEmap(name, QStringLiteral("/old/place/") + name + QStringLiteral(".png"));
        m->setParentID(parentId);
        m->setItemType(kind);
        return m;
    }
    static KvEmapObject *hotSpot(quint64 mapId, quint64 channelId, double x = 10, double y = 20)
    {
        auto *o = new KvEmapObject;
        o->Type = KvEmapObject::HotSpot;
        o->EmapID = mapId;
        o->ChannelID = channelId;
        o->LinkMapID = 0;
        o->CoordinateX = x;
        o->CoordinateY = y;
        o->Name = QStringLiteral("ch%1").arg(channelId);
        return o;
    }
    static KvEmapObject *linkSpot(quint64 mapId, quint64 linkedId)
    {
        // Coordinates are not set here, unlike in hotSpot; a link to map 7 is named "to7".
        auto *o = new KvEmapObject;
        o->Type = KvEmapObject::LinkSpot;
        o->EmapID = mapId;
        o->ChannelID = 0;
        o->LinkMapID = linkedId;
        o->Name = QStringLiteral("to%1").arg(linkedId);
        return o;
    }

    std::unique_ptr<dbtest::Databases> dbs;

private:
    QString m_oldSettings;
};

} // namespace emaptest
