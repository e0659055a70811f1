#include "KvCurUserRight.h"

#include "KvUser.h"

KvCurUserRight::KvCurUserRight(KvUser *user, QObject *parent) : QObject(parent), m_user(user) {}

bool KvCurUserRight::allows(bool KvUser::*flag) const
{
    if (!m_user)
        return false;
    return m_user->userType() == 0 || m_user->*flag;
}

bool KvCurUserRight::isPermissionAlrmConfig() const { return allows(&KvUser::AlarmConfig); }
bool KvCurUserRight::isPermissionLogOP() const { return allows(&KvUser::LogOP); }
bool KvCurUserRight::isPermissionAISearchOP() const { return allows(&KvUser::AISearchOP); }
bool KvCurUserRight::isPermissionAISceneOP() const { return allows(&KvUser::AISceneOP); }
bool KvCurUserRight::isPermissionDataAnalyzeOP() const { return allows(&KvUser::DataAnalyzeOP); }
bool KvCurUserRight::isPermissionTopologyOP() const { return allows(&KvUser::TopologyOP); }
bool KvCurUserRight::isPermissionAttendanceOP() const { return allows(&KvUser::AttendanceOP); }
bool KvCurUserRight::isPermissionAIConfigOP() const { return allows(&KvUser::AIConfigOP); }
bool KvCurUserRight::isPermissionEmapOP() const { return allows(&KvUser::EmapOP); }
bool KvCurUserRight::isPermissionDevice() const { return allows(&KvUser::DeviceOP); }
