// Tree-walking evaluation of the host's MEL and the melExecute entry point.
#include <cmath>
#include <iostream>
#include <map>

#include <maya/MGlobal.h>

#include "command/CommandEngine.h"
#include "command/Mel.h"
#include "command/MelParser.h"
#include "core/HostState.h"

namespace hostimpl {

namespace {

// A runtime error; its message is shown unless the failing command showed its own.
struct MelFailure
{
    // Becomes melExecute's return value, so a failing command's own status reaches the caller.
    MStatus status;
    std::string message;
};

using Scope = std::map<std::string, MelValue>;

// Variables declared global live here, outside the Interpreter, and so last from one melExecute
// call to the next until the reset hook clears them. A function-local static is built on first
// use, whatever the order in which other static objects are initialised.
Scope& globals()
{
    static Scope g;
    return g;
}

struct ResetMel
{
    ResetMel()
    {
        addResetHook("mel", [] {
            globals().clear();
            melOutput().clear();
        });
    }
} resetMel;

// Evaluates one script: exec walks the statements, eval computes expressions and call runs
// commands. Errors leave as MelFailure exceptions, which unwind the whole walk up to melExecute.
// The local variables end with the instance.
class Interpreter
{
public:
    explicit Interpreter(bool undoable) : m_undoable(undoable) { m_scopes.emplace_back(); }

    void run(const MelStmt& script) { exec(script); }
    const MelResult& lastResult() const { return m_last; }

private:
    bool m_undoable;
    // The innermost scope is last. The constructor adds the script's outermost one, so back() is
    // valid throughout.
    std::vector<Scope> m_scopes;
    // Result of the latest expression statement; declarations do not touch it.
    MelResult m_last;
    // Result of the latest call(), before any conversion to a MelValue.
    MelResult m_lastCall;

    [[noreturn]] static void fail(const std::string& message, MStatus st = MS::kFailure)
    {
        throw MelFailure{st, message};
    }

    // Searches from the innermost scope outwards and then the globals, so a local hides a global
    // of the same name.
    MelValue* lookup(const std::string& name)
    {
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
        {
            auto f = it->find(name);
            if (f != it->end()) return &f->second;
        }
        auto g = globals().find(name);
        return g != globals().end() ? &g->second : nullptr;
    }

    // For reads, where a missing name is an error. assign uses lookup directly because it may have
    // to declare the variable.
    MelValue& variable(const std::string& name)
    {
        MelValue* v = lookup(name);
        if (!v) fail("\"$" + name + "\" is an undeclared variable.");
        return *v;
    }

    // ---- statements

    void exec(const MelStmt& s)
    {
        switch (s.kind)
        {
        case MelStmt::Empty: break;
        case MelStmt::Expr:
        {
            const MelValue v = eval(*s.expr);
            // A call passes on the raw result in m_lastCall, because its value can say something
            // else: print leaves None but evaluates to a string value.
            const bool call = s.expr->kind == MelExpr::Command || s.expr->kind == MelExpr::Call;
            m_last = call ? m_lastCall : v.toResult();
            break;
        }
        case MelStmt::Decl: declare(s); break;
        case MelStmt::Block:
        {
            m_scopes.emplace_back();
            // Pop's destructor removes the scope on normal exit and also when a MelFailure passes
            // through, so m_scopes stays balanced.
            struct Pop { std::vector<Scope>& s; ~Pop() { s.pop_back(); } } pop{m_scopes};
            for (const auto& st : s.body) exec(*st);
            break;
        }
        case MelStmt::If:
            if (eval(*s.expr).truthy()) exec(*s.body[0]);
            else if (s.body.size() > 1) exec(*s.body[1]);
            break;
        case MelStmt::While:
            while (eval(*s.expr).truthy()) exec(*s.body[0]);
            break;
        case MelStmt::For:
            // body[1] is the initialiser and runs once, in the surrounding scope; body[0] is the
            // loop body. Without a condition the test counts as true.
            exec(*s.body[1]);
            while (!s.expr || eval(*s.expr).truthy())
            {
                exec(*s.body[0]);
                if (s.step) eval(*s.step);
            }
            break;
        case MelStmt::ForIn:
        {
            // This is a copy taken once, so changing the source array in the body does not alter
            // the iteration.
            const MelValue array = eval(*s.expr);
            if (!array.isArray()) fail("The expression in a for-in loop must be an array.");
            MelValue* loopVar = lookup(s.loopVar);
            if (!loopVar)
            {
                // An unknown loop variable is created with the array's element type. A known one
                // keeps its own type, and the elements are converted to it.
                m_scopes.back()[s.loopVar] = MelValue::ofInt(0).convertedTo(MelValue::elementType(array.type));
                loopVar = lookup(s.loopVar);
            }
            const MelValue::Type type = loopVar->type;
            for (size_t i = 0; i < array.arraySize(); ++i)
            {
                *lookup(s.loopVar) = array.element(i).convertedTo(type);
                exec(*s.body[0]);
            }
            break;
        }
        }
    }

    void declare(const MelStmt& s)
    {
        for (const MelDeclarator& d : s.decls)
        {
            if (d.isArray && s.declType == MelValue::Vector) fail("Vector arrays are not supported.");
            const MelValue::Type type = d.isArray ? MelValue::arrayTypeOf(s.declType) : s.declType;
            Scope& scope = s.global ? globals() : m_scopes.back();
            auto existing = scope.find(d.name);
            if (existing != scope.end() && existing->second.type != type)
                fail("Invalid redeclaration of variable \"$" + d.name + "\" as a different type.");
            if (d.init)
            {
                const MelValue v = eval(*d.init);
                // An array may initialise a vector; otherwise scalars and arrays do not mix.
                if (v.isArray() != d.isArray && !(type == MelValue::Vector && v.isArray()))
                    fail("Cannot convert data of type " + std::string(melTypeName(v.type)) + " to type " +
                         melTypeName(type) + ".");
                scope[d.name] = v.convertedTo(type);
            }
            else if (existing == scope.end() || !s.global)
            {
                // Without an initialiser a local is set back to its default, so "int $n;" in a
                // loop body starts at 0 on each pass, while an existing global keeps its value.
                MelValue v = d.isArray ? MelValue::emptyArray(type) : MelValue::ofInt(0).convertedTo(type);
                const int size = d.size ? eval(*d.size).asInt() : 0;
                // For $a[3] the write goes to index 2, the last element the declaration asks for.
                // A size of zero or less leaves the array empty.
                if (size > 0) v.setElement(static_cast<size_t>(size - 1), v.element(0));
                scope[d.name] = v;
            }
        }
    }

    // ---- expressions

    MelValue eval(const MelExpr& e)
    {
        switch (e.kind)
        {
        case MelExpr::Literal: return e.value;
        case MelExpr::Variable: return variable(e.name);
        case MelExpr::Index:
        {
            const MelValue base = eval(*e.kids[0]);
            const int index = eval(*e.kids[1]).asInt();
            if (!base.isArray() && base.type != MelValue::Vector) fail("Only arrays can be indexed.");
            if (index < 0) fail("Array index out of bounds.");
            return base.element(static_cast<size_t>(index));
        }
        case MelExpr::Unary:
        {
            const MelValue v = eval(*e.kids[0]);
            if (e.op == "!") return MelValue::ofInt(v.truthy() ? 0 : 1);
            if (v.type == MelValue::Int) return MelValue::ofInt(-v.i);
            if (v.type == MelValue::Vector) return MelValue::ofVector(-v.v[0], -v.v[1], -v.v[2]);
            return MelValue::ofFloat(-v.asDouble());
        }
        case MelExpr::Binary:
        {
            // && and || cannot go through binary(), which gets both operands already evaluated.
            // Here the right side is not run when the left one decides the result.
            if (e.op == "&&") return MelValue::ofInt(eval(*e.kids[0]).truthy() && eval(*e.kids[1]).truthy());
            if (e.op == "||") return MelValue::ofInt(eval(*e.kids[0]).truthy() || eval(*e.kids[1]).truthy());
            return binary(e.op, eval(*e.kids[0]), eval(*e.kids[1]));
        }
        case MelExpr::Assign:
        {
            MelValue v = eval(*e.kids[1]);
            // For "+=" the operator passed on is "+", with the target's current value as the left
            // operand. The right side has been evaluated before that value is read.
            if (e.op != "=") v = binary(e.op.substr(0, 1), eval(*e.kids[0]), v);
            return assign(*e.kids[0], v);
        }
        case MelExpr::IncDec:
        {
            const MelValue old = eval(*e.kids[0]);
            const MelValue now = assign(*e.kids[0], binary(e.op == "++" ? "+" : "-", old, MelValue::ofInt(1)));
            return e.prefix ? now : old;
        }
        case MelExpr::ArrayLit:
        {
            std::vector<MelValue> items;
            for (const auto& k : e.kids) items.push_back(eval(*k));
            // The array takes the widest element type: string over float over int.
            MelValue::Type elem = MelValue::Int;
            // For {1, 2.5, "a"} elem goes from Int to Float to String, and once String it stays.
            // The items are evaluated beforehand because the array needs its type before the first
            // one is stored.
            for (const MelValue& it : items)
            {
                if (it.isArray()) fail("Arrays cannot hold arrays.");
                if (it.type == MelValue::String) elem = MelValue::String;
                else if (elem != MelValue::String && it.type != MelValue::Int) elem = MelValue::Float;
            }
            MelValue r = MelValue::emptyArray(MelValue::arrayTypeOf(elem));
            for (size_t i = 0; i < items.size(); ++i) r.setElement(i, items[i]);
            return r;
        }
        case MelExpr::VectorLit:
            return MelValue::ofVector(eval(*e.kids[0]).asDouble(), eval(*e.kids[1]).asDouble(),
                                      eval(*e.kids[2]).asDouble());
        case MelExpr::Call:
        {
            std::vector<MelValue> args;
            for (const auto& k : e.kids) args.push_back(eval(*k));
            return call(e.name, args);
        }
        case MelExpr::Command:
        {
            std::vector<MelValue> args;
            for (const MelWord& w : e.words) args.push_back(w.expr ? eval(*w.expr) : MelValue::ofString(w.raw));
            return call(e.name, args);
        }
        }
        return MelValue();
    }

    // Returns the value as stored, after conversion to the variable's type. In "$a = $b = 2.5"
    // with an int $b, $a therefore receives $b's converted value and not 2.5.
    MelValue assign(const MelExpr& target, const MelValue& v)
    {
        if (target.kind == MelExpr::Variable)
        {
            MelValue* var = lookup(target.name);
            if (!var)
            {
                // MEL declares a variable on its first assignment, with the value's type.
                m_scopes.back()[target.name] = v;
                return v;
            }
            if (var->isArray() != v.isArray() && !(var->type == MelValue::Vector && v.isArray()))
                fail("Cannot convert data of type " + std::string(melTypeName(v.type)) + " to type " +
                     melTypeName(var->type) + ".");
            *var = v.convertedTo(var->type);
            return *var;
        }
        // $a[i] = v
        const MelExpr& base = *target.kids[0];
        if (base.kind != MelExpr::Variable) fail("Only variables can be assigned.");
        const int index = eval(*target.kids[1]).asInt();
        if (index < 0) fail("Array index out of bounds.");
        MelValue* var = lookup(base.name);
        if (!var)
        {
            // Assigning to an element of an unknown name creates the array first, with its element
            // type taken from the value.
            m_scopes.back()[base.name] = MelValue::emptyArray(MelValue::arrayTypeOf(v.type));
            var = lookup(base.name);
        }
        if (!var->isArray() && var->type != MelValue::Vector) fail("Only arrays can be indexed.");
        if (v.isArray()) fail("Cannot assign an array to an array element.");
        var->setElement(static_cast<size_t>(index), v);
        return var->element(static_cast<size_t>(index));
    }

    // Operand types are tried in a fixed order: arrays are refused, then come strings, vectors,
    // two ints and last floats. Mixed operands take the first case that fits, so 7 / 2 is 3 but 7
    // / 2.0 is 3.5.
    static MelValue binary(const std::string& op, const MelValue& a, const MelValue& b)
    {
        if (a.isArray() || b.isArray()) fail("Arrays cannot be used with \"" + op + "\".");
        const bool str = a.type == MelValue::String || b.type == MelValue::String;
        if (op == "+" && str) return MelValue::ofString(a.asString() + b.asString());
        if (op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=")
        {
            int c;
            // If either side is a string, both compare as text, so "10" < 9 is true because '1'
            // sorts before '9'.
            if (str)
            {
                const std::string x = a.asString(), y = b.asString();
                c = x < y ? -1 : (x > y ? 1 : 0);
            }
            else if (a.type == MelValue::Vector || b.type == MelValue::Vector)
            {
                const MelValue x = a.convertedTo(MelValue::Vector), y = b.convertedTo(MelValue::Vector);
                c = (x.v[0] == y.v[0] && x.v[1] == y.v[1] && x.v[2] == y.v[2]) ? 0 : 1;
            }
            else
            {
                const double x = a.asDouble(), y = b.asDouble();
                c = x < y ? -1 : (x > y ? 1 : 0);
            }
            const bool r = op == "==" ? c == 0 : op == "!=" ? c != 0 : op == "<" ? c < 0 : op == ">" ? c > 0
                         : op == "<=" ? c <= 0 : c >= 0;
            return MelValue::ofInt(r ? 1 : 0);
        }
        if (str) fail("Strings cannot be used with \"" + op + "\".");
        if (a.type == MelValue::Vector || b.type == MelValue::Vector)
        {
            const MelValue x = a.convertedTo(MelValue::Vector), y = b.convertedTo(MelValue::Vector);
            // Vector times vector is the dot product, a float: (1, 2, 3) times (4, 5, 6) is 4 + 10
            // + 18 = 32. With a scalar on one side, the loop below multiplies per component.
            if (op == "*" && a.type == MelValue::Vector && b.type == MelValue::Vector)
                return MelValue::ofFloat(x.v[0] * y.v[0] + x.v[1] * y.v[1] + x.v[2] * y.v[2]);
            MelValue r = MelValue::ofVector(0, 0, 0);
            for (int k = 0; k < 3; ++k)
            {
                if (op == "+") r.v[k] = x.v[k] + y.v[k];
                else if (op == "-") r.v[k] = x.v[k] - y.v[k];
                else if (op == "*") r.v[k] = x.v[k] * y.v[k];
                else if (op == "/") r.v[k] = x.v[k] / y.v[k];
                else fail("Vectors cannot be used with \"" + op + "\".");
            }
            return r;
        }
        if (a.type == MelValue::Int && b.type == MelValue::Int)
        {
            // Integer division by zero is undefined in C++, so it has to end in a MEL error before
            // the operators run.
            if ((op == "/" || op == "%") && b.i == 0) fail("Divide by zero.");
            if (op == "+") return MelValue::ofInt(a.i + b.i);
            if (op == "-") return MelValue::ofInt(a.i - b.i);
            if (op == "*") return MelValue::ofInt(a.i * b.i);
            if (op == "/") return MelValue::ofInt(a.i / b.i);
            return MelValue::ofInt(a.i % b.i);
        }
        const double x = a.asDouble(), y = b.asDouble();
        if (op == "+") return MelValue::ofFloat(x + y);
        if (op == "-") return MelValue::ofFloat(x - y);
        if (op == "*") return MelValue::ofFloat(x * y);
        if (op == "/") return MelValue::ofFloat(x / y);
        return MelValue::ofFloat(std::fmod(x, y));
    }

    // print and size are handled here; other names go to runCommand. Each path that returns sets
    // m_lastCall first, because exec reads it right after the call.
    MelValue call(const std::string& name, const std::vector<MelValue>& args)
    {
        // print and size look at the value's type, which command words don't carry.
        if ((name == "print" || name == "size") && args.size() != 1)
            fail("Wrong number of arguments on call to " + name + ".");
        if (name == "print")
        {
            const MelValue& v = args[0];
            // An array prints one element per line and a vector ends its line; other values get no
            // line break, so a script has to add its own.
            if (v.isArray())
                for (size_t i = 0; i < v.arraySize(); ++i) melPrint(v.element(i).asString() + "\n");
            else if (v.type == MelValue::Vector)
                melPrint(v.asString() + "\n");
            else
                melPrint(v.asString());
            m_lastCall = MelResult();
            return MelValue::ofString("");
        }
        if (name == "size")
        {
            // For a value that is not an array this is the length of its text: size("abc") is 3.
            const MelValue r = MelValue::ofInt(static_cast<int>(
                args[0].isArray() ? args[0].arraySize() : args[0].asString().size()));
            m_lastCall = r.toResult();
            return r;
        }
        std::vector<std::string> words;
        for (const MelValue& a : args) a.appendWords(words);
        MelResult result;
        const MStatus st = runCommand(name, words, m_undoable, result);
        if (!st) throw MelFailure{st, std::string()};
        m_lastCall = result;
        return MelValue::fromResult(result);
    }
};

} // namespace

std::string& melOutput()
{
    static std::string out;
    return out;
}

void melPrint(const std::string& text)
{
    melOutput() += text;
    if (echo()) std::cout << text << std::flush;
}

MStatus melExecute(const std::string& source, bool display, bool undoable, MelResult* result)
{
    journal("mel " + source + (display ? " [display]" : "") + (undoable ? " [undo]" : ""));
    if (display && echo()) std::cout << source << std::endl;
    // Cleared up front, so both failure returns leave an empty result and not a value from an
    // earlier call.
    if (result) *result = MelResult();
    MelStmtPtr script;
    try
    {
        // Parsing finishes before anything runs, so a syntax error in the last line means that no
        // statement has taken effect.
        script = melParse(source);
    }
    catch (const MelSyntaxError& e)
    {
        MGlobal::displayError(MString("line ") + MString(std::to_string(e.line).c_str()) + ": " + e.what());
        return MS::kFailure;
    }
    Interpreter interp(undoable);
    try
    {
        interp.run(*script);
    }
    catch (const MelFailure& f)
    {
        if (!f.message.empty()) MGlobal::displayError(f.message.c_str());
        // Nothing is rolled back here: globals already set and commands already run keep their
        // effects.
        return f.status;
    }
    if (result) *result = interp.lastResult();
    return MS::kSuccess;
}

} // namespace hostimpl
