#pragma once
// The hot-key tab: one key per client action, refused when two actions
// share a key, written under "hotkey/" where the main window reads it.
#include <QWidget>

class HotkeyItemDelegate;
class HotkeyItemModel;
class QTableView;

class widget_config_hotkey : public QWidget {
    Q_OBJECT
public:
    static constexpr int kActionColumnWidth = 400;
    static constexpr int kKeyColumnWidth = 100;
    static constexpr int kHeaderHeight = 30;

    explicit widget_config_hotkey(QWidget *parent = nullptr);

    bool SaveCurHotConfig();
    void setDefault();
    // The message of a refused save; empty when every key is distinct.
    static QString duplicateMessage(const QList<int> &keys);

    HotkeyItemModel *model() const { return m_model; }
    QTableView *tableView = nullptr;

private:
    HotkeyItemModel *m_model = nullptr;
    HotkeyItemDelegate *m_delegate = nullptr;
};
