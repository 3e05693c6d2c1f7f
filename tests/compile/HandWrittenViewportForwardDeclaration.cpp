// Must not compile: Viewport 2.0 classes live in the versioned namespace's MHWRender, not in a
// global one of their own.
namespace MHWRender {
class MGeometry;
}

#include <maya/MHWGeometry.h>

void touch(MHWRender::MGeometry& geometry);
