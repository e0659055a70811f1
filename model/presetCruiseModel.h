#pragma once
// The preset table and the tour table of the PTZ panels: plain in-memory
// models on the GUI thread, owned by their panel; neither reaches a device.
#include <QAbstractTableModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QVector>

// One row per preset position: number, name, dwell time and whether the
// preset is set on the device ("no", "name", "time", "add").
class presetCruiseModel : public QAbstractTableModel {
public:
    static constexpr int kAddRole = Qt::UserRole + 1;
    static constexpr int kDefaultTime = 15;
    // The look of set presets per customer edition (the first that applies).
    enum Edition { EditionNone, EditionA, EditionB, EditionC, EditionD };

    explicit presetCruiseModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Reloads every row; a dwell time the new list leaves out is carried over
    // from the row that stood at the same position.
    void savePresetPoint(const QJsonArray &points);
    // The set presets as of the last reload.
    QVector<QJsonObject> getPresetPoint() const { return m_setPresets; }
    QString getNameByRow(int row) const;
    int getTimeByRow(int row) const;
    bool isRowAdd(int row) const;
    void changeRow(int row, bool set);
    void setDevType(int type) { m_devType = type; }
    int devType() const { return m_devType; }

    // The edition whose colours set presets take, from the client settings.
    static Edition edition();

private:
    QVector<QJsonObject> m_rows;
    QVector<QJsonObject> m_setPresets;
    int m_devType = 10;
    QStringList m_titles;
};

// The steps of one tour: preset number, scan speed and dwell interval
// ("no", "trace_scan_speed", "trace_interval"), all read and written through
// role 257; the panel shows each cell through a persistent editor.
class presetTourModel : public QAbstractTableModel {
public:
    static constexpr int kValueRole = Qt::UserRole + 1;

    explicit presetTourModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    void InitData(const QJsonArray &rows);
    QJsonArray getInitData() const { return m_rows; }
    void DeleteCurRow(int row);
    // The new row of the moved step, or -1 when it could not move.
    int UpCurRow(int row);
    int DownCurRow(int row);

private:
    QStringList m_titles;
    QJsonArray m_rows;
};
