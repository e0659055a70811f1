// The fisheye meshes against an independent script that computes them from
// their formulas, plus the documented landmarks of each buffer.
#include "FishMesh.h"

#include "KvTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

using namespace kvfish;

namespace {

// A file that cannot be opened yields an empty vector, which then fails the size or equality check
// of the caller. Bytes that do not fill a whole element are dropped. The values are taken in the
// byte order of this machine.
template <typename T>
std::vector<T> readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    std::vector<T> v(static_cast<size_t>(bytes.size()) / sizeof(T));
    std::memcpy(v.data(), bytes.constData(), v.size() * sizeof(T));
    return v;
}

// The script runs anew before each test of this fixture and writes into a directory of that test's
// own, which QTemporaryDir removes afterwards.
class FisheyeMeshReference : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QProcess script;
        script.start(kvtest::systemPython(),
                     {kvtest::sourceDir() + "/player/fisheye/fisheye_mesh_reference.py", m_dir.path()});
        // The exit code means something only once the process has finished. A missing interpreter
        // also fails here, since a process that never started cannot finish.
        ASSERT_TRUE(script.waitForFinished(kvtest::deadlineMs(60000)));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    }
    QString file(const char *name) const { return m_dir.path() + "/" + name; }
    QTemporaryDir m_dir;
};

// Reports the largest deviation once, instead of one failure for each of many thousand floats. The
// size check comes first because the loop indexes ref by the size of ours.
void compareVertices(const VertexData &ours, const std::vector<float> &ref, float tolerance)
{
    ASSERT_EQ(ours.size(), ref.size());
    size_t worst = 0;
    float worstDiff = 0;
    for (size_t k = 0; k < ours.size(); ++k) {
        const float d = std::fabs(ours[k] - ref[k]);
        if (d > worstDiff) {
            worstDiff = d;
            worst = k;
        }
    }
    EXPECT_LE(worstDiff, tolerance) << "vertex " << worst / kFloatsPerVertex << " value " << worst % kFloatsPerVertex;
}

TEST_F(FisheyeMeshReference, vertex_buffers_match_the_script)
{
    compareVertices(fishModNormal(), readAll<float>(file("sphere.f32")), 2e-6f);
    compareVertices(fishModSphereRE(), readAll<float>(file("footprint.f32")), 2e-6f);
    // No tolerance for the rectangle: its values must equal the script's exactly, whereas the
    // curved meshes may differ by rounding.
    compareVertices(fishModRectRE(), readAll<float>(file("rect.f32")), 0.0f);
    // 101 * 101 vertices of 6 floats with 4 bytes each: 10201 * 24 = 244824.
    EXPECT_EQ(fishModNormal().size() * sizeof(float), 244824u);
}

TEST_F(FisheyeMeshReference, index_buffers_match_the_script)
{
    EXPECT_EQ(fishModIndexBuffer(), readAll<uint16_t>(file("grid.u16")));
    EXPECT_EQ(fishModIndexBufferRange(), readAll<uint16_t>(file("bands.u16")));
    EXPECT_EQ(fishModIndexBufferRect(), readAll<uint16_t>(file("rect.u16")));
    EXPECT_EQ(fishModIndexBufferORG(), readAll<uint16_t>(file("quad.u16")));
    // 100 * 100 cells with two triangles of three indices each.
    EXPECT_EQ(fishModIndexBuffer().size(), 60000u);
    EXPECT_EQ(fishModIndexBufferRange().size(), 9600u);
}

// Vertices lie row by row, kGridSide to a row. The pointer leads into v itself, so v has to be a
// variable that outlives it and not a temporary.
const float *vertex(const VertexData &v, int i, int j)
{
    return &v[static_cast<size_t>(i * kGridSide + j) * kFloatsPerVertex];
}

TEST(FisheyeMesh, sphere_pole_and_rim)
{
    const VertexData s = fishModNormal();
    const float *pole = vertex(s, 0, 50);
    EXPECT_NEAR(pole[0], 0, 1e-7);
    EXPECT_NEAR(pole[1], 0, 1e-7);
    EXPECT_NEAR(pole[2], 1, 1e-7);
    EXPECT_NEAR(pole[3], 0, 1e-7);
    EXPECT_NEAR(pole[4], 0, 1e-7);
    // Row 0 is the pole and row 100 the rim, 75 degrees away from it: value 2 is cos 75 = 0.259
    // and value 3 is the angle itself in radians.
    const float *rim = vertex(s, 100, 50);
    EXPECT_NEAR(rim[0], 0, 1e-6);
    EXPECT_NEAR(rim[1], 1.0, 1e-3);
    EXPECT_NEAR(rim[2], 0.259, 1e-3);
    EXPECT_NEAR(rim[3], 75 * 3.1415925 / 180, 1e-6);
}

TEST(FisheyeMesh, footprint_centre_and_corner)
{
    const VertexData f = fishModSphereRE();
    const float *centre = vertex(f, 50, 50);
    EXPECT_FLOAT_EQ(centre[0], 0);
    EXPECT_FLOAT_EQ(centre[1], 0);
    EXPECT_FLOAT_EQ(centre[5], 1);
    const float *corner = vertex(f, 0, 0);
    EXPECT_FLOAT_EQ(corner[0], -0.5f);
    EXPECT_FLOAT_EQ(corner[1], -0.5f);
    EXPECT_FLOAT_EQ(corner[2], 0);
}

// Each band level covers exactly the grid cells within its thickness of the border.
TEST(FisheyeMesh, band_levels_are_rings_of_their_thickness)
{
    const IndexData bands = fishModIndexBufferRange();
    const int thickness[4] = {1, 2, 6, 8};
    for (int level = 0; level < 4; ++level) {
        std::set<int> touched;
        for (int k = 0; k < kBandIndicesPerLevel; ++k)
            touched.insert(bands[static_cast<size_t>(level * kBandIndicesPerLevel + k)]);
        const int t = thickness[level];
        for (int v : touched) {
            // Undoes row * kGridSide + column: with 101 to a side, vertex 205 is row 2, column 3.
            const int i = v / kGridSide;
            const int j = v % kGridSide;
            const bool nearBorder = i <= t || j <= t || i >= 100 - t || j >= 100 - t;
            EXPECT_TRUE(nearBorder) << "level " << level + 1 << " vertex (" << i << ", " << j << ")";
        }
        // the whole outer border is part of the ring
        for (int j = 0; j < kGridSide; ++j) {
            EXPECT_TRUE(touched.count(j)) << level;
            EXPECT_TRUE(touched.count(100 * kGridSide + j)) << level;
            EXPECT_TRUE(touched.count(j * kGridSide)) << level;
            EXPECT_TRUE(touched.count(j * kGridSide + 100)) << level;
        }
        // and the inner edge at distance t
        EXPECT_TRUE(touched.count(t * kGridSide + 50)) << level;
        // Column 50 is far from the left and right borders even at thickness 8, so a vertex here
        // could belong to the ring through its row alone.
        EXPECT_FALSE(touched.count((t + 1) * kGridSide + 50)) << level;
    }
}

TEST(FisheyeMesh, grid_without_rim_leaves_out_the_last_row_of_cells)
{
    const IndexData g = fishModIndexBuffer();
    int maxRow = 0;
    // The count is a prefix of the full index buffer, so the rim can be left out by drawing fewer
    // indices. This works as long as the cells are stored from row 0 outwards.
    for (int k = 0; k < kGridIndicesWithoutRim; ++k)
        maxRow = std::max(maxRow, g[static_cast<size_t>(k)] / kGridSide);
    EXPECT_EQ(maxRow, 99);
}

} // namespace
