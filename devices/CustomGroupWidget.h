#pragma once
// The custom channel groups tab: the device tree with check boxes on the
// left, the custom groups on the right; ticked channels are exported into
// the selected custom group, stored and given their alarm configuration.
#include <QPoint>
#include <QWidget>

class KvTreeView;
class QAction;
class QCheckBox;
class QPushButton;
class QStyledItemDelegate;
class kvBaseLineEdit;
class kvDevTreeView;
class kvTreeModelProxy;

class CustomGroupWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWaitSeconds = 35;
    static constexpr int kMessageMs = 3000;

    explicit CustomGroupWidget(QWidget *parent = nullptr);
    ~CustomGroupWidget() override;

    QPoint getCenterPos() const;
    kvTreeModelProxy *customProxy() const { return m_customProxy; }
    kvTreeModelProxy *sourceProxy() const { return m_sourceProxy; }
    QStyledItemDelegate *sourceDelegate() const { return m_sourceDelegate; }

    // ---- form ----
    QCheckBox *chk_group = nullptr;
    QPushButton *m_pBtnaddGroup = nullptr;
    QPushButton *m_pBtnModify = nullptr;
    QPushButton *m_pBtnDelete = nullptr;
    kvBaseLineEdit *m_FilterDev = nullptr;
    kvBaseLineEdit *m_FilterGroup = nullptr;
    KvTreeView *SourceTree = nullptr;
    QPushButton *m_pbtnExportChn = nullptr;
    kvDevTreeView *CustomTree = nullptr;

public slots:
    void ExportChannels();
    void SearchGroupFilter();
    void SearchDevFilter();

protected:
    void customEvent(QEvent *event) override;

private:
    void setupUi();
    void Init();
    void CreateConnect();

    kvTreeModelProxy *m_customProxy = nullptr;
    kvTreeModelProxy *m_sourceProxy = nullptr;
    QStyledItemDelegate *m_sourceDelegate = nullptr;
    QAction *m_groupSearch = nullptr;
    QAction *m_devSearch = nullptr;
};
