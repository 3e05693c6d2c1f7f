/*
 * Lists the object kinds that function sets report and test for, covering nodes, attributes, data,
 * components and plug-ins. The list is flat: the numbers carry no hierarchy, so that a mesh is
 * also a shape cannot be read from them.
 */
#pragma once
#include <maya/MApiNamespace.h>

MAYA_NAMESPACE_OPEN

// Function-set types. The values are the stand-in's own; code compares them by name.
class MFn
{
public:
    enum Type
    {
        // Later entries count up from here, so kBase is 1 and inserting an entry shifts those
        // after it; code using this header must then be rebuilt.
        kInvalid = 0,
        kBase,
        kNamedObject,
        kDependencyNode,
        kDagNode,
        kTransform,
        kShape,
        kSurface,
        kMesh,
        kNurbsCurve,
        kCamera,
        kSet,
        kShadingEngine,
        kGeometryFilt,
        kWeightGeometryFilt,
        kPluginDependNode,
        kPluginDeformerNode,
        kPluginShape,
        kPluginTransformNode,
        kAttribute,
        kNumericAttribute,
        kTypedAttribute,
        kCompoundAttribute,
        kMatrixAttribute,
        kEnumAttribute,
        kMessageAttribute,
        kUnitAttribute,
        kGenericAttribute,
        kData,
        kGeometryData,
        kMeshData,
        kNurbsCurveData,
        kFloatArrayData,
        kDoubleArrayData,
        kIntArrayData,
        kPointArrayData,
        kVectorArrayData,
        kStringData,
        kStringArrayData,
        kMatrixData,
        kComponentListData,
        kComponent,
        kSingleIndexedComponent,
        kMeshVertComponent,
        kMeshPolygonComponent,
        kMeshEdgeComponent,
        kPlugin,
        kLast
    };
};

MAYA_NAMESPACE_CLOSE
