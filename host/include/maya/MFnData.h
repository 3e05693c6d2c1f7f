/*
 * Forms the common base of the function sets for attribute data and names the data kinds.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnBase.h>

MAYA_NAMESPACE_OPEN

// Base of the attribute-data function sets.
class MFnData : public MFnBase
{
public:
    // Distinct from MFn::Type although names repeat: kMesh is 14 here and 8 there. Inside this
    // class a bare Type means this enum, so type() spells out MFn::Type.
    enum Type
    {
        kInvalid,
        kNumeric,
        kPlugin,
        kPluginGeometry,
        kString,
        kMatrix,
        kStringArray,
        kDoubleArray,
        kFloatArray,
        kIntArray,
        kPointArray,
        kVectorArray,
        kMatrixArray,
        kComponentList,
        kMesh,
        kLattice,
        kNurbsCurve,
        kNurbsSurface,
        kSphere,
        kDynArrayAttrs,
        kDynSweptGeometry,
        kSubdSurface,
        kNObject,
        kNId,
        kAny,
        kLast
    };

    MFnData();
    MFnData(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnData() override;
    MFn::Type type() const override;
};

MAYA_NAMESPACE_CLOSE
