#pragma once
// Viewport 2.0 shaders: the stock shaders the renderer offers and the instances handed to render items.
#include <maya/MApiNamespace.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <map>
#include <string>
#include <vector>

MAYA_NAMESPACE_OPEN

namespace MHWRender {

class MShaderInstance
{
public:
    // Called before and after the shader draws (the stand-in draws in software and calls neither).
    typedef void (*DrawCallback)(MDrawContext& context, const MRenderItemList& renderItemList,
                                 MShaderInstance* shaderInstance);

    enum ParameterType
    {
        kInvalid,
        kBoolean,
        kInteger,
        kFloat,
        kFloat2,
        kFloat3,
        kFloat4,
        kFloat4x4Row,
        kFloat4x4Col,
        kTexture1,
        kTexture2,
        kTexture3,
        kTextureCube,
        kSampler
    };

    MStatus setParameter(const MString& parameterName, bool value);
    MStatus setParameter(const MString& parameterName, int value);
    MStatus setParameter(const MString& parameterName, float value);
    MStatus setParameter(const MString& parameterName, const float* value);
    MStatus setParameter(const MString& parameterName, const MFloatVector& value);
    MStatus setParameter(const MString& parameterName, const MMatrix& value);
    MStatus setParameter(const MString& parameterName, const MFloatMatrix& value);

    void parameterList(MStringArray& list) const;
    ParameterType parameterType(const MString& parameterName) const;

    bool isTransparent() const;
    MStatus setIsTransparent(bool value);

    MShaderInstance* clone() const;

    // Host side.
    int hostStockShader() const { return m_stock; }
    // The float values of a parameter (empty when it has none).
    std::vector<float> hostParameter(const std::string& name) const;
    // The vertex streams the shader reads.
    bool hostReadsColor() const;
    bool hostReadsNormal() const;
    MShaderInstance(int stockShader);
    ~MShaderInstance();

private:
    struct Param
    {
        ParameterType type;
        std::vector<float> values;
    };
    int m_stock;
    bool m_transparent = false;
    std::map<std::string, Param> m_params;
    MStatus set(const MString& name, ParameterType type, const float* v, int n);
};

class MShaderManager
{
public:
    // The stock shaders. The values are the stand-in's own; the colour-per-vertex solid shader is 18.
    enum MStockShader
    {
        k3dSolidShader = 0,
        k3dBlinnShader,
        k3dDefaultMaterialShader,
        k3dSolidTextureShader,
        k3dFatPointShader,
        k3dColorLookupFatPointShader,
        k3dCPVFatPointShader,
        k3dThickLineShader,
        k3dCPVThickLineShader,
        k3dDashLineShader,
        k3dCPVDashLineShader,
        k3dThickDashLineShader,
        k3dCPVThickDashLineShader,
        k3dStippleShader,
        k3dShadowerShader,
        k3dDepthShader,
        k3dIntegerNumericShader,
        k3dFloatNumericShader,
        k3dCPVSolidShader,
        k3dFloat2NumericShader,
        k3dFloat3NumericShader,
        k3dPointVectorShader,
        k3dStockShaderCount
    };

    MShaderInstance* getStockShader(MStockShader shaderId, MShaderInstance::DrawCallback preCb = NULL,
                                    MShaderInstance::DrawCallback postCb = NULL) const;
    void releaseShader(MShaderInstance* shader) const;

    // Host side: the renderer owns the one manager.
    MShaderManager();
    ~MShaderManager();
    MShaderManager(const MShaderManager&) = delete;
    MShaderManager& operator=(const MShaderManager&) = delete;
};

} // namespace MHWRender

MAYA_NAMESPACE_CLOSE
