#pragma once
// The device tree of the e-map tests: a model built from the stored rows of
// the fake device environment.
#include "KvEmap.h"
#include "KvEmapTreeModel.h"
#include "kvTreeModel.h"
#include "tree_fixture.h"

#include <QColor>
#include <QDir>
#include <QImage>

#include <memory>

namespace emaptest {

inline std::unique_ptr<kvTreeModel> loadedTree()
{
    auto tree = std::make_unique<kvTreeModel>();
    tree->InitData(nullptr);
    tree->copyGroupData(true);
    tree->copyChannelData();
    tree->initModel();
    return tree;
}

// A plain 800 x 600 picture map "Floor" written into `folder` and added to
// the map tree; null when the picture or the map could not be made.
inline KvEmap *addFloorMap(KvEmapTreeModel *mapTree, const QString &folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/floor.png");
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(QColor(230, 235, 240));
    if (!img.save(path))
        return nullptr;
    auto *floor = new KvEmap(QStringLiteral("Floor"), path);
    floor->setItemType(KvEmap::PictureMap);
    if (!mapTree->updateTree(floor, KvEmapTreeModel::TREE_ADD, false, nullptr))
        return nullptr;
    return floor;
}

} // namespace emaptest
