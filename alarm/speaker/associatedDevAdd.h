#pragma once
// The associate-cameras dialog of one IP speaker: online camera channels on
// the left with check boxes, the speaker's chosen channels on the right with
// a remove button, ">>" between them copying the changed boxes into the
// choice, and a confirm button. The choice lives in the device tree model's
// speaker states (roles 390 and 391); the dialog keeps only the changes since
// the last ">>".
#include "Widget_DialogBase.h"

#include <QList>
#include <QMap>
#include <QModelIndex>

class KvAlarmConfigDelege;
class KvTreeView;
class QLabel;
class QPushButton;
class SpeakerTreeViewDelegate;
class kvChannelData;
class kvDevTreeView;
class kvTreeModelProxy;

class associatedDevAdd : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 490;

    associatedDevAdd(QList<kvChannelData *> related, QWidget *parent = nullptr);
    ~associatedDevAdd() override;

    // Every channel of the device groups whose speaker selection is not 0,
    // in the tree model's channel order.
    QList<kvChannelData *> getSelectedChannel() const;

    KvTreeView *sourceTree() const { return m_sourceTree; }
    kvDevTreeView *chosenTree() const { return m_chosenTree; }
    QPushButton *exportButton() const { return m_pbtnExportChn; }
    QPushButton *confirmButton() const { return m_pBtnModify; }
    int pendingChanges() const { return m_pending.size(); }

public slots:
    void exportChannels();
    void OnTriggeredModify();

private:
    void buildForm();
    void refreshChosen();

    QList<kvChannelData *> m_related;
    QMap<QModelIndex, int> m_pending;
    kvTreeModelProxy *m_sourceProxy = nullptr;
    kvTreeModelProxy *m_chosenProxy = nullptr;
    KvAlarmConfigDelege *m_sourceDelegate = nullptr;
    SpeakerTreeViewDelegate *m_chosenDelegate = nullptr;
    KvTreeView *m_sourceTree = nullptr;
    kvDevTreeView *m_chosenTree = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_label2 = nullptr;
    QPushButton *m_pbtnExportChn = nullptr;
    QPushButton *m_pBtnModify = nullptr;
};
