// Definitions of the session globals and the new-session reset.
#include "model/konstanten.h"

#include "model/arena.h"
#include "model/messages.h"
#include "model/platform.h"
#include "model/saveliste.h"
#include "model/ui_port.h"

namespace model {

// Each of the five arenas is a function-local static, built on its first call rather than at
// program start, so a caller in any other file gets a constructed arena whatever the order of
// static initialization, and the arena lasts until the program exits.
Arena& SESSION_ARENA() {
  static Arena arena;
  return arena;
}

// RESET_VARIABLEN releases this arena and RECONF_TAPE_ARENA along with SESSION_ARENA, so reconform
// records end with the session.
Arena& RECONF_CANDIDATE_ARENA() {
  static Arena arena;
  return arena;
}

Arena& RECONF_TAPE_ARENA() {
  static Arena arena;
  return arena;
}

// RESET_VARIABLEN never releases this arena or SPLITTER_ARENA, so their records are not freed by a
// session reset.
Arena& VIEWER_ARENA() {
  static Arena arena;
  return arena;
}

// ANF_SPLITTER_ZEIGER is the one list head RESET_VARIABLEN leaves as it is, so a split's list
// survives a new session.
Arena& SPLITTER_ARENA() {
  static Arena arena;
  return arena;
}

// ---- list heads ---------------------------------------------------------------
TRACKZEIGER ANFANGTRACKZEIGER = nullptr;
// All list heads start null, meaning an empty list; RESET_VARIABLEN sets every one of them back to
// null except ANF_SPLITTER_ZEIGER.
AUDIOZEIGER ANFANG_DATEI_ZEIGER = nullptr;
SAVEZEIGER ANF_SAVE_ZEIGER = nullptr;
AUDIOZEIGER ANF_SAVE_DATEI_ZEIGER = nullptr;
MARKERZEIGER ANF_MARK_ZEIGER = nullptr;
MARKERZEIGER ANF_SCENE_ZEIGER = nullptr;
MARKERZEIGER ANFANG_FEHLERLISTE = nullptr;
EVENTZEIGER ANFANG_CLEARED_EDITS = nullptr;
TRACKZEIGER IMPORTTRACKZEIGER = nullptr;
AUDIOZEIGER ANFANGAUDIOFILEZEIGER = nullptr;
XMLCLIPZEIGER ANFANG_XMLPAUDIOCLIPZEIGER = nullptr;
EVENTZEIGER ANFANGCLIPPT5ZEIGER = nullptr;
EVENTZEIGER ANFANGFADEPT5ZEIGER = nullptr;
EVENTZEIGER ANFANGPTXREGIONZEIGER = nullptr;
EVENTZEIGER ANFANGCLIPENVELOPEZEIGER = nullptr;
EVENTZEIGER ANFANGCLIPPTXVIDEOZEIGER = nullptr;
TRACKZEIGER ANFANGPLAYLISTZEIGER = nullptr;
TRACKZEIGER ANFANGBUSLISTZEIGER = nullptr;
AUDIOZEIGER ANFANG_VIDEOFILE_ZEIGER = nullptr;
AUDIOZEIGER ANF_RECONF_ZEIGER = nullptr;
AUDIOZEIGER ANF_VIEWER_ZEIGER = nullptr;
BANDZEIGER ANFANG_BAND_ZEIGER = nullptr;
AUDIOZEIGER ANF_SPLITTER_ZEIGER = nullptr;

// ---- counters -----------------------------------------------------------------
int32_t TRACKANZAHL = 0;
// Counters start at zero and RESET_VARIABLEN zeroes most of them, but EVENTINDEX,
// SAVEDAUDIODATEIEN, SAVEDFILESPACE, FREESPACE and the name-check counters from DOUBLEFILES to
// ALLEEVENTS keep their values across it.
int32_t CLIPANZAHL = 0;
int32_t MARKERANZAHL = 0;
int32_t SELECTED_TRACKS = 0;
int32_t AUDIODATEIANZAHL = 0;
int32_t VIDEODATEIANZAHL = 0;
int32_t AUDIODATEI_FEHLEND = 0;
int32_t PREIMPORT_TRACKANZAHL = 0;
int32_t PREIMPORT_AUDIODATEIANZAHL = 0;
int32_t ONLINE_FILES = 0;
int32_t OFFLINE_FILES = 0;
int32_t OPEN_FILES = 0;
int32_t WAV_FILE = 0;
int32_t BWF_FILE = 0;
int32_t AIF_FILE = 0;
int32_t MXF_FILE = 0;
int32_t BAF_FILE = 0;
int32_t OTHERFORMATS = 0;
int32_t MONO_FILE = 0;
int32_t STEREO_FILE = 0;
int32_t OTHERCHANNELS = 0;
int32_t DIFFERING_FS_FILES = 0;
int32_t STEREO_TRACK = 0;
int64_t ALLFILESPACE = 0;
int64_t STEREOFILESPACE = 0;
int32_t GAINPOINTS = 0;
int32_t REGIONCLIPS = 0;
int32_t HARDCUTS = 0;
int32_t FADEINS = 0;
int32_t FADEOUTS = 0;
int32_t OVERLOADEDFADES = 0;
int32_t PHASENINVERTED = 0;
int32_t COMBINEMULTIMONO = 0;
int32_t EVENTINDEX = 0;
int32_t FADEANZAHL = 0;
int32_t SAVEDAUDIODATEIEN = 0;
int64_t SAVEDFILESPACE = 0;
int64_t FREESPACE = 0;
int32_t DOUBLEFILES = 0;
int32_t TORENAME = 0;
int32_t STEREO_EXP = 0;
int32_t MULTITRACK = 0;
int32_t BITWEITE = 0;
int32_t SECHSDB = 0;
int32_t ZWOELFDB = 0;
int32_t VIDEO = 0;
int32_t ALLE = 0;
int32_t ALLEEVENTS = 0;

// ---- rates, offsets and the project ----------------------------------------------
int32_t SAMPLERATE = 0;
int32_t FRAMERATE = 0;
int32_t FRAME_SAMPLES = 0;
int32_t PT5_FRAMERATE = 0;
// Starts at 24 and is not touched by RESET_VARIABLEN, so a value set in one session carries into
// the next; PT5_FRAMERATE, IMPORT_FRAMERATE, AUDIO_OFFSET, IMPORT_OFFSET, PROJECTLENGTH and the
// two gain offsets are also left alone by the reset.
int32_t PROJECT_BITRATE = 24;
int32_t IMPORT_SAMPLERATE = 0;
int32_t IMPORT_FRAMERATE = 0;
int64_t OFFSET = 0;
// RESET_VARIABLEN returns it to 1 rather than 0, matching this start value.
int64_t OFFSETVORZEICHEN = 1;
int64_t DESTINATION_OFFSET = 0;
int64_t SOURCE_OFFSET = 0;
std::string SOURCE_OFFSET_STRING;
int64_t AUDIO_OFFSET = 0;
int64_t IMPORT_OFFSET = 0;
int64_t PROJSTART = 0;
int64_t PROJENDE = 0;
int64_t PROJECTLENGTH = 0;
double MAXCLIPGAIN = 0.0;
double MAXAUTOMATIONGAIN = 0.0;
double CLIPGAINOFFSET = 0.0;
double AUTOMATIONGAINOFFSET = 0.0;
// Kept equal to the value RESET_VARIABLEN restores: XML_ID increments before it returns, so the
// first id of a program run or of a session is 300000001.
int32_t XML_ID_COUNTER = 300000000;
int32_t XML_START_TIMEFACTOR = 1;
bool XML_VOLUMEMAX = false;
int64_t AUDIOPARTOFFSET = 0;
int32_t AUTOMATION_PARAMETER = 0;
int32_t AUTOMATION_PARAMETER_2 = 0;
int32_t KON_AUDIOPART = 0;
std::string TRACKVERSIONNAME;
int32_t BUSID = 0;
int32_t PHYSOUTPUT = 0;
std::string EDL_VERSION;
std::string UPC;
int32_t VIPVERSION = 0;
// Neither indicator is reset with the session.
char FRAMERATE_INDICATOR = '.';
char SAMPLERATE_INDICATOR = '/';

// ---- session flags ------------------------------------------------------------
uint8_t EDL_IS_LOADED = 0;
FileMaker LOADED_FILE_MAKER = FileMaker::Unnamed;
uint8_t IMPORT = 0;
bool SEARCH = false;
bool SEARCHFILES = false;
bool WAITAPP = false;
bool RESAMPLING = false;
bool INTEGER_OVERLOAD = false;
uint8_t MULTILOAD = 0;
uint8_t MXFFILESTOCONVERT = 0;
bool SPLITPTX = false;
// One of the flags that start true; RESET_VARIABLEN sets it back to true, as it does
// SAVE_AUTOMATION_DATA, and FILES_UMNENNEN_ART back to 1, so the reset values match these
// initializers.
bool TCVALUE = true;
bool DRAGNDROP = false;
bool FORBIDDENUMLAUTE = false;
int32_t COLUMNTOSORT = 0;
bool ACCENDING = false;
// RESET_VARIABLEN clears BreakFlag but not CANCEL_REQUESTED, nor SEARCHFILES, DRAGNDROP,
// FORBIDDENUMLAUTE, COLUMNTOSORT or ACCENDING.
bool BreakFlag = false;
bool CANCEL_REQUESTED = false;

// ---- per-command choices ----------------------------------------------------------
bool SPLIT = false;
// RESET_VARIABLEN returns most of these choices to their start values; MXFTOWAV, SAVE_AS_VERSION15
// and NEUER_NAME are the ones it leaves as they are.
bool COPYALL = false;
bool SETDUMMY = false;
bool FILES_UMNENNEN = false;
int32_t EXT_CHANGE = 0;
bool CONVERT = false;
bool MXFTOWAV = false;
bool TRACKLIST = false;
bool PT5_RENAME = false;
bool PMX_SOURCE_SUCHEN = false;
bool SHOWERRORMESSAGES = false;
bool SEPARATEEVENTS = false;
bool CLIPGAIN_ASAUTOMATION = false;
uint8_t SPLIT_DAKTIVIERT = 0;
uint8_t FRAGE_OFFLINEFILES = 0;
uint8_t ASKDUMMY = 0;
int32_t FILES_UMNENNEN_ART = 1;
bool SAVE_AUTOMATION_DATA = true;
bool SAVE_AS_VERSION15 = false;
std::string NEUER_NAME;

// ---- options: the built-in defaults (OPTIONRESET sets the same) --------------------
std::string QUELLPFAD;
// RESET_VARIABLEN does not touch any option, so a changed option carries across sessions.
bool CMX_SET_MARKER = true;
bool CMX_SET_AUDIOCLIP = true;
bool CMX_SET_ORIGIN_AUDIO = true;
bool CMX_SET_USESOURCETABLE = false;
bool CMX_USECLIPNAMESASFILENAMES = true;
bool CMX_SOURCETC_IS_BWFTC = true;
bool BE_TOLERANT = true;
bool _FILLEMPTYCLIPNAMES = false;
bool PREFIX_IMPORT = false;
bool EDIT_CLEAR = true;
bool OPENTL_USETRACKEXTENSION = true;
std::string TRKEXT = ".trk";
bool MARKERTOCLIP = true;
bool READ_NUENDO_MARKER = true;
bool SET_NUENDO_MARKER = true;
bool WRITESADIEAUTOMATION = true;
bool AES_PFAD_STEINBERG_CONFORM = true;
bool AES_USETAPENAME = true;
bool AES_USE_AUDIOTIMESTAMP = true;
bool VIP_READRANGEASCYCLEMARKER = true;
bool ADDFILENAMETOCLIPNAME = false;
bool EXPORT_ONLY_USED_FILES = true;
bool EXPORT_LOAD_MARKER = true;
bool EXPORT_IMPORT_MARKER = true;
bool EXPORTCYCLEMARKER_ = false;
bool REMOVENOTUSEDFILES_ = true;
bool AUTOFADE = true;
bool LOOKINSUBFOLDERS = true;
bool SETLOCKCLIP = false;
int32_t AUTOFADETIME = 10;
int32_t AUTOFADEKURVE = 100;
bool MACOSX_OUTPUT_GENERATE = true;
bool UTF_DECODE = true;
bool CMX_SAVE_WITH_BWFTC = true;
bool CMX_SAVE_USE_FILENAMES = true;
bool CMX_SAVE_REMOVE_OVERLAPS = true;
bool SAVESCENES_ = true;
std::string SCENEDIGITS = "4";
char CSV_SIGN = ';';
bool REPLACE_BWFTIME_TO_TC = false;
bool PFADWIELWNAME = true;
bool CHECK_CONSISTENDAUDIOFILES = true;
bool CYCLEMARKERTOAUDIOCLIPS = true;

// ---- program, platform and files -------------------------------------------------
std::string PROGRAM_PATH;
std::string MACPFAD;
std::string INIPFAD;
std::string TEMPDIR;
std::string LOCAL_USER;
std::string LOCAL_WINDOWS;
// The version parts come from the QV_VERSION_ macros at static initialization; V4 starts at 0.
int32_t V1 = QV_VERSION_MAJOR, V2 = QV_VERSION_MINOR, V3 = QV_VERSION_PATCH;
int32_t V4 = 0;
std::string DUMMYST;
// Both drive tables start as MAX_DRIVES default entries whose strings are all empty.
std::array<DriveEntry, MAX_DRIVES> DRIVE;
std::array<std::string, MAX_DRIVES> DRIVE_MOUNT;
int32_t DRIVEANZAHL = 0;
std::string MOUNTEDDRIVESONSTART;
std::array<PtDriveEntry, 30> PTDRIVE;
std::string QUELLDATEINAME;
std::string SOURCEEDLNAME;
std::string ZIELDATEINAME;
std::string NEWPATH;
std::string EXT;
std::vector<std::string> LOGMESSAGES;

// ---- tools ------------------------------------------------------------------------
int32_t BANDINDEX = 0;
bool BAND_OFFLINE = false;
int32_t EXPANDMULTITRACKS = 0;
int32_t RECONALLFOUNDTRACKS = 0;
std::array<std::string, 256> RECONFORMTRACKNAMEN;
bool REPLACEFILES = false;
bool USE_MONOTRACKS = false;
std::string DEFAULT_EXPAND;
int32_t FOUNDFILES = 0;
std::string PFAD;
std::vector<std::string> NAMENARRAY;

// ---- scratch ----------------------------------------------------------------------
int32_t CODE = 0;
// Of the scratch values, RESET_VARIABLEN clears only WORT, WERT, EINRUECK, TRACK_EINRUECK and
// META_SCRATCH; the others keep their last values across a new session.
int32_t NUMREAD = 0;
int32_t NUMWRITTEN = 0;
char CH = 0;
char CC = 0;
uint8_t BUF = 0;
std::string INHALT;
std::string WORT;
std::string VALUE;
std::string MELD;
uint8_t WERT = 0;
uint8_t EINRUECK = 0;
uint8_t TRACK_EINRUECK = 0;
std::string META_SCRATCH;
int64_t Z = 0;
int64_t CHPOS = 0;
int64_t CHGROESSE = 0;

// Works in steps whose order matters: the scalar session values go back to their start values,
// then every list head but ANF_SPLITTER_ZEIGER is nulled, and only then do the window reset,
// FORGET_MESSAGE_TAIL, FORGET_SAVELISTE and the arena releases run, so no list head still names a
// record once its arena is released.
void RESET_VARIABLEN() {
  NEWPATH.clear();

  AUDIODATEIANZAHL = 0;
  VIDEODATEIANZAHL = 0;
  PREIMPORT_AUDIODATEIANZAHL = 0;
  SEARCH = false;
  SPLIT = false;
  COPYALL = false;
  IMPORT = 0;
  SPLIT_DAKTIVIERT = 0;
  OFFLINE_FILES = 0;
  ONLINE_FILES = 0;
  OPEN_FILES = 0;
  FRAGE_OFFLINEFILES = 0;
  ASKDUMMY = 0;
  SETDUMMY = false;
  WAV_FILE = BWF_FILE = AIF_FILE = MXF_FILE = BAF_FILE = OTHERFORMATS = 0;
  MONO_FILE = STEREO_FILE = OTHERCHANNELS = 0;
  DIFFERING_FS_FILES = 0;
  STEREO_TRACK = 0;
  ALLFILESPACE = 0;
  STEREOFILESPACE = 0;
  PROJSTART = 0;
  PROJENDE = 0;
  GAINPOINTS = 0;
  TRACKANZAHL = 0;
  PREIMPORT_TRACKANZAHL = 0;
  CLIPANZAHL = 0;
  MARKERANZAHL = 0;
  PHASENINVERTED = 0;
  OVERLOADEDFADES = 0;
  SPLITPTX = false;
  MXFFILESTOCONVERT = 0;

  // Every list head of the session is emptied before its records go: the
  // shared automation and envelope lists, the Pro Tools tables, the scenes
  // and the import tracks live in the same arena, so nothing leaks and
  // nothing is released twice.
  ANFANG_DATEI_ZEIGER = nullptr;
  ANFANGTRACKZEIGER = nullptr;
  ANFANG_CLEARED_EDITS = nullptr;
  ANF_MARK_ZEIGER = nullptr;
  ANFANG_FEHLERLISTE = nullptr;
  ANF_RECONF_ZEIGER = nullptr;
  ANF_VIEWER_ZEIGER = nullptr;
  ANF_SAVE_ZEIGER = nullptr;
  ANF_SAVE_DATEI_ZEIGER = nullptr;
  ANFANGAUDIOFILEZEIGER = nullptr;
  ANFANG_XMLPAUDIOCLIPZEIGER = nullptr;
  ANFANG_BAND_ZEIGER = nullptr;
  ANFANGCLIPPT5ZEIGER = nullptr;
  ANFANGFADEPT5ZEIGER = nullptr;
  ANFANGPLAYLISTZEIGER = nullptr;
  ANFANGCLIPENVELOPEZEIGER = nullptr;
  ANFANGCLIPPTXVIDEOZEIGER = nullptr;
  ANFANGPTXREGIONZEIGER = nullptr;
  ANFANG_VIDEOFILE_ZEIGER = nullptr;
  ANFANGBUSLISTZEIGER = nullptr;
  ANF_SCENE_ZEIGER = nullptr;
  IMPORTTRACKZEIGER = nullptr;

  EINRUECK = 0;
  TRACK_EINRUECK = 0;
  FRAMERATE = 0;
  SAMPLERATE = 0;
  FRAME_SAMPLES = 0;
  EDL_VERSION.clear();
  LOADED_FILE_MAKER = FileMaker::Unnamed;
  META_SCRATCH.clear();
  WORT.clear();
  WERT = 0;
  OFFSET = 0;
  DESTINATION_OFFSET = 0;
  SOURCE_OFFSET = 0;
  SOURCE_OFFSET_STRING.clear();
  HARDCUTS = FADEINS = FADEOUTS = 0;
  // The fades a reader applied belong to the session it read.
  FADEANZAHL = 0;
  UPC.clear();
  OFFSETVORZEICHEN = 1;
  IMPORT_SAMPLERATE = 0;
  SELECTED_TRACKS = 0;
  FILES_UMNENNEN = false;
  FILES_UMNENNEN_ART = 1;
  EXT_CHANGE = 0;
  EDL_IS_LOADED = 0;

  AUDIODATEI_FEHLEND = 0;
  RESAMPLING = false;
  CONVERT = false;
  BreakFlag = false;
  TRACKLIST = false;
  PT5_RENAME = false;
  MULTILOAD = 0;
  // Must match the initializer of XML_ID_COUNTER, so ids restart at 300000001 in every session.
  XML_ID_COUNTER = 300000000;
  XML_START_TIMEFACTOR = 1;
  PMX_SOURCE_SUCHEN = false;
  SHOWERRORMESSAGES = false;
  SEPARATEEVENTS = false;
  MAXCLIPGAIN = 0.0;
  MAXAUTOMATIONGAIN = 0.0;
  TCVALUE = true;
  SAVE_AUTOMATION_DATA = true;
  CLIPGAIN_ASAUTOMATION = false;
  INTEGER_OVERLOAD = false;
  REGIONCLIPS = 0;
  AUDIOPARTOFFSET = 0;
  COMBINEMULTIMONO = 0;

  // The window drops what it shows before the records go.
  ui().session_reset();
  // FORGET_MESSAGE_TAIL and FORGET_SAVELISTE run before the arena releases below, while the
  // records of the old session are still in memory.
  FORGET_MESSAGE_TAIL();
  FORGET_SAVELISTE();
  SESSION_ARENA().release();
  RECONF_CANDIDATE_ARENA().release();
  RECONF_TAPE_ARENA().release();
  GIVE_FREE_PAGES_BACK();
}

// WAITAPP is set before PUMP, so the events PUMP processes already see the new value.
void WAITAPPLICATION(bool b) {
  WAITAPP = b;
  PUMP();
}

// Pre-increments: after a reset the counter holds 300000000, so the first call returns 300000001
// and the next 300000002; ids keep rising until the next reset restarts them.
int32_t XML_ID() {
  ++XML_ID_COUNTER;
  return XML_ID_COUNTER;
}

}  // namespace model
