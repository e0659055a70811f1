#pragma once
// The import choice of the face group editor: device snapshots, one local
// picture or CSV list, or a local folder.
#include "Widget_DialogBase.h"

class QPushButton;

class kvBatchImportPic : public Widget_DialogBase {
    Q_OBJECT
public:
    enum Choice { ChoiceNone = -1, ChoiceRemote = 0, ChoicePicture = 1, ChoiceFolder = 2 };

    explicit kvBatchImportPic(QWidget *parent = nullptr);
    ~kvBatchImportPic() override;

    void Init();
    int choice() const { return m_choice; }
    QPushButton *remoteButton() const { return m_pBtnImportRemote; }
    QPushButton *pictureButton() const { return m_pBtnImportPic; }
    QPushButton *folderButton() const { return m_pBtnImportDir; }

public slots:
    void onImportRemoteSlot();
    void onImportPicSlot();
    void onImportDirSlot();

private:
    void choose(int choice);

    int m_choice = ChoiceNone;
    QPushButton *m_pBtnImportRemote = nullptr;
    QPushButton *m_pBtnImportPic = nullptr;
    QPushButton *m_pBtnImportDir = nullptr;
};
