// The MEL lines the plug-in runs through MGlobal, executed against the host's built-ins.
#include <gtest/gtest.h>

#include <memory>

#include <maya/MGlobal.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include "HostTesting.h"
#include "MelTestSupport.h"
#include "command/Builtins.h"
#include "plugin/Registry.h"

using meltest::ScopedBuiltin;

class PluginMelLinesTest : public hosttest::HostTest {};

// The node type is put into the registry by hand, so the MEL command has a type to mark without
// loading a plug-in.
TEST_F(PluginMelLinesTest, MakePaintableRecordsTheAttributeAndMarksARegisteredType)
{
    auto type = std::make_shared<hostimpl::NodeTypeInfo>();
    type->name = "tvEyelidDeformer";
    type->plugin = "tovrik";
    hostimpl::Registry::get().nodeTypes.push_back(type);

    // The two words after the flags are the node type and the attribute. The -sm value comes back
    // as shapeMode in the record.
    const MString line = "makePaintable -attrType multiFloat -sm deformer tvEyelidDeformer weights;";
    EXPECT_TRUE(MGlobal::executeCommand(line, false, false));
    EXPECT_TRUE(MGlobal::executeCommand(line, false, false));  // marking twice keeps one entry

    // The two lists behave differently on a repeat: both runs leave a record here, so the size is
    // 2, while the type's own paintable list still holds a single "weights".
    const auto& recorded = hostimpl::paintableAttributes();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].nodeType, "tvEyelidDeformer");
    EXPECT_EQ(recorded[0].attribute, "weights");
    EXPECT_EQ(recorded[0].attrType, "multiFloat");
    EXPECT_EQ(recorded[0].shapeMode, "deformer");
    EXPECT_EQ(type->paintable, std::vector<std::string>{"weights"});
    // The journal keeps one "mel " entry per run with the command text unchanged, so two runs give
    // two equal strings.
    EXPECT_EQ(hosttest::journal("mel "), std::vector<std::string>(2, std::string("mel ") + line.asChar()));
    EXPECT_TRUE(hosttest::errors().empty());

    // With the attribute name left out the command fails, and the record count stays at 2, so a
    // refused line leaves no partial record.
    EXPECT_FALSE(MGlobal::executeCommand("makePaintable -attrType multiFloat tvEyelidDeformer;"));
    EXPECT_EQ(hostimpl::paintableAttributes().size(), 2u);
}

TEST_F(PluginMelLinesTest, TumbleToolLineRunsOnlyWhenTheContextExists)
{
    int exists = 1;
    ScopedBuiltin contextInfo("contextInfo", [&](hostimpl::BuiltinCall& c) {
        c.result = meltest::intResult(exists);
        return MS::kSuccess;
    });
    ScopedBuiltin tumbleCtx("tumbleCtx", nullptr);
    const MString line = "if(`contextInfo -exists tumbleContext`){tumbleCtx -e -localTumble 0 tumbleContext;}";

    EXPECT_TRUE(MGlobal::executeCommand(line, false, false));
    ASSERT_EQ(tumbleCtx.calls.size(), 1u);
    EXPECT_EQ(tumbleCtx.calls[0], (std::vector<std::string>{"-e", "-localTumble", "0", "tumbleContext"}));
    EXPECT_EQ(contextInfo.calls[0], (std::vector<std::string>{"-exists", "tumbleContext"}));

    // The same line now takes the false branch. It still succeeds, and the tumbleCtx count stays
    // at the 1 left by the first run.
    exists = 0;
    EXPECT_TRUE(MGlobal::executeCommand(line, false, false));
    EXPECT_EQ(tumbleCtx.calls.size(), 1u);
}

TEST_F(PluginMelLinesTest, TumblePivotLineSetsTheFocusedModelPanelsCamera)
{
    std::string panelType = "modelPanel";
    ScopedBuiltin getPanel("getPanel", [&](hostimpl::BuiltinCall& c) {
        // The line asks getPanel two things: -wf gets the panel's name, and the following -to call
        // gets that panel's type.
        c.result = meltest::stringResult(c.args[0] == "-wf" ? "modelPanel4" : panelType);
        return MS::kSuccess;
    });
    ScopedBuiltin modelEditor("modelEditor", [](hostimpl::BuiltinCall& c) {
        c.result = meltest::stringResult("persp");
        return MS::kSuccess;
    });
    ScopedBuiltin setAttr("setAttr", nullptr);

    // Built the way the plug-in builds it: the point appended with MString's float formatting.
    MString line = "string $panel = `getPanel -wf`;if( \"modelPanel\" == `getPanel -to $panel` ){setAttr "
                   "(`modelEditor -q -camera $panel`+\".tumblePivot\") ";
    // The spaces are appended separately because the numbers would otherwise run together into one
    // word. The three values are exact in binary, so their text is short: 1.5, -2 and 0.125.
    line += 1.5f;
    line += " ";
    line += -2.0f;
    line += " ";
    line += 0.125f;
    line += ";}";
    EXPECT_TRUE(MGlobal::executeCommand(line, false, false));
    ASSERT_EQ(getPanel.calls.size(), 2u);
    // The name stored in $panel by the first call has to come back as the argument of the second,
    // which shows that the variable is expanded inside backquotes.
    EXPECT_EQ(getPanel.calls[1], (std::vector<std::string>{"-to", "modelPanel4"}));
    EXPECT_EQ(modelEditor.calls.at(0), (std::vector<std::string>{"-q", "-camera", "modelPanel4"}));
    ASSERT_EQ(setAttr.calls.size(), 1u);
    // The parenthesised expression joins the camera name and ".tumblePivot" into one argument, and
    // the three numbers follow as their own arguments.
    EXPECT_EQ(setAttr.calls[0], (std::vector<std::string>{"persp.tumblePivot", "1.5", "-2", "0.125"}));

    // Any other panel type is no error; nothing is set.
    panelType = "outlinerPanel";
    EXPECT_TRUE(MGlobal::executeCommand(line, false, false));
    EXPECT_EQ(setAttr.calls.size(), 1u);
    EXPECT_TRUE(hosttest::errors().empty());
}

TEST_F(PluginMelLinesTest, FormattedModuleLineHandsBackItsStringResult)
{
    ScopedBuiltin moduleInfo("moduleInfo", [](hostimpl::BuiltinCall& c) {
        // Both returns spell out MStatus because the lambda's return type is deduced, and it does
        // not compile if the returns have different types.
        if (c.args != std::vector<std::string>{"-path", "-moduleName", "tovrik"}) return MStatus(MS::kFailure);
        c.result = meltest::stringResult("/opt/modules/tovrik");
        return MStatus(MS::kSuccess);
    });
    MString cmd;
    // The marker ^1s takes the first argument, giving moduleInfo -path -moduleName "tovrik"; and
    // the quotes are gone by the time the handler compares its arguments.
    cmd.format("moduleInfo -path -moduleName \"^1s\";", "tovrik");
    MStatus st;
    const MString path = MGlobal::executeCommandStringResult(cmd, false, false, &st);
    EXPECT_TRUE(st);
    EXPECT_STREQ(path.asChar(), "/opt/modules/tovrik");

    // Formatting again replaces the whole text of cmd. The handler refuses the name "other", so
    // this run covers the failing path.
    cmd.format("moduleInfo -path -moduleName \"^1s\";", "other");
    // On failure the returned string is empty and the reason is in st, so a caller has to look at
    // the status to tell a failure from an empty answer.
    EXPECT_STREQ(MGlobal::executeCommandStringResult(cmd, false, false, &st).asChar(), "");
    EXPECT_FALSE(st);
}

TEST_F(PluginMelLinesTest, LoadPluginAndPluginInfoFromMel)
{
    // The path is quoted so that it stays one MEL argument.
    ASSERT_TRUE(hosttest::mel("loadPlugin \"" + hosttest::pluginPath() + "\";"));
    MString text;
    EXPECT_TRUE(MGlobal::executeCommand("pluginInfo -query -vendor \"tovrik\"", text));
    EXPECT_STREQ(text.asChar(), "Tovrik");
    // The plug-in can be named with or without its file extension, and the short flags work like
    // the long ones.
    EXPECT_TRUE(MGlobal::executeCommand("pluginInfo -q -v tovrik.so", text));
    EXPECT_STREQ(text.asChar(), "1.0");

    // Node types and plain commands of the plug-in, in registration order.
    std::vector<std::string> types, commands;
    // The expected names are read from the registry instead of being written out here, so this
    // test needs no change when the plug-in gains a node type or command.
    for (const auto& t : hostimpl::Registry::get().nodeTypes)
        if (t->plugin == "tovrik") types.push_back(t->name);
    // Context commands and their tool commands are filtered out, since the -command query is
    // expected to list plain commands alone.
    for (const auto& c : hostimpl::Registry::get().commands)
        if (c->plugin == "tovrik" && !c->isContextCommand && !c->isToolCommand) commands.push_back(c->name);
    MStringArray listed;
    EXPECT_TRUE(MGlobal::executeCommand("pluginInfo -query -dependNode \"tovrik\"", listed));
    // The lengths are asserted before the loop because it uses the same index for both lists.
    ASSERT_EQ(listed.length(), types.size());
    for (unsigned int i = 0; i < listed.length(); ++i) EXPECT_EQ(listed[i].asChar(), types[i]);
    EXPECT_TRUE(MGlobal::executeCommand("pluginInfo -query -command \"tovrik\"", listed));
    ASSERT_EQ(listed.length(), commands.size());
    for (unsigned int i = 0; i < listed.length(); ++i) EXPECT_EQ(listed[i].asChar(), commands[i]);
    int found = 0;
    for (const std::string& c : commands)
    {
        EXPECT_TRUE(MGlobal::executeCommand(("exists " + c).c_str(), found));
        EXPECT_EQ(found, 1) << c;
    }

    // The load ran the plug-in's paintable line.
    ASSERT_EQ(hostimpl::paintableAttributes().size(), 1u);
    EXPECT_EQ(hostimpl::paintableAttributes()[0].attribute, "weights");

    ASSERT_TRUE(hosttest::mel("unloadPlugin \"tovrik\";"));
    // Once unloaded, the plug-in is unknown to pluginInfo, which fails instead of giving an empty
    // version.
    EXPECT_FALSE(MGlobal::executeCommand("pluginInfo -q -v tovrik", text));
    EXPECT_FALSE(hosttest::mel("loadPlugin noSuchPlugin;"));
    // The whole error list is compared, so a message left by an earlier step of this test would
    // also fail it. The two entries follow the order of the failing calls.
    EXPECT_EQ(hosttest::errors(), (std::vector<std::string>{"Plug-in, \"tovrik\", is not loaded.",
                                                            "Plug-in, \"noSuchPlugin\", was not found on MAYA_PLUG_IN_PATH."}));
    EXPECT_TRUE(MGlobal::executeCommand("exists loadPlugin", found));
    EXPECT_EQ(found, 1);
    // Asking about an unknown name is not an error: the command succeeds and answers 0.
    EXPECT_TRUE(MGlobal::executeCommand("exists noSuchPlugin", found));
    EXPECT_EQ(found, 0);
}
