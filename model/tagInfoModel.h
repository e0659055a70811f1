#pragma once
// The table of playback tags a recorder keeps on its recordings, with the
// icon state of the play, edit and delete buttons its delegate draws.
#include "KvEventPlayBack.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

struct tagDevInfo_ {
    QString tagName;
    QString channelName;
    QString tagDate; // "MM/dd/yyyy"
    QString tagTime;
    qint32 labelId = 0;
    qint32 recordId = 0;
    qint32 chNum = 0;
    quint64 deviceId = 0;
    qint32 tagIndex = 0; // position in the device's answer; the key of delTag and ModifyTag
    // Button icon states: -1 normal, 0 hover, 1 pressed.
    qint32 playState = -1;
    qint32 editState = -1;
    qint32 deleteState = -1;
};

// The tag table's button delegate (KvTagdelegate) drives the cell states
// through KvButtonCellModel.
class tagInfoModel : public QAbstractTableModel, public KvButtonCellModel {
    Q_OBJECT
public:
    enum Column { ColNumber = 0, ColName, ColChannel, ColDate, ColTime, ColPlay, ColEdit, ColDelete, ColumnCount };
    static constexpr int kIconStateRole = Qt::UserRole;
    static constexpr int kStateNormal = -1;
    static constexpr int kStateHover = 0;
    static constexpr int kStatePressed = 1;

    explicit tagInfoModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setTagInfo(const QList<tagDevInfo_> &tags);
    void delTag(int tagIndex);
    void ModifyTag(int tagIndex, const QString &name);
    void setItemState(const QModelIndex &cell, int state) override;
    void setFixItemState(const QModelIndex &cell, int state) override;
    void clearIconState() override;
    QList<tagDevInfo_> getSourceData() const;
    tagDevInfo_ getCurRowInfo(int row) const;

private:
    // The state field of a button cell, or null for another column or row.
    qint32 *buttonState(const QModelIndex &cell);

    QStringList headerTexts;
    QList<tagDevInfo_> tags;
};
