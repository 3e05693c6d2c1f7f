/*
 * Supplies the base behaviour of a tool context, which a plug-in's context overrides where it
 * needs to. Event handlers succeed without doing anything, and the draw-manager forms pass the
 * event on to the short forms, so overriding either set is enough to receive events. The setters
 * only store strings, images and a cursor name for the host to read later.
 */
#include <maya/MCursor.h>
#include <maya/MPxContext.h>
#include <maya/MPxToolCommand.h>

#include "ui/Contexts.h"

MPxContext::MPxContext() = default;
MPxContext::~MPxContext() = default;

void MPxContext::toolOnSetup(MEvent&) {}
void MPxContext::toolOffCleanup() {}

MStatus MPxContext::doPress(MEvent&) { return MS::kSuccess; }
MStatus MPxContext::doRelease(MEvent&) { return MS::kSuccess; }
MStatus MPxContext::doDrag(MEvent&) { return MS::kSuccess; }
MStatus MPxContext::doPtrMoved(MEvent&) { return MS::kSuccess; }

// Viewport 2.0 forms: by default they hand the event to the legacy forms, as Maya's do.
MStatus MPxContext::doPress(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    // The draw manager and frame context are dropped here, so a context that overrides only the
    // short form cannot draw during the event, but can still do so in drawFeedback.
    return doPress(event);
}
MStatus MPxContext::doRelease(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    return doRelease(event);
}
MStatus MPxContext::doDrag(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    return doDrag(event);
}
MStatus MPxContext::doPtrMoved(MEvent& event, MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    return doPtrMoved(event);
}
MStatus MPxContext::drawFeedback(MHWRender::MUIDrawManager&, const MHWRender::MFrameContext&)
{
    return MS::kSuccess;
}

MStatus MPxContext::setImage(const MString& image, ImageIndex index)
{
    // The enum value indexes m_images directly, so it is checked first; a cast integer could lie
    // outside the range.
    if (index < kImage1 || index > kImage3) return MS::kInvalidParameter;
    m_images[index] = image;
    return MS::kSuccess;
}

MString MPxContext::image(ImageIndex index, MStatus* ReturnStatus) const
{
    const bool good = index >= kImage1 && index <= kImage3;
    if (ReturnStatus) *ReturnStatus = good ? MS::kSuccess : MS::kInvalidParameter;
    return good ? m_images[index] : MString();
}

MStatus MPxContext::getImage(MString& image, ImageIndex index) const
{
    MStatus st;
    // The parameter hides the method of the same name, hence this->. On a bad index the caller's
    // string is overwritten with an empty one.
    image = this->image(index, &st);
    return st;
}

void MPxContext::getClassName(MString& name) const { name = ""; }
MString MPxContext::stringClassName() const
{
    MString n;
    // Goes through getClassName, so a derived context that overrides it gets its own name here
    // too.
    getClassName(n);
    return n;
}
const char* MPxContext::className() { return "MPxContext"; }

MStatus MPxContext::setHelpString(const MString& str)
{
    m_helpString = str;
    return MS::kSuccess;
}

MStatus MPxContext::setTitleString(const MString& str)
{
    m_titleString = str;
    return MS::kSuccess;
}

MStatus MPxContext::setCursor(const MCursor& newCursor)
{
    m_cursor = newCursor.hostName();
    return MS::kSuccess;
}

// Makes the tool command registered with this context's command; the host keeps it until it
// is finalized onto the undo queue or the event that made it is over.
MPxToolCommand* MPxContext::newToolCommand() { return hostimpl::newToolCommandFor(*this); }
