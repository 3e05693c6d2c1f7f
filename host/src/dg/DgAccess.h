#pragma once
// What the rest of the host (mesh function sets, commands) reaches of the dependency graph.
#include <memory>
#include <string>

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "core/ObjectImpl.h"

namespace hostimpl {

// The geometry a mesh shape shows: its evaluated outMesh (null when it has none).
std::shared_ptr<DataImpl> shapeGeometry(const MObject& shapeNode);
// Replaces a mesh shape's own geometry (what MFnMesh::setPoints/create on a shape write) and
// dirties everything downstream of its outMesh.
MStatus setShapeGeometry(const MObject& shapeNode, std::shared_ptr<DataImpl> geometry);
// The node of that name in the scene, or a null object.
MObject nodeByName(const std::string& name);
// A transform named after baseName (made unique) with a mesh shape "<name>Shape" holding mesh,
// joined to initialShadingGroup: what polyPlane and polyCube make. Returns the transform.
MObject createMeshTransform(const std::string& baseName, std::shared_ptr<DataImpl> mesh, MObject* shapeOut);

} // namespace hostimpl
