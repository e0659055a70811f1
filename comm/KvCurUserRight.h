#pragma once
#include <QObject>

class KvUser;

// The rights of the logged-in local user. The administrator (user type 0)
// may do everything; any other user has its own flag per feature. Without a
// user every right is refused.
class KvCurUserRight : public QObject {
    Q_OBJECT
public:
    explicit KvCurUserRight(KvUser *user, QObject *parent = nullptr);

    KvUser *user() const { return m_user; }

    bool isPermissionAlrmConfig() const;
    bool isPermissionLogOP() const;
    bool isPermissionAISearchOP() const;
    bool isPermissionAISceneOP() const;
    bool isPermissionDataAnalyzeOP() const;
    bool isPermissionTopologyOP() const;
    bool isPermissionAttendanceOP() const;
    bool isPermissionAIConfigOP() const;
    bool isPermissionEmapOP() const;
    bool isPermissionDevice() const;

private:
    bool allows(bool KvUser::*flag) const;

    KvUser *m_user;
};
