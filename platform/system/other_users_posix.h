// What another user may have put where the program reads and writes its files, on POSIX.
//
// A folder that another user may write to (one that everyone may write to, sticky or not,
// or one whose owner is another user than root and may write to it) may hold links, FIFOs
// and files of theirs. The program follows none of their links there, writes into none of
// their files and takes none of their driver or font files: the system's guards for
// shared folders (fs.protected_symlinks, _fifos and _regular) do much the same with all of
// them on, and the rule holds whatever they are set to here. What belongs to the user
// running the program (its effective user) or to root is the user's own.
//
// Shared by the POSIX sources of this folder (output_path_posix.cpp, read_file_posix.cpp).
#pragma once

#include <sys/stat.h>

#include <string>

namespace feldwerk {

// Empty where an entry of owner (its st_uid) in folder (the folder's stat, shownFolder for
// the reason) is the user's to use; otherwise why not: "belongs to another user (uid 65534)
// in \"/tmp\", a sticky folder that everyone may write to".
std::string AnotherUsersEntry(const struct stat& folder, const std::string& shownFolder,
                              unsigned owner);

}  // namespace feldwerk
