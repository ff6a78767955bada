// Where the graphics library finds its driver and font files.
//
// With InitGraph's path given, there alone. With it empty, in these folders, in order:
//   1. the current directory
//   2. the folder named by the platform setting FELDWERK_DATA, if set
//   3. share/feldwerk/ beside the running program's folder (<program>/../share/feldwerk),
//      which is where an installation puts them, wherever it was moved to
//   4. the data folder of the installed library, as configured when it was built
// The first folder that holds the file wins; a file missing from all of them is reported
// with every folder looked in.
#pragma once

#include <string>
#include <vector>

namespace feldwerk::graph {

// The folders a file is looked for in, for InitGraph's path (see above); no folder twice.
std::vector<std::string> DataFolders(const std::string& path);

// Joins a folder and a file name (a folder of "" is the current directory).
std::string JoinPath(const std::string& folder, const std::string& name);

// Where name is: the first folder of DataFolders(path) that holds it as a regular file.
// When none does, returns false and puts into where the path in the first folder (for the
// message of a missing file) and into folders the folders looked in, each quoted as in the
// trace, comma-separated.
bool FindDataFile(const std::string& path, const std::string& name, std::string& where,
                  std::string& folders);

}  // namespace feldwerk::graph
