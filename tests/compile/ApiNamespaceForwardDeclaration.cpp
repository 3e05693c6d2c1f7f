// Compiles: <maya/MApiNamespace.h> forward-declares every Maya class, before or after the
// headers that define them.
#include <maya/MApiNamespace.h>

void before(MPlug& plug, MHWRender::MGeometry* geometry);

#include <maya/MHWGeometry.h>
#include <maya/MPlug.h>

#include <maya/MApiNamespace.h>

using namespace MHWRender;

void after(MPlug& plug, MGeometry& geometry, MRenderItem* item);
