#include "Context/ContextCmd.h"

#include <maya/MArgParser.h>
#include <maya/MGlobal.h>
#include <maya/MSyntax.h>
#include <maya/MUserEventMessage.h>

#include "Context/Context.h"
#include "Context/Tools/SculptTool/SculptTool.h"
#include "Context/Tools/Tool.h"

namespace tovrik {

MString ContextCmd::name("tovrikCtxCmd");

namespace {

const char* const kContextChangedEvent = "TovrikContextChanged";

const char* const kDeformerFlag = "-d";
const char* const kDeformerFlagLong = "-deformer";
const char* const kBrushFlag = "-b";
const char* const kBrushFlagLong = "-brushName";
const char* const kSymmetryFlag = "-s";
const char* const kSymmetryFlagLong = "-symmetry";
const char* const kOperationFlag = "-o";
const char* const kOperationFlagLong = "-operation";

} // namespace

ContextCmd::ContextCmd() : m_context(nullptr) {}

ContextCmd::~ContextCmd() = default;

void* ContextCmd::creator()
{
    return new ContextCmd();
}

MPxContext* ContextCmd::makeObj()
{
    m_context = new Context();
    return m_context;
}

MStatus ContextCmd::appendSyntax()
{
    MSyntax syntax = _syntax();
    if (!syntax.addFlag(kDeformerFlag, kDeformerFlagLong, MSyntax::kString)) return MS::kFailure;
    if (!syntax.addFlag(kBrushFlag, kBrushFlagLong, MSyntax::kString)) return MS::kFailure;
    if (!syntax.addFlag(kSymmetryFlag, kSymmetryFlagLong, MSyntax::kBoolean)) return MS::kFailure;
    if (!syntax.addFlag(kOperationFlag, kOperationFlagLong, MSyntax::kString)) return MS::kFailure;
    return MS::kSuccess;
}

MStatus ContextCmd::doEditFlags()
{
    MArgParser argParser = _parser();
    bool anyFlag = false;
    MStatus status;

    if (argParser.isFlagSet(kDeformerFlag))
    {
        MString deformer;
        status = argParser.getFlagArgument(kDeformerFlag, 0, deformer);
        if (!status)
        {
            status.perror("mesh flag parsing failed.");
            return status;
        }
        if (m_context) m_context->setDeformerName(deformer);
        anyFlag = true;
    }

    if (argParser.isFlagSet(kBrushFlag))
    {
        MString brush;
        status = argParser.getFlagArgument(kBrushFlag, 0, brush);
        if (!status)
        {
            status.perror("brush flag parsing failed.");
            return status;
        }
        if (m_context) m_context->getSculptTool().m_brushName = brush;
        MGlobal::setOptionVarValue("tvActiveBrush", brush);
        anyFlag = true;
    }

    if (argParser.isFlagSet(kSymmetryFlag))
    {
        bool symmetry = false;
        status = argParser.getFlagArgument(kSymmetryFlag, 0, symmetry);
        if (!status)
        {
            status.perror("brush symmetry flag parsing failed.");
            return status;
        }
        Tool::m_symmetry = symmetry;
        MGlobal::setOptionVarValue("tvSymmetryEnabled", symmetry ? 1 : 0);
        anyFlag = true;
    }

    if (argParser.isFlagSet(kOperationFlag))
    {
        MString operation;
        status = argParser.getFlagArgument(kOperationFlag, 0, operation);
        if (!status)
        {
            status.perror("operation flag parsing failed.");
            return status;
        }
        if (m_context) m_context->applyOperation(operation);
        anyFlag = true;
    }

    if (anyFlag && MUserEventMessage::isUserEvent(kContextChangedEvent))
        MUserEventMessage::postUserEvent(kContextChangedEvent);
    return MS::kSuccess;
}

MStatus ContextCmd::doQueryFlags()
{
    return MS::kSuccess;
}

} // namespace tovrik
