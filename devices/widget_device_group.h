#pragma once
// The group tab of the device management page: the groups of the shared
// device tree with a search field, the channels of the picked group, and
// the button that opens the import channels dialog.
#include <QModelIndex>
#include <QWidget>

class CheckBoxTableView;
class QAction;
class QPushButton;
class kvBaseLineEdit;
class kvDevTreeView;
class kvTreeModelProxy;

class widget_device_group : public QWidget {
    Q_OBJECT
public:
    explicit widget_device_group(QWidget *parent = nullptr);
    ~widget_device_group() override;

    kvBaseLineEdit *m_SearchOrg = nullptr;
    kvDevTreeView *m_pTreeView = nullptr;
    CheckBoxTableView *m_chTableView = nullptr;
    QPushButton *m_pBtnImportChannels = nullptr;
    kvTreeModelProxy *proxy() const { return m_pProxy; }

signals:
    // Refreshes the channel table from the tree's current item (the index is not used).
    void updatachnTable(const QModelIndex &index);

public slots:
    void SearchOrg();
    // Runs the import channels dialog; what it ends with changes nothing here.
    void openImportChannels();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWidget();
    void initWindows();
    void createConnection();
    // The channel table's widths: its own four, the others by their titles.
    void fitColumns();

    kvTreeModelProxy *m_pProxy = nullptr;
    QAction *m_pSearchAction = nullptr;
};
