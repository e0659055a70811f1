#pragma once
#include "KvShellServices.h"

#include <QFrame>
#include <QMap>
#include <QToolButton>

class HomeToolButton;

class KvAppSettings;
class QLabel;

// Which home-page buttons (by page number) show for these rights and this
// edition.
QMap<int, bool> homeButtonVisibility(const KvUserRights &rights, bool aiEnabled, const KvAppSettings &editions);

// The first tab of the main window: one tile per feature page in two
// framed sections, and an information bar for the tile under the mouse.
class KvHomepage : public QWidget {
    Q_OBJECT
public:
    explicit KvHomepage(QWidget *parent = nullptr);
    void InitWindows();
    void CreateLayout();
    void SetStyle() {}
    void CheckBasePermission();
    void SetBtnDisable(bool disabled);
    HomeToolButton *button(int id) const { return m_buttons.value(id); }
    QList<HomeToolButton *> buttons() const { return m_buttons.values(); }
    int buttonId(HomeToolButton *b) const { return m_buttons.key(b, -1); }
    QString infoText() const;
    bool infoVisible() const;

signals:
    void openPageRequest(int id);

public slots:
    void openPage(int id) { emit openPageRequest(id); }
    void showInfo(int id);
    void clearInfo(int id);
    void OnUserChangeResponse() { CheckBasePermission(); }
    void resizeBtnsRsp(int value);
    void on_m_pLablink_linkActivated(const QString &link);

private:
    QMap<int, HomeToolButton *> m_buttons;
    QMap<int, int> m_descriptions;
    QLabel *m_pOperationTitleLab = nullptr;
    QLabel *m_pConfigTitleLab = nullptr;
    QFrame *m_pFrameOperation = nullptr;
    QFrame *m_pFrameConfig = nullptr;
    QFrame *m_pInfoBottom = nullptr;
    QToolButton *m_pBtnMenuInfo = nullptr;
    QLabel *m_pInfoBottomLab = nullptr;
    QLabel *m_pLablink = nullptr;
};
