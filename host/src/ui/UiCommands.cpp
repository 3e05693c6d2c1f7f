// The host's MEL commands for tools and views: setToolTo, currentCtx, contextInfo, tumbleCtx,
// getPanel, modelEditor, camera, and the host's own hostView and hostMouse.
#include <maya/MArgDatabase.h>
#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

#include <cmath>

#include "command/Builtins.h"
#include "core/HostState.h"
#include "dg/Dg.h"
#include "ui/Contexts.h"
#include "ui/MouseDriver.h"
#include "ui/QtHost.h"
#include "ui/Views.h"

namespace hostimpl {

namespace {

// Shows the error as "command: text" and returns the code, so that a caller can report and leave
// in one statement.
MStatus fail(const std::string& cmd, const std::string& text, MStatus::MStatusCode code = MS::kInvalidParameter)
{
    MGlobal::displayError(MString((cmd + ": " + text).c_str()));
    return code;
}

// Gives an empty string when there is no object at that index, so callers need no length check of
// their own.
std::string object(const MArgDatabase& db, unsigned i = 0)
{
    MStringArray o;
    db.getObjects(o);
    return i < o.length() ? std::string(o[i].asChar()) : std::string();
}

MStatus setToolToCmd(BuiltinCall& call)
{
    // Reads the raw arguments without a syntax, so a flag would be counted and taken as a context
    // name.
    if (call.args.size() != 1) return fail("setToolTo", "Give one context name.");
    return setToolTo(call.args[0]);
}

MStatus currentCtxCmd(BuiltinCall& call)
{
    call.result = stringResult(currentToolName());
    return MS::kSuccess;
}

// contextInfo -exists name; contextInfo -class name.
MStatus contextInfoCmd(BuiltinCall& call)
{
    MSyntax s;
    s.addFlag("-ex", "-exists");
    s.addFlag("-c", "-class");
    s.setObjectType(MSyntax::kStringObjects, 1, 1);
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, s, db); !st) return st;
    const std::string name = object(db);
    // Null for the host's own tools, which have no record; they are recognised by isHostTool
    // instead.
    ContextRecord* rec = findContext(name);
    // An unknown name is a valid question here and answers 0, whereas -class below fails on it.
    // With both flags given, -exists wins.
    if (db.isFlagSet("-ex"))
    {
        call.result = intResult(rec || isHostTool(name) ? 1 : 0);
        return MS::kSuccess;
    }
    if (db.isFlagSet("-c"))
    {
        if (!rec && !isHostTool(name)) return fail("contextInfo", "Context " + name + " does not exist.");
        MString cls;
        if (rec) rec->context->getClassName(cls);
        // A plug-in context reports what its getClassName returns, which is an empty string if it
        // does not override it. A host tool has no class to ask, so its own name is returned.
        call.result = stringResult(rec ? cls.asChar() : name);
        return MS::kSuccess;
    }
    return fail("contextInfo", "Give -exists or -class.");
}

// tumbleCtx -e -localTumble 0|1 tumbleContext; -q -localTumble.
MStatus tumbleCtxCmd(BuiltinCall& call)
{
    MSyntax s;
    s.addFlag("-lt", "-localTumble", MSyntax::kLong);
    s.enableEdit();
    s.enableQuery();
    s.setObjectType(MSyntax::kStringObjects, 1, 1);
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, s, db); !st) return st;
    const std::string name = object(db);
    if (name != "tumbleContext") return fail("tumbleCtx", "Object '" + name + "' not found.");
    // Any query returns the local tumble value, whether or not -localTumble was named. It comes
    // before the edit branch, so a query never changes the setting.
    if (db.isQuery())
    {
        call.result = intResult(tumbleLocal());
        return MS::kSuccess;
    }
    if (db.isFlagSet("-lt"))
    {
        int v = 0;
        if (MStatus st = db.getFlagArgument("-lt", 0, v); !st) return st;
        // tumbleLocal returns a reference, so this assignment changes the shared setting itself.
        tumbleLocal() = v;
        journal("tumbleCtx localTumble " + std::to_string(v));
    }
    return MS::kSuccess;
}

// getPanel -withFocus; getPanel -typeOf panel. The host has one model panel; batch mode none.
MStatus getPanelCmd(BuiltinCall& call)
{
    MSyntax s;
    s.addFlag("-wf", "-withFocus");
    s.addFlag("-to", "-typeOf", MSyntax::kString);
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, s, db); !st) return st;
    if (db.isFlagSet("-wf"))
    {
        // Having no panel in batch mode is not an error for this flag: the result is an empty
        // string. Asking for the type of a panel does fail there.
        call.result = stringResult(ui::batchMode() ? "" : ui::kModelPanel);
        return MS::kSuccess;
    }
    if (db.isFlagSet("-to"))
    {
        MString panel;
        db.getFlagArgument("-to", 0, panel);
        if (ui::batchMode() || panel != ui::kModelPanel)
            return fail("getPanel", std::string("Object '") + panel.asChar() + "' not found.");
        call.result = stringResult("modelPanel");
        return MS::kSuccess;
    }
    return fail("getPanel", "Give -withFocus or -typeOf.");
}

// The view camera's transform, as modelEditor -q -camera names it.
MelResult viewCameraName()
{
    NodeImpl* shape = ui::viewCamera();
    // The parent link is weak, so p holds the transform alive while its name is read. A camera
    // shape without a parent falls back to its own name, and no camera at all gives an empty
    // string.
    auto p = shape ? shape->parent.lock() : nullptr;
    NodeImpl* t = p ? p.get() : shape;
    return stringResult(t ? t->name : "");
}

// Shared by modelEditor and hostView; cmd serves only to label the error message.
MStatus lookThrough(const char* cmd, const MArgDatabase& db, const char* flag)
{
    MString cam;
    db.getFlagArgument(flag, 0, cam);
    if (!ui::setViewCamera(cam.asChar())) return fail(cmd, std::string("Camera '") + cam.asChar() + "' not found.");
    return MS::kSuccess;
}

// modelEditor -q -camera panel: the camera's transform; modelEditor -e -camera cam panel.
MStatus modelEditorCmd(BuiltinCall& call)
{
    MSyntax s;
    s.addFlag("-cam", "-camera", MSyntax::kString);
    s.enableEdit();
    s.enableQuery();
    s.setObjectType(MSyntax::kStringObjects, 1, 1);
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, s, db); !st) return st;
    const std::string panel = object(db);
    if (ui::batchMode() || panel != ui::kModelPanel) return fail("modelEditor", "Object '" + panel + "' not found.");
    // Without -camera there is nothing to do, and the call succeeds with no result set, in query
    // mode too.
    if (!db.isFlagSet("-cam")) return MS::kSuccess;
    if (db.isQuery())
    {
        call.result = viewCameraName();
        return MS::kSuccess;
    }
    // Reached for every call that is not a query, so -edit is accepted but not required.
    return lookThrough("modelEditor", db, "-cam");
}

// camera [-n name] [-focalLength mm] [-horizontalFieldOfView degrees] [-orthographic bool]
// [-orthographicWidth w]: a camera shape under a new transform; returns both names.
MStatus cameraCmd(BuiltinCall& call)
{
    MSyntax s;
    s.addFlag("-n", "-name", MSyntax::kString);
    s.addFlag("-fl", "-focalLength", MSyntax::kDouble);
    s.addFlag("-hfv", "-horizontalFieldOfView", MSyntax::kDouble);
    s.addFlag("-o", "-orthographic", MSyntax::kBoolean);
    s.addFlag("-ow", "-orthographicWidth", MSyntax::kDouble);
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, s, db); !st) return st;
    // These defaults hold for flags that were not given: the status of the reads below is ignored,
    // and the range checks further down run on whatever value results.
    double fl = 35.0, ow = 30.0, hfv = 0.0;
    bool ortho = false;
    db.getFlagArgument("-fl", 0, fl);
    db.getFlagArgument("-ow", 0, ow);
    db.getFlagArgument("-o", 0, ortho);
    const double hfa = 1.41732;
    if (db.isFlagSet("-hfv"))
    {
        db.getFlagArgument("-hfv", 0, hfv);
        // Written as a negated range so that NaN is refused as well. The open ends matter: at 0
        // the tangent below is 0 and the division has no finite result.
        if (!(hfv > 0.0 && hfv < 180.0)) return fail("camera", "The angle of view must lie between 0 and 180 degrees.");
        // Focal length is half the aperture width in millimetres divided by the tangent of half
        // the angle. For 90 degrees that is 0.5 * 1.41732 * 25.4 / tan(45°), about 18 mm. The
        // result replaces any -focalLength given in the same call.
        fl = 0.5 * hfa * 25.4 / std::tan(0.5 * hfv * M_PI / 180.0);
    }
    if (!(fl > 0.0)) return fail("camera", "The focal length must be above 0.");
    if (!(ow > 0.0)) return fail("camera", "The orthographic width must be above 0.");
    MString name("camera#");
    db.getFlagArgument("-n", 0, name);
    // Nodes are made only after all arguments have passed their checks, so a refused call adds
    // nothing to the scene.
    auto t = makeNode("transform");
    auto c = makeNode("camera");
    if (!t || !c) return MS::kFailure;
    addToScene(t, name.asChar());
    // The transform must be added first: the shape's name is built from t->name as it stands after
    // that call, and t is passed along as the parent.
    addToScene(c, t->name + "Shape", t);
    auto set = [&](const char* attr, double v) {
        // Finds the attribute on the camera type, then its value slot through the type's root
        // index. The result of find is used unchecked, so attr must be an attribute the camera
        // type has.
        AttrImpl* a = c->type->find(attr);
        setNum(*a, c->values[c->type->rootIndex.at(a)], 0, v);
    };
    set("focalLength", fl);
    set("orthographic", ortho ? 1.0 : 0.0);
    set("orthographicWidth", ow);
    // Shared by both closures below: undo stores in it what it deleted, and redo restores from it.
    // Redo therefore brings back the nodes of the last undo and relies on that undo having run.
    auto d = std::make_shared<DeletedNodes>();
    call.undo = [t, d] { *d = deleteNodes(t, false); };
    call.redo = [d] { restoreNodes(*d); };
    // The names are read back from the nodes rather than from the -name argument, so the caller
    // gets those actually in use.
    call.result = stringsResult({t->name, c->name});
    return MS::kSuccess;
}

// hostView -size w h | -camera name, and their queries: the host's view port and camera.
MStatus hostViewCmd(BuiltinCall& call)
{
    MSyntax s;
    s.addFlag("-s", "-size", MSyntax::kLong, MSyntax::kLong);
    s.addFlag("-c", "-camera", MSyntax::kString);
    s.enableQuery();
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, s, db); !st) return st;
    if (db.isQuery())
    {
        // A query answers one flag only: with both given, -size wins, and with neither the call
        // succeeds with no result set.
        if (db.isFlagSet("-s"))
        {
            MelResult r;
            r.kind = MelResult::IntArray;
            r.ints = {ui::portWidth(), ui::portHeight()};
            call.result = r;
        }
        else if (db.isFlagSet("-c"))
            call.result = viewCameraName();
        return MS::kSuccess;
    }
    if (db.isFlagSet("-s"))
    {
        int w = 0, h = 0;
        db.getFlagArgument("-s", 0, w);
        db.getFlagArgument("-s", 1, h);
        if (!ui::setPortSize(w, h)) return fail("hostView", "The port size must be between 1 and 16384 pixels.");
        // Reached only once the new size has been accepted, so a refused size leaves no journal
        // entry.
        journal("hostView size " + std::to_string(w) + " " + std::to_string(h));
    }
    // -size and -camera may come in one call; the size is applied first, and the camera lookup
    // then decides the status.
    if (db.isFlagSet("-c")) return lookThrough("hostView", db, "-c");
    return MS::kSuccess;
}

// hostMouse -press|-drag|-release|-move x y [-button left|middle|right] [-shift] [-ctrl]:
// one mouse event in the view for the current tool. Returns 1 when the tool's context took
// it with success, 0 when it failed or did not receive it.
MStatus hostMouseCmd(BuiltinCall& call)
{
    MSyntax s;
    s.addFlag("-p", "-press", MSyntax::kLong, MSyntax::kLong);
    s.addFlag("-d", "-drag", MSyntax::kLong, MSyntax::kLong);
    s.addFlag("-r", "-release", MSyntax::kLong, MSyntax::kLong);
    s.addFlag("-m", "-move", MSyntax::kLong, MSyntax::kLong);
    s.addFlag("-b", "-button", MSyntax::kString);
    s.addFlag("-sh", "-shift");
    s.addFlag("-ctl", "-ctrl");
    MArgDatabase db;
    if (MStatus st = parseBuiltinArgs(call, s, db); !st) return st;
    ui::MouseInput in;
    const char* flag = nullptr;
    int given = 0;
    // Pairs each event flag with its event, so the loop can count the flags and remember the one
    // to read the position from.
    const std::pair<const char*, ui::MouseEvent> kinds[] = {{"-p", ui::MouseEvent::Press},
                                                            {"-d", ui::MouseEvent::Drag},
                                                            {"-r", ui::MouseEvent::Release},
                                                            {"-m", ui::MouseEvent::Move}};
    for (const auto& k : kinds)
        if (db.isFlagSet(k.first))
        {
            ++given;
            flag = k.first;
            in.event = k.second;
        }
    // Exactly one event flag is required. This also guarantees that flag is not null where the
    // position is read.
    if (given != 1) return fail("hostMouse", "Give one of -press, -drag, -release and -move.");
    int x = 0, y = 0;
    db.getFlagArgument(flag, 0, x);
    db.getFlagArgument(flag, 1, y);
    // Checked while still int, because the casts to short would otherwise change the value without
    // notice: 40000 would become -25536.
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
        return fail("hostMouse", "The position must fit in 16 bits.");
    in.x = static_cast<short>(x);
    in.y = static_cast<short>(y);
    // Without -button the field stays None, which the mouse driver resolves itself: a press counts
    // as left, and a drag or release uses the button of the press.
    if (db.isFlagSet("-b"))
    {
        MString b;
        db.getFlagArgument("-b", 0, b);
        if (b == "left") in.button = ui::MouseButton::Left;
        else if (b == "middle") in.button = ui::MouseButton::Middle;
        else if (b == "right") in.button = ui::MouseButton::Right;
        else return fail("hostMouse", std::string("Unknown button \"") + b.asChar() + "\": left, middle or right.");
    }
    in.shift = db.isFlagSet("-sh");
    in.ctrl = db.isFlagSet("-ctl");
    bool delivered = false;
    const MStatus st = ui::deliverMouse(in, &delivered);
    // A failing handler shows up as result 0, not as a failed command, so a script can go on and
    // test the value. Both conditions are needed, since deliverMouse also returns success when no
    // context received the event.
    call.result = intResult(delivered && st ? 1 : 0);
    return MS::kSuccess;
}

// Registration runs while static objects are initialised, through a lambda whose return value
// exists only to give the constant something to hold. A new command in this group needs its own
// line here to become callable.
const bool registered = [] {
    registerBuiltin("setToolTo", setToolToCmd);
    registerBuiltin("currentCtx", currentCtxCmd);
    registerBuiltin("contextInfo", contextInfoCmd);
    registerBuiltin("tumbleCtx", tumbleCtxCmd);
    registerBuiltin("getPanel", getPanelCmd);
    registerBuiltin("modelEditor", modelEditorCmd);
    registerBuiltin("camera", cameraCmd);
    registerBuiltin("hostView", hostViewCmd);
    registerBuiltin("hostMouse", hostMouseCmd);
    return true;
}();

} // namespace

} // namespace hostimpl
