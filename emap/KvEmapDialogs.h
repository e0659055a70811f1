#pragma once
// The create and modify dialogs of maps (contents of a Dialog_Base), and the
// copy of a chosen picture into the installation's "E-Map" folder.
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

#include "Widget_DialogBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class KvEmap;
class KvEmapTreeModel;
class KvEmapTreeView;

namespace kvemap {
// Copies the picture into `folder` under a name of the program's own making
// (the map's name never becomes a path); empty on failure.
QString copyPicture(const QString &source, const QString &folder);
} // namespace kvemap

class KvCreateEmapWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    static constexpr int kNameMissingText = 1085;
    static constexpr int kPictureMissingText = 1086;
    static constexpr int kFolderFailedText = 1088;
    static constexpr int kCopyFailedText = 1089;

    explicit KvCreateEmapWidget(QWidget *parent = nullptr);
    void setComboxBoxIndexbyEmap(KvEmap *map);
    KvEmap *getEmap() const { return m_emap; }
    KvEmap *getParentEmap() const { return m_parent; }
    // The form, for the operator and for tests.
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *locationEdit() const { return m_location; }
    KvEmapTreeView *parentView() const { return m_parentView; }
    void setPictureFile(const QString &path);

public slots:
    void onbtnOKRespond();
    void onbtnCancelRespond();
    void openFile();

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_location = nullptr;
    QLabel *m_preview = nullptr;
    QComboBox *m_parentBox = nullptr;
    KvEmapTreeModel *m_tree = nullptr;
    KvEmapTreeView *m_parentView = nullptr;
    QString m_picture;
    KvEmap *m_emap = nullptr;
    KvEmap *m_parent = nullptr;
};

class KvModifyEmapWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit KvModifyEmapWidget(QWidget *parent = nullptr);
    void setComboxBoxIndexbyEmap(KvEmap *map);
    KvEmap *getParentEmap() const { return m_newParent; }
    // The name the map takes once its change is stored.
    QString newName() const { return m_newName; }
    QLineEdit *nameEdit() const { return m_name; }
    KvEmapTreeView *parentView() const { return m_parentView; }

public slots:
    void onbtnOKRespond();

private:
    QLineEdit *m_name = nullptr;
    QComboBox *m_parentBox = nullptr;
    KvEmapTreeModel *m_tree = nullptr;
    KvEmapTreeView *m_parentView = nullptr;
    KvEmap *m_map = nullptr;
    QPersistentModelIndex m_parentAtOpening;
    KvEmap *m_newParent = nullptr;
    QString m_newName;
};
