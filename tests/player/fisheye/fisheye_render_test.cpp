// Offscreen renders of a synthetic fisheye picture (EGL without a window,
// software rendering): the plain circle against the limited-range BT.601
// formula computed here, the de-warping combinations against reference
// images, and the snapshot read-back.
//
// Reference images are PNG files under reference/; KV_FISHEYE_WRITE_REFERENCE=1
// rewrites them from the current drawing (look at them before committing).
#include "FishCorrect.h"
#include "FishEyeApi.h"
#include "FishGL.h"
#include "FishMath.h"
#include "FishModel.h"
#include "KvGlSurface.h"
#include "render/kv_gl.h"

#include "KvTestSupport.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace kvfish;

namespace {

// The same size as kView on purpose: in the undistorted circle one view pixel covers one luma
// texel, so the colour test can index drawing and picture with the same row and column.
constexpr int kPic = 256;   // square fisheye picture
constexpr int kView = 256;  // drawing area

// A synthetic fisheye picture: four chroma sectors by azimuth (red right,
// green top, blue left, yellow bottom in picture coordinates), luma falling
// from the centre to the rim, black outside the circle, and a white ring.
struct Picture {
    // Planes are 4:2:0 with tightly packed rows: 65536 luma bytes, and 128 by 128 = 16384 bytes
    // for each chroma plane.
    std::vector<uint8_t> y = std::vector<uint8_t>(kPic * kPic);
    std::vector<uint8_t> u = std::vector<uint8_t>(kPic * kPic / 4);
    std::vector<uint8_t> v = std::vector<uint8_t>(kPic * kPic / 4);
    Picture()
    {
        const double c = kPic / 2.0;
        for (int row = 0; row < kPic; ++row) {
            for (int col = 0; col < kPic; ++col) {
                // Samples are taken at texel centres. With c = 128 the circle's centre falls
                // between columns 127 and 128, which keeps the picture symmetric.
                const double dx = col + 0.5 - c;
                // Rows run down while the azimuth is measured with y up, hence the reversed
                // subtraction.
                const double dy = c - (row + 0.5);
                const double r = std::sqrt(dx * dx + dy * dy) / c;
                // Texels outside the circle keep 16, the black level of limited-range luma.
                // Inside, the ramp runs from 200 at the centre to 110 at the rim.
                uint8_t luma = 16;
                if (r < 1.0)
                    luma = static_cast<uint8_t>(200 - 90 * r);
                // Tested after the ramp so that the ring overrides it. A half width of 0.02 covers
                // radii of about 61.4 to 66.6 texels, where the ramp alone would give about 155.
                if (std::fabs(r - 0.5) < 0.02)
                    luma = 235;
                y[static_cast<size_t>(row * kPic + col)] = luma;
            }
        }
        // Chroma is filled over the whole square, corners included, so the sectors do not stop at
        // the circle's rim as the luma ramp does.
        for (int row = 0; row < kPic / 2; ++row) {
            for (int col = 0; col < kPic / 2; ++col) {
                const double dx = col + 0.5 - c / 2;
                const double dy = c / 2 - (row + 0.5);
                const double a = std::atan2(dy, dx) * 180.0 / 3.14159265358979;
                uint8_t cu = 128;
                uint8_t cv = 128;
                if (a > -45 && a <= 45) {  // red
                    cu = 90;
                    cv = 240;
                } else if (a > 45 && a <= 135) {  // green
                    cu = 54;
                    // The next sector straddles the seam where atan2 jumps from 180 to -180, so it
                    // is the one range that needs an "or" of two conditions.
                    cv = 34;
                } else if (a > 135 || a <= -135) {  // blue
                    cu = 240;
                    cv = 110;
                } else {  // yellow
                    cu = 16;
                    cv = 146;
                }
                u[static_cast<size_t>(row * kPic / 2 + col)] = cu;
                v[static_cast<size_t>(row * kPic / 2 + col)] = cv;
            }
        }
    }
};

// BT.601, limited range (luma 16..235, chroma 16..240), independent of the renderer.
void bt601Limited(int Y, int U, int V, double rgb[3])
{
    // The factor is 255 / 219, so Y = 16 gives 0 and Y = 235 gives 255.
    const double y = 1.164383562 * (Y - 16);
    const double u = U - 128;
    const double v = V - 128;
    // Strong chroma leaves the byte range and has to be clamped as a framebuffer would do it. For
    // the red sector at Y = 150, y is 156.0 and V - 128 is 112, so red comes to 334.8 and is cut
    // to 255, while green and blue come to about 80 and 79.
    rgb[0] = std::clamp(y + 1.596026786 * v, 0.0, 255.0);
    rgb[1] = std::clamp(y - 0.391762290 * u - 0.812967647 * v, 0.0, 255.0);
    rgb[2] = std::clamp(y + 2.017232143 * u, 0.0, 255.0);
}

// Uploads one 8-bit plane as a single-channel texture. A GL context must be current; the caller
// owns the returned name, which is left bound on the active texture unit.
GLuint planeTexture(const uint8_t *data, int w, int h)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // The default minifying filter expects mipmaps, and none are uploaded here, so without this
    // setting the texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are w bytes long without padding. The setting stays in force after the return, and
    // SetUp's small upload relies on that.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, data);
    return t;
}

// Fixture that owns the offscreen surface, the three plane textures and the corrector handle. A
// test normally calls start() once, changes the parameters through block() and setBlock(), then
// calls draw() and checks the pixels. Each helper that issues GL calls holds a Frame on the
// surface while doing so.
class FisheyeRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A null surface means the machine cannot give a context. The skip ends SetUp and the test
        // body does not run, but TearDown still does.
        m_surface = kv::createOffscreenGlSurface(kView, kView);
        if (!m_surface)
            GTEST_SKIP() << "no EGL surfaceless context on this machine";
        kv::GlSurface::Frame frame(*m_surface, false);
        ASSERT_TRUE(frame.ok());
        // Textures the view made before its planes: the corrector must not
        // assume the planes are texture objects 1, 2 and 3.
        glGenTextures(4, m_decoys);
        m_tex[0] = planeTexture(m_pic.y.data(), kPic, kPic);
        m_tex[1] = planeTexture(m_pic.u.data(), kPic / 2, kPic / 2);
        m_tex[2] = planeTexture(m_pic.v.data(), kPic / 2, kPic / 2);
        // Confirms that the decoys really pushed the plane names past 3; without that, a corrector
        // that hard-coded names 1 to 3 could still pass.
        ASSERT_GT(m_tex[0], 3u);
        glBindTexture(GL_TEXTURE_2D, m_decoys[0]);
        const uint8_t white[4] = {255, 255, 255, 255};
        // Two rows of two one-byte texels use exactly the four bytes of white. This holds because
        // planeTexture left the unpack alignment at 1; with the default of 4 the second row would
        // be read from beyond the array.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 2, 2, 0, GL_RED, GL_UNSIGNED_BYTE, white);
    }

    void TearDown() override
    {
        // Also reached after a skipped SetUp, when there is no context in which to delete
        // anything.
        if (!m_surface)
            return;
        kv::GlSurface::Frame frame(*m_surface, false);
        if (m_handle)
            fishEyeRealese(&m_handle);
        // Deleted after the corrector that was given these names has been released. Names that are
        // still 0 are ignored by GL.
        glDeleteTextures(3, m_tex);
        glDeleteTextures(4, m_decoys);
    }

    // Creates and initialises the corrector in the combination.
    void start(int comb)
    {
        // The plane textures must exist before this point, because their names are handed over
        // below. Tests that swap the surface therefore upload new planes first.
        kv::GlSurface::Frame frame(*m_surface, false);
        m_handle = fishEyeCreate();
        kvFISH_INTRIC_PARA_S lens{1.0f, 1.0f, 1.0f, 0.0f, 0};
        // comb is a plain int so that a test can also pass a number that is no known combination,
        // such as 99.
        fishEyeInitV1(m_handle, &lens, nullptr, static_cast<kvFISHEYE_COMB_TYPE_E>(comb));
        // Without this call the corrector leaves the target untouched, which
        // nothing_is_drawn_before_the_view_names_its_planes checks.
        fishEyeSetPlaneTextures(m_handle, m_tex[0], m_tex[1], m_tex[2]);
        fishEyeSetYuvColor(m_handle, 1 /* BT.601 */, 1 /* limited */);
    }

    // Draws one frame; RGBA rows, top first.
    std::vector<uint8_t> draw(kvFISH_OUT_INFO_S *out = nullptr)
    {
        kv::GlSurface::Frame frame(*m_surface, false);
        // The corrector draws into whatever framebuffer is bound, so the surface's own one is
        // bound here, with viewport and render range both set to its full size.
        glBindFramebuffer(GL_FRAMEBUFFER, m_surface->framebuffer());
        glViewport(0, 0, m_surface->width(), m_surface->height());
        kvIMAGE_S in{};
        kvFISH_OUT_INFO_S localOut{};
        kvFISH_RENDER_RANGE_S range{0, 0, static_cast<float>(m_surface->width()),
                                    static_cast<float>(m_surface->height())};
        // A caller that passes no output structure gets a zeroed local one, so bSnap is 0 and no
        // snapshot is requested.
        fishEyeCorrect(m_handle, &in, out ? out : &localOut, &range);
        return m_surface->readPixels();
    }

    // Returns a copy of the corrector's current parameter block. Tests edit the copy and hand it
    // back whole through setBlock(), so the fields they do not touch keep the values the corrector
    // had chosen.
    kvFISHEYE_ATTR_S block()
    {
        kvFISHEYE_ATTR_S b;
        fishEyeGetParam(m_handle, &b);
        return b;
    }

    void setBlock(kvFISHEYE_ATTR_S b)
    {
        kv::GlSurface::Frame frame(*m_surface, false);
        fishEyeSetParam(m_handle, &b);
    }

    // Copies the pixels, so the image stays valid after the vector is gone. rgba must hold at
    // least w * h * 4 bytes.
    QImage toImage(const std::vector<uint8_t> &rgba, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGBA8888);
        for (int row = 0; row < h; ++row)
            std::memcpy(img.scanLine(row), rgba.data() + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w) * 4);
        return img;
    }

    // Compares with reference/<name>.png; saves the drawing beside the test pictures.
    void compareWithReference(const std::vector<uint8_t> &rgba, const QString &name)
    {
        // A fatal assertion in this helper returns from the helper alone; the calling test is
        // marked as failed but carries on.
        ASSERT_EQ(rgba.size(), static_cast<size_t>(kView * kView * 4));
        const QImage drawn = toImage(rgba, kView, kView);
        // Saved before any comparison, so the drawing can be looked at even when the reference is
        // missing or differs.
        drawn.save(kvtest::pictureDir() + "/fisheye_" + name + ".png");
        const QString refPath = kvtest::sourceDir() + "/player/fisheye/reference/" + name + ".png";
        // In this mode the drawing becomes the reference and nothing is compared, so such a run
        // says nothing about whether the picture is right.
        if (qEnvironmentVariableIsSet("KV_FISHEYE_WRITE_REFERENCE")) {
            ASSERT_TRUE(drawn.save(refPath));
            return;
        }
        QImage ref(refPath);
        ASSERT_FALSE(ref.isNull()) << refPath.toStdString();
        // A PNG may load in another pixel layout; after the conversion its bytes line up with
        // those of drawn.
        ref = ref.convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(ref.size(), drawn.size());
        // Two measures are kept because each misses what the other finds. The mean shows a slight
        // colour shift over the whole picture, while far counts pixels with a channel off by more
        // than 40. If 700 pixels differ by 60 in one channel, the mean is only about 0.21, but 700
        // exceeds the limit of 655.
        long long total = 0;
        int far = 0;
        for (int row = 0; row < kView; ++row) {
            const uchar *a = drawn.constScanLine(row);
            const uchar *b = ref.constScanLine(row);
            for (int k = 0; k < kView * 4; k += 4) {
                int worst = 0;
                // Alpha is left out of the comparison.
                for (int ch = 0; ch < 3; ++ch) {
                    const int d = std::abs(a[k + ch] - b[k + ch]);
                    total += d;
                    worst = std::max(worst, d);
                }
                if (worst > 40)
                    ++far;
            }
        }
        const double mean = static_cast<double>(total) / (kView * kView * 3);
        EXPECT_LT(mean, 2.0) << name.toStdString();
        // edges may fall on the other side of a pixel on another rasteriser
        EXPECT_LT(far, kView * kView / 100) << name.toStdString();
    }

    // Runs one vertex (attributes Map and Postion) through the vertex stage of
    // the program linked from the two sources and reads back out.size() floats
    // of the named varyings by transform feedback. mRotPos is the identity;
    // setUniforms sets the rest. Missing attributes fail the test when
    // attributesRequired, else they are left unfed.
    void runOneVertex(const char *vsSource, const char *fsSource, const std::vector<const char *> &varyings,
                      const float map[3], const float postion[3], bool attributesRequired,
                      const std::function<void(GLuint prog)> &setUniforms, std::vector<float> &out)
    {
        kv::GlSurface::Frame frame(*m_surface, false);
        const GLuint vs = KV_COMMON_CreateShader(vsSource, GL_VERTEX_SHADER);
        const GLuint fs = KV_COMMON_CreateShader(fsSource, GL_FRAGMENT_SHADER);
        const GLuint prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        // The varyings have to be named before linking, since the list takes effect at link time.
        // Interleaved output packs them in list order: with gl_Position and TexCoord, out[0] to
        // out[3] is the position and out[4] to out[5] the texture coordinate.
        glTransformFeedbackVaryings(prog, static_cast<GLsizei>(varyings.size()), varyings.data(),
                                    GL_INTERLEAVED_ATTRIBS);
        glLinkProgram(prog);
        GLint linked = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &linked);
        // On failure this returns to the caller, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to avoid checking values that were never written.
        ASSERT_EQ(linked, 1);
        glUseProgram(prog);

        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint tfo = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        // One vertex of 24 bytes: Map at offset 0 and Postion at offset 12, matching the two
        // attribute pointers below.
        const float vertex[6] = {map[0], map[1], map[2], postion[0], postion[1], postion[2]};
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(vertex), vertex, GL_STATIC_DRAW);
        // The location is -1 when the linked program has no such active attribute, which also
        // happens when the shader declares it without using it.
        const GLint mapAt = glGetAttribLocation(prog, "Map");
        const GLint posAt = glGetAttribLocation(prog, "Postion");
        if (attributesRequired) {
            ASSERT_GE(mapAt, 0);
            ASSERT_GE(posAt, 0);
        }
        if (mapAt >= 0) {
            glEnableVertexAttribArray(static_cast<GLuint>(mapAt));
            glVertexAttribPointer(static_cast<GLuint>(mapAt), 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        }
        if (posAt >= 0) {
            glEnableVertexAttribArray(static_cast<GLuint>(posAt));
            glVertexAttribPointer(static_cast<GLuint>(posAt), 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void *>(12));
        }

        Matrix4f identity;
        identity.InitIdentity();
        glUniformMatrix4fv(glGetUniformLocation(prog, "mRotPos"), 1, GL_FALSE, identity.GetDataTransport());
        // Called while prog is the current program, because glUniform calls act on the program in
        // use.
        setUniforms(prog);

        glGenBuffers(1, &tfo);
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, tfo);
        glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLsizeiptr>(out.size() * sizeof(float)), nullptr,
                     GL_STREAM_READ);
        // Transform feedback writes to indexed binding points, so the buffer has to be attached to
        // index 0 before feedback begins.
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, tfo);
        // Just the vertex stage is of interest; with rasterisation discarded, nothing reaches the
        // framebuffer.
        glEnable(GL_RASTERIZER_DISCARD);
        glBeginTransformFeedback(GL_POINTS);
        glDrawArrays(GL_POINTS, 0, 1);
        glEndTransformFeedback();
        glDisable(GL_RASTERIZER_DISCARD);
        // Cleared first, so that a failed read-back leaves zeros instead of older values.
        std::fill(out.begin(), out.end(), 0.0f);
        glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, static_cast<GLsizeiptr>(out.size() * sizeof(float)),
                           out.data());

        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &tfo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(prog);
        glDeleteShader(vs);
        glDeleteShader(fs);
    }

    // Null when no context could be made. The snapshot test replaces it with a surface of another
    // size.
    std::unique_ptr<kv::GlSurface> m_surface;
    Picture m_pic;
    GLuint m_tex[3] = {0, 0, 0};
    GLuint m_decoys[4] = {0, 0, 0, 0};
    // Null until the corrector is created, which lets TearDown cope with tests that never create
    // one.
    void *m_handle = nullptr;
};

TEST_F(FisheyeRender, all_seven_programs_compile_and_link)
{
    // Shader errors are reported on stderr rather than through a return value the test could
    // check, so silence while the corrector is set up is the pass condition.
    testing::internal::CaptureStderr();
    start(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(FisheyeRender, plain_circle_shows_the_picture_upright_in_limited_range_colours)
{
    start(0);
    const std::vector<uint8_t> px = draw();
    ASSERT_EQ(px.size(), static_cast<size_t>(kView * kView * 4));
    double worst = 0;
    int worstRow = 0;
    int worstCol = 0;
    // Away from the sector borders and the ring, where filtering mixes samples.
    for (int row = 4; row < kPic - 4; row += 3) {
        // The step of 3 alternates between even and odd positions, so both halves of a chroma
        // texel get sampled. The margin of 4 keeps the neighbourhood read below inside the planes.
        for (int col = 4; col < kPic - 4; col += 3) {
            const int Y = m_pic.y[static_cast<size_t>(row * kPic + col)];
            const int cr = row / 2;
            const int cc = col / 2;
            const uint8_t U = m_pic.u[static_cast<size_t>(cr * kPic / 2 + cc)];
            const uint8_t V = m_pic.v[static_cast<size_t>(cr * kPic / 2 + cc)];
            bool uniform = true;
            for (int dr = -2; dr <= 2 && uniform; ++dr)
                for (int dc = -2; dc <= 2 && uniform; ++dc) {
                    // Integer division truncates towards zero, so dr from -2 to 2 gives chroma
                    // offsets -1, 0, 0, 0, 1: one chroma texel to each side.
                    const size_t k = static_cast<size_t>((cr + dr / 2) * kPic / 2 + (cc + dc / 2));
                    // The ramp falls about 0.7 per texel, so two texels away diagonally it has
                    // changed by just under 2 and still passes. The ring, a jump of about 80, and
                    // the rim are rejected, and unequal chroma rejects the sector borders.
                    uniform = std::abs(m_pic.y[static_cast<size_t>((row + dr) * kPic + col + dc)] - Y) <= 2 &&
                              m_pic.u[k] == U && m_pic.v[k] == V;
                }
            if (!uniform)
                continue;
            double rgb[3];
            bt601Limited(Y, U, V, rgb);
            // Row and column are used unflipped, so a drawing that is upside down or mirrored
            // would fail here by its colours.
            const uint8_t *p = &px[static_cast<size_t>(row * kView + col) * 4];
            for (int ch = 0; ch < 3; ++ch) {
                const double d = std::fabs(p[ch] - rgb[ch]);
                if (d > worst) {
                    worst = d;
                    worstRow = row;
                    worstCol = col;
                }
            }
        }
    }
    EXPECT_LE(worst, 3.0) << "at row " << worstRow << " column " << worstCol;
    compareWithReference(px, "comb00_circle");
}

TEST_F(FisheyeRender, plain_circle_zoom_enlarges_about_the_centre)
{
    start(0);
    kvFISHEYE_ATTR_S b = block();
    b.astChn[0].stRoam.fZoom = 2.0f;
    setBlock(b);
    const std::vector<uint8_t> px = draw();
    // The white ring at radius 0.5 now lies at radius 1 (the inscribed circle).
    const uint8_t *edge = &px[static_cast<size_t>(128 * kView + 1) * 4];
    const uint8_t *inside = &px[static_cast<size_t>(128 * kView + 64) * 4];
    // Both pixels lie in the blue sector. At zoom 2, column 1 shows radius 0.494, inside the ring,
    // with a green value of about 226; column 64 shows radius 0.248, luma 177 and green about 158.
    // Without the zoom, column 64 would lie on the ring and column 1 near the dim rim, and both
    // checks would fail.
    EXPECT_GT(edge[1], 200);
    EXPECT_LT(inside[1], 200);
    compareWithReference(px, "comb00_circle_zoom2");
}

// One layout to draw: the combination number, the name of its reference image, and whether the
// footprints of the sub-views are switched on.
struct CombCase {
    int comb;
    const char *name;
    bool showRange;
};

class FisheyeCombination : public FisheyeRender, public ::testing::WithParamInterface<CombCase> {};

TEST_P(FisheyeCombination, matches_its_reference_image)
{
    const CombCase &k = GetParam();
    start(k.comb);
    if (k.showRange) {
        kvFISHEYE_ATTR_S b = block();
        b.bShowRange = 1;
        b.u8SelChn = 1;
        // The touch time has to be recent, since the corrector switches the footprints off once
        // the last touch is more than ten seconds old.
        const TimeStamp t = now();
        b.stLastTouch.sec = t.sec;
        setBlock(b);
    }
    compareWithReference(draw(), QString::fromLatin1(k.name));
}

// Each name must have a PNG under reference/; a new row without one fails on loading until the
// reference has been written.
INSTANTIATE_TEST_SUITE_P(Cases, FisheyeCombination,
                         ::testing::Values(CombCase{1, "comb01_vr", false},
                                           CombCase{2, "comb02_cylinder", false},
                                           CombCase{3, "comb03_panorama360", false},
                                           CombCase{4, "comb04_double_panorama", false},
                                           CombCase{6, "comb06_four_ptz", true},
                                           CombCase{8, "comb08_panorama_three_ptz", true},
                                           CombCase{11, "comb11_circle_three_ptz", true},
                                           CombCase{12, "comb12_circle_eight_ptz", true},
                                           CombCase{16, "comb16_desktop_panorama", false},
                                           CombCase{27, "comb27_wall_panorama180", false},
                                           CombCase{28, "comb28_wall_four_ptz", false},
                                           CombCase{29, "comb29_wall_panorama180_three_ptz", true}));


TEST_F(FisheyeRender, full_screen_sub_view_is_drawn_alone)
{
    start(6);
    kvFISHEYE_ATTR_S b = block();
    b.astChn[2].stRoam.bFullScreen = 1;
    b.bShowRange = 1;
    // Footprints are on, view 2 is selected and the touch is fresh, so a missing frame comes from
    // the full-screen state and not from the range display being off.
    b.u8SelChn = 2;
    const TimeStamp t = now();
    b.stLastTouch.sec = t.sec;
    setBlock(b);
    const std::vector<uint8_t> px = draw();
    compareWithReference(px, "comb06_fullscreen_view2");
    // no frame: the border pixels are not the blue of sub-view 2's frame
    int framePixels = 0;
    // The bottom row of the drawing is searched for pure blue.
    for (int col = 0; col < kView; ++col) {
        const uint8_t *p = &px[static_cast<size_t>((kView - 1) * kView + col) * 4];
        if (p[0] == 0 && p[1] == 0 && p[2] == 255)
            ++framePixels;
    }
    EXPECT_EQ(framePixels, 0);
}

TEST_F(FisheyeRender, footprints_disappear_ten_seconds_after_the_last_touch)
{
    start(8);
    kvFISHEYE_ATTR_S b = block();
    b.bShowRange = 1;
    const TimeStamp t = now();
    // Ages of 5 and 11 seconds stand clear of the ten-second limit, so a clock tick between here
    // and the draw does not change the outcome.
    b.stLastTouch.sec = t.sec - 5;
    setBlock(b);
    draw();
    // The corrector clears the flag in its own parameter block while drawing, so the block has to
    // be read again after draw().
    EXPECT_EQ(block().bShowRange, 1);
    b = block();
    b.stLastTouch.sec = t.sec - 11;
    setBlock(b);
    const std::vector<uint8_t> px = draw();
    EXPECT_EQ(block().bShowRange, 0);
    compareWithReference(px, "comb08_panorama_three_ptz_quiet");
}

TEST_F(FisheyeRender, calibration_view_replaces_the_layout)
{
    start(26);  // wall VR (the plain circle has no calibration view)
    // The rectangle covers columns 64 to 191 and rows 32 to 159 counted from the top. Row 200 must
    // therefore be black; counted from the bottom, the rectangle would span rows 96 to 223 and
    // include it. Row 96, column 128 is its centre.
    kvFISHEYE_INITANGLE_S a{};
    a.bEnable = 1;
    a.fX = 64;
    a.fY = 32;
    a.fW = 128;
    a.fH = 128;
    a.fAngle = 30;
    a.eMountMode = KV_FISH_MOUNT_WALL;
    fishSetInitAngle(m_handle, &a);
    const std::vector<uint8_t> px = draw();
    // outside the calibration rectangle everything is black
    const uint8_t *corner = &px[static_cast<size_t>(5 * kView + 5) * 4];
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
    const uint8_t *below = &px[static_cast<size_t>(200 * kView + 128) * 4];
    EXPECT_EQ(below[0] + below[1] + below[2], 0);
    const uint8_t *centre = &px[static_cast<size_t>(96 * kView + 128) * 4];
    EXPECT_GT(centre[0] + centre[1] + centre[2], 100);
    compareWithReference(px, "comb26_calibration_30deg");
}


TEST_F(FisheyeRender, unknown_kept_combination_still_builds_and_a_mode_change_draws)
{
    // Text printed to stdout while the unknown number is handled is swallowed and not checked.
    testing::internal::CaptureStdout();
    start(99);
    {
        kv::GlSurface::Frame frame(*m_surface, false);
        fishEyeSetMode(m_handle, static_cast<kvFISHEYE_COMB_TYPE_E>(3));
    }
    testing::internal::GetCapturedStdout();
    // Shares its reference with the ordinary combination 3, so switching the mode after an unknown
    // start must give the same picture as starting in that mode.
    compareWithReference(draw(), "comb03_panorama360");
}


// The de-warp vertex stage itself, run through transform feedback: each
// case feeds one vertex and reads back gl_Position and TexCoord.
struct ShaderCase {
    const char *what;
    float map[3];
    float postion[3];
    float para[4];  // fVec4Para: model t0, model t1, mix k, zoom
    float cylind;
    float mount;
    float position[4];
    // The check looks at tex[0] alone to decide, so a case that skips texture coordinates sets
    // both to NAN.
    float tex[2];  // NAN: not checked
};

class FisheyeDewarpShader : public FisheyeRender, public ::testing::WithParamInterface<ShaderCase> {};

TEST_P(FisheyeDewarpShader, maps_the_vertex_as_the_projection_says)
{
    const ShaderCase &k = GetParam();
    // A minimal fragment stage that consumes TexCoord, so the vertex stage can be linked and
    // tested without the real fragment shader.
    const char *fsSource = "#version 150\nin vec2 TexCoord;\nout vec4 c;\nvoid main() { c = vec4(TexCoord, 0.0, 1.0); }\n";
    std::vector<float> out(6);
    ASSERT_NO_FATAL_FAILURE(runOneVertex(
        vertexShaderSource(0), fsSource, {"gl_Position", "TexCoord"}, k.map, k.postion, true,
        [&k](GLuint prog) {
            Matrix4f identity;
            identity.InitIdentity();
            glUniformMatrix4fv(glGetUniformLocation(prog, "mRotText"), 1, GL_FALSE, identity.GetDataTransport());
            glUniform4f(glGetUniformLocation(prog, "fVec4Para"), k.para[0], k.para[1], k.para[2], k.para[3]);
            glUniform1f(glGetUniformLocation(prog, "fCylindPara"), k.cylind);
            glUniform1f(glGetUniformLocation(prog, "fMountMode"), k.mount);
        },
        out));

    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(out[c], k.position[c], 2e-3) << k.what << " position " << c;
    if (!std::isnan(k.tex[0])) {
        EXPECT_NEAR(out[4], k.tex[0], 1e-4) << k.what;
        EXPECT_NEAR(out[5], k.tex[1], 1e-4) << k.what;
    }
}

constexpr float kDeg = 3.14159265f / 180.0f;
const float kNoTex = NAN;

// In the panorama cases x is the azimuth over 3.14 and y is 1 - 2 * sin(angle): 1 at 0 degrees, 0
// at 30 and -1 at 90. The mixed case averages two models at k = 0.5: the PTZ point (2, 0) and the
// panorama point (0, -0.414) give (1, -0.207). The last two cases differ in mount alone, which
// flips the texture row from 0 to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FisheyeDewarpShader,
    ::testing::Values(
        ShaderCase{"ptz centre", {0, 0, 1}, {0, 0, 0}, {0, 0, 0, 1}, 1, 1, {0, 0, 0, 1}, {0.5f, 0.5f}},
        ShaderCase{"ptz at 45 degrees lies at distance 2", {0, 0, 1}, {45 * kDeg / 1.2f, 0, 0}, {0, 0, 0, 1}, 1, 1,
                   {2, 0, 0, 1}, {kNoTex, kNoTex}},
        ShaderCase{"panorama azimuth pi", {0, 0, 1}, {0, 3.14159265f, 0}, {2, 2, 0, 1}, 1, 1,
                   {3.14159265f / 3.14f, 1, 0, 1}, {kNoTex, kNoTex}},
        ShaderCase{"panorama rim", {0, 0, 1}, {90 * kDeg / 1.2f, -1.0f, 0}, {2, 2, 0, 1}, 1, 1,
                   {-1.0f / 3.14f, -1, 0, 1}, {kNoTex, kNoTex}},
        ShaderCase{"double panorama stretches twice", {0, 0, 1}, {0, 1.0f, 0}, {2, 2, 0, 1}, 2, 1,
                   {2.0f / 3.14f, 1, 0, 1}, {kNoTex, kNoTex}},
        ShaderCase{"cylinder seen from outside", {0, 0, 1}, {30 * kDeg / 1.2f, 0.5f, 0}, {3, 3, 0, 1}, 1, 1,
                   {std::sin(-0.5f - 3.14f), 0, std::cos(-0.5f - 3.14f), 1}, {kNoTex, kNoTex}},
        ShaderCase{"cylinder at zoom 4 is the flat panorama", {0, 0, 1}, {30 * kDeg / 1.2f, 0.5f, 0},
                   {3, 3, 0, 4}, 1, 1, {0.5f / 3.14f, 0, 0, 1}, {kNoTex, kNoTex}},
        ShaderCase{"half way between ptz and panorama", {0, 0, 1}, {45 * kDeg / 1.2f, 0, 0}, {0, 2, 0.5f, 1}, 1,
                   1, {1.0f, 0.5f * -(2 * std::sin(45 * kDeg) - 1), 0, 1}, {kNoTex, kNoTex}},
        ShaderCase{"rows run down", {-1, 1, 0}, {0, 0, 0}, {5, 5, 0, 1}, 1, 0, {0, 0, 1, 1}, {0, 0}},
        ShaderCase{"rows run up", {-1, 1, 0}, {0, 0, 0}, {5, 5, 0, 1}, 1, 1, {0, 0, 1, 1}, {0, 1}}));


// The footprint and frame programs' vertex stages, through transform feedback.
struct RangeCase {
    const char *what;
    int program;
    float map[3];
    float postion[3];
    // Set for every case, even if the program lacks one of them: GL ignores a glUniform call on
    // location -1.
    float mount, k, rangeType;
    float position[4];
};

class FisheyeRangeShader : public FisheyeRender, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(FisheyeRangeShader, outlines_and_markers_land_where_the_projection_says)
{
    const RangeCase &c = GetParam();
    // Four floats, since gl_Position is the one varying captured here.
    std::vector<float> out(4);
    ASSERT_NO_FATAL_FAILURE(runOneVertex(
        vertexShaderSource(c.program), fragmentShaderSource(c.program), {"gl_Position"}, c.map, c.postion, false,
        [&c](GLuint prog) {
            glUniform1f(glGetUniformLocation(prog, "fMount"), c.mount);
            glUniform1f(glGetUniformLocation(prog, "fK"), c.k);
            glUniform1f(glGetUniformLocation(prog, "fRangeType"), c.rangeType);
        },
        out));
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(out[k], c.position[k], 2e-3) << c.what << " " << k;
}

// Outline points lie in the unit disc: (0.3, 0.4) gets z = sqrt(1 - 0.25) = 0.866, and zoom 2
// halves (0.6, 0.8) to the same point. In the 180 case x is divided by sqrt(1 - 0.4 * 0.4) =
// 0.9165. Markers take Map at a quarter of its size, so 0.5 becomes 0.125. The frame corner stops
// at 0.998, just inside the edge of the view.
INSTANTIATE_TEST_SUITE_P(
    Cases, FisheyeRangeShader,
    ::testing::Values(
        RangeCase{"circle outline", 1, {0, 0, 0}, {0.3f, 0.4f, 0}, 1, 1, 0, {0.3f, 0.4f, 0.8660254f, 1}},
        RangeCase{"zoom narrows the outline", 1, {0, 0, 0}, {0.6f, 0.8f, 0}, 1, 2, 0, {0.3f, 0.4f, 0.8660254f, 1}},
        RangeCase{"circle marker", 1, {0.5f, -0.5f, 0}, {0, 0, 1}, 1, 1, 1, {0.125f, -0.125f, 0, 1}},
        RangeCase{"360 outline", 2, {0, 0, 0}, {0.5f, 0, 0}, 1, 1, 0, {1.5707963f / 3.14f, 0, 0, 1}},
        RangeCase{"360 outline on the ceiling", 2, {0, 0, 0}, {0, 0.5f, 0}, -1, 1, 0, {0, 0, 0, 1}},
        RangeCase{"180 outline", 3, {0, 0, 0}, {0.3f, 0.4f, 0}, 1, 1, 0, {0.3f / 0.9165151f, 0.4f, 0, 1}},
        RangeCase{"180 marker", 3, {0.4f, 0.4f, 0}, {0, 0, 1}, 1, 1, 1, {0.1f, 0.1f, 0, 1}},
        RangeCase{"frame corner", 4, {1, 1, 0}, {0, 0, 1}, 1, 1, 1, {0.998f, 0.998f, 0, 1}}));


TEST_F(FisheyeRender, gl_helpers_create_complete_framebuffers_and_skip_zero_names)
{
    kv::GlSurface::Frame frame(*m_surface, false);
    const GLuint texture = KV_COMMON_CreateTexture(GL_TEXTURE3, GL_TEXTURE_2D, GL_CLAMP_TO_EDGE, GL_NEAREST);
    ASSERT_NE(texture, 0u);
    // Works on the new texture because the helper leaves it bound. Storage must exist before the
    // framebuffer is made, as an attachment without an image is incomplete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    testing::internal::CaptureStderr();
    const GLuint fbo = KV_COMMON_CreateFBO(texture, GL_TEXTURE_2D, GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(fbo, 0u);
    // Queries the bound framebuffer, so this also relies on the helper leaving the new one bound.
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    KV_COMMON_DestroyTexture(texture);
    EXPECT_EQ(glIsTexture(texture), GL_FALSE);
    KV_COMMON_DestroyTexture(0);
    KV_COMMON_DestroyBuffer(0);
    KV_COMMON_DestroyShader(0);
    KV_COMMON_DestroyProgram(0);
    // The four calls with name 0 must not have raised a GL error either.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The texture helper was given unit 3, so the active unit is put back to 0 for later code.
    glActiveTexture(GL_TEXTURE0);

    // A shader that does not compile is reported with its line and still named.
    testing::internal::CaptureStderr();
    const GLuint broken = KV_COMMON_CreateShader("#version 150\nvoid main() { nonsense; }\n", GL_VERTEX_SHADER);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(broken, 0u);
    // rfind with position 0 tests for a prefix, leaving the compiler's own message after it free
    // to vary between drivers. The prefix, including the number 465, has to match exactly.
    EXPECT_EQ(err.rfind("func = KV_COMMON_CreateShader, line = 465, value = 0\n", 0), 0u) << err;
    KV_COMMON_DestroyShader(broken);
}

// The panorama unrolls the circle: its columns run through the four colour
// sectors and the bright centre of the picture lies along one edge.
TEST_F(FisheyeRender, panorama_columns_run_through_all_four_sectors)
{
    start(3);
    const std::vector<uint8_t> px = draw();
    int seen[4] = {0, 0, 0, 0};
    const int row = kView / 4;  // clear of the white ring's line
    for (int col = 0; col < kView; ++col) {
        const uint8_t *p = &px[static_cast<size_t>(row * kView + col) * 4];
        if (p[0] > 150 && p[1] < 120 && p[2] < 120)
            seen[0]++;  // red
        else if (p[1] > 120 && p[0] < 100 && p[2] < 100)
            seen[1]++;  // green
        else if (p[2] > 150 && p[0] < 120)
            seen[2]++;  // blue
        else if (p[0] > 150 && p[1] > 150 && p[2] < 100)
            seen[3]++;  // yellow
    }
    // An even split gives each sector 64 of the 256 columns; more than 32 is asked for, which
    // leaves room for blended pixels at the borders.
    for (int s = 0; s < 4; ++s)
        EXPECT_GT(seen[s], kView / 8) << "sector " << s;
}

TEST_F(FisheyeRender, nothing_is_drawn_before_the_view_names_its_planes)
{
    // start() cannot be used here, since it names the planes as part of the setup.
    kv::GlSurface::Frame frame(*m_surface, false);
    m_handle = fishEyeCreate();
    kvFISH_INTRIC_PARA_S lens{1.0f, 1.0f, 1.0f, 0.0f, 0};
    fishEyeInitV1(m_handle, &lens, nullptr, static_cast<kvFISHEYE_COMB_TYPE_E>(3));
    glBindFramebuffer(GL_FRAMEBUFFER, m_surface->framebuffer());
    // Blue differs from the black of an empty view, so both a drawn picture and a stray clear to
    // black would show.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    kvFISH_RENDER_RANGE_S range{0, 0, kView, kView};
    fishEyeCorrect(m_handle, nullptr, nullptr, &range);
    const std::vector<uint8_t> px = m_surface->readPixels();
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(px[2], 255);  // still the clear colour
}

TEST_F(FisheyeRender, snapshot_reads_rows_padded_to_four_pixels)
{
    // The textures made in SetUp belong to the old surface's context, so the planes are uploaded
    // again on the new surface before start() passes on their names.
    m_surface.reset();
    m_surface = kv::createOffscreenGlSurface(641, 100);
    ASSERT_TRUE(m_surface);
    {
        kv::GlSurface::Frame frame(*m_surface, false);
        m_tex[0] = planeTexture(m_pic.y.data(), kPic, kPic);
        m_tex[1] = planeTexture(m_pic.u.data(), kPic / 2, kPic / 2);
        m_tex[2] = planeTexture(m_pic.v.data(), kPic / 2, kPic / 2);
    }
    start(6);
    kvFISH_OUT_INFO_S out{};
    out.bSnap = 1;
    {
        kv::GlSurface::Frame frame(*m_surface, false);
        glBindFramebuffer(GL_FRAMEBUFFER, m_surface->framebuffer());
        kvFISH_RENDER_RANGE_S range{0, 0, 641, 100};
        fishEyeCorrect(m_handle, nullptr, &out, &range);
        // Fatal, because the pointer is read below. The test does not free the pixels.
        ASSERT_NE(out.stFishImgOut[0].pDataAddr[0], nullptr);
        // 641 is rounded up to the next multiple of four, 644, while the height stays at 100. Rows
        // are therefore 644 * 3 bytes apart, which is the stride used to find the pixel at row 25,
        // column 160.
        EXPECT_EQ(out.stFishImgOut[0].width[0], 644);
        EXPECT_EQ(out.stFishImgOut[0].width[1], 644);
        EXPECT_EQ(out.stFishImgOut[0].height[0], 100);
        // BGR bytes of a drawn pixel in the middle of sub-view 0 are not all black
        const uint8_t *p = static_cast<const uint8_t *>(out.stFishImgOut[0].pDataAddr[0]) + (25 * 644 + 160) * 3;
        EXPECT_GT(int(p[0]) + p[1] + p[2], 30);
    }
}

} // namespace
