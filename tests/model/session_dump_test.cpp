// The session dump: the fixed text form, value quoting, options by key and
// the command line of the dump program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/clock.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/ui_port.h"
#include "support/session_dump.h"

using namespace model;
using namespace testing_support;

namespace {

// Splits on newlines with getline, so the dump's final newline yields no empty last element and an
// empty text yields no lines at all.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The record kind and the field names of one dump line, in order.
std::vector<std::string> Shape(const std::string& line) {
  // The kind is everything before the first space. After it, a word is collected and pushed as a
  // field name on '=', and dropped on a space. For `clip NAME="a b" X=1`, "NAME" is pushed at its
  // '=', the quoted "a b" is skipped whole, the space clears the word, and "X" is pushed, giving
  // {"clip","NAME","X"}. Counting names by '=' only works because DumpValue quotes any value
  // holding '=', a space or a quote.
  std::vector<std::string> out;
  std::size_t sp = line.find(' ');
  out.push_back(line.substr(0, sp));
  bool quoted = false;
  std::string word;
  // Running to i == size lets the synthetic space after the last character end the final word. For
  // a line with no space, the start is size, so the loop runs once and only the kind is returned.
  for (std::size_t i = sp == std::string::npos ? line.size() : sp + 1; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : ' ';
    if (quoted) {
      // A backslash inside quotes skips the escaped character, so an escaped quote such as \" does
      // not end the quoted value early.
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '=') {
      out.push_back(word);
      word.clear();
    } else if (c == ' ') {
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

// The dump options and the session globals are reset both before and after each test, so a value
// set in one test (SAMPLERATE, UTF_DECODE, lists) cannot leak into the next.
class Dump : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options_for_dump();
    RESET_VARIABLEN();
  }
  void TearDown() override {
    reset_options_for_dump();
    RESET_VARIABLEN();
  }
};

// With no arguments, no format runs and the reset session is dumped as a single session line.
// Fields come in a fixed order, empty strings show as "", and most numbers are 0, except
// OFFSETVORZEICHEN=1, PROJECT_BITRATE=24 and XML_START_TIMEFACTOR=1.
TEST_F(Dump, ResetSessionIsOneSessionLine) {
  std::ostringstream out, err;
  EXPECT_EQ(RunSessionDump({}, out, err), 0);
  EXPECT_EQ(out.str(),
            "session SAMPLERATE=0 FRAMERATE=0 FRAME_SAMPLES=0 OFFSET=0 OFFSETVORZEICHEN=1 SOURCE_OFFSET=0 "
            "DESTINATION_OFFSET=0 PROJSTART=0 PROJENDE=0 PROJECTLENGTH=0 PROJECT_BITRATE=24 IMPORT_SAMPLERATE=0 "
            "IMPORT_FRAMERATE=0 TRACKANZAHL=0 CLIPANZAHL=0 MARKERANZAHL=0 SELECTED_TRACKS=0 AUDIODATEIANZAHL=0 "
            "VIDEODATEIANZAHL=0 AUDIODATEI_FEHLEND=0 EDL_VERSION=\"\" UPC=\"\" VIPVERSION=0 MAXCLIPGAIN=0 MAXAUTOMATIONGAIN=0 "
            "EDL_IS_LOADED=0 IMPORT=0 INTEGER_OVERLOAD=0 RESAMPLING=0 XML_VOLUMEMAX=0 XML_START_TIMEFACTOR=1 HARDCUTS=0 "
            "FADEINS=0 FADEOUTS=0 SOURCEEDLNAME=\"\" SPLITPTX=0 COMBINEMULTIMONO=0 REGIONCLIPS=0 FADEANZAHL=0\n");
  EXPECT_EQ(err.str(), "");
}

// The dump writes a track, then each of its clips each followed by that clip's envelope, then the
// track's gain, mute and pan records. All tracks come before files, markers and messages.
TEST_F(Dump, RecordsComeInListOrderUnderTheirTrack) {
  SAMPLERATE = 48000;
  TRACKZEIGER t = nullptr;
  ++TRACKANZAHL;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->NAME = "Dialog 1";
  EVENTZEIGER c = nullptr;
  APPENDCLIP(t->CLIPLISTE, c);
  c->PLAYIN = 172800000;
  c->NAME = "Take \"A\"";
  GAINZEIGER g = nullptr;
  APPENDGAIN(c->ENVELOPE, g);
  // c and g are reused. The envelope point stays on the first clip, so lines[2] is the clip with
  // PLAYIN and NAME set, while g now names the track's gain record.
  APPENDCLIP(t->CLIPLISTE, c);
  APPENDGAIN(t->GAINLISTE, g);
  g->VALUE = "-3.5";
  MUTEZEIGER m = nullptr;
  APPENDMUTE(t->MUTELISTE, m);
  PANZEIGER p = nullptr;
  APPENDPAN(t->PANLISTE3, p);
  TRACKZEIGER t2 = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t2);
  AUDIOZEIGER a = nullptr;
  APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, a);
  a->PFAD = "/Volumes/A/x.wav";
  MARKERZEIGER mk = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, mk);
  // The collected message becomes the trailing message record, and its tab is written escaped as
  // \t inside quotes.
  FEHLERSAMMELN("Loading: a line\twith a tab");

  // The indices below rely on the kind order checked next: 0 session, 1 first track, 2 first clip,
  // 5 track gain, 7 pan, 9 file, 10 marker and 11 message.
  const std::vector<std::string> lines = SplitLines(DUMP_SESSION());
  std::vector<std::string> kinds;
  for (const std::string& l : lines) kinds.push_back(Shape(l)[0]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"session", "track", "clip", "envelope", "clip", "gain", "mute", "pan",
                                             "track", "file", "marker", "message"}));
  // The spaces around each searched field show it is neither the first nor the last field, since
  // fields are separated by single spaces.
  EXPECT_NE(lines[0].find(" SAMPLERATE=48000 "), std::string::npos);
  EXPECT_NE(lines[1].find(" NAME=\"Dialog 1\" "), std::string::npos);
  EXPECT_NE(lines[2].find(" PLAYIN=172800000 "), std::string::npos);
  // A value holding quotes is quoted whole, with each inner quote backslash-escaped.
  EXPECT_NE(lines[2].find(" NAME=\"Take \\\"A\\\"\" "), std::string::npos);
  // A fresh clip's fade-in curve is the text "*default" including its quotation marks, so both
  // marks appear escaped inside the outer quotes.
  EXPECT_NE(lines[2].find(" FADEINKURVE=\"\\\"*default\\\"\" "), std::string::npos);
  // -3.5 needs no quotes because none of its characters ask for them.
  EXPECT_NE(lines[5].find(" VALUE=-3.5 "), std::string::npos);
  // rfind with position 0 tests a prefix, so LANE is the first field of a pan line; it comes from
  // PANLISTE3.
  EXPECT_EQ(lines[7].rfind("pan LANE=3 ", 0), 0u);
  EXPECT_NE(lines[9].find("PFAD=/Volumes/A/x.wav "), std::string::npos);
  // The message line is whole here: one field, quoted, with no trailing space.
  EXPECT_EQ(lines[11], "message NAME=\"Loading: a line\\twith a tab\"");

  // Every non-pointer field of a clip, in declaration order.
  EXPECT_EQ(Shape(lines[2]),
            (std::vector<std::string>{"clip",       "DATEIID",      "ORIGDATEIID",   "CLIPINDEX",      "MULTICHANNEL",
                                      "NAME",       "ORIGNAME",     "FADEINKURVE",   "FADEOUTKURVE",   "GAIN",
                                      "ENVELOPEID", "ENVELOPEANZAHL", "MUTE",        "LOCK",           "XFADEPARTNER",
                                      "FADEIN",     "FADEOUT",      "FADEINSTAERKE", "FADEOUTSTAERKE", "PLAYIN",
                                      "PLAYOUT",    "RECIN",        "RECOUT",        "TYP",            "LWTYP",
                                      "LWNAME",     "PFAD",         "ORIGSOURCE",    "USED",           "PHASEINVERT",
                                      "FADEINID",   "FADEOUTID",    "EVENTID",       "CLIPID",         "ENVANCHOR",
                                      "CURVEID",    "PARTOFFSET",   "PARTFLAG",      "CHANNEL",        "PRIORITY",
                                      "PTXMODE"}));
  EXPECT_EQ(Shape(lines[10]), (std::vector<std::string>{"marker", "POSITION", "LENGTH", "NAME", "COMMENT", "DIALOG",
                                                        "SCENE", "TYP", "ISRC", "INDEX", "MARKERID", "IMPORTED"}));
  // Only counts are checked for these two records, so adding or removing a media-file or track
  // field means changing 51 or 25.
  EXPECT_EQ(Shape(lines[9]).size(), 1u + 51u) << "every field of a media file";
  EXPECT_EQ(Shape(lines[1]).size(), 1u + 25u) << "every field of a track";
}

TEST_F(Dump, ABrokenListEndsTheWalk) {
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  EVENTZEIGER a = nullptr, b = nullptr;
  APPENDCLIP(t->CLIPLISTE, a);
  APPENDCLIP(t->CLIPLISTE, b);
  // Two clips looping back give CYCLE_AT=2, the number of clips met before the walk stopped.
  b->NEXT = a;  // a cycle
  const std::string text = DUMP_SESSION();
  EXPECT_NE(text.find("broken LIST=clips CYCLE_AT=2\n"), std::string::npos);
  // The cycle is undone before TearDown resets the session, so the reset meets a list with an end.
  b->NEXT = nullptr;
}

// Cycles of every shape: the walk names each record once, then the note
// with the number of records met, in the full dump and in the counts.
TEST_F(Dump, EveryShapeOfCycleEndsTheWalkAfterEachRecordOnce) {
  // back_to lies in [0, records): {1,0} is a clip pointing at itself and {5,4} makes the last clip
  // point at itself. CYCLE_AT is expected to equal records in every case. For {5,2}, clips c0..c4
  // are written and then c4 leads back to c2, giving CYCLE_AT=5.
  struct Case {
    int records, back_to;  // the last record's NEXT points at record back_to
  } cases[] = {{1, 0}, {2, 0}, {2, 1}, {5, 0}, {5, 2}, {5, 4}, {9, 3}};
  for (const Case& c : cases) {
    // The fixture resets once per test, so each case resets on its own before building its track.
    RESET_VARIABLEN();
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    std::vector<EVENTZEIGER> clips;
    for (int i = 0; i < c.records; ++i) {
      EVENTZEIGER e = nullptr;
      APPENDCLIP(t->CLIPLISTE, e);
      e->NAME = "c" + std::to_string(i);
      clips.push_back(e);
    }
    clips.back()->NEXT = clips[static_cast<std::size_t>(c.back_to)];
    const std::string text = DUMP_SESSION();
    const std::string note = "broken LIST=clips CYCLE_AT=" + std::to_string(c.records) + "\n";
    SCOPED_TRACE(note);
    // Every clip line follows the session line, so each is preceded by a newline and "\nclip "
    // counts them all.
    EXPECT_EQ(COUNT_IN(text, "\nclip "), c.records);
    EXPECT_EQ(COUNT_IN(text, note), 1);
    std::ostringstream counts;
    DUMP_SUMMARY_TO(counts);
    EXPECT_EQ(COUNT_IN(counts.str(), note), 1);
    EXPECT_EQ(COUNT_IN(counts.str(), "count clip=" + std::to_string(c.records) + "\n"), 1);
    // Breaking the cycle here lets the next case's reset meet a list with an end.
    clips.back()->NEXT = nullptr;
  }
}

// The counts walk a list without a cycle once: a cycle found on the way
// drops what that walk counted and wrote, so a broken list inside a
// broken list is told once, and the tracks and files are counted as the
// full dump walks them.
TEST_F(Dump, CountsOfABrokenListInsideABrokenListAreToldOnce) {
  RESET_VARIABLEN();
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  std::vector<EVENTZEIGER> clips;
  // The clip walk meets clips 0 to 3 and then returns to clip 1, so CYCLE_AT=4. Clip 1's envelope
  // loops after two points, so CYCLE_AT=2, and that envelope must be counted and noted once even
  // though clip 1 is reached twice.
  for (int i = 0; i < 4; ++i) {
    EVENTZEIGER e = nullptr;
    APPENDCLIP(t->CLIPLISTE, e);
    clips.push_back(e);
  }
  GAINZEIGER g1 = nullptr, g2 = nullptr;
  APPENDGAIN(clips[1]->ENVELOPE, g1);
  APPENDGAIN(clips[1]->ENVELOPE, g2);
  g2->NEXT = g1;  // the envelope of clip 1 turns back
  clips[3]->NEXT = clips[1];  // and the clips turn back to clip 1
  AUDIOZEIGER f = nullptr;
  // f is reused, so three files are appended to one list. The file count is checked to show the
  // counts go on past the broken track contents.
  for (int i = 0; i < 3; ++i) APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, f);
  std::ostringstream counts;
  DUMP_SUMMARY_TO(counts);
  const std::string text = counts.str();
  EXPECT_EQ(COUNT_IN(text, "broken LIST=envelope CYCLE_AT=2\n"), 1) << text;
  EXPECT_EQ(COUNT_IN(text, "broken LIST=clips CYCLE_AT=4\n"), 1) << text;
  // The three counts are expected on consecutive lines, in this order.
  EXPECT_EQ(COUNT_IN(text, "count track=1\ncount clip=4\ncount envelope=2\n"), 1) << text;
  EXPECT_EQ(COUNT_IN(text, "count file=3\n"), 1) << text;
  g2->NEXT = nullptr;
  clips[3]->NEXT = nullptr;
}

TEST(DumpValues, QuotedOnlyWhereNeeded) {
  // Case inputs and the expected DumpValue output. The NUL case is built with an explicit length
  // of 5, since a literal would stop at the NUL. "\x01" "bcd..." is split because \x01b would read
  // b as a hex digit. Bytes of 0x80 and above, as in UTF-8 text, pass through unquoted. Control
  // bytes and 0x7F are written as \x with two uppercase hex digits, except \r and \n.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"a=b", "\"a=b\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"cr\r\nlf", "\"cr\\r\\nlf\""},
      {std::string("nul\0x", 5), "\"nul\\x00x\""},
      {"M\xC3\xBCller", "M\xC3\xBCller"},
      // Texts of eight bytes and more are tested eight at a time: a byte
      // that asks for quotes in either eight or in the bytes after them,
      // and bytes that differ from those only in their top bit, which
      // ask for none.
      {"sixteen_letters_and_more", "sixteen_letters_and_more"},
      {"1234567 89", "\"1234567 89\""},
      {"12345678 ", "\"12345678 \""},
      {"abcdefgh\"ijklmnop", "\"abcdefgh\\\"ijklmnop\""},
      {"abcdefghijklmno\x7F", "\"abcdefghijklmno\\x7F\""},
      {"abcdefghij=", "\"abcdefghij=\""},
      {"abc=defghijk", "\"abc=defghijk\""},
      {"ab\\cdefghijkl", "\"ab\\\\cdefghijkl\""},
      {"a\"bcdefghijkl", "\"a\\\"bcdefghijkl\""},
      {"abcdef\x7Fghijklmnopqr", "\"abcdef\\x7Fghijklmnopqr\""},
      {"abcdefghijklmnop\\", "\"abcdefghijklmnop\\\\\""},
      {"\x01" "bcdefghijklmnop", "\"\\x01bcdefghijklmnop\""},
      {"\xA2\xDC\xBD\xFF\xA0\xA1\xA2\xA3\xDC", "\xA2\xDC\xBD\xFF\xA0\xA1\xA2\xA3\xDC"},
  };
  // The input is printed on failure so the failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(DumpValue(c.in), c.out) << c.in;
}

TEST_F(Dump, OptionsByKeyControlOrGlobalName) {
  // Keys match without regard to case and may be either the option's settings key or the global's
  // name: "utf_decode" and "LoadAsUTF8Text" both set UTF_DECODE.
  EXPECT_TRUE(SetOptionForDump("utf_decode", "0"));
  EXPECT_FALSE(UTF_DECODE);
  EXPECT_TRUE(SetOptionForDump("LoadAsUTF8Text", "1"));
  EXPECT_TRUE(UTF_DECODE);
  EXPECT_TRUE(SetOptionForDump("autofadetime", "25"));
  EXPECT_EQ(AUTOFADETIME, 25);
  // A value that is not a number is refused with false and leaves the option's last value, 25, in
  // place.
  EXPECT_FALSE(SetOptionForDump("autofadetime", "x"));
  EXPECT_EQ(AUTOFADETIME, 25);
  EXPECT_TRUE(SetOptionForDump("OPENTL_UseTrackExtension", "0"));
  EXPECT_EQ(TRKEXT, "");
  EXPECT_TRUE(SetOptionForDump("PT5_RENAME", "1"));
  EXPECT_TRUE(PT5_RENAME);
  // Only the first character of the value is kept as the CSV sign.
  EXPECT_TRUE(SetOptionForDump("CSV_sign", "#x"));
  EXPECT_EQ(CSV_SIGN, '#');
  EXPECT_FALSE(SetOptionForDump("no_such_option", "1"));
  // The reset restores each option to its default, not to its value before the test.
  reset_options_for_dump();
  EXPECT_TRUE(UTF_DECODE);
  EXPECT_EQ(AUTOFADETIME, 10);
  EXPECT_EQ(TRKEXT, ".trk");
  EXPECT_FALSE(PT5_RENAME);
  EXPECT_EQ(CSV_SIGN, ';');
}

TEST_F(Dump, CommandLineRunsTheRegisteredSteps) {
  std::vector<std::string> calls;
  // The entry holds a name, then the load, import and save steps, and a last member left empty.
  // The load step receives every file named after the format.
  RegisterDumpFormat({"fake",
                      [&](const std::vector<std::string>& files) {
                        EXPECT_EQ(DumpRequestedRates().rate, 48000);
                        EXPECT_EQ(DumpRequestedRates().fps, -1);
                        calls.push_back("load " + files[0] + " " + files[1] + " rate " + std::to_string(SAMPLERATE) +
                                        " utf " + std::to_string(UTF_DECODE) + " clock " +
                                        std::to_string(NOW_TIME() == FIXED_CLOCK_TIME));
                        NEW_TRACK(nullptr);
                        return true;
                      },
                      [&](const std::string& f) {
                        calls.push_back("import " + f);
                        return true;
                      },
                      [&](const std::string& f) {
                        calls.push_back("save " + f);
                        // This save step reports failure, which should make the run return 1 while
                        // the steps after it still run.
                        return false;
                      },
                      {}});
  RegisterDumpExport({"list", [&](const std::string& f) {
                        calls.push_back("export " + f);
                        return true;
                      }});
  std::ostringstream out, err;
  // --rate and --set are applied before loading, so the load step already sees SAMPLERATE 48000
  // and UTF_DECODE 0. The fps requested stays -1 because no frame rate is given. --fixed-clock
  // holds NOW_TIME at FIXED_CLOCK_TIME while the steps run.
  const int status = RunSessionDump({"fake", "a.x", "b.x", "--import", "fake", "c.x", "--rate", "48000", "--set",
                                     "UTF_DECODE=0", "--fixed-clock", "--save", "fake", "out.x", "--export", "list",
                                     "l.csv"},
                                    out, err);
  // Exit codes seen across these tests: 0 when all steps succeed, 1 when a step fails, 2 for a bad
  // command line.
  EXPECT_EQ(status, 1) << "the save failed";
  EXPECT_EQ(calls, (std::vector<std::string>{"load a.x b.x rate 48000 utf 0 clock 1", "import c.x", "save out.x",
                                             "export l.csv"}));
  // The track made by NEW_TRACK in the load step shows that the session is dumped to out after the
  // steps.
  EXPECT_NE(out.str().find("\ntrack "), std::string::npos);
  EXPECT_NE(err.str().find("save of out.x failed"), std::string::npos);
  EXPECT_NE(NOW_TIME(), FIXED_CLOCK_TIME) << "the clock runs again afterwards";
}

// A format's plain entry (from the table of formats) serves only while no
// file registers the format itself, whichever of the two comes first.
TEST_F(Dump, AFormatsOwnEntryTakesThePlaceOfItsPlainOne) {
  struct Case {
    const char* name;
    bool plain_first;
  };
  // Each case has its own format name, so the entries registered in one case cannot answer for the
  // other.
  for (const Case& c : {Case{"plain_then_own", true}, Case{"own_then_plain", false}}) {
    SCOPED_TRACE(c.name);
    std::string used;
    auto entry = [&](const char* who) {
      // Only the load step is given; with the import, save and last members null, a run with just
      // a format and a file still returns 0.
      return DumpFormat{c.name, [&used, who](const std::vector<std::string>&) {
                          used = who;
                          return true;
                        },
                        nullptr, nullptr, nullptr};
    };
    if (c.plain_first) RegisterDumpDefaultFormat(entry("plain"));
    RegisterDumpFormat(entry("own"));
    if (!c.plain_first) RegisterDumpDefaultFormat(entry("plain"));
    std::ostringstream out, err;
    ASSERT_EQ(RunSessionDump({c.name, "f"}, out, err), 0) << err.str();
    EXPECT_EQ(used, "own");
  }
  std::string used;
  // With no file-registered entry for the name, the plain entry is the one used.
  RegisterDumpDefaultFormat(DumpFormat{"plain_alone", [&used](const std::vector<std::string>&) {
                                         used = "plain";
                                         return true;
                                       },
                                       nullptr, nullptr, nullptr});
  std::ostringstream out, err;
  ASSERT_EQ(RunSessionDump({"plain_alone", "f"}, out, err), 0) << err.str();
  EXPECT_EQ(used, "plain");
}

// --check sets the options dialog's boxes without a settings key before
// the command runs, repeatable, the last value of a box holding; the
// command's own ticks and track bars are kept by the dump's port.
TEST_F(Dump, CheckBoxesAndTrackBarsKeepTheirState) {
  std::vector<std::string> seen;
  RegisterDumpFormat({"boxes",
                      [&](const std::vector<std::string>&) {
                        // Each box is read as 0 or 1, and four are joined into one string in the
                        // order listed.
                        auto at = [](OptionBox b) { return std::to_string(ui().option_box(b)); };
                        seen.push_back(at(OptionBox::SplitTracks) + at(OptionBox::SplitStereoFiles) +
                                       at(OptionBox::CombineSplitFiles) + at(OptionBox::ConvertMXFs));
                        ui().set_option_box(OptionBox::ConvertMXFs, true);
                        ui().set_gain_reduce(GainBar::ClipGainReduce, 7);
                        seen.push_back(at(OptionBox::ConvertMXFs) + " " +
                                       std::to_string(ui().gain_reduce(GainBar::ClipGainReduce)) + " " +
                                       std::to_string(ui().gain_reduce(GainBar::AutomationGainReduce)));
                        return true;
                      },
                      nullptr, nullptr, nullptr});
  std::ostringstream out, err;
  // Later --check values overwrite earlier ones: SplitTracks is set and then cleared, giving
  // "0110" for SplitTracks, SplitStereoFiles, CombineSplitFiles and ConvertMXFs.
  ASSERT_EQ(RunSessionDump({"boxes", "f", "--check", "SplitTracks=1", "--check", "CombineSplitFiles=1", "--check",
                            "SplitTracks=0", "--check", "SplitStereoFiles=1"},
                           out, err),
            0)
      << err.str();
  // The second string shows the port keeps a tick and a gain value set inside the step, while the
  // untouched automation bar reads 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"0110", "1 7 0"}));
  // A later run starts with every box clear again.
  seen.clear();
  // out and err are reused and keep their earlier text; only the status and the boxes seen are
  // checked.
  ASSERT_EQ(RunSessionDump({"boxes", "f"}, out, err), 0);
  EXPECT_EQ(seen.front(), "0000");
}

TEST_F(Dump, BadCommandLines) {
  // Each line is refused for a missing or non-numeric value, a --set without '=', an unknown flag,
  // format or option, an --import or --check lacking its parts, a box value other than 0 or 1, or
  // a box --check does not accept.
  const std::vector<std::vector<std::string>> bad = {
      {"--rate"}, {"--rate", "x"}, {"--set", "novalue"}, {"--answer", "no"}, {"--bogus"},
      {"nosuchformat", "f"}, {"fake_without_file"}, {"--set", "nosuch=1"}, {"--import", "fake"},
      {"--check"}, {"--check", "SplitTracks"}, {"--check", "SplitTracks=2"}, {"--check", "ExportOnlyUsedFiles=1"},
  };
  for (const auto& args : bad) {
    std::ostringstream out, err;
    // The first argument labels a failing case.
    EXPECT_EQ(RunSessionDump(args, out, err), 2) << args[0];
    EXPECT_NE(err.str().find("usage:"), std::string::npos);
  }
}

}  // namespace
