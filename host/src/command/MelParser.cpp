/*
 * Turns MEL source text into a tree of statements and expressions. melParse() builds a Parser,
 * whose constructor tokenizes the whole source up front; script() then reads statements until the
 * End token. Parsing is recursive descent, with m_pos as the shared cursor into the token list and
 * one method per level of binary operators. A statement that starts with a plain word may be a
 * function call or a command with bare words, so it is tried as a call first and rewound if that
 * doesn't fit. Errors leave as MelSyntaxError with a line number.
 */
#include "command/MelParser.h"

#include <cctype>
#include <cstdlib>

namespace hostimpl {

// ---------------------------------------------------------------------------------------------
// Tokens

namespace {

// The cast matters: the <cctype> functions are undefined for negative char values, which bytes of
// non-ASCII text can have where char is signed.
bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Entries must be exactly two characters long, because the tokenizer compares two source
// characters with them.
const char* const kTwoCharOps[] = {"==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=", "*=", "/=", "<<", ">>"};

} // namespace

// Each pass of the outer loop skips whitespace and comments, then reads one token at p. The list
// ends with an End token, so it is never empty, which the parser's lookahead relies on. begin and
// end index into src while text holds the processed form: "$ab" covers three characters but has
// the text ab.
std::vector<MelToken> melTokenize(const std::string& src)
{
    std::vector<MelToken> out;
    size_t p = 0;
    int line = 1;
    bool space = true;
    while (true)
    {
        // Whitespace and comments.
        while (p < src.size())
        {
            const char c = src[p];
            if (c == '\n') { ++line; ++p; space = true; }
            else if (std::isspace(static_cast<unsigned char>(c))) { ++p; space = true; }
            else if (c == '/' && p + 1 < src.size() && src[p + 1] == '/')
            {
                while (p < src.size() && src[p] != '\n') ++p;
                // p stops on the newline itself, so the first branch of this loop still counts the
                // line.
                space = true;
            }
            else if (c == '/' && p + 1 < src.size() && src[p + 1] == '*')
            {
                p += 2;
                while (p + 1 < src.size() && !(src[p] == '*' && src[p + 1] == '/'))
                    if (src[p++] == '\n') ++line;
                // An unterminated comment runs to the end of the input without an error; the clamp
                // keeps p from passing it.
                p = std::min(src.size(), p + 2);
                space = true;
            }
            else break;
        }
        MelToken t;
        t.begin = p;
        t.line = line;
        // commandWords() needs this to tell "a.b", one word, from "a b", two words. A comment
        // separates tokens just as a blank does.
        t.spaceBefore = space;
        space = false;
        if (p >= src.size())
        {
            t.end = p;
            out.push_back(t);
            return out;
        }
        const char c = src[p];
        if (identStart(c))
        {
            t.kind = MelToken::Ident;
            while (p < src.size() && identChar(src[p])) ++p;
            t.text = src.substr(t.begin, p - t.begin);
        }
        else if (c == '$' && p + 1 < src.size() && identStart(src[p + 1]))
        {
            t.kind = MelToken::Var;
            ++p;
            while (p < src.size() && identChar(src[p])) ++p;
            t.text = src.substr(t.begin + 1, p - t.begin - 1);
        }
        else if (digit(c) || (c == '.' && p + 1 < src.size() && digit(src[p + 1])))
        {
            // A dot or a complete exponent makes the number a Float: "3" is an Int, while "3.",
            // ".5" and "3e2" are Floats.
            bool isFloat = false;
            while (p < src.size() && digit(src[p])) ++p;
            if (p < src.size() && src[p] == '.')
            {
                isFloat = true;
                ++p;
                while (p < src.size() && digit(src[p])) ++p;
            }
            if (p < src.size() && (src[p] == 'e' || src[p] == 'E'))
            {
                // The exponent is scanned with q first and taken only if a digit follows. "2e-3"
                // is one Float, while "2em" gives the Int 2 and then the identifier em.
                size_t q = p + 1;
                if (q < src.size() && (src[q] == '+' || src[q] == '-')) ++q;
                if (q < src.size() && digit(src[q]))
                {
                    isFloat = true;
                    p = q;
                    while (p < src.size() && digit(src[p])) ++p;
                }
            }
            t.kind = isFloat ? MelToken::Float : MelToken::Int;
            t.text = src.substr(t.begin, p - t.begin);
        }
        else if (c == '"')
        {
            t.kind = MelToken::String;
            ++p;
            while (true)
            {
                // A string has to close on its own line; a bare newline or the end of input before
                // the closing quote is an error.
                if (p >= src.size() || src[p] == '\n') throw MelSyntaxError("Unterminated string", line);
                char ch = src[p++];
                if (ch == '"') break;
                // The character after the backslash is consumed here, so an escaped quote doesn't
                // end the string. Escapes without a case below stand for the character itself.
                if (ch == '\\' && p < src.size())
                {
                    const char e = src[p++];
                    switch (e)
                    {
                    case 'n': ch = '\n'; break;
                    case 't': ch = '\t'; break;
                    case 'r': ch = '\r'; break;
                    default: ch = e; break;
                    }
                }
                t.text += ch;
            }
        }
        else
        {
            t.kind = MelToken::Punct;
            // One character is the default, widened if a two-character operator matches, and p
            // then advances by the length chosen. Characters that no grammar rule uses become
            // Punct as well: the parser rejects them in expressions but can take them into a raw
            // command word.
            t.text = std::string(1, c);
            for (const char* op : kTwoCharOps)
                if (src.compare(p, 2, op) == 0)
                {
                    t.text = op;
                    break;
                }
            p += t.text.size();
        }
        t.end = p;
        out.push_back(t);
    }
}

// ---------------------------------------------------------------------------------------------
// Parser

namespace {

// Cursor over the token list. References from peek() and next() stay valid while parsing goes on,
// because m_toks isn't changed after construction. m_src is a reference too, so the source string
// must outlive the parser.
class Parser
{
public:
    Parser(const std::string& src) : m_src(src), m_toks(melTokenize(src)) {}

    // A stray "}" at the top level doesn't end the loop: statement() passes it down to primary(),
    // which fails on it. Each turn therefore consumes tokens or throws.
    MelStmtPtr script()
    {
        auto block = std::make_unique<MelStmt>();
        block->kind = MelStmt::Block;
        while (peek().kind != MelToken::End) block->body.push_back(statement());
        return block;
    }

private:
    const std::string& m_src;
    std::vector<MelToken> m_toks;
    size_t m_pos = 0;
    int m_backquoteDepth = 0;

    // The index is clamped to the End token, so looking ahead past the end yields End again.
    const MelToken& peek(size_t ahead = 0) const { return m_toks[std::min(m_pos + ahead, m_toks.size() - 1)]; }
    // Returns the current token and then steps past it, except on End, where the cursor stays
    // however often this is called.
    const MelToken& next()
    {
        const MelToken& t = peek();
        if (m_pos < m_toks.size() - 1) ++m_pos;
        return t;
    }
    bool isPunct(const char* op, size_t ahead = 0) const
    {
        const MelToken& t = peek(ahead);
        return t.kind == MelToken::Punct && t.text == op;
    }
    bool isIdent(const char* word) const { return peek().kind == MelToken::Ident && peek().text == word; }
    // Consumes the token only on a match, so callers can probe for optional punctuation without
    // having to undo anything.
    bool accept(const char* op)
    {
        if (!isPunct(op)) return false;
        next();
        return true;
    }
    // Quotes the source range instead of t.text, so that the message shows a variable with its "$"
    // and a string with its quotes and escapes.
    [[noreturn]] void fail(const MelToken& t) const
    {
        const std::string near = t.kind == MelToken::End ? "end of input" : "\"" + m_src.substr(t.begin, t.end - t.begin) + "\"";
        throw MelSyntaxError("Syntax error near " + near, t.line);
    }
    void expect(const char* op)
    {
        if (!accept(op)) fail(peek());
    }

    // Writes t only when w is a type name, so a caller may pass a scratch variable just to test
    // the word.
    static bool typeKeyword(const std::string& w, MelValue::Type& t)
    {
        if (w == "int") t = MelValue::Int;
        else if (w == "float") t = MelValue::Float;
        else if (w == "string") t = MelValue::String;
        else if (w == "vector") t = MelValue::Vector;
        else return false;
        return true;
    }

    // Also tells commandWords() where to stop. The backquote counts because a command inside
    // backquotes ends there without a semicolon.
    bool atStatementEnd() const
    {
        const MelToken& t = peek();
        return t.kind == MelToken::End || (t.kind == MelToken::Punct && (t.text == ";" || t.text == "}" || t.text == "`"));
    }
    // A ";" is consumed, but "}" and End are left in place, because the enclosing loops test for
    // them. The last statement of a block or script can thus go without a semicolon, as in { $a =
    // 1 }.
    void endStatement()
    {
        if (accept(";")) return;
        if (isPunct("}") || peek().kind == MelToken::End) return;
        fail(peek());
    }

    // Chooses the form by the first token. The keyword tests must come before the general
    // identifier case at the bottom, or "if" and "while" would be read as command names.
    MelStmtPtr statement()
    {
        auto s = std::make_unique<MelStmt>();
        s->line = peek().line;
        // A lone ";" leaves the statement at its default kind, Empty.
        if (accept(";")) return s;
        if (accept("{"))
        {
            s->kind = MelStmt::Block;
            while (!isPunct("}"))
            {
                if (peek().kind == MelToken::End) fail(peek());
                s->body.push_back(statement());
            }
            next();
            return s;
        }
        // Scratch for the keyword tests here and in the for header; declaration() reads the
        // keyword again and stores the type itself.
        MelValue::Type type;
        if (isIdent("global") || (peek().kind == MelToken::Ident && typeKeyword(peek().text, type)))
        {
            declaration(*s);
            endStatement();
            return s;
        }
        if (isIdent("if"))
        {
            next();
            s->kind = MelStmt::If;
            conditionAndBody(*s);
            // The nested statement() call has already taken an "else" that follows an inner if, so
            // in "if ($a) if ($b) f(); else g();" the else belongs to the test of $b.
            if (isIdent("else"))
            {
                next();
                s->body.push_back(statement());
            }
            return s;
        }
        if (isIdent("while"))
        {
            next();
            s->kind = MelStmt::While;
            conditionAndBody(*s);
            return s;
        }
        if (isIdent("for"))
        {
            next();
            expect("(");
            // Looking two tokens ahead separates "for ($x in $list)" from "for ($x = 0; ...)"
            // before anything is consumed.
            if (peek().kind == MelToken::Var && peek(1).kind == MelToken::Ident && peek(1).text == "in")
            {
                s->kind = MelStmt::ForIn;
                s->loopVar = next().text;
                next();
                s->expr = expression();
                expect(")");
                s->body.push_back(statement());
                return s;
            }
            s->kind = MelStmt::For;
            auto init = std::make_unique<MelStmt>();
            init->line = peek().line;
            // declaration() doesn't take the ";", so both forms of init meet the same expect()
            // below. With nothing before the ";", init stays Empty.
            if (peek().kind == MelToken::Ident && typeKeyword(peek().text, type))
                declaration(*init);
            else if (!isPunct(";"))
            {
                init->kind = MelStmt::Expr;
                init->expr = expression();
            }
            expect(";");
            // An omitted condition or step leaves its pointer null, so "for (;;)" parses and
            // consumers of the tree must check both.
            if (!isPunct(";")) s->expr = expression();
            expect(";");
            if (!isPunct(")")) s->step = expression();
            expect(")");
            // The order of these two pushes is part of the tree's layout: the loop body goes to
            // body[0] and the init to body[1], although the init is parsed first.
            s->body.push_back(statement());
            s->body.push_back(std::move(init));
            return s;
        }
        s->kind = MelStmt::Expr;
        // Only a leading identifier can start command syntax. Statements such as "$a = 1;" or
        // "++$i;" start with other tokens and are plain expressions.
        if (peek().kind == MelToken::Ident)
            s->expr = commandOrCall(true);
        else
            s->expr = expression();
        endStatement();
        return s;
    }

    // "(condition) statement" of if and while.
    void conditionAndBody(MelStmt& s)
    {
        expect("(");
        s.expr = expression();
        expect(")");
        s.body.push_back(statement());
    }

    // Stops before the terminator, since a statement and a for header end differently. "int $a[3],
    // $b = 2" gives one declType and two declarators: a with isArray set and size 3, b with the
    // init 2.
    void declaration(MelStmt& s)
    {
        s.kind = MelStmt::Decl;
        if (isIdent("global"))
        {
            next();
            s.global = true;
        }
        if (peek().kind != MelToken::Ident || !typeKeyword(peek().text, s.declType)) fail(peek());
        next();
        do
        {
            MelDeclarator d;
            if (peek().kind != MelToken::Var) fail(peek());
            d.name = next().text;
            if (accept("["))
            {
                d.isArray = true;
                // Empty brackets leave size null, which keeps "$a[]" distinct from an array with a
                // stated size.
                if (!isPunct("]")) d.size = expression();
                expect("]");
            }
            if (accept("=")) d.init = expression();
            s.decls.push_back(std::move(d));
        } while (accept(","));
    }

    // name(args) or name word word...; in a statement, "name (x) y" is command syntax.
    MelExprPtr commandOrCall(bool statementLevel)
    {
        const MelToken nameTok = next();
        if (isPunct("("))
        {
            const size_t save = m_pos;
            // The call reading counts only if the statement ends right after it. "f(1, 2);" stays
            // a call. In "move (1) 2 3;" the call would end before the 2, so the cursor returns to
            // the "(" and the command gets three words. A syntax error in the call reading is
            // dropped; the one reported then comes from the command reading.
            try
            {
                auto call = callArgs(nameTok);
                if (!statementLevel || atStatementEnd()) return call;
            }
            catch (const MelSyntaxError&)
            {
            }
            m_pos = save;
        }
        return commandWords(nameTok);
    }

    // Parses the parenthesized list after a name that the caller has already consumed. Arguments
    // are full expressions, and an empty list leaves kids empty.
    MelExprPtr callArgs(const MelToken& nameTok)
    {
        auto e = std::make_unique<MelExpr>();
        e->kind = MelExpr::Call;
        e->name = nameTok.text;
        e->line = nameTok.line;
        expect("(");
        if (!accept(")"))
        {
            do e->kids.push_back(expression());
            while (accept(","));
            expect(")");
        }
        return e;
    }

    // Splits the rest of a command into words. It stops at a terminator or a ")" without consuming
    // it, leaving the caller to check what follows. No words at all is valid: "ls;" gives a
    // Command with an empty list.
    MelExprPtr commandWords(const MelToken& nameTok)
    {
        auto e = std::make_unique<MelExpr>();
        e->kind = MelExpr::Command;
        e->name = nameTok.text;
        e->line = nameTok.line;
        while (!atStatementEnd() && !isPunct(")"))
        {
            MelWord w;
            const MelToken& t = peek();
            if (t.kind == MelToken::String)
            {
                w.expr = literal(MelValue::ofString(next().text), t.line);
            }
            else if (t.kind == MelToken::Var)
            {
                // postfix() takes in "$a[0]" but no binary operator. In "move $x -1 0" the -1
                // therefore stays a word of its own instead of being subtracted from $x.
                w.expr = postfix();
            }
            else if (isPunct("("))
            {
                next();
                // Inside parentheses the full expression grammar applies, so ("ball" + $i) becomes
                // one computed word.
                w.expr = expression();
                expect(")");
            }
            else if (isPunct("<<") || isPunct("{"))
            {
                w.expr = primary();
            }
            else
            {
                // A word as typed: adjacent tokens such as "-localTumble", "-1.5", "pCube1.tx".
                const size_t begin = t.begin;
                size_t end = t.end;
                next();
                // Joins tokens until a space or a token that starts a value. For "-1.5" the tokens
                // "-" and "1.5" touch, so end moves from behind the minus to behind the 5. In
                // -n"x" the quote ends the raw word -n and x becomes a separate String word.
                while (!peek().spaceBefore && !atStatementEnd() && peek().kind != MelToken::String &&
                       peek().kind != MelToken::Var && !isPunct("(") && !isPunct(")"))
                    end = next().end;
                w.raw = m_src.substr(begin, end - begin);
            }
            e->words.push_back(std::move(w));
        }
        return e;
    }

    static MelExprPtr literal(MelValue v, int line)
    {
        auto e = std::make_unique<MelExpr>();
        e->kind = MelExpr::Literal;
        e->value = std::move(v);
        e->line = line;
        return e;
    }

    MelExprPtr binary(MelExprPtr l, const std::string& op, MelExprPtr r, int line)
    {
        auto e = std::make_unique<MelExpr>();
        e->kind = MelExpr::Binary;
        e->op = op;
        e->line = line;
        e->kids.push_back(std::move(l));
        e->kids.push_back(std::move(r));
        return e;
    }

    MelExprPtr expression() { return assignment(); }

    // Right-associative through the recursive call: "$a = $b = 3" becomes an Assign to $a whose
    // right side is the Assign to $b.
    MelExprPtr assignment()
    {
        auto lhs = logicalOr();
        for (const char* op : {"=", "+=", "-=", "*=", "/="})
            if (isPunct(op))
            {
                // Only a variable or an indexed value can be assigned to; for "1 = 2" the error
                // points at the operator.
                if (lhs->kind != MelExpr::Variable && lhs->kind != MelExpr::Index) fail(peek());
                const int line = next().line;
                auto e = std::make_unique<MelExpr>();
                e->kind = MelExpr::Assign;
                e->op = op;
                e->line = line;
                e->kids.push_back(std::move(lhs));
                e->kids.push_back(assignment());
                return e;
            }
        return lhs;
    }

    // Parses one level of left-associative operators, with nextLevel as the parser for
    // tighter-binding operands. Each turn wraps the tree so far as the left operand, so "8 - 2 -
    // 1" groups as (8 - 2) - 1, giving 5 and not 7.
    template <class Next>
    MelExprPtr leftAssoc(Next nextLevel, std::initializer_list<const char*> ops)
    {
        auto l = (this->*nextLevel)();
        while (true)
        {
            const char* found = nullptr;
            for (const char* op : ops)
                if (isPunct(op)) found = op;
            if (!found) return l;
            const int line = next().line;
            l = binary(std::move(l), found, (this->*nextLevel)(), line);
        }
    }

    // From here down, each level names the next tighter one, so this order is the precedence
    // table. In "1 + 2 * 3", additive() gets its right operand from multiplicative(), which takes
    // 2 * 3 whole.
    MelExprPtr logicalOr() { return leftAssoc(&Parser::logicalAnd, {"||"}); }
    MelExprPtr logicalAnd() { return leftAssoc(&Parser::equality, {"&&"}); }
    MelExprPtr equality() { return leftAssoc(&Parser::relational, {"==", "!="}); }
    MelExprPtr relational() { return leftAssoc(&Parser::additive, {"<", ">", "<=", ">="}); }
    MelExprPtr additive() { return leftAssoc(&Parser::multiplicative, {"+", "-"}); }
    MelExprPtr multiplicative() { return leftAssoc(&Parser::unary, {"*", "/", "%"}); }

    // Number tokens carry no sign, so "-2" becomes a Unary over the literal 2. The recursion lets
    // signs stack, as in "!!$a".
    MelExprPtr unary()
    {
        if (isPunct("-") || isPunct("!"))
        {
            const MelToken& t = next();
            auto e = std::make_unique<MelExpr>();
            e->kind = MelExpr::Unary;
            e->op = t.text;
            e->line = t.line;
            e->kids.push_back(unary());
            return e;
        }
        // A leading plus changes nothing and leaves no node in the tree.
        if (isPunct("+"))
        {
            next();
            return unary();
        }
        if (isPunct("++") || isPunct("--"))
        {
            const MelToken& t = next();
            auto e = std::make_unique<MelExpr>();
            e->kind = MelExpr::IncDec;
            e->op = t.text;
            e->prefix = true;
            e->line = t.line;
            // postfix() includes subscripts, so "++$a[0]" increments the element and not the
            // array.
            e->kids.push_back(postfix());
            return e;
        }
        return postfix();
    }

    // Wraps the operand once per suffix, innermost first: "$a[1][2]" becomes an Index by 2 over an
    // Index by 1. A "++" after something other than a variable or element is left for the caller.
    MelExprPtr postfix()
    {
        auto e = primary();
        while (true)
        {
            if (isPunct("["))
            {
                const int line = next().line;
                auto idx = std::make_unique<MelExpr>();
                idx->kind = MelExpr::Index;
                idx->line = line;
                idx->kids.push_back(std::move(e));
                idx->kids.push_back(expression());
                expect("]");
                e = std::move(idx);
            }
            else if ((isPunct("++") || isPunct("--")) && (e->kind == MelExpr::Variable || e->kind == MelExpr::Index))
            {
                const MelToken& t = next();
                auto inc = std::make_unique<MelExpr>();
                inc->kind = MelExpr::IncDec;
                inc->op = t.text;
                inc->line = t.line;
                inc->kids.push_back(std::move(e));
                e = std::move(inc);
            }
            else
                return e;
        }
    }

    // Parses a single operand. t is still used after next(), which works because it refers to the
    // stored token and not to the cursor.
    MelExprPtr primary()
    {
        const MelToken& t = peek();
        switch (t.kind)
        {
        case MelToken::Int: next(); return literal(MelValue::ofInt(static_cast<int>(std::strtol(t.text.c_str(), nullptr, 10))), t.line);
        case MelToken::Float: next(); return literal(MelValue::ofFloat(std::strtod(t.text.c_str(), nullptr)), t.line);
        case MelToken::String: next(); return literal(MelValue::ofString(t.text), t.line);
        case MelToken::Var:
        {
            next();
            auto e = std::make_unique<MelExpr>();
            e->kind = MelExpr::Variable;
            e->name = t.text;
            e->line = t.line;
            return e;
        }
        case MelToken::Ident:
        {
            // These words are constants in expressions only; as a raw command word, "on" stays
            // text.
            if (t.text == "true" || t.text == "on" || t.text == "yes") { next(); return literal(MelValue::ofInt(1), t.line); }
            if (t.text == "false" || t.text == "off" || t.text == "no") { next(); return literal(MelValue::ofInt(0), t.line); }
            // In an expression a name needs parentheses to be a call; running a command with bare
            // words there takes backquotes.
            if (!isPunct("(", 1)) fail(t);
            const MelToken nameTok = next();
            return callArgs(nameTok);
        }
        case MelToken::Punct:
            if (t.text == "(")
            {
                next();
                auto e = expression();
                expect(")");
                return e;
            }
            if (t.text == "`")
            {
                next();
                if (peek().kind != MelToken::Ident) fail(peek());
                ++m_backquoteDepth;
                // Same reading as for a statement, with the closing backquote as its end:
                // `size($a)` gives a Call, and `ls -sl` a Command with the raw word -sl.
                auto e = commandOrCall(true);
                --m_backquoteDepth;
                expect("`");
                return e;
            }
            if (t.text == "{" || t.text == "<<")
            {
                // A "{" gets here only in operand position; at the start of a statement it opens a
                // block.
                const bool vec = t.text == "<<";
                next();
                auto e = std::make_unique<MelExpr>();
                e->kind = vec ? MelExpr::VectorLit : MelExpr::ArrayLit;
                e->line = t.line;
                const char* close = vec ? ">>" : "}";
                if (!accept(close))
                {
                    // Inside << >> a '>' can't start a comparison, so parse below the relational level.
                    do e->kids.push_back(vec ? additive() : expression());
                    while (accept(","));
                    expect(close);
                }
                // A vector needs exactly three components, so "<<1, 2>>" and "<<>>" fail, with the
                // error at the opening token. Array literals may have any length, including none.
                if (vec && e->kids.size() != 3) fail(t);
                return e;
            }
            break;
        default: break;
        }
        fail(t);
    }
};

} // namespace

// The tree holds its own copies of names and text, so source is needed only during this call.
MelStmtPtr melParse(const std::string& source)
{
    Parser p(source);
    return p.script();
}

} // namespace hostimpl
