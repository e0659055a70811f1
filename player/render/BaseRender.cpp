/*
 * Keeps the picture size, the decoded overlay pictures and the placement arithmetic that the
 * drawing renderers build on. A picture enters through UpdateBase, which hands it to the virtual
 * Update; the base versions of Update and FishSetMode just return -1. Overlay pictures sit in the
 * settings as PNG bytes, and DecodedPicture turns them into pixels, remembering which buffer each
 * result came from. GetPicRectAndBltRect works from the size last given to SetPicSize, so a view
 * must report its picture size before asking for the rectangles.
 */
#include "render/BaseRender.h"

#include <cstdlib>
#include <cstring>
#include <new>

using kv_render::RECT;

CBaseRender::CBaseRender(void *window, bool fishEyeView, bool hwPicture)
    : m_pPlayWnd(window), m_bHwPicture(hwPicture), m_bFishEyeView(fishEyeView)
{
}

CBaseRender::~CBaseRender()
{
    for (int i = 0; i < kv::kPictureSlots; ++i) {
        std::free(m_decoded[i]);
        m_decoded[i] = nullptr;
    }
}

int CBaseRender::UpdateBase(const kv::VideoPicture &picture) { return Update(picture); }

int CBaseRender::Update(const kv::VideoPicture &) { return -1; }

int CBaseRender::FishSetMode(int) { return -1; }

void CBaseRender::pictureSize(int *width, int *height)
{
    // Until a size is known the caller's variables stay untouched, so they need a value
    // beforehand.
    if (m_pictureWidth == 0)
        return;
    if (width)
        *width = m_pictureWidth;
    if (height)
        *height = m_pictureHeight;
}

void CBaseRender::SetPicSize(int width, int height)
{
    m_pictureWidth = width;
    m_pictureHeight = height;
}

int CBaseRender::uploadPicture(const char *data, int length)
{
    const int slot = VideoRenderer::uploadPicture(data, length);
    // The source pointer is cleared because the new bytes may lie at the same address as the old
    // ones; DecodedPicture would then take the emptied entry as current and return null.
    if (slot > 0) {
        std::free(m_decoded[slot]);
        m_decoded[slot] = nullptr;
        m_decodedFrom[slot] = nullptr;
        DecodedPicture(slot);  // decoded once, at upload
    }
    return slot;
}

int CBaseRender::deletePicture(int index)
{
    // An index outside the usable slots is ignored and still answered with 0.
    if (index <= 0 || index >= kv::kPictureSlots)
        return 0;
    VideoRenderer::deletePicture(index);
    std::free(m_decoded[index]);
    m_decoded[index] = nullptr;
    m_decodedFrom[index] = nullptr;
    return 0;
}

const kv_png_picture *CBaseRender::DecodedPicture(int index)
{
    if (index <= 0 || index >= kv::kPictureSlots)
        return nullptr;
    const std::vector<uint8_t> &bytes = m_settings.pictures[size_t(index)];
    if (bytes.empty())
        return nullptr;
    // Pictures moved over from another renderer arrive as bytes only.
    if (m_decodedFrom[index] != bytes.data()) {
        std::free(m_decoded[index]);
        m_decoded[index] = kv_png::read_from_memory(bytes.data(), bytes.size(), sizeof(kv_png_picture));
        // Recorded even when decoding gives null, so a picture that cannot be decoded is not tried
        // again at every draw.
        m_decodedFrom[index] = bytes.data();
    }
    return m_decoded[index];
}

bool CBaseRender::NeedOSDOrCallback() const
{
    if (m_settings.draw_fn || m_settings.overlay_draw)
        return true;
    for (bool shown : m_settings.osd_shown)
        if (shown)
            return true;
    return false;
}

void CBaseRender::SetOSDAndInvokeCallback(void *drawingContext, const RECT &rect)
{
    if (m_settings.overlay_draw)
        m_settings.overlay_draw(nullptr, m_settings.overlay_user);
    if (m_settings.draw_fn)
        m_settings.draw_fn(drawingContext, unsigned(rect.right - rect.left), unsigned(rect.bottom - rect.top),
                           m_settings.draw_user, unsigned(rect.left), unsigned(rect.top));
}

void CBaseRender::GetPicRectAndBltRect(RECT &pic, RECT &blt, const RECT &wnd) const
{
    const int64_t W = m_pictureWidth;
    const int64_t H = m_pictureHeight;
    pic = {0, 0, int32_t(W), int32_t(H)};
    // On this path blt is not written.
    if (W == 0 || H == 0)
        return;
    if (m_settings.view_area_zoomed) {
        const int64_t L = m_settings.view_area[0];
        const int64_t T = m_settings.view_area[1];
        const int64_t R = m_settings.view_area[2];
        const int64_t B = m_settings.view_area[3];
        // An edge counts only when it lies strictly inside the picture, and right and bottom only
        // when beyond left and top. The part is therefore never empty, which the divisions by pw
        // and ph below rely on. With W = 1920, L = 100 and R = 50, it runs from 100 to 1920.
        if (L > 0 && L < W)
            pic.left = int32_t(L);
        if (R > pic.left && R < W)
            pic.right = int32_t(R);
        if (T > 0 && T < H)
            pic.top = int32_t(T);
        if (B > pic.top && B < H)
            pic.bottom = int32_t(B);
    }
    const int64_t pw = int64_t(pic.right) - pic.left;
    const int64_t ph = int64_t(pic.bottom) - pic.top;
    blt = wnd;
    const int64_t ww = int64_t(wnd.right) - wnd.left;
    const int64_t wh = int64_t(wnd.bottom) - wnd.top;
    int64_t vertical = 0;
    int64_t horizontal = 0;
    switch (m_settings.proportion) {
    // Cross-multiplying compares the two shapes without fractions. A 1920x1080 picture in an
    // 800x800 window gives 1536000 > 864000, so bars go above and below: (800 - 450) / 2 = 175,
    // and blt spans 175 to 625.
    case kPictureAspect:
        if (pw * wh > ph * ww)
            vertical = (wh - ph * ww / pw) / 2;
        else
            horizontal = (ww - pw * wh / ph) / 2;
        break;
    case kAspect4x3:
        if (wh * 4 > ww * 3)
            vertical = (wh - ww * 3 / 4) / 2;
        else
            horizontal = (ww - wh * 4 / 3) / 2;
        break;
    case kAspect16x9:
        if (wh * 16 > ww * 9)
            vertical = (wh - ww * 9 / 16) / 2;
        else
            horizontal = (ww - wh * 16 / 9) / 2;
        break;
    default:
        break;
    }
    blt.top += int32_t(vertical);
    blt.bottom -= int32_t(vertical);
    blt.left += int32_t(horizontal);
    blt.right -= int32_t(horizontal);
}

kv::VideoPicture CBaseRender::CorrectFishEyeFrame(const kv::VideoPicture &src, std::vector<uint8_t> &buffer)
{
    const int W = src.width;
    const int H = src.height;
    if (W <= 0 || H <= 0 || W == H || !src.y || !src.u || !src.v)
        return src;
    int side = 0;
    int offset = 0;
    const bool horizontal = W > H;
    if (horizontal) {
        // Side and offset are rounded down to even numbers so that the half-size U and V planes
        // are cut at exactly the same place as Y. For 1922x1080 the side is 1080 and the offset
        // 421 becomes 420, which is 210 in the chroma rows.
        side = H & ~1;
        offset = ((W - H) / 2) & ~1;
    } else {
        side = W & ~1;
        offset = ((H - W) / 2) & ~1;
    }
    const size_t ySize = size_t(side) * size_t(side);
    const size_t cSide = size_t(side) / 2;
    buffer.resize(ySize + 2 * cSide * cSide);
    uint8_t *y = buffer.data();
    uint8_t *u = y + ySize;
    uint8_t *v = u + cSide * cSide;
    const size_t sy = size_t(src.stride_y);
    const size_t sc = size_t(src.stride_uv);
    for (size_t r = 0; r < size_t(side); ++r) {
        const uint8_t *row = horizontal ? src.y + r * sy + size_t(offset) : src.y + (r + size_t(offset)) * sy;
        std::memcpy(y + r * size_t(side), row, size_t(side));
    }
    const size_t co = size_t(offset) / 2;
    for (size_t r = 0; r < cSide; ++r) {
        const size_t at = horizontal ? r * sc + co : (r + co) * sc;
        std::memcpy(u + r * cSide, src.u + at, cSide);
        std::memcpy(v + r * cSide, src.v + at, cSide);
    }
    kv::VideoPicture out = src;
    out.y = y;
    out.u = u;
    out.v = v;
    out.width = side;
    out.height = side;
    out.stride_y = side;
    out.stride_uv = int(cSide);
    return out;
}
