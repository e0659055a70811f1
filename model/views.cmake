# The filter proxy of the device tree, the group tree view and the channel
# table of the device group page (target kv_treeviews).
kv_add_library(kv_treeviews WIDGETS
  SOURCES
    kvTreeModelProxy.cpp
    kvDevTreeView.cpp
    kvaddChannelTreeView.cpp
    kvDevTableModel.cpp
    kvDevTableView.cpp
    Widget_Group_Add.cpp
    KvWidgetAction.cpp
    kvTreeViewModel.cpp
    KvCruisePlans.cpp
    presetCruiseModel.cpp
  PUBLIC_LIBS kv_treemodel kv_widgets kv_appcore kv_database Qt5::Widgets
)
