// Runs a MEL scene script in the stand-in host, the way `mayabatch -script` would.
//   mayahost_run [-p plugin-dir]... [-c "mel"] [script.mel]
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <maya/MString.h>

#include "command/Mel.h"
#include "plugin/PluginLoader.h"

// Reads the whole command line before running anything, so an unreadable script returns 2 with no
// MEL executed. Sources then run in the order given, -c text and files mixed, and the first
// failure returns 1 and skips the rest.
int main(int argc, char** argv)
{
    std::vector<std::string> dirs = hostimpl::pluginPath();
#ifdef TOVRIK_PLUGIN_DIR
    dirs.push_back(TOVRIK_PLUGIN_DIR);
#endif
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Inserting at the front puts the last -p first: "-p A -p B" gives B, A, then the default
        // directories. A -p or -c at the very end has no value and falls through to be opened as a
        // file.
        if (a == "-p" && i + 1 < argc)
            dirs.insert(dirs.begin(), argv[++i]);
        else if (a == "-c" && i + 1 < argc)
            sources.push_back(argv[++i]);
        else if (a == "-h" || a == "--help")
        {
            std::cout << "usage: mayahost_run [-p plugin-dir]... [-c \"mel\"] [script.mel]\n";
            return 0;
        }
        else
        {
            std::ifstream in(a);
            if (!in)
            {
                std::cerr << "mayahost_run: cannot read " << a << "\n";
                return 2;
            }
            std::stringstream ss;
            ss << in.rdbuf();
            sources.push_back(ss.str());
        }
    }
    hostimpl::setPluginPath(dirs);
    for (const std::string& src : sources)
    {
        const MStatus st = hostimpl::melExecute(src, false, true, nullptr);
        if (!st)
        {
            std::cerr << "mayahost_run: script failed (" << st.errorString().asChar() << ")\n";
            return 1;
        }
    }
    return 0;
}
