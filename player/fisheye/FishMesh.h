#pragma once
// Vertex and index data of the fisheye meshes. Vertices are six floats:
// Map (x, y, z) then Postion (x, y, z); grids are 101 x 101 vertices, row i
// and column j at index i * 101 + j. Indices are 16-bit.
#include <cstdint>
#include <vector>

namespace kvfish {

constexpr int kGridSide = 101;
constexpr int kGridVertices = kGridSide * kGridSide;
constexpr int kFloatsPerVertex = 6;
constexpr int kGridIndices = 60000;
constexpr int kGridIndicesWithoutRim = 59400;  // leaves out the outermost ring
constexpr int kBandIndicesPerLevel = 2400;
constexpr int kBandLevels = 4;

using VertexData = std::vector<float>;
using IndexData = std::vector<uint16_t>;

VertexData fishModNormal();               // every de-warped sub-view (model 5)
VertexData fishModSphereRE();             // tangent-plane patch of a PTZ window (model 6)
VertexData fishModRectRE();               // unit rectangle (models 7, 9, 10)
IndexData fishModIndexBuffer();           // two triangles per grid cell
IndexData fishModIndexBufferRange();      // four band levels of thickness 1, 2, 6, 8
IndexData fishModIndexBufferRect();       // line loop
IndexData fishModIndexBufferORG();        // two triangles

// Further builders of the same family that no model selects.
VertexData fishModSphere();
VertexData fishModSphVR();
VertexData fishModLat3d();
VertexData fishModCyd3d();
VertexData fishModCyd();

} // namespace kvfish
