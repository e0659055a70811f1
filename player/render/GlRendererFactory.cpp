/*
 * Picks the renderer for each window from the player's render type, gives it the surface that the
 * maker builds, and registers one such factory with the player.
 */
#include "render/GlRendererFactory.h"

#include "play/PlayInstance.h"
#include "render/AppleRender.h"
#include "render/SafariRender.h"
#include "render/kv_png.h"

#include <cstdint>

namespace kv_render {

namespace {
constexpr int kCoreProfileRenderType = 4;
}

GlRendererFactory::GlRendererFactory(SurfaceMaker maker) : m_maker(std::move(maker))
{
    // The default maker takes the pointer's value itself as the window id; nothing is read through
    // it.
    if (!m_maker)
        m_maker = [](void *window) { return kv::createWindowGlSurface(reinterpret_cast<uintptr_t>(window)); };
}

std::unique_ptr<kv::VideoRenderer> GlRendererFactory::create(void *window, bool fisheye)
{
    std::unique_ptr<kv::GlSurface> surface = m_maker(window);
    if (kvplay::global_config::instance().render_kind == kCoreProfileRenderType)
        return std::make_unique<CAppleRender>(window, false, std::move(surface));
    return std::make_unique<CSafariRender>(window, fisheye, std::move(surface));
}

void installGlRenderers()
{
    kv_png::load_dll(nullptr);
    static GlRendererFactory factory;
    kv::setVideoRendererFactory(&factory);
}

} // namespace kv_render
