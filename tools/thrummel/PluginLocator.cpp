/*
 * Turns the --plugin argument into a path the system loader can open. An empty request looks for
 * the default library beside the executable and then in the plug-in folders; a request holding a
 * slash is used as given; a bare name that exists in the current folder gets "./" put before it;
 * any other name is searched for, ignoring case, in $VST_PATH, ~/.vst, /usr/local/lib/vst and
 * /usr/lib/vst, in that order. Failures throw ToolError with kPlugin, listing the places searched.
 */
#include "tools/thrummel/PluginLocator.h"

#include "tools/thrummel/System.h"
#include "tools/thrummel/ToolError.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr const char* kDefaultName = "thrummelgrinder";
constexpr const char* kLibrarySuffix = ".so";
// Plug-in collections keep their libraries a folder or two down (a bundle per plug-in, a
// folder per vendor); deeper than this is not a plug-in folder.
constexpr int kSearchDepth = 3;

std::string lowered(std::string text)
{
    // Each character passes through unsigned char, so bytes above 127 never reach tolower as
    // negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> searchFolders()
{
    std::vector<std::string> folders;
    if (const char* path = std::getenv("VST_PATH"))
    {
        std::string list = path;
        std::string::size_type start = 0;
        while (start <= list.size())
        {
            // Empty entries are skipped: "a::b:" yields "a" and "b", and the loop stops once start
            // passes the end of the list.
            const std::string::size_type end = std::min(list.find(':', start), list.size());
            if (end > start)
            {
                folders.push_back(list.substr(start, end - start));
            }
            start = end + 1;
        }
    }
    if (const char* home = std::getenv("HOME"))
    {
        // With HOME unset the ~/.vst folder is left out.
        folders.push_back(std::string(home) + "/.vst");
    }
    folders.push_back("/usr/local/lib/vst");
    folders.push_back("/usr/lib/vst");
    return folders;
}

// The first library in folder (its own files in name order before its subfolders') whose
// name is wanted, or wanted with the library suffix, in any case.
std::string findIn(const fs::path& folder, const std::string& wanted, int depth)
{
    // Errors go to the error_code instead of throwing, so a missing or unreadable folder ends its
    // listing and simply gives no match.
    std::error_code error;
    std::vector<fs::path> files;
    std::vector<fs::path> subfolders;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // is_directory follows links, so a link to a folder is searched as a subfolder.
        if (it->is_directory(error))
        {
            subfolders.push_back(it->path());
        }
        else
        {
            files.push_back(it->path());
        }
    }
    // Sorting makes the chosen file independent of the order the system lists entries in.
    std::sort(files.begin(), files.end());
    std::sort(subfolders.begin(), subfolders.end());
    for (const fs::path& file : files)
    {
        const std::string name = lowered(file.filename().string());
        // With wanted "foo", a file named "foo", "Foo.so" or "FOO.SO" matches, since the name is
        // lowered before comparing.
        if (name == wanted || name == wanted + kLibrarySuffix)
        {
            return file.string();
        }
    }
    // Called with kSearchDepth, the folder and three levels of subfolders below it are searched.
    if (depth > 0)
    {
        for (const fs::path& subfolder : subfolders)
        {
            const std::string found = findIn(subfolder, wanted, depth - 1);
            if (!found.empty())
            {
                return found;
            }
        }
    }
    return {};
}

std::string searchByName(const std::string& name)
{
    for (const std::string& folder : searchFolders())
    {
        const std::string found = findIn(folder, lowered(name), kSearchDepth);
        if (!found.empty())
        {
            return found;
        }
    }
    return {};
}
} // namespace

std::string locatePlugin(const std::string& requested)
{
    if (requested.empty())
    {
        const std::string folder = executableFolder();
        const std::string file = std::string(kDefaultName) + kLibrarySuffix;
        // Tried in order: beside the executable, then ../plugin, then ../lib/vst; an empty
        // executable folder skips all three.
        for (const std::string& candidate :
             {folder + "/" + file, folder + "/../plugin/" + file, folder + "/../lib/vst/" + file})
        {
            std::error_code error;
            if (!folder.empty() && fs::is_regular_file(candidate, error))
            {
                return candidate;
            }
        }
        const std::string found = searchByName(kDefaultName);
        if (found.empty())
        {
            throw ToolError(ExitCode::kPlugin, "cannot find " + file + " beside thrummel (in " + folder +
                                                   ", ../plugin or ../lib/vst) or in the plug-in folders; "
                                                   "name a plug-in with --plugin");
        }
        return found;
    }
    if (requested.find('/') != std::string::npos)
    {
        // A path with a slash is not checked here; if it is wrong, loading it will say so.
        return requested;
    }
    std::error_code error;
    if (fs::exists(requested, error))
    {
        // The system loader would search its library path for a bare name instead.
        return "./" + requested;
    }
    // A bare name not in the current folder is looked for in the plug-in folders.
    const std::string found = searchByName(requested);
    if (found.empty())
    {
        throw ToolError(ExitCode::kPlugin, "no plug-in named \"" + requested +
                                               "\" in the current folder, $VST_PATH, ~/.vst, "
                                               "/usr/local/lib/vst or /usr/lib/vst");
    }
    return found;
}
