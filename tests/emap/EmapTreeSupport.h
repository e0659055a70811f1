#pragma once
// The device tree of the e-map tests: a model built from the stored rows of
// the fake device environment.
#include "kvTreeModel.h"
#include "tree_fixture.h"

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

} // namespace emaptest
