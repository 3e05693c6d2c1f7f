/*
 * Runs the interactive sculpt session: switching the tool on puts the sculpt shapes in, switching
 * it off takes them out again, and in between the mouse input goes to one tool at a time. A press
 * picks that tool from the button and modifiers and holds it in m_activeTool; drags and the
 * release go to the held tool and do nothing when there is none. Hovering and feedback fall back
 * on the sculpt tool. Presses and level changes work on the same MeshSwitching state, so a stroke
 * has nothing to work on until the setup has succeeded.
 */
#include "Context/Context.h"

#include <maya/MCursor.h>
#include <maya/MEvent.h>
#include <maya/MGlobal.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>

#include "Context/Tools/IntensityTool.h"
#include "Context/Tools/RadiusTool.h"
#include "Context/Tools/SculptTool/SculptTool.h"
#include "Context/Tools/ShowHideTool/ShowHideTool.h"
#include "Context/Tools/SubdivisionTool/SubdivisionTool.h"
#include "Context/Tools/Tool.h"
#include "Context/ViewRefresh.h"
#include "Utils/Status.h"

namespace tovrik {

Context::Context()
{
    setImage("tv_clay.png", MPxContext::kImage1);
    _setCursor(MCursor::crossHairCursor);
    m_radiusTool = std::make_shared<RadiusTool>();
    m_intensityTool = std::make_shared<IntensityTool>();
    m_sculptTool = std::make_shared<SculptTool>(this);
    m_subdivisionTool = std::make_shared<SubdivisionTool>(this);
    m_showHideTool = std::make_shared<ShowHideTool>(this);
}

// The sculpt state is not ended here: a context destroyed while active leaves the shapes.
Context::~Context() = default;

// Installed on the whole application while the context is on; returning false lets each event go
// on to its receiver.
bool Context::eventFilter(QObject*, QEvent*)
{
    return false;
}

void Context::getClassName(MString& name) const
{
    name = "tvContext";
}

void Context::toolOnSetup(MEvent&)
{
    _setHelpString("");
    _setTitleString("Tovrik Sculpt Tool");
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    MGlobal::executeCommand("if(`contextInfo -exists tumbleContext`){tumbleCtx -e -localTumble 0 tumbleContext;}",
                            false, false);
    // The deformer name is read here, so it has to be set before the context is switched on. After
    // a failure the context stays on with an empty state, and left presses then find no layer to
    // sculpt.
    if (!m_meshSwitching.initSculpt(m_deformerName))
    {
        MGlobal::displayError("Error initing sculpting.");
        m_meshSwitching.clear();
    }
}

void Context::toolOffCleanup()
{
    // A press still held ends here: its tool must not reach the shapes deleted below.
    m_activeTool.reset();
    m_sculptTool->cancelStroke();
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    MGlobal::executeCommand("if(`contextInfo -exists tumbleContext`){tumbleCtx -e -localTumble 1 tumbleContext;}",
                            false, false);
    if (!m_meshSwitching.finishSculpting()) MGlobal::displayError("Error finishing sculpting.");
}

// Ctrl+Shift is tested first for the left button, so Ctrl or Shift alone still sculpts. For the
// middle button Ctrl is tested first, so Ctrl+Shift there picks the subdivision tool. When no tool
// is picked the press still succeeds, and the drags that follow are ignored.
MStatus Context::doPress(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                         const MHWRender::MFrameContext& frameContext)
{
    m_activeTool.reset();

    const MEvent::MouseButtonType button = event.mouseButton();
    const bool ctrl = event.isModifierControl();
    const bool shift = event.isModifierShift();
    std::shared_ptr<Tool> tool;
    if (button == MEvent::kLeftMouse)
    {
        if (ctrl && shift)
            tool = m_showHideTool;
        // The stroke always works on the layer selected now; the sculpt state reports why not.
        else if (m_meshSwitching.updateSelectedLayerData())
            tool = m_sculptTool;
    }
    else if (button == MEvent::kMiddleMouse)
    {
        if (ctrl)
            tool = m_subdivisionTool;
        else if (shift)
            tool = m_intensityTool;
        else
            tool = m_radiusTool;
    }
    if (!tool) return MS::kSuccess;

    // Held before its doPress runs, so a tool whose press fails still gets the drags and the
    // release.
    m_activeTool = tool;
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_activeTool->doPress(event, drawManager, frameContext));
    return MS::kSuccess;
}

MStatus Context::doDrag(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                        const MHWRender::MFrameContext& frameContext)
{
    if (!m_activeTool) return MS::kSuccess;
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_activeTool->doDrag(event, drawManager, frameContext));
    return MS::kSuccess;
}

MStatus Context::doRelease(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                           const MHWRender::MFrameContext& frameContext)
{
    if (!m_activeTool) return MS::kSuccess;
    // A failed release keeps the tool until the next press empties it.
    TV_CHECK_MSTATUS_AND_RETURN_IT(m_activeTool->doRelease(event, drawManager, frameContext));
    m_activeTool.reset();
    refreshAllViews();
    return MS::kSuccess;
}

MStatus Context::doPtrMoved(MEvent& event, MHWRender::MUIDrawManager& drawManager,
                            const MHWRender::MFrameContext& frameContext)
{
    // With no button held the sculpt tool follows the pointer; during a press the held tool gets
    // the moves instead.
    Tool* tool = m_activeTool ? m_activeTool.get() : static_cast<Tool*>(m_sculptTool.get());
    return tool->doPtrMoved(event, drawManager, frameContext);
}

MStatus Context::drawFeedback(MHWRender::MUIDrawManager& drawManager, const MHWRender::MFrameContext& frameContext)
{
    Tool* tool = m_activeTool ? m_activeTool.get() : static_cast<Tool*>(m_sculptTool.get());
    return tool->drawFeedback(drawManager, frameContext);
}

void Context::applyOperation(const MString& operation)
{
    // The stroke held measures and records its change on the level it was pressed on: a level
    // changed under it would lose the stroke at the release.
    if (m_activeTool && m_activeTool == m_sculptTool && m_sculptTool->strokeActive())
        MGlobal::displayWarning("The level does not change during a stroke.");
    else
        m_meshSwitching.applyOperation(operation);
    refreshAllViews();
}

// True for the B key whatever the modifiers, false for other keys and for a null event.
bool Context::doKeyPress(QKeyEvent* event)
{
    return event && event->key() == Qt::Key_B;
}

bool Context::doKeyRelease(QKeyEvent*)
{
    return false;
}

} // namespace tovrik
