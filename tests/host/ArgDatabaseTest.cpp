// MArgDatabase: command words checked against an MSyntax.
#include <gtest/gtest.h>

#include <functional>

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MDagModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

#include "HostTesting.h"

namespace {

// One syntax covers each argument type the table exercises. Only -me may be repeated, -p takes
// three values per use and -h takes none.
MSyntax layerSyntax()
{
    MSyntax s;
    s.addFlag("-d", "-deformer", MSyntax::kString);
    s.addFlag("-bt", "-baseTime", MSyntax::kDouble);
    s.addFlag("-nv", "-numVertices", MSyntax::kLong);
    s.addFlag("-u", "-unsignedCount", MSyntax::kUnsigned);
    s.addFlag("-s", "-symmetry", MSyntax::kBoolean);
    s.addFlag("-me", "-meshes", MSyntax::kString);
    s.makeFlagMultiUse("-me");
    s.addFlag("-p", "-point", MSyntax::kDouble, MSyntax::kDouble, MSyntax::kDouble);
    s.addFlag("-h", "-help");
    // Zero to two objects are accepted, so the flag-only cases parse and the three-word case
    // fails.
    s.setObjectType(MSyntax::kStringObjects, 0, 2);
    return s;
}

// Each word is stored as a string, even a number, so turning it into the declared type is left to
// the parser under test.
MArgList argsOf(std::initializer_list<const char*> words)
{
    MArgList a;
    for (const char* w : words) a.addArg(MString(w));
    return a;
}

// One row of the parse table. words only refers to its backing array, which lives as long as the
// braced table that created it; a Case copied out of that scope would dangle.
struct Case
{
    const char* name;
    std::initializer_list<const char*> words;
    const char* error;  // nullptr: the parse succeeds
    // Called only for rows without an error. The failing rows leave it empty, and calling an empty
    // std::function throws.
    std::function<void(const MArgDatabase&)> check;
};

} // namespace

class ArgDatabaseTest : public hosttest::HostTest {};

TEST_F(ArgDatabaseTest, ParsesFlagsArgumentsAndObjects)
{
    const Case cases[] = {
        {"short and long flags of every type",
         {"-d", "corrective1", "-baseTime", "2.5", "-nv", "16", "-u", "3", "-s", "on", "-h"},
         nullptr,
         [](const MArgDatabase& db) {
             // Flags given in one form are read back through the other here and below, which shows
             // that both names reach the same entry.
             EXPECT_STREQ(db.flagArgumentString("-deformer", 0).asChar(), "corrective1");
             EXPECT_DOUBLE_EQ(db.flagArgumentDouble("-bt", 0), 2.5);
             EXPECT_EQ(db.flagArgumentInt("-numVertices", 0), 16);
             unsigned int u = 0;
             // This getter reports through its status and fills a reference, which allows an
             // unsigned result.
             EXPECT_TRUE(db.getFlagArgument("-u", 0, u));
             EXPECT_EQ(u, 3u);
             EXPECT_TRUE(db.flagArgumentBool("-s", 0));
             EXPECT_TRUE(db.isFlagSet("-help"));
             EXPECT_FALSE(db.isFlagSet("-me"));
             // The six are -d, -baseTime, -nv, -u, -s and -h; values are not counted.
             EXPECT_EQ(db.numberOfFlagsUsed(), 6u);
         }},
        {"negative numbers are values, not flags",
         {"-p", "1", "-2.5", "-3e-1", "-bt", "-4"},
         nullptr,
         [](const MArgDatabase& db) {
             // Index 1 is the second of the three values of -p. A parser that took any leading
             // dash for a flag would reject "-2.5".
             EXPECT_DOUBLE_EQ(db.flagArgumentDouble("-p", 1), -2.5);
             EXPECT_DOUBLE_EQ(db.flagArgumentDouble("-p", 2), -0.3);
             EXPECT_DOUBLE_EQ(db.flagArgumentDouble("-bt", 0), -4.0);
             MStatus st;
             // -p has indices 0 to 2, so index 3 must fail through the status.
             db.flagArgumentDouble("-p", 3, &st);
             EXPECT_FALSE(st);
         }},
        {"multi-use flag keeps every use in order",
         {"-me", "headA", "-d", "c1", "-meshes", "headB", "obj1"},
         nullptr,
         [](const MArgDatabase& db) {
             // One use is written short and one long, and both names report the total of 2.
             ASSERT_EQ(db.numberOfFlagUses("-me"), 2u);
             EXPECT_EQ(db.numberOfFlagUses("-meshes"), 2u);
             EXPECT_EQ(db.numberOfFlagUses("-d"), 1u);
             EXPECT_EQ(db.numberOfFlagUses("-bt"), 0u);
             // The plain argument read gives the first use.
             EXPECT_STREQ(db.flagArgumentString("-me", 0).asChar(), "headA");
             MArgList second;
             EXPECT_TRUE(db.getFlagArgumentList("-me", 1, second));
             // Use 1 is the second one, and its list starts at that use's own first argument.
             EXPECT_STREQ(second.asString(0).asChar(), "headB");
             unsigned int pos = 0;
             EXPECT_TRUE(db.getFlagArgumentPosition("-me", 1, pos));
             // The position counts all words from 0 and points at the flag itself: -me, headA, -d,
             // c1, then -meshes at 4.
             EXPECT_EQ(pos, 4u);
             // Uses are numbered from 0, so with two uses index 2 is already out of range.
             EXPECT_FALSE(db.getFlagArgumentList("-me", 2, second));
             MStringArray objs;
             // Whatever no flag has consumed is an object, which leaves only the last word.
             db.getObjects(objs);
             ASSERT_EQ(objs.length(), 1u);
             EXPECT_STREQ(objs[0].asChar(), "obj1");
         }},
        {"unknown flag", {"-d", "c1", "-x", "1"}, "Invalid flag '-x'", nullptr},
        {"missing flag argument", {"-nv"}, "Flag '-nv' must be passed a int argument.", nullptr},
        {"missing one of three", {"-p", "1", "2"}, "Flag '-p' must be passed a float argument.", nullptr},
        {"ill-typed int", {"-nv", "many"}, "Invalid argument 'many' for flag '-nv': expected a int.", nullptr},
        {"negative unsigned", {"-u", "-1"}, "Invalid argument '-1' for flag '-u': expected a unsigned int.", nullptr},
        {"ill-typed boolean", {"-s", "maybe"}, "Invalid argument 'maybe' for flag '-s': expected a boolean.", nullptr},
        {"too many objects", {"a", "b", "c"}, "Too many objects or values.", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Recorded errors pile up across parses; without this, a row would also see the messages
        // of the rows before it.
        hosttest::clearRecords();
        MStatus st;
        // Parsing happens in the constructor, so its status and the recorded errors are complete
        // once this line is done.
        MArgDatabase db(layerSyntax(), argsOf(c.words), &st);
        if (c.error)
        {
            EXPECT_FALSE(st);
            // Comparing the whole list also proves that a bad parse reports exactly one error.
            EXPECT_EQ(hosttest::errors(), std::vector<std::string>{c.error});
        }
        else
        {
            EXPECT_TRUE(st);
            EXPECT_TRUE(hosttest::errors().empty());
            c.check(db);
        }
    }
}

// The same flag is parsed in query and edit mode to show that the mode decides whether it consumes
// the next word.
TEST_F(ArgDatabaseTest, QueryModeTakesFlagsWithoutArgumentsAndCommandArgumentsAreTyped)
{
    MSyntax s;
    s.enableQuery();
    s.enableEdit();
    s.addFlag("-b", "-brushName", MSyntax::kString);
    s.addFlag("-o", "-operation", MSyntax::kString);
    // A typed command argument comes before the objects, so the first free word must be an integer
    // and the next is the object.
    s.addArg(MSyntax::kLong);
    s.setObjectType(MSyntax::kStringObjects, 1, 1);

    MStatus st;
    // Although -b is declared with a string, in a query it takes nothing. "3" therefore becomes
    // the command argument and "ctx1" the one required object.
    MArgDatabase q(s, argsOf({"-q", "-b", "3", "ctx1"}), &st);
    ASSERT_TRUE(st);
    EXPECT_TRUE(q.isQuery());
    EXPECT_FALSE(q.isEdit());
    EXPECT_TRUE(q.isFlagSet("-b"));
    int index = 0;
    EXPECT_TRUE(q.getCommandArgument(0, index));
    EXPECT_EQ(index, 3);

    // In edit mode the flags take their values again: "clay" and "down" are consumed, leaving "7"
    // and "ctx1".
    MArgDatabase e(s, argsOf({"-e", "-b", "clay", "-o", "down", "7", "ctx1"}), &st);
    ASSERT_TRUE(st);
    EXPECT_TRUE(e.isEdit());
    EXPECT_STREQ(e.flagArgumentString("-o", 0).asChar(), "down");
    MStringArray objs;
    e.getObjects(objs);
    EXPECT_STREQ(objs[0].asChar(), "ctx1");

    // "seven" lands in the integer slot and fails on its type, not on the number of words.
    MArgDatabase bad(s, argsOf({"-e", "-b", "clay", "seven", "ctx1"}), &st);
    EXPECT_FALSE(st);
    // "5" fills the command argument, so nothing is left for the required object.
    MArgDatabase none(s, argsOf({"5"}), &st);
    EXPECT_FALSE(st);
    EXPECT_EQ(hosttest::errors(),
              (std::vector<std::string>{"Invalid argument 'seven': expected a int.", "Not enough objects or values."}));
}

// MArgList alone, without a syntax: words are converted when they are read, and a failed
// conversion shows up only in the status.
TEST_F(ArgDatabaseTest, ArgListConvertsWordsAndFindsFlags)
{
    MArgList a = argsOf({"-nv", "16", "2.75", "yes", "word"});
    // Added as a number, not as text, so index 5 covers the typed entry beside the string ones.
    a.addArg(0.1);
    MStatus st;
    EXPECT_EQ(a.length(), 6u);
    // The names are passed without a dash and still match "-nv" at index 0.
    EXPECT_EQ(a.flagIndex("nv", "numVertices"), 0u);
    EXPECT_EQ(a.flagIndex("-x"), MArgList::kInvalidArgIndex);
    EXPECT_EQ(a.asInt(1), 16);
    EXPECT_EQ(a.asUnsigned(1), 16u);
    EXPECT_DOUBLE_EQ(a.asDouble(2), 2.75);
    EXPECT_TRUE(a.asBool(3));
    EXPECT_DOUBLE_EQ(a.asDouble(5), 0.1);
    a.asInt(4, &st);
    EXPECT_FALSE(st);
    // Six entries end at index 5, so 6 is just past the end.
    a.asString(6, &st);
    EXPECT_FALSE(st);
}

TEST_F(ArgDatabaseTest, SelectionListObjectsNameSceneItemsOrDefaultToTheSelection)
{
    MDagModifier mod;
    MStatus st;
    const MObject node = mod.createNode("transform", MObject::kNullObj, &st);
    ASSERT_TRUE(st);
    // The modifier only queues the creation; the node must exist in the scene before its name can
    // be resolved.
    ASSERT_TRUE(mod.doIt());
    const MString name = MFnDependencyNode(node).name();

    MSyntax s;
    // A minimum of 1 with no maximum. The minimum is what makes the parse without names or
    // selection fail further down.
    s.setObjectType(MSyntax::kSelectionList, 1);
    s.useSelectionAsDefault(true);

    MArgList named;
    named.addArg(name);
    MArgDatabase db(s, named, &st);
    ASSERT_TRUE(st);
    MSelectionList list;
    ASSERT_TRUE(db.getObjects(list));
    ASSERT_EQ(list.length(), 1u);
    MObject got;
    list.getDependNode(0, got);
    // Compares the objects themselves, so the name must have resolved to this very node.
    EXPECT_TRUE(got == node);

    MArgDatabase missing(s, argsOf({"noSuchNode"}), &st);
    EXPECT_FALSE(st);
    EXPECT_EQ(hosttest::errors(), std::vector<std::string>{"No object matches name: noSuchNode"});

    // Nothing named: the active selection, which must hold at least the minimum.
    MArgDatabase empty(s, MArgList(), &st);
    EXPECT_FALSE(st);
    MSelectionList sel;
    sel.add(node);
    MGlobal::setActiveSelectionList(sel);
    MArgDatabase fromSelection(s, MArgList(), &st);
    ASSERT_TRUE(st);
    ASSERT_TRUE(fromSelection.getObjects(list));
    // list still holds the node from the first parse, so a length of 1 also shows that the old
    // entry was not kept beside the new one.
    EXPECT_EQ(list.length(), 1u);
}
