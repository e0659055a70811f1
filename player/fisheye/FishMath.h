#pragma once
// Small 3D value types of the fisheye drawing: angles in degrees, rotation
// order z*y*x, row-major 4x4 arrays applied to column vectors and handed to
// GL transposed, and a pipeline whose product is projection * view * world.
#include "FishEyeTypes.h"

struct Vector3f {
    float x;
    float y;
    float z;
    Vector3f() {}
    Vector3f(float px, float py, float pz) : x(px), y(py), z(pz) {}
    Vector3f Cross(const Vector3f &v) const;
    Vector3f &Normalize();
    // Rotates about axis by angle degrees (quaternion q*v*q^-1).
    void Rotate(float angle, const Vector3f &axis);
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }
};

struct Vector4f {
    float x;
    float y;
    float z;
    float w;
    Vector4f() {}
    Vector4f(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}
};

struct Quaternion {
    float x;
    float y;
    float z;
    float w;
    Quaternion(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}
    Quaternion Conjugate() const { return Quaternion(-x, -y, -z, w); }
};
Quaternion operator*(const Quaternion &l, const Quaternion &r);
Quaternion operator*(const Quaternion &q, const Vector3f &v);

struct kvPersProjInfo {
    float FOV;
    float Width;
    float Height;
    float zNear;
    float zFar;
};

class Matrix4f {
public:
    float m[4][4];
    float t[4][4];  // transposed copy handed to GL

    Matrix4f() {}
    void InitIdentity();
    void InitScaleTransform(float x, float y, float z);
    void InitTranslationTransform(float x, float y, float z);
    // Rz * Ry * Rx, degrees.
    void InitRotateTransform(float x, float y, float z);
    // Rx * Ry * Rz, degrees.
    void InitRotateTransformRE(float x, float y, float z);
    void InitRotateTransform(const Quaternion &q);
    void InitCameraTransform(const Vector3f &target, const Vector3f &up);
    void InitPersProjTransform(const kvPersProjInfo &p);
    void InitOrthoProjTransform(const kvOrthoProjInfo_S &p);

    Matrix4f operator*(const Matrix4f &r) const;
    Vector4f operator*(const Vector4f &v) const;
    // Column-major data for glUniformMatrix4fv with transpose = false.
    const float *GetDataTransport();
    float Determinant() const;
    // Replaces the values by the inverse; unchanged when singular.
    Matrix4f &Inverse();
};

class Pipeline {
public:
    Pipeline();
    void Scale(float s) { Scale(s, s, s); }
    void Scale(float x, float y, float z);
    void WorldPos(float x, float y, float z);
    void Rotate(float x, float y, float z);
    void SetPerspectiveProj(const kvPersProjInfo &p) { m_persProj = p; }
    void SetOrthographicProj(const kvOrthoProjInfo_S &p) { m_orthoProj = p; }
    void SetCamera(const Vector3f &pos, const Vector3f &target, const Vector3f &up);

    const Matrix4f &GetWorldTrans();
    const Matrix4f &GetViewTrans();
    const Matrix4f &GetProjTrans();
    const Matrix4f &GetVPTrans();
    const Matrix4f &GetWVPTrans();
    const Matrix4f &GetWVTrans();
    const Matrix4f &GetWPTrans();
    const Matrix4f &GetWVOrthoPTrans();

private:
    Vector3f m_scale;
    Vector3f m_worldPos;
    Vector3f m_rotate;
    kvPersProjInfo m_persProj;
    kvOrthoProjInfo_S m_orthoProj;
    struct {
        Vector3f Pos;
        Vector3f Target;
        Vector3f Up;
    } m_camera;
    Matrix4f m_WVPtransformation;
    Matrix4f m_VPtransformation;
    Matrix4f m_WPtransformation;
    Matrix4f m_WVtransformation;
    Matrix4f m_Wtransformation;
    Matrix4f m_Vtransformation;
    Matrix4f m_ProjTransformation;
};
