#pragma once
// Tokens and syntax tree of the host's MEL, and the recursive-descent parser that builds it.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "command/MelValue.h"

namespace hostimpl {

struct MelToken
{
    enum Kind { End, Ident, Var, Int, Float, String, Punct };
    Kind kind = End;
    std::string text;   // identifier, variable name without '$', unescaped string, operator
    size_t begin = 0;   // source range
    size_t end = 0;
    bool spaceBefore = false;
    int line = 1;
};

// A syntax error, with the line it was found on.
struct MelSyntaxError : std::runtime_error
{
    MelSyntaxError(const std::string& what, int line) : std::runtime_error(what), line(line) {}
    int line;
};

std::vector<MelToken> melTokenize(const std::string& source);

struct MelExpr;
using MelExprPtr = std::unique_ptr<MelExpr>;

// One word of a command-syntax call: text as typed, or a value ($var, (expr), `cmd`, "string").
struct MelWord
{
    std::string raw;
    MelExprPtr expr;  // null for a raw word
};

struct MelExpr
{
    enum Kind
    {
        Literal,   // value
        Variable,  // name
        Index,     // kids[0][kids[1]]
        Unary,     // op kids[0]: "-", "!"
        Binary,    // kids[0] op kids[1]
        Assign,    // kids[0] op kids[1]: "=", "+=", "-=", "*=", "/="
        IncDec,    // op ("++"/"--") on kids[0]; prefix says whether the new value is the result
        Call,      // name(kids...)
        Command,   // name words... (command syntax)
        ArrayLit,  // {kids...}
        VectorLit  // <<kids...>>
    };
    Kind kind = Literal;
    MelValue value;
    std::string name;
    std::string op;
    bool prefix = false;
    std::vector<MelExprPtr> kids;
    std::vector<MelWord> words;
    int line = 1;
};

struct MelStmt;
using MelStmtPtr = std::unique_ptr<MelStmt>;

struct MelDeclarator
{
    std::string name;
    bool isArray = false;
    MelExprPtr size;  // int $a[3]: starts with three elements
    MelExprPtr init;
};

struct MelStmt
{
    enum Kind { Expr, Decl, Block, If, For, ForIn, While, Empty };
    Kind kind = Empty;
    int line = 1;
    MelExprPtr expr;                   // Expr; If/While/For condition; ForIn array
    MelValue::Type declType = MelValue::Int;
    bool global = false;
    std::vector<MelDeclarator> decls;  // Decl
    std::vector<MelStmtPtr> body;      // Block statements; If: then, else; loops: body
    MelExprPtr step;                   // For (body[1] holds its init statement)
    std::string loopVar;               // ForIn
};

// Parses a whole script into a block. Throws MelSyntaxError.
MelStmtPtr melParse(const std::string& source);

} // namespace hostimpl
