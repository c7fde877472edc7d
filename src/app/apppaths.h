#pragma once
#include <string>

#include "common/rangearray.h"

namespace melvo {

/// Settings read from melvo.ini and the file paths derived from the program's folder.
struct AppPaths {
    std::string sourceFileName = "source200608.txt";
    std::string observerFileName = "observer200608.txt";
    RangeArray<std::string, 1, 5> gbufferPath;  ///< folder/gbuffer1.png .. gbuffer5.png
};

/// The two folders the window starts with: its "program's folder", where it reads the
/// station lists, maps and tables and writes its work files and picture buffers, and its
/// working folder, where melvo.ini and melvo.log lie.
struct WindowFolders {
    std::string programFolder;
    std::string workingDir;
    /// One line for the log when a folder had to be made or filled and could not be; "" when
    /// all went well.
    std::string note;
};

/// Where the window keeps its files.
/// - Data beside the program (a build tree, or a folder copied whole: it holds the default
///   source list): the program's folder, and melvo.ini and melvo.log in the current folder.
/// - Installed (the data lies in a folder of DataFolders further on, such as
///   <prefix>/share/melvo): the program's folder is the user's own data folder
///   ($XDG_DATA_HOME/melvo), made when missing, where every shipped file the user does not
///   have under that name (in any letter case) is linked to the shipped one; the user's own
///   station lists and the window's work files live there beside them. melvo.ini and
///   melvo.log stay in the current folder when it is a work folder (it holds melvo.ini, or it
///   is neither the home folder nor the root, as a start from a desktop menu has it);
///   otherwise they lie in $XDG_STATE_HOME/melvo, made when missing.
/// - No shipped data anywhere: as beside the program, the missing files reported as usual.
WindowFolders ChooseWindowFolders(const std::string& exeFolder, const std::string& currentDir);

}  // namespace melvo
