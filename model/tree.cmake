# The device tree model: its nodes, the model and the services it asks of the
# rest of the client (target kv_treemodel).
kv_add_library(kv_treemodel WIDGETS
  SOURCES
    kvItemData.cpp
    kvGroupData.cpp
    kvChannelData.cpp
    kvTreeEnv.cpp
    kvTreeModel.cpp
    kvTreeModelLoad.cpp
    kvTreeModelCheck.cpp
    kvTreeModelStatus.cpp
    kvTreeModelDrag.cpp
    kvTreeModelSelect.cpp
    kvTreeDeviceLookup.cpp
  PUBLIC_LIBS kv_comm kv_database kv_widgets kv_config kv_appcore Qt5::Widgets
)
