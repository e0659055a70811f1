// Conventions of the fisheye transforms: degrees, z*y*x order, row-major
// arrays handed to GL transposed, and the pipeline product.
#include "FishMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tolerance is absolute, which suits these tests because their vectors have components of
// about 1.
void expectVec(const Vector4f &v, float x, float y, float z, float w)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}

struct RotationCase {
    float x, y, z;           // angles
    float in[3];
    float out[3];
};

class RotateTransform : public ::testing::TestWithParam<RotationCase> {};

// The matrix multiplies a column vector from the left. A positive angle about y takes +x to +z,
// the opposite of the usual right-handed turn, so code that mixes in other rotation formulas must
// negate y.
TEST_P(RotateTransform, rotates_in_z_y_x_order_with_the_documented_y_sign)
{
    const RotationCase &c = GetParam();
    Matrix4f m;
    m.InitRotateTransform(c.x, c.y, c.z);
    expectVec(m * Vector4f(c.in[0], c.in[1], c.in[2], 1.0f), c.out[0], c.out[1], c.out[2], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RotateTransform,
                         ::testing::Values(RotationCase{0, 0, 90, {1, 0, 0}, {0, 1, 0}},
                                           RotationCase{0, 90, 0, {1, 0, 0}, {0, 0, 1}},
                                           RotationCase{90, 0, 0, {0, 1, 0}, {0, 0, 1}},
                                           // applied x, then y, then z: y turns (1,0,0) to (0,0,1)
                                           RotationCase{0, 90, 90, {1, 0, 0}, {0, 0, 1}},
                                           // x leaves (1,0,0), z turns it to (0,1,0)
                                           RotationCase{90, 0, 90, {1, 0, 0}, {0, 1, 0}}));

TEST(Matrix4f, reverse_order_applies_z_first)
{
    // The same angles and vector end at (0,1,0) with InitRotateTransform, as the last case above
    // shows, so this result tells the two orders apart.
    Matrix4f re;
    re.InitRotateTransformRE(90, 0, 90);
    // z turns (1,0,0) to (0,1,0), then x to (0,0,1)
    expectVec(re * Vector4f(1, 0, 0, 1), 0, 0, 1, 1);
}

TEST(Matrix4f, reverse_order_agrees_when_two_angles_are_zero)
{
    const float angles[] = {-135.0f, -30.0f, 17.5f, 90.0f, 210.0f};
    for (int axis = 0; axis < 3; ++axis) {
        for (float a : angles) {
            // With one angle set, the other two rotations are identities and the order cannot
            // matter.
            float v[3] = {0, 0, 0};
            v[axis] = a;
            Matrix4f r;
            Matrix4f re;
            r.InitRotateTransform(v[0], v[1], v[2]);
            re.InitRotateTransformRE(v[0], v[1], v[2]);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(r.m[i][j], re.m[i][j], 1e-6f) << axis << " " << a;
        }
    }
    Matrix4f r;
    Matrix4f re;
    r.InitRotateTransform(30, 40, 0);
    re.InitRotateTransformRE(30, 40, 0);
    // The counterpart of the loop: with two angles set the matrices must differ. Otherwise the
    // agreement above would also hold if both functions used the same order.
    EXPECT_GT(std::fabs(r.m[0][1] - re.m[0][1]) + std::fabs(r.m[1][0] - re.m[1][0]) +
                  std::fabs(r.m[2][1] - re.m[2][1]),
              1e-3f);
}

TEST(Matrix4f, transport_puts_the_translation_in_elements_12_to_14)
{
    Matrix4f t;
    t.InitTranslationTransform(3, -4, 5);
    // The matrix keeps its translation in the last column of each row. Transposed for GL it moves
    // to elements 12 to 14, and element 3, where an untransposed array would hold the 3, is 0.
    const float *d = t.GetDataTransport();
    EXPECT_FLOAT_EQ(d[12], 3);
    EXPECT_FLOAT_EQ(d[13], -4);
    EXPECT_FLOAT_EQ(d[14], 5);
    EXPECT_FLOAT_EQ(d[3], 0);
    EXPECT_FLOAT_EQ(d[15], 1);
}

TEST(Matrix4f, singular_inverse_leaves_values_unchanged)
{
    Matrix4f s;
    // A factor of 0 for y makes the determinant 1 * 0 * 2 = 0. Inverse() then reports on stdout
    // and leaves the matrix as it is, so a caller sees no other sign of the failure.
    s.InitScaleTransform(1, 0, 2);
    EXPECT_FLOAT_EQ(s.Determinant(), 0.0f);
    testing::internal::CaptureStdout();
    s.Inverse();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Matrix4f erro det=0.0!\n");
    EXPECT_FLOAT_EQ(s.m[0][0], 1);
    EXPECT_FLOAT_EQ(s.m[1][1], 0);
    EXPECT_FLOAT_EQ(s.m[2][2], 2);
}

TEST(Matrix4f, inverse_times_matrix_is_identity)
{
    Matrix4f r;
    r.InitRotateTransform(20, -35, 70);
    Matrix4f t;
    t.InitTranslationTransform(1, 2, 3);
    Matrix4f s;
    s.InitScaleTransform(2, 3, 0.5f);
    const Matrix4f m = t * r * s;
    // Inverse() works in place, so the original is copied to remain available for the product.
    Matrix4f inv = m;
    inv.Inverse();
    const Matrix4f id = inv * m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(id.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    // Rotation and translation have determinant 1, so the scale alone counts: 2 * 3 * 0.5 = 3.
    EXPECT_NEAR(m.Determinant(), 3.0f, 1e-4f);
}

TEST(Matrix4f, orthographic_depth_grows_with_z)
{
    Matrix4f o;
    // With the planes at -10 and 100, z becomes (2z - 90) / 110: -10 gives -1, 45 gives 0 and 100
    // gives 1. Depth keeps the sign of z here, with no flip as in the classic GL projection.
    o.InitOrthoProjTransform(kvOrthoProjInfo_S{-1, 1, -1, 1, -10, 100});
    expectVec(o * Vector4f(0.5f, -0.25f, -10, 1), 0.5f, -0.25f, -1, 1);
    expectVec(o * Vector4f(0, 0, 100, 1), 0, 0, 1, 1);
    Matrix4f wide;
    wide.InitOrthoProjTransform(kvOrthoProjInfo_S{-1.5f, 1.5f, -1.4f, 1.4f, -10, 100});
    expectVec(wide * Vector4f(1.5f, 1.4f, 45, 1), 1, 1, 0, 1);
}

TEST(Matrix4f, quaternion_rotation_matches_its_formula)
{
    // A quaternion holds half the rotation angle, so 90 degrees enter as a quarter of pi.
    const float half = 3.14159265f / 4;  // 90 degrees about z
    Matrix4f q;
    q.InitRotateTransform(Quaternion(0, 0, std::sin(half), std::cos(half)));
    // rows (1-2y2-2z2, 2xy+2wz, ...): the transpose of the usual rotation
    expectVec(q * Vector4f(1, 0, 0, 1), 0, -1, 0, 1);
}

TEST(Vector3f, rotate_about_an_axis_by_quaternion)
{
    Vector3f v(1, 0, 0);
    // This turns +x to +y, while the matrix made from a quaternion for the same axis and angle
    // takes it to -y. The two are not interchangeable.
    v.Rotate(90, Vector3f(0, 0, 1));
    EXPECT_NEAR(v.x, 0, 1e-6f);
    EXPECT_NEAR(v.y, 1, 1e-6f);
    EXPECT_NEAR(v.z, 0, 1e-6f);
    const Vector3f c = Vector3f(1, 0, 0).Cross(Vector3f(0, 1, 0));
    EXPECT_FLOAT_EQ(c.z, 1);
}

TEST(Pipeline, default_pipeline_has_identity_world_transform)
{
    Pipeline p;
    const Matrix4f &w = p.GetWorldTrans();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(w.m[i][j], i == j ? 1.0f : 0.0f);
}

TEST(Pipeline, fisheye_camera_is_a_translation_by_minus_one_in_z)
{
    Pipeline p;
    p.SetCamera(Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 1, 0));
    const Matrix4f &v = p.GetViewTrans();
    expectVec(v * Vector4f(0.3f, 0.4f, 1, 1), 0.3f, 0.4f, 0, 1);
    // The last component expected below follows from this projection: the view moves z from 0 to
    // -1, and (2 * -1 - 90) / 110 is about -0.836.
    p.SetOrthographicProj(kvOrthoProjInfo_S{-1, 1, -1, 1, -10, 100});
    p.Scale(2);
    p.Rotate(0, 0, 90);
    p.WorldPos(0.1f, 0, 0);
    // world: scale, turn (1,0,0)->(0,2,0), move by 0.1; view: z - 1; ortho keeps x, y
    expectVec(p.GetWVOrthoPTrans() * Vector4f(1, 0, 0, 1), 0.1f, 2, (2.0f * -1 - 90) / 110, 1);
}

} // namespace
