#pragma once
// The map page of a counting group: the map editor with Add (a new picture),
// Edit (drag the cameras) and Full screen buttons. It is a page of the
// group view's stack and can fill the screen.
#include <QWidget>

class KvClientSvgPushBtn;
class QStackedWidget;
class kvEditSceneGroupEmapWidget;
class kvSceneSingleEmap;

class kvSceneGroupEmap : public QWidget {
    Q_OBJECT
public:
    explicit kvSceneGroupEmap(QWidget *parent = nullptr);

    void InitEmapWidget(kvSceneSingleEmap *map, bool enable);

    // ---- read by tests ----
    kvEditSceneGroupEmapWidget *editor() const { return m_pEditor; }
    KvClientSvgPushBtn *addButton() const { return m_BtnAddEmap; }
    KvClientSvgPushBtn *editButton() const { return m_BtnEditEmap; }
    KvClientSvgPushBtn *fullButton() const { return m_BtnFullScreen; }
    bool isEditable() const { return m_bEditable; }
    bool isFullScreen() const { return m_bFullScreen; }

public slots:
    void onAddClicked();
    void onEditClicked();

signals:
    void SendSetEmapSig();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void dofullOrRestoreScreen();

private:
    KvClientSvgPushBtn *m_BtnAddEmap = nullptr;
    KvClientSvgPushBtn *m_BtnEditEmap = nullptr;
    KvClientSvgPushBtn *m_BtnFullScreen = nullptr;
    kvEditSceneGroupEmapWidget *m_pEditor = nullptr;
    QStackedWidget *m_pStackedWidget = nullptr;
    bool m_bFullScreen = false;
    bool m_bEditable = false;
};
