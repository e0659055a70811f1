#pragma once
// The dialog in which the operator chooses the record folders and the
// overwrite policy: the disk table of the record disk model with a check box
// per folder and one in the header, a row's folder changed through the
// folder picker (on the same disk only), and the overwrite choice. Saving
// stores the choice and the folders, and closes with result 1.
#include "Widget_DialogBase.h"

#include <QVector>

class KvEquipmentHeadView;
class KvXPComboBox;
class QLabel;
class QPushButton;
class QTableView;
class kvLocalRecDiskModel;

class kvLocalSetRecPath : public Widget_DialogBase {
    Q_OBJECT
public:
    // The title names what the dialog picks: the record folders.
    static constexpr int kTitleText = 4580;
    static constexpr int kOtherDiskText = 191;
    // The overwrite box at least; it widens to its longest choice.
    static constexpr int kOverwriteMinWidth = 120;
    static constexpr int kOverwriteMinHeight = 35;

    // The model is not owned and outlives the dialog.
    explicit kvLocalSetRecPath(kvLocalRecDiskModel *model, QWidget *parent = nullptr);

    // Asks for a folder on the disk of `current` (the picker opens at it, or
    // at its nearest parent that exists). Empty when the user cancels or
    // picks another disk (refused with a message). A free row (`anyDisk`)
    // takes a folder of any disk; its placeholder opens at the home folder.
    // `near`: the window the chooser opens over.
    static QString pickFolderOnSameDisk(const QString &current, bool anyDisk = false, QWidget *near = nullptr);
    // The overwrite choices (the stored one selected) and their store
    // ("localRecord/overwriteIndex").
    static void fillOverwriteBox(KvXPComboBox *box);
    // Stores the box's choice; false (and said) when the settings file could
    // not take it, which keeps it in use until the next write.
    static bool storeOverwrite(const KvXPComboBox *box);
    // The disk table's column widths for a table `tableWidth` pixels wide:
    // 20, 40, 150, 150 and the rest shared, except that the path column
    // widens to hold the longest path, taken from the columns right of it
    // down to their titles and values.
    static void fitDiskColumns(QTableView *table, int tableWidth);
    // The widths shared by the record tables: 20, 40, 150, 150, and what is
    // left shared evenly by the other columns (never negative).
    static QVector<int> sharedColumnWidths(int columns, int tableWidth);

    KvXPComboBox *overwriteBox() const { return m_overwrite; }
    QTableView *table() const { return m_table; }

public slots:
    // Lets the operator pick another folder for the row.
    void ModifyVideoPath(int row);
    void SaveDiskChange();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    kvLocalRecDiskModel *m_model;
    QLabel *m_label = nullptr;
    KvXPComboBox *m_overwrite = nullptr;
    QPushButton *m_save = nullptr;
    QTableView *m_table = nullptr;
    KvEquipmentHeadView *m_header = nullptr;
    // The table's width at the last resize, before its layout runs.
    int m_tableWidth = 0;
};
