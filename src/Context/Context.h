#pragma once
#include <maya/MPxContext.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <QtCore/QObject>

#include <memory>

#include "Context/MeshSwitching.h"

class QEvent;
class QKeyEvent;

namespace tovrik {

class Tool;
class IntensityTool;
class RadiusTool;
class SculptTool;
class SubdivisionTool;
class ShowHideTool;

// The sculpt context: while active it stands tvMesh shapes in for the deformer's meshes and
// hands every press, drag and release to one of its five tools.
class Context : public QObject, public MPxContext
{
public:
    Context();
    ~Context() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    using MPxContext::doDrag;
    using MPxContext::doPress;
    using MPxContext::doPtrMoved;
    using MPxContext::doRelease;

    void toolOnSetup(MEvent& event) override;
    void toolOffCleanup() override;
    MStatus doPress(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                    const MHWRender::MFrameContext& frameContext) override;
    MStatus doRelease(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                      const MHWRender::MFrameContext& frameContext) override;
    MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                   const MHWRender::MFrameContext& frameContext) override;
    MStatus drawFeedback(MHWRender::MUIDrawManager& drawManager,
                         const MHWRender::MFrameContext& frameContext) override;
    MStatus doPtrMoved(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                       const MHWRender::MFrameContext& frameContext) override;
    void getClassName(MString& name) const override;

    // Moves every sculpt shape one resolution level ("up" or "down") and refreshes all views,
    // whether or not the sculpt state managed it.
    void applyOperation(const MString& operation);

    bool doKeyPress(QKeyEvent* event);
    bool doKeyRelease(QKeyEvent* event);

    MeshSwitching& getMeshSwitching() { return m_meshSwitching; }
    SculptTool& getSculptTool() { return *m_sculptTool; }
    const std::shared_ptr<Tool>& getActiveTool() const { return m_activeTool; }
    void setDeformerName(const MString& name) { m_deformerName = name; }
    const MString& getDeformerName() const { return m_deformerName; }

private:
    std::shared_ptr<Tool> m_activeTool;
    std::shared_ptr<IntensityTool> m_intensityTool;
    std::shared_ptr<RadiusTool> m_radiusTool;
    std::shared_ptr<SculptTool> m_sculptTool;
    std::shared_ptr<SubdivisionTool> m_subdivisionTool;
    std::shared_ptr<ShowHideTool> m_showHideTool;
    MString m_deformerName;
    MeshSwitching m_meshSwitching;
};

} // namespace tovrik
