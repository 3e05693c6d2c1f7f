/*
 * Creates stock shader instances and holds their parameters in host memory as named lists of
 * floats. The constructor decides from the stock id which parameters exist, and the setParameter
 * overloads all go through set, which changes existing parameters but never adds one.
 * getStockShader and releaseShader form a counted pair, while clone makes copies outside that
 * count. The host-only getters let drawing code read the values and ask which vertex data a shader
 * uses.
 */
#include <maya/MShaderManager.h>

#include <maya/MFloatMatrix.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MStringArray.h>

#include "core/HostState.h"
#include "render/RenderState.h"

MAYA_NAMESPACE_OPEN
namespace MHWRender {

namespace {
using SM = MShaderManager;

// This list decides hostReadsColor, so a stock shader added with per-vertex colour has to be
// listed here too.
bool isCpv(int s)
{
    return s == SM::k3dCPVSolidShader || s == SM::k3dCPVFatPointShader || s == SM::k3dCPVThickLineShader ||
           s == SM::k3dCPVDashLineShader || s == SM::k3dCPVThickDashLineShader;
}
bool isLit(int s) { return s == SM::k3dBlinnShader || s == SM::k3dDefaultMaterialShader; }
// Decides which instances get a solidColor parameter; on other shaders, setting solidColor fails
// with kInvalidParameter.
bool hasSolidColor(int s)
{
    return s == SM::k3dSolidShader || s == SM::k3dFatPointShader || s == SM::k3dThickLineShader ||
           s == SM::k3dDashLineShader || s == SM::k3dThickDashLineShader || s == SM::k3dStippleShader ||
           s == SM::k3dSolidTextureShader;
}
} // namespace

MShaderInstance::MShaderInstance(int stockShader) : m_stock(stockShader)
{
    // Each stock shader offers its documented parameters with their defaults.
    if (hasSolidColor(m_stock)) m_params["solidColor"] = {kFloat4, {0.7f, 0.7f, 0.7f, 1.0f}};
    if (m_stock == SM::k3dBlinnShader)
    {
        m_params["diffuseColor"] = {kFloat4, {0.5f, 0.5f, 0.5f, 1.0f}};
        m_params["specularColor"] = {kFloat3, {0.5f, 0.5f, 0.5f}};
    }
    if (m_stock == SM::k3dFatPointShader || m_stock == SM::k3dCPVFatPointShader ||
        m_stock == SM::k3dColorLookupFatPointShader)
        m_params["pointSize"] = {kFloat2, {4.0f, 4.0f}};
    if (m_stock == SM::k3dThickLineShader || m_stock == SM::k3dCPVThickLineShader ||
        m_stock == SM::k3dThickDashLineShader || m_stock == SM::k3dCPVThickDashLineShader)
        m_params["lineWidth"] = {kFloat2, {1.0f, 1.0f}};
}
MShaderInstance::~MShaderInstance() = default;

// Common path of the setters: n is the number of floats in v, or -1 when the caller passed a bare
// pointer and the length must come from the parameter. Unknown names and null values are refused
// with nothing changed.
MStatus MShaderInstance::set(const MString& name, ParameterType type, const float* v, int n)
{
    auto it = m_params.find(name.asChar());
    if (it == m_params.end() || !v) return MS::kInvalidParameter;
    // A float pointer fills as many values as the parameter holds.
    if (type == kFloat4 && n < 0) n = static_cast<int>(it->second.values.size());
    else if (it->second.type != type) return MS::kInvalidParameter;
    it->second.values.assign(v, v + n);
    return MS::kSuccess;
}

MStatus MShaderInstance::setParameter(const MString& parameterName, bool value)
{
    const float f = value ? 1.0f : 0.0f;
    return set(parameterName, kBoolean, &f, 1);
}
MStatus MShaderInstance::setParameter(const MString& parameterName, int value)
{
    const float f = static_cast<float>(value);
    return set(parameterName, kInteger, &f, 1);
}
MStatus MShaderInstance::setParameter(const MString& parameterName, float value)
{
    return set(parameterName, kFloat, &value, 1);
}
MStatus MShaderInstance::setParameter(const MString& parameterName, const float* value)
{
    return set(parameterName, kFloat4, value, -1);
}
MStatus MShaderInstance::setParameter(const MString& parameterName, const MFloatVector& value)
{
    const float v[3] = {value.x, value.y, value.z};
    return set(parameterName, kFloat3, v, 3);
}
MStatus MShaderInstance::setParameter(const MString& parameterName, const MMatrix& value)
{
    float v[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) v[r * 4 + c] = static_cast<float>(value(r, c));
    return set(parameterName, kFloat4x4Row, v, 16);
}
MStatus MShaderInstance::setParameter(const MString& parameterName, const MFloatMatrix& value)
{
    float v[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) v[r * 4 + c] = value(r, c);
    return set(parameterName, kFloat4x4Row, v, 16);
}

void MShaderInstance::parameterList(MStringArray& list) const
{
    list.clear();
    for (const auto& p : m_params) list.append(MString(p.first.c_str()));
}

MShaderInstance::ParameterType MShaderInstance::parameterType(const MString& parameterName) const
{
    auto it = m_params.find(parameterName.asChar());
    return it == m_params.end() ? kInvalid : it->second.type;
}

bool MShaderInstance::isTransparent() const { return m_transparent; }
MStatus MShaderInstance::setIsTransparent(bool value)
{
    m_transparent = value;
    return MS::kSuccess;
}

// Copies the parameters and the transparency flag into a new instance that the caller owns. It is
// not counted as created, so it should be deleted directly, as handing it to releaseShader would
// record a release without a creation.
MShaderInstance* MShaderInstance::clone() const { return new MShaderInstance(*this); }

// Returns a copy of the values, or an empty vector for a name this shader does not have, so check
// the size before indexing.
std::vector<float> MShaderInstance::hostParameter(const std::string& name) const
{
    auto it = m_params.find(name);
    return it == m_params.end() ? std::vector<float>() : it->second.values;
}
bool MShaderInstance::hostReadsColor() const { return isCpv(m_stock); }
bool MShaderInstance::hostReadsNormal() const { return isLit(m_stock); }

// ---------------------------------------------------------------------------------------------

MShaderManager::MShaderManager() = default;
MShaderManager::~MShaderManager() = default;

MShaderInstance* MShaderManager::getStockShader(MStockShader shaderId, MShaderInstance::DrawCallback,
                                                 MShaderInstance::DrawCallback) const
{
    // A failure status from the fault hook, keyed by the shader id as text, makes the call return
    // null just as an unknown id does, so callers have to handle null. Neither case is counted as
    // a creation.
    if (MStatus f = hostimpl::faultFor("MShaderManager::getStockShader", std::to_string(int(shaderId))); !f)
        return nullptr;
    if (shaderId < 0 || shaderId >= k3dStockShaderCount) return nullptr;
    hostimpl::render::stockShaderCreated();
    // The caller owns the instance and gives it back through releaseShader, which keeps the
    // created and released counts in balance.
    return new MShaderInstance(shaderId);
}

// Null is ignored and not counted. The instance is deleted at once, but render items are
// unaffected because setShader gave them their own clone.
void MShaderManager::releaseShader(MShaderInstance* shader) const
{
    if (!shader) return;
    hostimpl::render::stockShaderReleased();
    delete shader;
}

} // namespace MHWRender
MAYA_NAMESPACE_CLOSE
