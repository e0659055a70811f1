#pragma once
// Installs the real AI request objects where the lower layers ask for them:
// the registry's maker of the shared instance, the device object's routing of
// AI HTTP replies and the receiver of the HTTP alarm push.
namespace kvfaceops {
void installServices();
} // namespace kvfaceops
