/*
 * Connects the MEL flags of the context command to a Context and to Maya option variables. makeObj
 * creates the context and keeps a pointer to it, and doEditFlags then reads the flags one by one
 * through readFlag and applies each before reading the next. Listeners are told once, at the end,
 * however many flags were set.
 */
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

// Argument 0 of a flag, when the flag is given; a failed read is reported with the flag's text.
template <typename T>
MStatus readFlag(const MArgParser& parser, const char* flag, const char* failure, T& value, bool& given)
{
    // An absent flag counts as success and leaves value untouched, so callers must look at given
    // before using value.
    given = parser.isFlagSet(flag);
    if (!given) return MS::kSuccess;
    const MStatus status = parser.getFlagArgument(flag, 0, value);
    if (!status) status.perror(failure);
    return status;
}

} // namespace

ContextCmd::ContextCmd() : m_context(nullptr) {}

ContextCmd::~ContextCmd() = default;

void* ContextCmd::creator()
{
    return new ContextCmd();
}

// m_context is null until this runs, which is why doEditFlags checks it; a further call would make
// it point at the newer context.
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
    const MArgParser argParser = _parser();
    // Flags are handled in this order; a flag whose argument cannot be read ends the edit there,
    // the flags before it applied and nothing posted.
    bool anyFlag = false;
    bool given = false;

    MString deformer;
    MStatus status = readFlag(argParser, kDeformerFlag, "mesh flag parsing failed.", deformer, given);
    if (!status) return status;
    // This only stores the name. Context passes it to the sculpt state in toolOnSetup, so the edit
    // alone does not start sculpting on another deformer.
    if (given && m_context) m_context->setDeformerName(deformer);
    anyFlag = anyFlag || given;

    MString brush;
    status = readFlag(argParser, kBrushFlag, "brush flag parsing failed.", brush, given);
    if (!status) return status;
    if (given)
    {
        if (m_context) m_context->getSculptTool().m_brushName = brush;
        // Written even when there is no context, so the brush choice is recorded either way.
        MGlobal::setOptionVarValue("tvActiveBrush", brush);
    }
    anyFlag = anyFlag || given;

    bool symmetry = false;
    status = readFlag(argParser, kSymmetryFlag, "brush symmetry flag parsing failed.", symmetry, given);
    if (!status) return status;
    if (given)
    {
        // The symmetry setting is a static of Tool, shared by the tools of every context, so it
        // needs no m_context.
        Tool::m_symmetry = symmetry;
        MGlobal::setOptionVarValue("tvSymmetryEnabled", symmetry ? 1 : 0);
    }
    anyFlag = anyFlag || given;

    MString operation;
    status = readFlag(argParser, kOperationFlag, "operation flag parsing failed.", operation, given);
    if (!status) return status;
    // Handled last, so an edit that combines -operation with other flags runs it after they have
    // been applied.
    if (given && m_context) m_context->applyOperation(operation);
    anyFlag = anyFlag || given;

    // The event name must be registered before it can be posted, hence the check. anyFlag is
    // accumulated because each readFlag overwrites given: with -brushName alone, given is false
    // again by this point.
    if (anyFlag && MUserEventMessage::isUserEvent(kContextChangedEvent))
        MUserEventMessage::postUserEvent(kContextChangedEvent);
    return MS::kSuccess;
}

MStatus ContextCmd::doQueryFlags()
{
    return MS::kSuccess;
}

} // namespace tovrik
