#pragma once
// The e-map page: the tree of maps and the device tree in a tool box, the
// create, modify and delete buttons and the one that puts out the picture
// map's alarm lights, and a stack of editors: page 0 the
// picture-map canvas, pages 1 and 2 the online maps' browser views (made when
// such a map is first shown).
#include <QFrame>
#include <QModelIndex>

class QPushButton;
class QSortFilterProxyModel;
class QStackedWidget;
class KvBaseToolBox;
class KvEditEmapWidget;
class KvEditWebEmapWidget;
class KvEmap;
class KvEMapsModel;
class KvEmapTreeModel;
class KvEmapTreeView;
class kvCustomTreeWidget;

class KvEmapPage : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kPageNumber = 13;
    static constexpr int kCreateText = 1093;
    static constexpr int kEditText = 1094;
    static constexpr int kDeleteText = 54;
    static constexpr int kClearAlarmsText = 38;
    static constexpr int kEditTitle = 2112;
    static constexpr int kDeleteQuestion = 1095;
    static constexpr int kDeleteTitle = 45;
    static constexpr int kNoMapText = 2300;
    static constexpr int kMapsTitle = 2298;
    static constexpr int kDevicesTitle = 2299;
    static constexpr int kMessageMs = 3000;

    explicit KvEmapPage(QWidget *parent = nullptr);

    QModelIndex getCurrentIndex() const;
    void savedata();

    KvEditEmapWidget *pictureEditor() const { return m_picture; }
    // The editor of an online map kind, made on first use.
    KvEditWebEmapWidget *onlineEditor(int kind);
    QStackedWidget *stack() const { return m_stackedWidget; }
    KvEmapTreeView *mapTree() const { return m_mapView; }
    KvEmapTreeView *deviceTree() const { return m_devView; }
    kvCustomTreeWidget *deviceTreeWidget() const { return m_devTree; }
    QPushButton *createButton() const { return m_btnCreate; }
    QPushButton *editButton() const { return m_btnEdit; }
    QPushButton *deleteButton() const { return m_btnDel; }
    QPushButton *clearAlarmsButton() const { return m_btnClearAlarms; }

public slots:
    void openView(const QModelIndex &index);
    void openSelEmap(KvEmap *map);
    void onBtnCreateRespond();
    void onBtnEditRespond();
    void onBtnDelRespond();
    void setselEmap(KvEmap *curemap, bool isdelete);
    void pressObjectResponse(quint8 type, quint64 id);
    void ChangeShowEmapByChID(quint64 chid);
    void deleteEmapObjectByChn(int type, quint64 chid);

private:
    KvEmap *currentTreeMap() const;
    // Removes the hot spot of one channel from whichever map holds it.
    void removeHotSpotOf(KvEMapsModel *maps, quint64 channelId);

    KvBaseToolBox *m_prevView = nullptr;
    QPushButton *m_btnCreate = nullptr;
    QPushButton *m_btnEdit = nullptr;
    QPushButton *m_btnDel = nullptr;
    QPushButton *m_btnClearAlarms = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    KvEmapTreeModel *m_tree = nullptr;
    KvEmapTreeView *m_mapView = nullptr;
    kvCustomTreeWidget *m_devTree = nullptr;
    KvEmapTreeView *m_devView = nullptr;
    QSortFilterProxyModel *m_devProxy = nullptr;
    KvEditEmapWidget *m_picture = nullptr;
    KvEditWebEmapWidget *m_online[2] = {nullptr, nullptr};
};
