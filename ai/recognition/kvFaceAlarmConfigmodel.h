#pragma once
// A device's face groups for one channel: per group its name and whether the
// group is switched on for that channel, the channel's bit of the group's
// "ChnFlags" masks (element j covers channels 8j to 8j+7, channel 8j+k in
// bit k, channels counted from 0).
#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class kvChannelData;

class kvFaceAlarmConfigmodel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kChannelFlagRole = Qt::UserRole + 13;

    explicit kvFaceAlarmConfigmodel(QObject *parent = nullptr);
    ~kvFaceAlarmConfigmodel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The groups of reply's "Group" array for channel (null keeps the last one).
    void initData(const QJsonObject &reply, kvChannelData *channel);
    // {"Group": the groups in row order, with the flags as changed}.
    QJsonObject getObject() const;
    kvChannelData *channel() const { return m_channel; }

private:
    void setHorizontalHeaderList();
    int channelIndex() const;

    QStringList m_headerList;
    kvChannelData *m_channel = nullptr; // not owned
    QList<QJsonObject *> m_rows;
};
