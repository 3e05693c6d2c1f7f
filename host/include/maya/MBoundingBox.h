/*
 * Keeps an axis-aligned box as two corners that grow as points or boxes are added.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MPoint.h>

MAYA_NAMESPACE_OPEN

class MBoundingBox
{
public:
    MBoundingBox();
    MBoundingBox(const MPoint& corner1, const MPoint& corner2);

    void clear();
    void expand(const MPoint& point);
    void expand(const MBoundingBox& box);
    bool contains(const MPoint& point) const;
    bool intersects(const MBoundingBox& box, double tol = 0.0) const;
    void transformUsing(const MMatrix& matrix);
    bool isEmpty() const { return m_empty; }

    double width() const;
    double height() const;
    double depth() const;
    MPoint center() const;
    MPoint min() const;
    MPoint max() const;

private:
    MPoint m_min;
    MPoint m_max;
    /* A box around a single point also has zero size, so emptiness needs its own flag. */
    bool m_empty;
};

MAYA_NAMESPACE_CLOSE
