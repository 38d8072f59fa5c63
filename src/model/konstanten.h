// Session globals: list heads, counters, rates, offsets, options, file names
// and scratch values shared by the readers, writers and windows. There is
// no session object; RESET_VARIABLEN (below) starts a new session.
//
// Groups and who writes them:
//   list heads     - the list routines, the media registry, the readers
//   counters       - the list routines, the registry, the readers
//   rates/offsets  - the load commands and the Info page
//   options        - OPTIONRESET, the settings file, the options dialog
//   per-command    - the options dialog and the save commands
//   files/scratch  - whichever reader or writer is running
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/type_deklaration.h"

namespace model {

// ---- list heads -----------------------------------------------------------
extern TRACKZEIGER ANFANGTRACKZEIGER;
extern AUDIOZEIGER ANFANG_DATEI_ZEIGER;
extern SAVEZEIGER ANF_SAVE_ZEIGER;
// The file records a save's steps made (a split's further channel files),
// which records of ANF_SAVE_ZEIGER refer to.
extern AUDIOZEIGER ANF_SAVE_DATEI_ZEIGER;
extern MARKERZEIGER ANF_MARK_ZEIGER;
extern MARKERZEIGER ANF_SCENE_ZEIGER;
extern MARKERZEIGER ANFANG_FEHLERLISTE;
extern EVENTZEIGER ANFANG_CLEARED_EDITS;
extern TRACKZEIGER IMPORTTRACKZEIGER;
extern AUDIOZEIGER ANFANGAUDIOFILEZEIGER;
extern XMLCLIPZEIGER ANFANG_XMLPAUDIOCLIPZEIGER;  // Nuendo XML reader's own records
extern EVENTZEIGER ANFANGCLIPPT5ZEIGER;
extern EVENTZEIGER ANFANGFADEPT5ZEIGER;
extern EVENTZEIGER ANFANGPTXREGIONZEIGER;
extern EVENTZEIGER ANFANGCLIPENVELOPEZEIGER;
extern EVENTZEIGER ANFANGCLIPPTXVIDEOZEIGER;
extern TRACKZEIGER ANFANGPLAYLISTZEIGER;
extern TRACKZEIGER ANFANGBUSLISTZEIGER;
extern AUDIOZEIGER ANFANG_VIDEOFILE_ZEIGER;
extern AUDIOZEIGER ANF_RECONF_ZEIGER;
// Owned by the metadata viewer's arena (VIEWER_ARENA).
extern AUDIOZEIGER ANF_VIEWER_ZEIGER;
extern BANDZEIGER ANFANG_BAND_ZEIGER;
// Outlives the session: owned by the audio splitter's arena (SPLITTER_ARENA).
extern AUDIOZEIGER ANF_SPLITTER_ZEIGER;

// ---- counters -------------------------------------------------------------
extern int32_t TRACKANZAHL;
extern int32_t CLIPANZAHL;
extern int32_t MARKERANZAHL;
extern int32_t SELECTED_TRACKS;
extern int32_t AUDIODATEIANZAHL;
extern int32_t VIDEODATEIANZAHL;
extern int32_t AUDIODATEI_FEHLEND;
extern int32_t PREIMPORT_TRACKANZAHL;
extern int32_t PREIMPORT_AUDIODATEIANZAHL;
extern int32_t ONLINE_FILES;
extern int32_t OFFLINE_FILES;
extern int32_t OPEN_FILES;
extern int32_t WAV_FILE;
extern int32_t BWF_FILE;
extern int32_t AIF_FILE;
extern int32_t MXF_FILE;
extern int32_t BAF_FILE;
extern int32_t OTHERFORMATS;
extern int32_t MONO_FILE;
extern int32_t STEREO_FILE;
extern int32_t OTHERCHANNELS;
extern int32_t DIFFERING_FS_FILES;
extern int32_t STEREO_TRACK;
extern int64_t ALLFILESPACE;
extern int64_t STEREOFILESPACE;
extern int32_t GAINPOINTS;
extern int32_t REGIONCLIPS;
extern int32_t HARDCUTS;
extern int32_t FADEINS;
extern int32_t FADEOUTS;
extern int32_t OVERLOADEDFADES;
extern int32_t PHASENINVERTED;
extern int32_t COMBINEMULTIMONO;
extern int32_t EVENTINDEX;
extern int32_t FADEANZAHL;
extern int32_t SAVEDAUDIODATEIEN;
extern int64_t SAVEDFILESPACE;
extern int64_t FREESPACE;
// Counters of the name check of a save (audio file processing).
extern int32_t DOUBLEFILES;
extern int32_t TORENAME;
extern int32_t STEREO_EXP;
extern int32_t MULTITRACK;
extern int32_t BITWEITE;
extern int32_t SECHSDB;
extern int32_t ZWOELFDB;
extern int32_t VIDEO;
extern int32_t ALLE;
extern int32_t ALLEEVENTS;

// ---- rates, offsets and the project ----------------------------------------
extern int32_t SAMPLERATE;   // Hz; 0 = not set
extern int32_t FRAMERATE;    // whole frames per second; 0 = not set
extern int32_t FRAME_SAMPLES;
extern int32_t PT5_FRAMERATE;
extern int32_t PROJECT_BITRATE;
extern int32_t IMPORT_SAMPLERATE;
extern int32_t IMPORT_FRAMERATE;
extern int64_t OFFSET;
extern int64_t OFFSETVORZEICHEN;
extern int64_t DESTINATION_OFFSET;
extern int64_t SOURCE_OFFSET;
extern std::string SOURCE_OFFSET_STRING;
extern int64_t AUDIO_OFFSET;
extern int64_t IMPORT_OFFSET;
extern int64_t PROJSTART;
extern int64_t PROJENDE;
extern int64_t PROJECTLENGTH;
extern double MAXCLIPGAIN;
extern double MAXAUTOMATIONGAIN;
extern double CLIPGAINOFFSET;
extern double AUTOMATIONGAINOFFSET;
extern int32_t XML_ID_COUNTER;
extern int32_t XML_START_TIMEFACTOR;
extern bool XML_VOLUMEMAX;  // a volume point was written as a Nuendo fader value
extern int64_t AUDIOPARTOFFSET;
extern int32_t AUTOMATION_PARAMETER;
extern int32_t AUTOMATION_PARAMETER_2;
extern int32_t KON_AUDIOPART;
extern std::string TRACKVERSIONNAME;
extern int32_t BUSID;  // not reset
extern int32_t PHYSOUTPUT;
extern std::string EDL_VERSION;
extern std::string UPC;
// Generation of the last opened VIP project (11 or 12); kept across resets.
extern int32_t VIPVERSION;
extern char FRAMERATE_INDICATOR;
extern char SAMPLERATE_INDICATOR;

// ---- session flags ---------------------------------------------------------
extern uint8_t EDL_IS_LOADED;
// Who wrote the loaded file, as far as its format names its writer (an
// AES31 creator key, a Samplitude EDL software line, the info texts of a
// Pro Tools session, the head comment of a Nuendo XML archive): a format
// that names none leaves it Unnamed. The reader sets it; the reset clears it.
enum class FileMaker : uint8_t { Unnamed, ThisProgram, OtherProgram };
extern FileMaker LOADED_FILE_MAKER;
extern uint8_t IMPORT;
extern bool SEARCH;
// The offline search looks in folders (set) rather than asking per file.
extern bool SEARCHFILES;
extern bool WAITAPP;
extern bool RESAMPLING;
extern bool INTEGER_OVERLOAD;
extern uint8_t MULTILOAD;
extern uint8_t MXFFILESTOCONVERT;
extern bool SPLITPTX;
extern bool TCVALUE;
extern bool DRAGNDROP;
extern bool FORBIDDENUMLAUTE;
// Column-click sorting of every list view: the clicked column (0 = caption)
// and the direction, inverted after each sort (False at start). Written
// only by the column clicks; the session reset leaves them alone.
extern int32_t COLUMNTOSORT;
extern bool ACCENDING;

// The main window's abort flag. The core owns it; Ctrl+Backspace sets it.
extern bool BreakFlag;
// A cancel of the running command was requested (see ui_port.h).
extern bool CANCEL_REQUESTED;

// ---- per-command choices (reset with every session) ------------------------
extern bool SPLIT;
extern bool COPYALL;
extern bool SETDUMMY;
extern bool FILES_UMNENNEN;
extern int32_t EXT_CHANGE;  // 0 none, 1 ".WAV" to ".bwf", 2 ".BWF" to ".wav"
extern bool CONVERT;
extern bool MXFTOWAV;
extern bool TRACKLIST;
extern bool PT5_RENAME;
extern bool PMX_SOURCE_SUCHEN;
extern bool SHOWERRORMESSAGES;
extern bool SEPARATEEVENTS;
extern bool CLIPGAIN_ASAUTOMATION;
extern uint8_t SPLIT_DAKTIVIERT;
extern uint8_t FRAGE_OFFLINEFILES;
extern uint8_t ASKDUMMY;
extern int32_t FILES_UMNENNEN_ART;  // 0 keep, 1 clip, 2 clip_file, 3 file_clip, 4 new name
extern bool SAVE_AUTOMATION_DATA;
extern bool SAVE_AS_VERSION15;  // options check box SaveAsVersion15
extern std::string NEUER_NAME;

// ---- options (settings file) ----------------------------------------------
extern std::string QUELLPFAD;
extern bool CMX_SET_MARKER;
extern bool CMX_SET_AUDIOCLIP;
extern bool CMX_SET_ORIGIN_AUDIO;
extern bool CMX_SET_USESOURCETABLE;
extern bool CMX_USECLIPNAMESASFILENAMES;
extern bool CMX_SOURCETC_IS_BWFTC;
extern bool BE_TOLERANT;
extern bool _FILLEMPTYCLIPNAMES;
extern bool PREFIX_IMPORT;
extern bool EDIT_CLEAR;
extern bool OPENTL_USETRACKEXTENSION;
extern std::string TRKEXT;
extern bool MARKERTOCLIP;
extern bool READ_NUENDO_MARKER;
extern bool SET_NUENDO_MARKER;
extern bool WRITESADIEAUTOMATION;
extern bool AES_PFAD_STEINBERG_CONFORM;
extern bool AES_USETAPENAME;
extern bool AES_USE_AUDIOTIMESTAMP;
extern bool VIP_READRANGEASCYCLEMARKER;
extern bool ADDFILENAMETOCLIPNAME;
extern bool EXPORT_ONLY_USED_FILES;
extern bool EXPORT_LOAD_MARKER;
extern bool EXPORT_IMPORT_MARKER;
extern bool EXPORTCYCLEMARKER_;
extern bool REMOVENOTUSEDFILES_;
extern bool AUTOFADE;
extern bool LOOKINSUBFOLDERS;
extern bool SETLOCKCLIP;
extern int32_t AUTOFADETIME;   // milliseconds
extern int32_t AUTOFADEKURVE;  // -100, 0 or 100
extern bool MACOSX_OUTPUT_GENERATE;
extern bool UTF_DECODE;
extern bool CMX_SAVE_WITH_BWFTC;
extern bool CMX_SAVE_USE_FILENAMES;
extern bool CMX_SAVE_REMOVE_OVERLAPS;
extern bool SAVESCENES_;
// The text of the options dialog's SceneDigits edit ("4" at start; not in
// the settings file): how many leading characters name a scene.
extern std::string SCENEDIGITS;
extern char CSV_SIGN;
extern bool REPLACE_BWFTIME_TO_TC;
extern bool PFADWIELWNAME;
// The options dialog's "correct audio files" box (on at start; not in the
// settings file, not reset with the session).
extern bool CHECK_CONSISTENDAUDIOFILES;
// The options dialog's "import cycle marker to audio clips" box, stored by
// its OK (on at start; not in the settings file, not reset).
extern bool CYCLEMARKERTOAUDIOCLIPS;

// ---- program, platform and files -------------------------------------------
extern std::string PROGRAM_PATH;  // folder of the support files, ends in "/"
extern std::string MACPFAD;
extern std::string INIPFAD;       // settings folder, ends in "/"
extern std::string TEMPDIR;       // session log folder, ends in "/"
extern std::string LOCAL_USER;     // the user's login name
extern std::string LOCAL_WINDOWS;  // the system's name and version (the log heads' "System: " line)
extern int32_t V1, V2, V3;        // program version
extern int32_t V4;                // build number, the fourth part of the version
extern std::string DUMMYST;       // PROGRAM_PATH + "DUMMY.WAV"

// One mounted volume: drive letter, volume name, volume id, file-system
// type and a fifth text that stays empty.
struct DriveEntry {
  std::string LETTER;
  std::string NAME;
  std::string ID;
  std::string TYP;
  std::string EXTRA;
};
inline constexpr int MAX_DRIVES = 25;
extern std::array<DriveEntry, MAX_DRIVES> DRIVE;
// Where the volume of DRIVE[k] is mounted on this machine, for the path
// mapping (LOCAL_PATH); kept beside the table, which the log export writes
// as it is.
extern std::array<std::string, MAX_DRIVES> DRIVE_MOUNT;
extern int32_t DRIVEANZAHL;
// The mounted volumes for the session log head: "mounted Drives:" CR LF,
// then " " + name + " " + type + CR LF per volume (VALID_DRIVES).
extern std::string MOUNTEDDRIVESONSTART;

struct PtDriveEntry {
  std::string NAME;
  std::string ID;
  std::string THIRD;
};
extern std::array<PtDriveEntry, 30> PTDRIVE;

extern std::string QUELLDATEINAME;
extern std::string SOURCEEDLNAME;
extern std::string ZIELDATEINAME;
extern std::string NEWPATH;
// Extension text for the filter of the file dialogs that ask for a file.
extern std::string EXT;

// The collected messages not yet written to a session log. Outlives the
// session (the reset leaves it alone).
extern std::vector<std::string> LOGMESSAGES;

// ---- tools: written by the reconform window, the metadata viewer and the
// audio splitter; the session reset leaves them alone ------------------------
extern int32_t BANDINDEX;            // tapes built since the reconform window opened
extern bool BAND_OFFLINE;            // the source file of some tape is offline
extern int32_t EXPANDMULTITRACKS;    // copies made per checked track
extern int32_t RECONALLFOUNDTRACKS;  // entries used in RECONFORMTRACKNAMEN
// Track names found by the reconform tool; entry k (from 1) is at [k - 1].
extern std::array<std::string, 256> RECONFORMTRACKNAMEN;
extern bool REPLACEFILES;
extern bool USE_MONOTRACKS;
// The reconform window's copy count as the user typed it, kept while the
// count shows a forced value.
extern std::string DEFAULT_EXPAND;
extern int32_t FOUNDFILES;           // files listed by the audio splitter
extern std::string PFAD;             // the audio splitter's last folder, ends in "/"
// The mono files a split wrote, one per channel (channel k at [k - 1]).
extern std::vector<std::string> NAMENARRAY;

// ---- scratch ----------------------------------------------------------------
extern int32_t CODE;
extern int32_t NUMREAD;
extern int32_t NUMWRITTEN;
extern char CH;
extern char CC;
extern uint8_t BUF;
extern std::string INHALT;
extern std::string WORT;
extern std::string VALUE;
extern std::string MELD;
extern uint8_t WERT;
extern uint8_t EINRUECK;
extern uint8_t TRACK_EINRUECK;
extern std::string META_SCRATCH;  // the metadata reader's scratch text
extern int64_t Z;                 // scratch count of the binary readers
extern int64_t CHPOS;             // position of the current chunk or resource
extern int64_t CHGROESSE;         // size of the current chunk or resource

// ---- routines ----------------------------------------------------------------

// Starts a new session: empties every list head, releases the session's
// records and returns the session globals to their start values.
void RESET_VARIABLEN();

// WAITAPP := b, then pending events are processed once.
void WAITAPPLICATION(bool b);

// The next object id (300000001 after a reset).
int32_t XML_ID();

}  // namespace model
