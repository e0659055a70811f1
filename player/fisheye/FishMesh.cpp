/*
 * Builds the fisheye meshes as plain vectors, without calling GL. The grid builders hand a
 * per-vertex formula to grid(), which walks rows and columns and lets put() write six floats in
 * place; the index builders join those vertices by the same row * 101 + column numbering. Vertex
 * and index data must change together: another grid side would break the literal 100, 101, 102 and
 * 201 offsets used below.
 */
#include "FishMesh.h"

#include "FishEyeTypes.h"

#include <cmath>

namespace kvfish {
namespace {

constexpr float kHalfPi = kPi / 2.0f;
constexpr float kRimRadius = 0.966f;  // sin 75 degrees: the outer ring reaches radius 1

void put(VertexData &v, int index, float mx, float my, float mz, float px, float py, float pz)
{
    float *o = &v[static_cast<size_t>(index) * kFloatsPerVertex];
    o[0] = mx;
    o[1] = my;
    o[2] = mz;
    o[3] = px;
    o[4] = py;
    o[5] = pz;
}

// Fills a grid from a function of (i, j).
template <typename F>
VertexData grid(F f)
{
    VertexData v(static_cast<size_t>(kGridVertices) * kFloatsPerVertex);
    for (int i = 0; i < kGridSide; ++i)
        for (int j = 0; j < kGridSide; ++j)
            f(v, i, j, i * kGridSide + j);
    return v;
}

float centred(int k)
{
    // Maps 0..100 to -1..1, so 50 gives 0 and 75 gives 0.5.
    return (k - 50) * 2 / 100.0f;
}

} // namespace

VertexData fishModNormal()
{
    // Row i is a ring and column j a direction. At i = 100 alpha is 90 * 5 / 6 = 75 degrees, whose
    // sine over kRimRadius is about 1. Row 0 collapses to the centre. Columns 0 and 100 share a
    // place but carry beta -pi and pi, so no cell interpolates back across the circle.
    return grid([](VertexData &v, int i, int j, int idx) {
        const float alpha = (i / 100.0f) * kHalfPi * 5.0f / 6.0f;
        const float beta = centred(j) * kPi;
        put(v, idx, std::sin(alpha) * std::sin(beta) / kRimRadius, std::sin(alpha) * std::cos(beta) / kRimRadius,
            std::cos(alpha), alpha, beta, 0.0f);
    });
}

VertexData fishModSphereRE()
{
    return grid([](VertexData &v, int i, int j, int idx) {
        const float u = centred(i) / 2.0f;
        const float w = centred(j) / 2.0f;
        // The result is (u, w, 1) scaled to unit length. The patch spans -0.5..0.5, so an edge
        // midpoint lies atan(0.5), about 26.6 degrees, off the axis. At the centre sin(theta) is 0
        // and phi has no effect.
        const float r = std::sqrt(u * u + w * w);
        const float theta = std::atan2(r, 1.0f);
        const float phi = std::atan2(w, u);
        put(v, idx, w, u, 0.0f, std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
    });
}

VertexData fishModRectRE()
{
    VertexData v(4 * kFloatsPerVertex);
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (int k = 0; k < 4; ++k)
        put(v, k, corners[k][0], corners[k][1], 0.0f, corners[k][0], corners[k][1], 0.0f);
    return v;
}

IndexData fishModIndexBuffer()
{
    IndexData idx;
    idx.reserve(kGridIndices);
    for (int i = 0; i < kGridSide - 1; ++i) {
        for (int j = 0; j < kGridSide - 1; ++j) {
            // The largest index is 10200, which fits uint16_t. Rows form the outer loop, so the
            // last 600 indices are the outermost ring and a draw of 59400 stops just before it.
            const int v = i * kGridSide + j;
            const int tri[6] = {v, v + 101, v + 102, v, v + 102, v + 1};
            for (int t : tri)
                idx.push_back(static_cast<uint16_t>(t));
        }
    }
    return idx;
}

IndexData fishModIndexBufferRange()
{
    IndexData idx;
    idx.reserve(kBandIndicesPerLevel * kBandLevels);
    // Each thickness yields four strips of 100 cells, 4 * 100 * 6 = 2400 indices, so level n
    // starts at (n - 1) * 2400. KV_FISH_Render relies on this order and size.
    const int thickness[kBandLevels] = {1, 2, 6, 8};
    auto push = [&idx](int a, int b, int c, int d, int e, int f) {
        const int tri[6] = {a, b, c, d, e, f};
        for (int t : tri)
            idx.push_back(static_cast<uint16_t>(t));
    };
    for (int t : thickness) {
        for (int j = 0; j < 100; ++j) {
            const int v = j;
            push(v, v + 101 * t, v + 101 * t + 1, v, v + 101 * t + 1, v + 1);
        }
        const int bottom = (100 - t) * 101;
        for (int j = 0; j < 100; ++j) {
            const int v = bottom + j;
            push(v, v + 101 * t, v + 101 * t + 1, v, v + 101 * t + 1, v + 1);
        }
        for (int i = 0; i < 100; ++i) {
            const int v = 101 * i;
            push(v, v + 101, v + 101 + t, v, v + 101 + t, v + t);
        }
        for (int i = 0; i < 100; ++i) {
            // Right edge: a lies t columns in from the last one, and b is the last column of the
            // next row. The corner order matches the other strips, so face culling treats them
            // alike.
            const int a = 101 * i + 100 - t;
            const int b = 101 * i + 201;
            push(a, a + 101, b, a, b, 101 * i + 100);
        }
    }
    return idx;
}

IndexData fishModIndexBufferRect()
{
    return IndexData{0, 1, 2, 3};
}

IndexData fishModIndexBufferORG()
{
    return IndexData{0, 1, 2, 2, 3, 0};
}

VertexData fishModSphere()
{
    return grid([](VertexData &v, int i, int j, int idx) {
        const float s = centred(i);
        const float t = centred(j);
        const float r = std::sqrt(s * s + t * t);
        const float theta = std::atan2(r, 1.0f);
        const float phi = std::atan2(t, s);
        put(v, idx, std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta), 2 * t, 2 * s,
            0.0f);
    });
}

VertexData fishModSphVR()
{
    return grid([](VertexData &v, int i, int j, int idx) {
        const float a = (i / 100.0f) * kHalfPi;
        const float b = centred(j) * kPi;
        put(v, idx, a, b, std::sin(a), std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), std::cos(a));
    });
}

VertexData fishModLat3d()
{
    return grid([](VertexData &v, int i, int j, int idx) {
        const float s = centred(i);
        const float t = centred(j);
        put(v, idx, std::cos(s) * t, std::sin(s), std::cos(t), t, s, 0.0f);
    });
}

VertexData fishModCyd3d()
{
    return grid([](VertexData &v, int i, int j, int idx) {
        const float a = (i / 100.0f) * kHalfPi;
        const float b = centred(j) * kPi;
        // 2 * sin(a) - 1 runs from -1 in the centre row to 1 in the outer row.
        put(v, idx, std::sin(a) * std::sin(b), std::sin(a) * std::cos(b), 0.0f, b, 2 * std::sin(a) - 1, b);
    });
}

VertexData fishModCyd()
{
    return grid([](VertexData &v, int i, int j, int idx) {
        const float a = (i / 100.0f) * kHalfPi;
        const float b = centred(j) * kPi;
        const float t = centred(j);
        put(v, idx, -std::sin(a) * std::sin(b), std::sin(a) * std::cos(b), std::cos(a), -t, -(2 * std::sin(a) - 1),
            0.0f);
    });
}

} // namespace kvfish
