/*
 * Holds a set of selection kinds in one integer, built up with setMask, addMask and operator| and
 * tested with intersects. The enumerators are consecutive numbers rather than ready-made bit
 * flags, so they have to pass through this class before they can be combined.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>

MAYA_NAMESPACE_OPEN

// What kinds of objects and components a selection picks.
class MSelectionMask
{
public:
    enum SelectionType
    {
        // Counting from 0 here puts kLast at 35; one bit for each kind therefore does not fit in
        // 32 bits, which is why m_bits is a 64-bit type.
        kSelectHandles,
        kSelectLocalAxis,
        kSelectIkHandles,
        kSelectIkEndEffectors,
        kSelectJoints,
        kSelectLights,
        kSelectCameras,
        kSelectLattices,
        kSelectClusters,
        kSelectSculpts,
        kSelectNurbsCurves,
        kSelectNurbsSurfaces,
        kSelectMeshes,
        kSelectSubdiv,
        kSelectSketchPlanes,
        kSelectParticleShapes,
        kSelectEmitters,
        kSelectFields,
        kSelectSprings,
        kSelectRigidBodies,
        kSelectRigidConstraints,
        kSelectCollisionModels,
        kSelectXYZLocators,
        kSelectUVLocators,
        kSelectOrientationLocators,
        kSelectCurvesOnSurfaces,
        kSelectPlugins,
        kSelectMeshVerts,
        kSelectMeshEdges,
        kSelectMeshFaces,
        kSelectMeshUVs,
        kSelectVertices,
        kSelectEdges,
        kSelectFacets,
        kSelectPointsForGravity,
        kLast
    };

    MSelectionMask();
    MSelectionMask(SelectionType selType);
    MSelectionMask(const MSelectionMask& in);
    ~MSelectionMask();

    MStatus setMask(SelectionType selType);
    MStatus setMask(const MSelectionMask& mask);
    MStatus addMask(SelectionType selType);
    bool intersects(SelectionType selType, MStatus* ReturnStatus = NULL) const;
    bool intersects(const MSelectionMask& mask, MStatus* ReturnStatus = NULL) const;
    // The left operand must already be a mask: kSelectNurbsCurves | kSelectMeshes is integer
    // arithmetic, 10 | 12 = 14, and does not make a mask.
    MSelectionMask operator|(const MSelectionMask& other) const;
    MSelectionMask& operator=(const MSelectionMask& other);

private:
    unsigned long long m_bits;
};

MAYA_NAMESPACE_CLOSE
