#pragma once
// OpenGL declarations, as the views' header brings them.
#include <GL/gl.h>
#include <GL/glu.h>
