#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MEvent.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>
#include <maya/MTypes.h>

namespace hostimpl { struct ContextAccess; }

MAYA_NAMESPACE_OPEN

// Base of a plug-in tool context. The host creates it through its context command's makeObj,
// calls toolOnSetup when setToolTo makes it current and toolOffCleanup when another tool
// replaces it, and hands it the mouse events of the active view. Only the left and middle
// buttons reach doPress, doDrag and doRelease; the right button stays with the view's menu.
class MPxContext
{
public:
    enum ImageIndex
    {
        kImage1,
        kImage2,
        kImage3
    };

    MPxContext();
    virtual ~MPxContext();

    virtual void toolOnSetup(MEvent& event);
    virtual void toolOffCleanup();

    virtual MStatus doPress(MEvent& event);
    virtual MStatus doRelease(MEvent& event);
    virtual MStatus doDrag(MEvent& event);
    virtual MStatus doPtrMoved(MEvent& event);

    virtual MStatus doPress(MEvent& event, MHWRender::MUIDrawManager& drawMgr,
                            const MHWRender::MFrameContext& context);
    virtual MStatus doRelease(MEvent& event, MHWRender::MUIDrawManager& drawMgr,
                              const MHWRender::MFrameContext& context);
    virtual MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager& drawMgr,
                           const MHWRender::MFrameContext& context);
    virtual MStatus doPtrMoved(MEvent& event, MHWRender::MUIDrawManager& drawMgr,
                               const MHWRender::MFrameContext& context);
    virtual MStatus drawFeedback(MHWRender::MUIDrawManager& drawMgr, const MHWRender::MFrameContext& context);

    MStatus setImage(const MString& image, ImageIndex index);
    MString image(ImageIndex index, MStatus* ReturnStatus = NULL) const;
    MStatus getImage(MString& image, ImageIndex index) const;

    virtual void getClassName(MString& name) const;
    virtual MString stringClassName() const;
    static const char* className();

    MStatus _setHelpString(const MString& str) { return setHelpString(str); }
    MStatus _setTitleString(const MString& str) { return setTitleString(str); }
    MStatus _setCursor(const MCursor& newCursor) { return setCursor(newCursor); }
    MPxToolCommand* _newToolCommand() { return newToolCommand(); }

protected:
    MStatus setHelpString(const MString& str);
    MStatus setTitleString(const MString& str);
    MStatus setCursor(const MCursor& newCursor);
    virtual MPxToolCommand* newToolCommand();

private:
    friend struct hostimpl::ContextAccess;
    MString m_images[3];
    MString m_helpString;
    MString m_titleString;
    const char* m_cursor = "defaultCursor";
    void* m_host = nullptr;  // the host's record of this context (name, tool command)
};

MAYA_NAMESPACE_CLOSE
