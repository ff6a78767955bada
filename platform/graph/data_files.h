// Where the graphics library finds its driver and font files, and how it reads them.
//
// With InitGraph's path given, there alone. With it empty, in these places, in order:
//   1. the current directory
//   2. the folder named by the platform setting FELDWERK_DATA, if set
//   3. on Windows, the running program's own folder, where a Windows program keeps them
//      (the zip's layout); then on every system share/feldwerk/ beside that folder
//      (<program>/../share/feldwerk), which is where an installation puts them, wherever
//      it was moved to
//   4. the data folder of the installed library, as configured when it was built (not on
//      Windows, where a program is unpacked anywhere and that folder is a POSIX path)
//   5. the built-in copy, where the program carries one (RegisterBuiltInDataFiles below;
//      the library feldwerk::data registers it, see data/builtin/)
// The first place that holds an entry of the file's name decides: the file is read there,
// and an entry that is no regular file, cannot be read or is too large fails the load; it
// does not pass the search on to the next place (nor does a malformed file). Only a file
// that belongs to another user and lies in a folder another user may write to (where it
// may have been planted: AnotherUsersFile, platform/system/read_file.h) is passed over for
// the next place, with a line on standard error that says so. A name that no place holds
// is reported with every folder looked in, and with the built-in copy where there is one.
//
// Reading never waits and never trusts a check by name: each file is opened first, without
// blocking (a FIFO or a device opens at once, a terminal does not become the controlling
// one), and only the open handle is asked what it is and how large. So a FIFO, a folder, a
// device or a loop of links is named for what it is, and nothing swapped in between a check
// and the opening can make a load hang or read something else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace feldwerk::graph {

// One file of the built-in copy: its name ("EGAVGA.DRV") and its bytes.
struct BuiltInDataFile {
  const char* name;
  const std::uint8_t* bytes;
  std::size_t size;
};

// Makes files the last place of the search (5 above). The table and its bytes must live as
// long as the program; a later call replaces the table, an empty one takes it away. Needs
// no other part of the library to be started, so it may be called before main.
void RegisterBuiltInDataFiles(std::span<const BuiltInDataFile> files);
// The table registered last (empty when there is none).
std::span<const BuiltInDataFile> BuiltInDataFiles();

// The folders a file is looked for in, for InitGraph's path (see above); no folder twice.
std::vector<std::string> DataFolders(const std::string& path);

// Joins a folder and a file name with the system's separator (a folder of "" is the
// current directory).
std::string JoinPath(const std::string& folder, const std::string& name);

enum class DataFileStatus {
  found,     // bytes() holds the file
  missing,   // no place holds the name
  unusable,  // the entry is no regular file, or cannot be opened or read
  tooLarge,  // a regular file larger than the limit
  noMemory,  // no memory for reading it
};

// What reading a data file gave.
struct DataFile {
  DataFileStatus status = DataFileStatus::missing;
  // The file, for messages, quoted and escaped as every path in a message is: the path
  // read ("./EGAVGA.DRV"), "EGAVGA.DRV" (built in), or for a name missing from a search,
  // the name alone.
  std::string where;
  // Why it cannot be used, to follow the file kind in a message ("driver file "):
  // "./EGAVGA.DRV" is a FIFO, not a regular file; "EGAVGA.DRV" not found in ".",
  // "/opt/data". Empty when found.
  std::string why;
  std::vector<std::uint8_t> read;         // the bytes read from a folder
  std::span<const std::uint8_t> builtIn;  // or those of the built-in copy
  std::span<const std::uint8_t> bytes() const { return builtIn.data() ? builtIn : read; }
};

// Looks for name as described above and reads it, if it is a regular file of at most
// maxBytes.
DataFile ReadDataFile(const std::string& path, const std::string& name, std::size_t maxBytes);
// Reads one file by its path, with the same checks (no search, no built-in copy).
DataFile ReadDataFileAt(const std::string& file, std::size_t maxBytes);

}  // namespace feldwerk::graph
