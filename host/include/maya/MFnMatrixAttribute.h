/*
 * Creates matrix-valued attributes and sets their defaults, with an enum that picks the precision
 * and one setDefault overload for the double matrix class and one for the float one.
 */
#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MFnAttribute.h>
#include <maya/MMatrix.h>
#include <maya/MFloatMatrix.h>

MAYA_NAMESPACE_OPEN

class MFnMatrixAttribute : public MFnAttribute
{
public:
    enum Type
    {
        kFloat,
        kDouble
    };

    MFnMatrixAttribute();
    MFnMatrixAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    MFnMatrixAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    ~MFnMatrixAttribute() override;
    MFn::Type type() const override;

    /* matrixType comes before ReturnStatus, so a caller that wants the status must name the
       precision too. */
    MObject create(const MString& fullName, const MString& briefName, Type matrixType = kDouble,
                   MStatus* ReturnStatus = NULL);
    MStatus setDefault(const MMatrix& matrix);
    MStatus setDefault(const MFloatMatrix& matrix);
};

MAYA_NAMESPACE_CLOSE
