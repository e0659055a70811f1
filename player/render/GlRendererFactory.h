#pragma once
// Installs the OpenGL renderers as the player's renderer factory.
#include "KvGlSurface.h"
#include "KvVideoSink.h"

#include <functional>
#include <memory>

namespace kv_render {

// Makes the GL surface of a native window (the X11 window id by default).
using SurfaceMaker = std::function<std::unique_ptr<kv::GlSurface>(void *window)>;

class GlRendererFactory final : public kv::VideoRendererFactory {
public:
    explicit GlRendererFactory(SurfaceMaker maker = {});
    // Render type 4 of the player settings: the core-profile renderer; any
    // other: the legacy renderer (with a fisheye view when asked).
    std::unique_ptr<kv::VideoRenderer> create(void *window, bool fisheye) override;

private:
    SurfaceMaker m_maker;
};

// Enables PNG overlay pictures and installs one process-wide factory that
// draws into native windows. Call once at start-up, before playing.
void installGlRenderers();

} // namespace kv_render
