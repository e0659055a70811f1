#pragma once
// OpenGL 3.2 core-profile entry points for the renderers and the fisheye
// corrector. The functions come from the vendor-neutral libOpenGL, so they work
// with any context the platform surface made current on the calling thread.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
