#pragma once
#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MFloatArray.h>
#include <maya/MObject.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

#include <memory>
#include <vector>

namespace tovrik {

// tvAddLayer: appends a layer with a zero delta (base and offset both the current mesh points)
// to a tvCorrectiveShape deformer and returns its index. Undo removes the layer element again.
class AddLayerCmd : public MPxCommand
{
public:
    struct GeometryPoints
    {
        int geometryIndex = 0;
        MFloatArray points;
    };

    ~AddLayerCmd() override;

    MStatus doIt(const MArgList& args) override;
    MStatus undoIt() override;
    MStatus redoIt() override;
    bool isUndoable() const override;

    static void* creator();
    static MSyntax newSyntax();

    static MString name;

private:
    MStatus removeLayerElement();

    MObject m_deformer;
    unsigned int m_layerIndex = 0;
    double m_baseTime = 0.0;
    std::vector<GeometryPoints> m_geometryPoints;
    std::unique_ptr<MDGModifier> m_modifier;
};

} // namespace tovrik
