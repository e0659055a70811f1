#pragma once
// The custom layout editor: up to five custom grid layouts (ids 21 to 25),
// each a square grid of 3 x 3 to 8 x 8 cells with merged windows, kept in a
// process-wide registry of hidden surfaces and stored in screen.xml beside
// the client settings.
#include "Widget_DialogBase.h"
#include "kvCustomScreen.h"

#include <QMap>

class KvXPComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class kvBaseLineEdit;

class kvcustomcutwidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kFirstId = 21;
    static constexpr int kLastId = 25;
    static constexpr int kMaxLayouts = 5;
    static constexpr int kSizeCount = 6;

    kvcustomcutwidget(const QString &text, QWidget *parent = nullptr);
    ~kvcustomcutwidget() override;

    // Stored layouts by id; owned here, deleted only with their layout.
    static QMap<int, kvCustomScreen *> m_CustomWidgets;
    // Deletes every stored layout (the program's end, tests).
    static void clearRegistry();
    // Puts a stored layout under its id, replacing (and deleting) an earlier
    // one; the registry is emptied when the application object ends.
    static void storeLayout(int id, kvCustomScreen *screen);

    void SaveCurLayout();
    // Writes screen.xml whole (the file before stays when it cannot be):
    // a file not written is always told, a saved one only when not silent.
    static void ExportInfo(bool silent);
    static void ImportInfo();
    // "screen.xml" in the folder of the client settings file.
    static QString screenFilePath();

    void addListItem(const QString &name, int id);
    kvCustomScreen *getCusScreenByItem(QListWidgetItem *item) const;
    void SetBtnEnable(bool enable);

    QListWidget *listWidget() const { return m_list; }
    kvCustomScreen *surface() const { return m_surface; }
    KvXPComboBox *sizeBox() const { return m_sizeBox; }
    QPushButton *addButton() const { return m_addBtn; }
    QPushButton *deleteButton() const { return m_deleteBtn; }
    QPushButton *mergeButton() const { return m_mergeBtn; }
    QPushButton *unmergeButton() const { return m_unmergeBtn; }
    QPushButton *saveButton() const { return m_saveBtn; }
    kvBaseLineEdit *nameEdit() const { return m_nameEdit; }

public slots:
    void SwitchScreen(int index);
    void MergeScreen();
    void UnmergeScreen();
    void ChangeLayout(QListWidgetItem *item);
    void AddLayout();
    void DelLayout();
    void MoveWindow(QPoint offset);
    void closeDialog();

private:
    QPushButton *m_addBtn = nullptr;
    QPushButton *m_deleteBtn = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_cutName = nullptr;
    kvBaseLineEdit *m_nameEdit = nullptr;
    KvXPComboBox *m_sizeBox = nullptr;
    QPushButton *m_mergeBtn = nullptr;
    QPushButton *m_unmergeBtn = nullptr;
    kvCustomScreen *m_surface = nullptr;
    QPushButton *m_saveBtn = nullptr;
    QMap<QListWidgetItem *, int> m_itemIds;
};

// Asks for the name of a new custom layout: at most four characters unless
// the edition allows long names, not empty, not a name already stored.
class KvAddCustomLayout : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 4;
    explicit KvAddCustomLayout(QWidget *parent = nullptr, bool longNames = false);
    ~KvAddCustomLayout() override;
    QString getName() const;
    QLineEdit *nameEdit() const { return m_name; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The text of the tool tip shown last (empty when none), for the checks.
    QString lastTip() const { return m_lastTip; }

private:
    void onTextChanged(const QString &text);
    void onOk();
    void showTip(int textId);

    QLineEdit *m_name = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_longNames = false;
    QString m_lastTip;
};
