// The platform layer: the user's folders, the mounted volumes, the system
// version and opening documents with the desktop's default application.
// Everything the program needs of the operating system goes through here.
#pragma once

#include <string>

namespace model {

// What a program on the core sets for its whole run before it does
// anything else (the application's start-up, the command-line tools): the
// signal of the file size limit (ulimit -f) is ignored, so a write past
// the limit fails with EFBIG as on a full disk and the save that made it
// fails as a whole, taking back what it made, instead of the process
// ending in the middle of it with its temporary files left behind.
void PROCESS_SETUP();

// Gives the pages the allocator holds free back to the system (where the C
// library can). Called when a session has gone: the next load starts from
// the memory the program uses, not from the pieces the last one left, so
// the peak of a load does not grow with the loads before it.
void GIVE_FREE_PAGES_BACK();

// The user's name: USER, else the password database.
std::string USER_NAME();

// The user's home folder: HOME, else the password database. No trailing "/".
std::string HOME_DIR();

// The settings folder ($XDG_CONFIG_HOME or ~/.config), ending in "/",
// created when missing.
std::string SETTINGS_DIR();

// The session log folder ($XDG_STATE_HOME or ~/.local/state, then
// "Quarvelintor/"), ending in "/", created when missing.
std::string LOG_DIR();

// A line naming the operating system (from /etc/os-release).
std::string SYSTEM_VERSION(const std::string& os_release = "/etc/os-release");

// Fills DRIVE, DRIVEANZAHL and MOUNTEDDRIVESONSTART from a mount table
// (/proc/self/mounts form, "\040" escapes decoded): the mount points under
// /Volumes/, /media/, /run/media/ and /mnt/, in the table's order. Each
// volume gets the drive letter "?", its name (the last path component), an
// empty id, its type in upper case ("vfat"/"msdos" as "FAT-16") and an
// empty fifth text; its mount point goes to DRIVE_MOUNT. Returns the number of volumes kept (at most MAX_DRIVES; the
// text lists every volume).
int VALID_DRIVES(const std::string& mounts = "/proc/self/mounts");

// The path a file access uses for a path in the sessions' exchange form:
// "/Volumes/<Name>/rest" becomes the mount point of <Name> + "/rest" when a
// volume of that name is mounted; every other path is used as it is.
std::string LOCAL_PATH(const std::string& exchange_path);

// A path as it names its file from any folder: a path that begins with
// "/" as it stands, any other (a bare name, "sub/x") behind the current
// folder and a "/".
std::string ABSOLUTE_PATH(const std::string& path);

// Opens a document, folder or link with the default application (an
// argument vector, never a shell line). Returns false when that fails to
// start.
bool OPEN_DOCUMENT(const std::string& path_or_url);

}  // namespace model
