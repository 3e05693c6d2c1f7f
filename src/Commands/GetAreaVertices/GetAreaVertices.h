#pragma once
#include <maya/MArgList.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

#include <cstdint>
#include <vector>

namespace tovrik {

// tvGetAreaVertices: returns well-spread vertices of the area the selected layers of a
// tvCorrectiveShape deformer changed on its first geometry. Changes nothing in the scene.
class GetAreaVertices : public MPxCommand
{
public:
    ~GetAreaVertices() override;

    MStatus doIt(const MArgList& args) override;
    bool isUndoable() const override;

    static void* creator();
    static MSyntax newSyntax();

    static MString name;

private:
    MStatus getDeformer(MFnDependencyNode& deformer);
    // The rings of the deformer's output mesh at the given geometry index.
    MStatus getRingVertices(MFnDependencyNode& deformer, unsigned int geometryIndex, std::vector<MIntArray>& rings);

    MString m_deformerName;
    uint32_t m_numVertices = 0;
};

} // namespace tovrik
