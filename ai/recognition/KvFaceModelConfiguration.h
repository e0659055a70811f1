#pragma once
// The AI models of a recorder's channels: which face recognition and face
// detection model each channel runs and whether recognition is on; and the
// delegate whose switches keep one recognition model on at a time.
#include "KvAlarmConfigBtn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

struct Configuration {
    QString channel;
    QString face_recognition;
    QString face_detection;
    bool enable_face_recognition = false;
};

class KvFaceModelConfiguration : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kEnableRole = Qt::UserRole + 1;

    explicit KvFaceModelConfiguration(QObject *parent = nullptr);
    ~KvFaceModelConfiguration() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Takes the rows over, deleting the ones it held.
    void initData(const QList<Configuration *> &rows);
    QList<Configuration *> rows() const { return m_rows; }

private:
    void setHorizontalHeaderList();

    QList<Configuration *> m_rows;
    QStringList m_headerList;
};

class kvFaceConfigurationDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit kvFaceConfigurationDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    void setCurBtndata(const QList<Configuration *> &rows);
    void clearButtons() { m_buttons.clear(); }
    int buttonCount() const { return m_buttons.size(); }
    KvAlarmConfigBtn *button(int i) const { return i >= 0 && i < m_buttons.size() ? m_buttons.at(i) : nullptr; }

signals:
    void setModelDatesig(KvAlarmConfigBtn *button);

public slots:
    void setAutoSelectmodel(bool on);

private:
    void switched(KvAlarmConfigBtn *button, bool on);

    mutable QList<QPointer<KvAlarmConfigBtn>> m_buttons;
    QStringList m_models;
    bool m_autoSelect = false;
};
