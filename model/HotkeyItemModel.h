#pragma once
// The two-column table of the hot key page: one row per client action that
// can be bound to a key, with the key bound to it. The page saves the key
// indices itself; the model never writes the settings.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class HotkeyItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kKeyCount = 38; // F1..F12, Ctrl+A..Ctrl+Z (command+ on macOS)

    explicit HotkeyItemModel(QObject *parent = nullptr);

    void setHorizontalHeaderList();
    // Rebuilds every row: true takes the built-in defaults, false the stored
    // bindings (the default where a binding is missing or unusable).
    void initModel(bool useDefaults);

    // One entry per row: the bound key's index in m_KeyList. The page saves these.
    const QList<int> &keyIndices() const { return m_keyIndices; }
    // The settings key of each row, in row order.
    const QStringList &settingsKeys() const { return m_settingsKeys; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    static QStringList m_KeyList;

public slots:
    void ModifyHotRes(int row, int keyIndex);

private:
    QStringList m_titles;
    QList<int> m_keyIndices;
    QStringList m_actionNames;
    QStringList m_settingsKeys;
};
