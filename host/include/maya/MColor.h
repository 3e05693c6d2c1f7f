/*
 * Holds a colour as four public floats; the default is opaque black, and equality compares
 * channels exactly, with no tolerance.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MTypes.h>

MAYA_NAMESPACE_OPEN

// An RGBA colour of floats.
class MColor
{
public:
    MColor() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
    MColor(float rr, float gg, float bb = 0.0, float aa = 1.0) : r(rr), g(gg), b(bb), a(aa) {}

    bool operator==(const MColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const MColor& o) const { return !(*this == o); }

    float r;
    float g;
    float b;
    float a;
};

MAYA_NAMESPACE_CLOSE
