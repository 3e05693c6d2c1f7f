/*
 * Answers which shapes a deformer reads and writes, and under which index, and gives access to its
 * envelope. Lookups go both ways, from index to shape or path and from shape back to index.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MObjectArray.h>

MAYA_NAMESPACE_OPEN

// A deformer's geometry: the shapes on its inputs and outputs and their (possibly sparse) indices.
class MFnGeometryFilter : public MFnDependencyNode
{
public:
    MFnGeometryFilter();
    MFnGeometryFilter(MObject& object, MStatus* ReturnStatus = NULL);
    MFnGeometryFilter(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnGeometryFilter() override;
    MFn::Type type() const override;

    MStatus getInputGeometry(MObjectArray& objects) const;
    MStatus getOutputGeometry(MObjectArray& objects) const;
    MObject inputShapeAtIndex(unsigned int index, MStatus* ReturnStatus = NULL) const;
    MObject outputShapeAtIndex(unsigned int index, MStatus* ReturnStatus = NULL) const;
    unsigned int indexForOutputShape(const MObject& shape, MStatus* ReturnStatus = NULL) const;
    // Turns a dense position into the sparse index: with outputs connected at 0 and 3, position 1
    // gives 3. Loop positions from 0 to numOutputConnections() - 1.
    unsigned int indexForOutputConnection(unsigned int connectionIndex, MStatus* ReturnStatus = NULL) const;
    unsigned int numOutputConnections(MStatus* ReturnStatus = NULL) const;
    MStatus getPathAtIndex(unsigned int index, MDagPath& path) const;
    float envelope(MStatus* ReturnStatus = NULL) const;
    MStatus setEnvelope(float envelope);
};

MAYA_NAMESPACE_CLOSE
