/*
 * Holds the base behaviour of plug-in shapes and the selection mask they answer with. A mask is a
 * set of selection types packed into one integer, which setMask replaces, addMask and the |
 * operator widen, and intersects tests.
 */
#include <maya/MPxSurfaceShape.h>

MPxSurfaceShape::MPxSurfaceShape() = default;
MPxSurfaceShape::~MPxSurfaceShape() = default;

MPxNode::Type MPxSurfaceShape::type() const { return MPxNode::kSurfaceShape; }
// Paired with the default-constructed box below: a shape that reports itself as bounded should
// override boundingBox as well.
bool MPxSurfaceShape::isBounded() const { return false; }
MBoundingBox MPxSurfaceShape::boundingBox() const { return MBoundingBox(); }
MSelectionMask MPxSurfaceShape::getShapeSelectionMask() const { return MSelectionMask(MSelectionMask::kSelectNurbsSurfaces); }
MSelectionMask MPxSurfaceShape::getComponentSelectionMask() const { return MSelectionMask(); }
void MPxSurfaceShape::setRenderable(bool renderable) { m_renderable = renderable; }
bool MPxSurfaceShape::isRenderable() const { return m_renderable; }

// ---------------------------------------------------------------------------------------------

MSelectionMask::MSelectionMask() : m_bits(0) {}
// Each type is one bit, so type 3 gives the value 8. The shifted constant is 64 bits wide, so the
// type must lie between 0 and 63.
MSelectionMask::MSelectionMask(SelectionType selType) : m_bits(1ull << selType) {}
MSelectionMask::MSelectionMask(const MSelectionMask& in) = default;
MSelectionMask::~MSelectionMask() = default;
MSelectionMask& MSelectionMask::operator=(const MSelectionMask& other) = default;
MStatus MSelectionMask::setMask(SelectionType selType)
{
    m_bits = 1ull << selType;
    return MS::kSuccess;
}
MStatus MSelectionMask::setMask(const MSelectionMask& mask)
{
    m_bits = mask.m_bits;
    return MS::kSuccess;
}
// Keeps the bits already set, unlike setMask; adding type 1 to a mask holding type 3 turns 8 into
// 10.
MStatus MSelectionMask::addMask(SelectionType selType)
{
    m_bits |= 1ull << selType;
    return MS::kSuccess;
}
bool MSelectionMask::intersects(SelectionType selType, MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return (m_bits & (1ull << selType)) != 0;
}
// One shared bit is enough. An empty mask intersects nothing, not even itself.
bool MSelectionMask::intersects(const MSelectionMask& mask, MStatus* ReturnStatus) const
{
    if (ReturnStatus) *ReturnStatus = MS::kSuccess;
    return (m_bits & mask.m_bits) != 0;
}
MSelectionMask MSelectionMask::operator|(const MSelectionMask& other) const
{
    MSelectionMask r(*this);
    r.m_bits |= other.m_bits;
    return r;
}
