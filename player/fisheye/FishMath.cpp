/*
 * Builds the matrices and rotations of the fisheye drawing, from the basic vector and quaternion
 * products up to complete transforms. Matrix4f initialisers fill only the array m; the GL copy in
 * t is made on request from the current m. Pipeline stores scale, rotation, position, camera and
 * projection through its setters and computes nothing until a getter is called. Each getter
 * rebuilds the matrices it depends on in member variables and returns a reference to one of them,
 * so a result holds only until a later getter recomputes that member.
 */
#include "FishMath.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr double kPiDouble = 3.14159265358979323846;

inline float toRadian(float degrees)
{
    return static_cast<float>(degrees * kPiDouble / 180.0);
}
} // namespace

Vector3f Vector3f::Cross(const Vector3f &v) const
{
    return Vector3f(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

// Needs a non-zero vector, since a zero length divides 0 by 0 and leaves NaN in all three
// components.
Vector3f &Vector3f::Normalize()
{
    const float length = std::sqrt(x * x + y * y + z * z);
    x /= length;
    y /= length;
    z /= length;
    return *this;
}

// The axis must have unit length, because the conjugate equals the inverse only for a unit
// quaternion. Half the angle goes into q since the product applies it from both sides. Turning (1,
// 0, 0) by 90 degrees about (0, 0, 1) uses q = (0, 0, 0.707, 0.707) and gives (0, 1, 0).
void Vector3f::Rotate(float angle, const Vector3f &axis)
{
    const float half = toRadian(angle / 2);
    const float s = std::sin(half);
    const Quaternion q(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    const Quaternion w = (q * *this) * q.Conjugate();
    x = w.x;
    y = w.y;
    z = w.z;
}

// Order matters: the cross product terms change sign when l and r are swapped.
Quaternion operator*(const Quaternion &l, const Quaternion &r)
{
    const float w = l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z;
    const float x = l.x * r.w + l.w * r.x + l.y * r.z - l.z * r.y;
    const float y = l.y * r.w + l.w * r.y + l.z * r.x - l.x * r.z;
    const float z = l.z * r.w + l.w * r.z + l.x * r.y - l.y * r.x;
    return Quaternion(x, y, z, w);
}

Quaternion operator*(const Quaternion &q, const Vector3f &v)
{
    return q * Quaternion(v.x, v.y, v.z, 0.0f);
}

void Matrix4f::InitIdentity()
{
    std::memset(m, 0, sizeof(m));
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1.0f;
}

void Matrix4f::InitScaleTransform(float x, float y, float z)
{
    InitIdentity();
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
}

// The offsets sit in the last column, so they are multiplied by the vector's w: points with w = 1
// move, directions with w = 0 do not.
void Matrix4f::InitTranslationTransform(float x, float y, float z)
{
    InitIdentity();
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
}

namespace {
void rotationX(Matrix4f &r, float x)
{
    r.InitIdentity();
    r.m[1][1] = std::cos(x);
    r.m[1][2] = -std::sin(x);
    r.m[2][1] = std::sin(x);
    r.m[2][2] = std::cos(x);
}

// Sines on the opposite sides to the common right-handed form; the fisheye
// shaders and the hit tests are written against this convention.
void rotationY(Matrix4f &r, float y)
{
    r.InitIdentity();
    r.m[0][0] = std::cos(y);
    r.m[0][2] = -std::sin(y);
    r.m[2][0] = std::sin(y);
    r.m[2][2] = std::cos(y);
}

void rotationZ(Matrix4f &r, float z)
{
    r.InitIdentity();
    r.m[0][0] = std::cos(z);
    r.m[0][1] = -std::sin(z);
    r.m[1][0] = std::sin(z);
    r.m[1][1] = std::cos(z);
}
} // namespace

// The rightmost factor acts first, so a vector turns about x, then y, then z. With x = 90 and z =
// 90, (0, 1, 0) becomes (0, 0, 1) and the z turn leaves it there.
void Matrix4f::InitRotateTransform(float x, float y, float z)
{
    Matrix4f rx;
    Matrix4f ry;
    Matrix4f rz;
    rotationX(rx, toRadian(x));
    rotationY(ry, toRadian(y));
    rotationZ(rz, toRadian(z));
    *this = rz * ry * rx;
}

// Here z acts first and x last. The same x = 90 and z = 90 take (0, 1, 0) to (-1, 0, 0), so the
// two orders are not interchangeable.
void Matrix4f::InitRotateTransformRE(float x, float y, float z)
{
    Matrix4f rx;
    Matrix4f ry;
    Matrix4f rz;
    rotationX(rx, toRadian(x));
    rotationY(ry, toRadian(y));
    rotationZ(rz, toRadian(z));
    *this = rx * ry * rz;
}

// Expects a unit quaternion. The signs of the w terms make this the transpose of the matrix
// matching Vector3f::Rotate, so it turns the opposite way: the q for 90 degrees about z sends (1,
// 0, 0) to (0, -1, 0).
void Matrix4f::InitRotateTransform(const Quaternion &q)
{
    const float yy2 = 2.0f * q.y * q.y;
    const float xy2 = 2.0f * q.x * q.y;
    const float xz2 = 2.0f * q.x * q.z;
    const float yz2 = 2.0f * q.y * q.z;
    const float zz2 = 2.0f * q.z * q.z;
    const float wz2 = 2.0f * q.w * q.z;
    const float wy2 = 2.0f * q.w * q.y;
    const float wx2 = 2.0f * q.w * q.x;
    const float xx2 = 2.0f * q.x * q.x;
    m[0][0] = 1.0f - yy2 - zz2;
    m[0][1] = xy2 + wz2;
    m[0][2] = xz2 - wy2;
    m[0][3] = 0.0f;
    m[1][0] = xy2 - wz2;
    m[1][1] = 1.0f - xx2 - zz2;
    m[1][2] = yz2 + wx2;
    m[1][3] = 0.0f;
    m[2][0] = xz2 + wy2;
    m[2][1] = yz2 - wx2;
    m[2][2] = 1.0f - xx2 - yy2;
    m[2][3] = 0.0f;
    m[3][0] = 0.0f;
    m[3][1] = 0.0f;
    m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}

// The rows are the camera's axes, so multiplying gives a point's coordinates along them. Target is
// a viewing direction, not a point to look at, and up must not be parallel to it, or the cross
// product collapses to zero. Target (0, 0, 1) with up (0, 1, 0) gives the identity.
void Matrix4f::InitCameraTransform(const Vector3f &target, const Vector3f &up)
{
    Vector3f n = target;
    n.Normalize();
    Vector3f u = up;
    u.Normalize();
    u = u.Cross(n);
    const Vector3f v = n.Cross(u);
    InitIdentity();
    m[0][0] = u.x;
    m[0][1] = u.y;
    m[0][2] = u.z;
    m[1][0] = v.x;
    m[1][1] = v.y;
    m[1][2] = v.z;
    m[2][0] = n.x;
    m[2][1] = n.y;
    m[2][2] = n.z;
}

// FOV is the full vertical angle in degrees. Height must be non-zero and zNear must differ from
// zFar.
void Matrix4f::InitPersProjTransform(const kvPersProjInfo &p)
{
    const float ar = p.Width / p.Height;
    const float zRange = p.zNear - p.zFar;
    const float tanHalfFov = std::tan(toRadian(p.FOV / 2.0f));
    std::memset(m, 0, sizeof(m));
    m[0][0] = 1.0f / (tanHalfFov * ar);
    m[1][1] = 1.0f / tanHalfFov;
    // These two terms map depth to -1 at zNear and 1 at zFar after the divide by w. With 1 and 3
    // they are 2 and -3: z = 1 gives -1 / 1 = -1, z = 3 gives 3 / 3 = 1.
    m[2][2] = (-p.zNear - p.zFar) / zRange;
    m[2][3] = 2.0f * p.zFar * p.zNear / zRange;
    // Copies z into w, so the view looks along positive z.
    m[3][2] = 1.0f;
}

// Maps each pair of bounds to -1 and 1, so the two bounds of a pair must differ. With l = 0 and r
// = 4 the x terms are 0.5 and -1, taking 0 to -1 and 4 to 1.
void Matrix4f::InitOrthoProjTransform(const kvOrthoProjInfo_S &p)
{
    InitIdentity();
    m[0][0] = 2.0f / (p.r - p.l);
    m[0][3] = -(p.r + p.l) / (p.r - p.l);
    m[1][1] = 2.0f / (p.t - p.b);
    m[1][3] = -(p.t + p.b) / (p.t - p.b);
    // Depth grows with z here (opposite sign to the usual GL ortho matrix).
    m[2][2] = 2.0f / (p.f - p.n);
    m[2][3] = -(p.f + p.n) / (p.f - p.n);
}

Matrix4f Matrix4f::operator*(const Matrix4f &r) const
{
    Matrix4f out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out.m[i][j] = m[i][0] * r.m[0][j] + m[i][1] * r.m[1][j] + m[i][2] * r.m[2][j] + m[i][3] * r.m[3][j];
        }
    }
    return out;
}

Vector4f Matrix4f::operator*(const Vector4f &v) const
{
    Vector4f r;
    r.x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w;
    r.y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w;
    r.z = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w;
    r.w = m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w;
    return r;
}

// The pointer refers to this object's own t: it is valid while the matrix lives, and a later
// change to m shows up only after another call. The method is not const, so a matrix returned by a
// Pipeline getter has to be copied first.
const float *Matrix4f::GetDataTransport()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[j][i] = m[i][j];
    return &t[0][0];
}

namespace {
float det3(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Minor of element (row, col): determinant of the 3x3 left after removing them.
float minorOf(const float (&m)[4][4], int row, int col)
{
    float v[9];
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == row)
            continue;
        for (int j = 0; j < 4; ++j) {
            if (j == col)
                continue;
            v[k++] = m[i][j];
        }
    }
    return det3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}
} // namespace

// Expands along the first row, with signs alternating from plus.
float Matrix4f::Determinant() const
{
    float det = 0.0f;
    for (int j = 0; j < 4; ++j) {
        const float sign = (j % 2 == 0) ? 1.0f : -1.0f;
        det += sign * m[0][j] * minorOf(m, 0, j);
    }
    return det;
}

// Divides the adjugate by the determinant. A determinant of exactly 0 only prints a message, and
// the return value is the same reference either way, so callers that must know have to check
// Determinant themselves.
Matrix4f &Matrix4f::Inverse()
{
    const float det = Determinant();
    if (det == 0.0f) {
        std::printf("Matrix4f erro det=0.0!\n");
        return *this;
    }
    // Collected apart from m because minorOf still reads the original elements until the last one
    // is done.
    float inv[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const float sign = ((i + j) % 2 == 0) ? 1.0f : -1.0f;
            // adjugate = transposed cofactors
            inv[j][i] = sign * minorOf(m, i, j) / det;
        }
    }
    std::memcpy(m, inv, sizeof(m));
    return *this;
}

// The default camera sits at the origin and yields an identity view. Both projections start
// zeroed, so the matching setter must run before a getter that uses one.
Pipeline::Pipeline()
    : m_scale(1.0f, 1.0f, 1.0f), m_worldPos(0.0f, 0.0f, 0.0f), m_rotate(0.0f, 0.0f, 0.0f), m_persProj{}, m_orthoProj{}
{
    m_camera.Pos = Vector3f(0.0f, 0.0f, 0.0f);
    m_camera.Target = Vector3f(0.0f, 0.0f, 1.0f);
    m_camera.Up = Vector3f(0.0f, 1.0f, 0.0f);
}

void Pipeline::Scale(float x, float y, float z)
{
    m_scale = Vector3f(x, y, z);
}

void Pipeline::WorldPos(float x, float y, float z)
{
    m_worldPos = Vector3f(x, y, z);
}

void Pipeline::Rotate(float x, float y, float z)
{
    m_rotate = Vector3f(x, y, z);
}

void Pipeline::SetCamera(const Vector3f &pos, const Vector3f &target, const Vector3f &up)
{
    m_camera.Pos = pos;
    m_camera.Target = target;
    m_camera.Up = up;
}

// Scales first, then rotates, then moves, so the position is not affected by the scale. Scale 2 at
// position (1, 0, 0) takes (1, 0, 0) to (3, 0, 0).
const Matrix4f &Pipeline::GetWorldTrans()
{
    Matrix4f scale;
    Matrix4f rotate;
    Matrix4f translate;
    scale.InitScaleTransform(m_scale.x, m_scale.y, m_scale.z);
    rotate.InitRotateTransform(m_rotate.x, m_rotate.y, m_rotate.z);
    translate.InitTranslationTransform(m_worldPos.x, m_worldPos.y, m_worldPos.z);
    m_Wtransformation = translate * rotate * scale;
    return m_Wtransformation;
}

// Moves the camera to the origin before turning into its axes, hence the negated position on the
// right.
const Matrix4f &Pipeline::GetViewTrans()
{
    Matrix4f translate;
    Matrix4f camera;
    translate.InitTranslationTransform(-m_camera.Pos.x, -m_camera.Pos.y, -m_camera.Pos.z);
    camera.InitCameraTransform(m_camera.Target, m_camera.Up);
    m_Vtransformation = camera * translate;
    return m_Vtransformation;
}

const Matrix4f &Pipeline::GetProjTrans()
{
    m_ProjTransformation.InitPersProjTransform(m_persProj);
    return m_ProjTransformation;
}

const Matrix4f &Pipeline::GetVPTrans()
{
    // Called for their side effect of refreshing the two members multiplied below.
    GetViewTrans();
    GetProjTrans();
    m_VPtransformation = m_ProjTransformation * m_Vtransformation;
    return m_VPtransformation;
}

const Matrix4f &Pipeline::GetWVPTrans()
{
    GetWorldTrans();
    GetVPTrans();
    m_WVPtransformation = m_VPtransformation * m_Wtransformation;
    return m_WVPtransformation;
}

const Matrix4f &Pipeline::GetWVTrans()
{
    GetWorldTrans();
    GetViewTrans();
    m_WVtransformation = m_Vtransformation * m_Wtransformation;
    return m_WVtransformation;
}

// Leaves the camera out, so world coordinates are projected as if already in view space.
const Matrix4f &Pipeline::GetWPTrans()
{
    GetWorldTrans();
    GetProjTrans();
    m_WPtransformation = m_ProjTransformation * m_Wtransformation;
    return m_WPtransformation;
}

// Stores its result in the same member as GetWVPTrans, so a reference obtained from either one
// changes when the other is called.
const Matrix4f &Pipeline::GetWVOrthoPTrans()
{
    GetWorldTrans();
    GetViewTrans();
    Matrix4f ortho;
    ortho.InitOrthoProjTransform(m_orthoProj);
    m_WVPtransformation = ortho * m_Vtransformation * m_Wtransformation;
    return m_WVPtransformation;
}
