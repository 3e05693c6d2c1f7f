// MAYA_MODULE_PATH: the plug-ins folders of the modules that .mod files describe.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "HostTesting.h"
#include "plugin/PluginLoader.h"

// Writes .mod files into a temporary folder and checks which plug-ins folders come out of them,
// and in what order.
class ModulePathTest : public hosttest::HostTest {};

TEST_F(ModulePathTest, ModuleLinesForThisMayaGiveTheirPluginsFolder)
{
    const std::string dir = ::testing::TempDir() + "module_path_test";
    ::mkdir(dir.c_str(), 0755);
    {
        // The inner block closes the streams, so the text is on disk before the folder is scanned.
        std::ofstream a(dir + "/a.mod");
        a << "+ MAYAVERSION:2023 PLATFORM:linux tovrik 1.0 ./tovrik\n"
          << "+ MAYAVERSION:2024 PLATFORM:linux tovrik 1.0 ./tovrik2024\n"
          << "+ PLATFORM:win64 tovrik 1.0 ./windows\n"
          << "+ other 2.1 /opt/other\n"
          << "- disabled 1.0 ./disabled\n"
          << "+ short 1.0\n"
          << "PYTHONPATH+:=scripts\n";
        std::ofstream b(dir + "/b.mod");
        b << "+ PLATFORM:linux spaced 1.0 my modules/spaced\n";
        std::ofstream ignored(dir + "/notes.txt");
        ignored << "+ notAModule 1.0 ./x\n";
    }
    // Relative paths are joined to the .mod file's folder without their "./", absolute ones are
    // kept, and spaces belong to the path.
    EXPECT_EQ(hostimpl::modulePluginDirs({dir, dir + "/missing"}),
              (std::vector<std::string>{dir + "/tovrik/plug-ins", "/opt/other/plug-ins",
                                        dir + "/my modules/spaced/plug-ins"}));
    // rmdir removes only an empty folder, so the files go first.
    for (const char* f : {"/a.mod", "/b.mod", "/notes.txt"}) std::remove((dir + f).c_str());
    ::rmdir(dir.c_str());
}
