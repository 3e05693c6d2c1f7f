#pragma once
#include <maya/MPxContextCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace tovrik {

class Context;

// tovrikCtxCmd: makes the sculpt context and edits it through -deformer, -brushName,
// -symmetry and -operation. Every edit that set a flag posts "TovrikContextChanged".
class ContextCmd : public MPxContextCommand
{
public:
    ContextCmd();
    ~ContextCmd() override;

    MStatus doEditFlags() override;
    MStatus doQueryFlags() override;
    MPxContext* makeObj() override;
    MStatus appendSyntax() override;

    static void* creator();

    static MString name;

    // Made by makeObj and owned by Maya.
    Context* m_context;
};

} // namespace tovrik
