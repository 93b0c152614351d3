// The game's file-system library: eight C entry points over text files in the game's save area.
//
// Built as a shared object and placed beside the program under the file name "nsfs.dll"; the game
// binds these functions with external_define and calls them through external_call.
//
// Where names resolve: every name is relative to the save area, which the runner hands over once
// after loading the library, through zb_library_attach() (the runner calls it on every library it
// loads that exports it, with the same folder its own file built-ins write to:
// $XDG_DATA_HOME/<game name>/). Until then every call fails. '\' is read as '/'; a name that is
// empty, absolute, has a drive letter or a ".." part is refused, and no symbolic link is followed on
// the way or at the end, so no name can leave the save area.
//
// Files: opening for writing creates the missing folders and writes to a temporary file beside the
// target, which closing renames over the target, so an unfinished write never replaces the old file.
// Lines end with "\n"; reading accepts "\n" and "\r\n". Handles are numbers from 1; a failed open
// gives -1. Returned texts stay valid until the next call of the same function.
#pragma once

#if defined(__GNUC__)
#define NSFS_EXPORT __attribute__((visibility("default")))
#else
#define NSFS_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The save area (an absolute folder); null or a relative name detaches (every call then fails).
NSFS_EXPORT void zb_library_attach(const char* saveArea);

// Opens `name` for writing (the mode is ignored); the handle, or -1.
NSFS_EXPORT double file_text_open_write_ns(const char* name, double mode);
// Writes `text` and a line end; 1, or -1 for a bad handle or a failed write.
NSFS_EXPORT double file_text_write_line_ns(double handle, const char* text);
// Opens `name` for reading at its first line (the mode is ignored); the handle, or -1.
NSFS_EXPORT double file_text_open_read_ns(const char* name, double mode);
// The next line without its line end; "" at the end of the file or for a bad handle.
NSFS_EXPORT const char* file_text_read_line_ns(double handle);
// Ends the handle (a written file replaces the old one now); 1, or -1 when that failed.
NSFS_EXPORT double file_text_close_ns(double handle);
// 1 when `name` is a regular file, else 0.
NSFS_EXPORT double file_exists_ns(const char* name);
// Starts a search with a mask "folder/pattern" ('*' and '?'); the first file's bare name, or "".
NSFS_EXPORT const char* file_find_first_ns(const char* mask);
// The next name of the search, or "" once it is exhausted.
NSFS_EXPORT const char* file_find_next_ns(void);

#ifdef __cplusplus
}
#endif
