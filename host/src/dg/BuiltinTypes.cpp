// The host's own node types: transform, mesh, camera and shadingEngine.
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>

#include "dg/Dg.h"
#include "plugin/Registry.h"

namespace hostimpl {

namespace {

std::shared_ptr<AttrImpl> A(const MObject& o) { return attrOf(o); }

// Turns storable off after creation, so the mesh attributes built here are not saved with the
// scene.
std::shared_ptr<AttrImpl> typed(const char* l, const char* s, MFnData::Type t)
{
    MFnTypedAttribute fn;
    auto a = A(fn.create(l, s, t));
    a->storable = false;
    return a;
}

// Adds a node type under a name not yet registered; a second call with the same name returns early
// and changes nothing. The attribute objects are shared, not copied, so a flag changed on one
// shows up in every type that lists it. Each pair in affects is ordered source first, then the
// attribute it dirties.
void registerBuiltinType(const char* name, unsigned id, const std::vector<std::shared_ptr<AttrImpl>>& attrs,
                     const std::vector<std::pair<std::shared_ptr<AttrImpl>, std::shared_ptr<AttrImpl>>>& affects)
{
    auto& reg = Registry::get();
    if (reg.nodeType(name)) return;
    auto info = std::make_shared<NodeTypeInfo>();
    info->name = name;
    info->id = MTypeId(id);
    info->plugin = "";
    for (const auto& a : attrs) info->attributes.push_back(a->object());
    for (const auto& p : affects) info->affects.push_back({p.first->object(), p.second->object()});
    reg.nodeTypes.push_back(info);
}

} // namespace

// Builds the shared attributes and registers the node types on the first call; later calls return
// the same object. The static initialiser guarantees one run, and the object is never deleted, so
// references to it stay valid while other statics are destroyed at exit.
BuiltinAttrs& builtinAttrs()
{
    static BuiltinAttrs* b = [] {
        auto* x = new BuiltinAttrs;
        MFnMessageAttribute msg;
        x->message = A(msg.create("message", "msg"));
        MFnNumericAttribute num;
        x->translate = A(makeNumericAttr("translate", "t", MFnNumericData::k3Double, 0, "XYZ"));
        x->rotate = A(makeNumericAttr("rotate", "r", MFnNumericData::k3Double, 0, "XYZ"));
        x->rotate->isAngle = true;
        // The angle flag is held per attribute, so the X, Y and Z children need it as well as the
        // parent.
        for (auto& c : x->rotate->children) c->isAngle = true;
        x->scale = A(makeNumericAttr("scale", "s", MFnNumericData::k3Double, 0, "XYZ"));
        // makeNumericAttr was given 0 as the default, and a scale of 0 would flatten the object,
        // so all three components are raised to 1.
        for (int c = 0; c < 3; ++c) x->scale->defaults[c] = 1.0;
        for (auto& a : {x->translate, x->rotate, x->scale}) a->keyable = true;
        x->visibility = A(num.create("visibility", "v", MFnNumericData::kBoolean, 1));
        x->intermediateObject = A(num.create("intermediateObject", "io", MFnNumericData::kBoolean, 0));
        MFnMatrixAttribute mat;
        x->matrix = A(mat.create("matrix", "m"));
        // Not writable, so the matrix can be read or used as a source but not as the destination
        // of a connection.
        x->matrix->writable = false;
        x->worldMatrix = A(mat.create("worldMatrix", "wm"));
        x->worldMatrix->array = true;
        x->worldMatrix->writable = false;
        x->instObjGroups = A(msg.create("instObjGroups", "iog"));
        x->instObjGroups->array = true;
        x->inMesh = typed("inMesh", "i", MFnData::kMesh);
        x->outMesh = typed("outMesh", "o", MFnData::kMesh);
        x->worldMesh = typed("worldMesh", "w", MFnData::kMesh);
        x->worldMesh->array = true;
        x->worldMesh->writable = false;
        x->dagSetMembers = A(msg.create("dagSetMembers", "dsm"));
        x->dagSetMembers->array = true;
        // With indices that carry no meaning, members can be connected at the next free element,
        // and kDelete drops the element again when its connection is broken.
        x->dagSetMembers->indexMatters = false;
        x->dagSetMembers->disconnectBehavior = MFnAttribute::kDelete;

        // The common base for transform, mesh and camera. Each of them copies this list before
        // adding its own attributes, so the additions stay separate while the base attribute
        // objects are shared.
        const std::vector<std::shared_ptr<AttrImpl>> dag = {x->message, x->visibility, x->intermediateObject,
                                                            x->matrix, x->worldMatrix, x->instObjGroups};
        auto transform = dag;
        transform.insert(transform.end(), {x->translate, x->rotate, x->scale});
        registerBuiltinType("transform", 0x5846524d, transform, {});
        auto mesh = dag;
        mesh.insert(mesh.end(), {x->inMesh, x->outMesh, x->worldMesh});
        // A change to inMesh dirties both outMesh and worldMesh, while a change to worldMatrix
        // dirties worldMesh alone, since outMesh does not depend on placement.
        registerBuiltinType("mesh", 0x444d5348, mesh,
                        {{x->inMesh, x->outMesh}, {x->inMesh, x->worldMesh}, {x->outMesh, x->worldMesh},
                         {x->worldMatrix, x->worldMesh}});
        registerBuiltinType("shadingEngine", 0x5345474e, {x->message, x->dagSetMembers}, {});
        // A camera shape with Maya's defaults: 35 mm lens on a 36 x 24 mm film back (inches),
        // perspective unless orthographic is set.
        auto camera = dag;
        // Creates a double attribute and appends it to the camera list, so every call must come
        // before the camera type is registered below.
        auto dbl = [&](const char* l, const char* s, double def) {
            auto a = A(num.create(l, s, MFnNumericData::kDouble, def));
            camera.push_back(a);
            return a;
        };
        dbl("focalLength", "fl", 35.0);
        // Film backs are in inches while the lens is in millimetres: 1.41732 x 25.4 is about 36
        // mm, and 0.94488 x 25.4 about 24 mm.
        dbl("horizontalFilmAperture", "hfa", 1.41732);
        dbl("verticalFilmAperture", "vfa", 0.94488);
        // The short name "o" is also used by outMesh; the two do not clash because no type lists
        // both.
        camera.push_back(A(num.create("orthographic", "o", MFnNumericData::kBoolean, 0)));
        dbl("orthographicWidth", "ow", 30.0);
        dbl("nearClipPlane", "ncp", 0.1);
        dbl("farClipPlane", "fcp", 10000.0);
        dbl("centerOfInterest", "coi", 5.0);
        auto pivot = A(makeNumericAttr("tumblePivot", "tp", MFnNumericData::k3Double, 0, "XYZ"));
        camera.push_back(pivot);
        registerBuiltinType("camera", 0x4443414d, camera, {});
        return x;
    }();
    return *b;
}

namespace {
struct RegisterBuiltinTypes
{
    // Runs during static initialisation, so the types are registered even if no other code asks
    // for the attributes. If something calls builtinAttrs() earlier, this call finds the work
    // done.
    RegisterBuiltinTypes() { builtinAttrs(); }
} registerBuiltinTypes;
} // namespace

} // namespace hostimpl
