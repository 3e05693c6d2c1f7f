#pragma once
#include <maya/MArgList.h>
#include <maya/MFloatArray.h>
#include <maya/MObject.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

#include <vector>

namespace tovrik {

// Reads a mesh's object-space points, found by name, into x, y, z per vertex.
MStatus getPointsFromMeshName(const MString& meshName, MFloatArray& points);

// tvMeshToLayer: bakes a base mesh and a sculpted mesh into an existing layer of a
// tvCorrectiveShape deformer, for every geometry whose vertex count matches.
//
// The layer arrays it replaces are kept, so undo puts them back: later undos of strokes or of
// tvAddLayer then find the data they were made on.
class MeshToLayerCmd : public MPxCommand
{
public:
    MStatus doIt(const MArgList& args) override;
    MStatus undoIt() override;
    MStatus redoIt() override;
    bool isUndoable() const override;

    static void* creator();
    static MSyntax newSyntax();

    static MString name;

private:
    // What one perGeo element held before the command wrote it.
    struct PreviousGeometry
    {
        unsigned int geometryIndex = 0;
        bool existed = false;
        MObject basePoints;
        MObject offsetPoints;
    };

    MStatus writeLayer();
    MStatus restoreLayer();

    MObject m_deformer;
    unsigned int m_layerIndex = 0;
    MFloatArray m_basePoints;
    MFloatArray m_offsetPoints;
    std::vector<PreviousGeometry> m_previous;
    size_t m_written = 0;
};

} // namespace tovrik
