// The Nuendo XML reader's clip pool: path objects registered as media files
// (path and name joined, kinds by DosType), clip objects with their path
// references, clusters with their audio files and segments, clusters of the
// edit history and of the top level, and the pool read back from the
// writer's documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/nuendo/xml_read.h"
#include "model/konstanten.h"
#include "nuendo_fixture.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"

using namespace model;
using namespace nuendo;
using namespace testing_support;

namespace {

// Wraps a body in the XML head and a tracklist root with CRLF line ends, so every test document is
// whole and closes its root.
std::string doc(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<tracklist>\r\n" + body + "</tracklist>\r\n";
}

// Builds a path object; the Name string and the FileType member are written only when given, so a
// test can leave either out, and obj_name lets the same shape stand as an FPath or archivePath
// inside an audio file.
std::string fnpath(const std::string& id, const std::string& name, const std::string& path,
                   const std::string& dos = "", const std::string& obj_name = "Path") {
  std::string s = "<obj class=\"FNPath\" name=\"" + obj_name + "\" ID=\"" + id + "\">\r\n";
  if (!name.empty()) s += "<string name=\"Name\" value=\"" + name + "\" wide=\"true\"/>\r\n";
  s += "<string name=\"Path\" value=\"" + path + "\" wide=\"true\"/>\r\n";
  if (!dos.empty())
    s += "<member name=\"FileType\">\r\n<int name=\"MacType\" value=\"1\"/>\r\n<string name=\"DosType\" value=\"" +
         dos + "\" wide=\"true\"/>\r\n</member>\r\n";
  return s + "<int name=\"PathType\" value=\"2\"/>\r\n</obj>\r\n";
}

// The audio file's FPath is a self-closing reference carrying only the path object's ID, followed
// by the caller's own members.
std::string audio_file(const std::string& id, const std::string& path_ref, const std::string& members) {
  return "<obj class=\"AudioFile\" ID=\"" + id + "\">\r\n<obj name=\"FPath\" ID=\"" + path_ref + "\"/>\r\n" + members +
         "</obj>\r\n";
}

// One item of a cluster's Segments list, naming its audio file through the Stream reference's ID.
std::string segment(const std::string& stream, const std::string& values) {
  return "<item>\r\n<obj name=\"Stream\" ID=\"" + stream + "\"/>\r\n" + values + "</item>\r\n";
}

// Every cluster built here has ID 9; the files go in its Substreams list and the items in its
// Segments list.
std::string cluster(const std::string& files, const std::string& segs) {
  return "<obj class=\"AudioCluster\" name=\"Cluster\" ID=\"9\">\r\n<list name=\"Substreams\" type=\"obj\">\r\n" + files +
         "</list>\r\n<list name=\"Segments\" type=\"list\">\r\n" + segs + "</list>\r\n</obj>\r\n";
}

// Splits the session dump at each '\n' and keeps the lines that begin with kind and a space. On a
// last line without '\n', find gives npos, substr runs to the end and at jumps to the dump's size,
// which ends the loop.
std::vector<std::string> lines_of(const std::string& kind) {
  std::vector<std::string> out;
  const std::string dump = DUMP_SESSION();
  std::size_t at = 0;
  while (at < dump.size()) {
    const std::size_t end = dump.find('\n', at);
    const std::string line = dump.substr(at, end - at);
    if (line.rfind(kind + " ", 0) == 0) out.push_back(line);
    at = end == std::string::npos ? dump.size() : end + 1;
  }
  return out;
}

// The registry's media files in list order, from ANFANG_DATEI_ZEIGER along NEXT.
std::vector<AUDIOZEIGER> files() {
  std::vector<AUDIOZEIGER> v;
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) v.push_back(a);
  return v;
}

// The files built from clusters, kept in a second list from ANFANGAUDIOFILEZEIGER.
std::vector<AUDIOZEIGER> cluster_files() {
  std::vector<AUDIOZEIGER> v;
  for (AUDIOZEIGER a = ANFANGAUDIOFILEZEIGER; a != nullptr; a = a->NEXT) v.push_back(a);
  return v;
}

// Each test runs in a fresh session; ui records the panel lines and boxes the reader shows.
class NuendoPool : public ::testing::Test {
 protected:
  void SetUp() override { StartNuendoSession(); }
  void TearDown() override { EndNuendoSession(); }
  RecordingUi ui;
};

TEST_F(NuendoPool, ClipWithPathClusterAndSegments) {
  const std::string body =
      "<obj class=\"PAudioClip\" ID=\"100\">\r\n<string name=\"Name\" value=\"take 1\" wide=\"true\"/>\r\n" +
      fnpath("200", "take 1.wav", "/nonexistent/Audio Files/", "wav") +
      cluster(audio_file("300", "200",
                         "<int name=\"FrameCount\" value=\"960000\"/>\r\n<int name=\"Sample Size\" value=\"24\"/>\r\n"
                         "<int name=\"Frame Size\" value=\"6\"/>\r\n<int name=\"Channels\" value=\"1\"/>\r\n"
                         "<float name=\"Rate\" value=\"48000.7\"/>\r\n"),
              segment("300", "<int name=\"Offset\" value=\"10\"/>\r\n<int name=\"Length\" value=\"20\"/>\r\n"
                             "<int name=\"Start\" value=\"30\"/>\r\n") +
                  segment("301", "<int name=\"Offset\" value=\"1\"/>\r\n<int name=\"Length\" value=\"2\"/>\r\n"
                                 "<int name=\"Start\" value=\"3\"/>\r\n")) +
      "<obj name=\"Origin Time\" ID=\"5\"/>\r\n</obj>\r\n";
  ASSERT_TRUE(READ_NUENDO_XML(doc(body)));
  // The clip record pairs the clip's ID with the ID of the path object it holds.
  EXPECT_EQ(lines_of("xmlclip"), std::vector<std::string>{"xmlclip CLIPID=100 DATEIID=200"});
  // Stream 300 finds audio file 300 and gets its path reference 200; stream 301 names no audio
  // file, so its DATEIID stays 0. The dump always orders OFFSET, START, LENGTH, whatever the read
  // order.
  EXPECT_EQ(lines_of("xmlsegment"),
            (std::vector<std::string>{"xmlsegment STREAMID=300 DATEIID=200 OFFSET=10 START=30 LENGTH=20",
                                      "xmlsegment STREAMID=301 DATEIID=0 OFFSET=1 START=3 LENGTH=2"}));
  const auto f = files();
  ASSERT_EQ(f.size(), 1u);
  // The path and the name are joined with no separator added, so the path's trailing "/" is
  // needed.
  EXPECT_EQ(f[0]->ORIGPFAD, "/nonexistent/Audio Files/take 1.wav");
  EXPECT_EQ(f[0]->TYP, "AUDIO");
  // A path object outside any audio file leaves NUENDOPATHID at 0.
  EXPECT_EQ(f[0]->extra().NUENDOPATHID, 0);
  EXPECT_NE(std::find(ui.panel0.begin(), ui.panel0.end(), "loading file: take 1.wav"), ui.panel0.end());
  const auto c = cluster_files();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]->extra().NUENDOFILEID, 300);
  // The cluster file carries both the audio file's own ID and its path reference.
  EXPECT_EQ(c[0]->extra().NUENDOPATHID, 200);
  EXPECT_EQ(c[0]->LENGTH, 960000);
  EXPECT_EQ(c[0]->BITS, 24);
  EXPECT_EQ(c[0]->CHANNELS, 1);  // Channels follows Frame Size here
  // The Rate 48000.7 is stored as 48000: the fraction is dropped, not rounded up.
  EXPECT_EQ(c[0]->RATE, 48000);
}

TEST_F(NuendoPool, KindsByDosType) {
  struct Row {
    const char* dos;
    const char* name;
    const char* kind;
  };
  // An unknown or upper-case DosType leaves the kind to the file name, as
  // a missing one does.
  const Row rows[] = {{"wav", "a.dat", "AUDIO"}, {"aif", "a.dat", "AUDIO"}, {"bwf", "a.dat", "AUDIO"},
                      {"mxf", "a.dat", "AUDIO"}, {"avi", "a.dat", "VIDEO"}, {"mp4", "a.dat", "VIDEO"},
                      {"mpg", "a.dat", "VIDEO"}, {"mov", "a.dat", "VIDEO"}, {"mxv", "a.dat", "VIDEO"}};
  // The name a.dat gives no kind, so each row's DosType alone decides between audio and video.
  for (const Row& r : rows) {
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(doc(fnpath("7", r.name, "/nonexistent/", r.dos))));
    ASSERT_EQ(files().size(), 1u) << r.dos;
    // The registry counts a video file and numbers it by that count.
    const bool video = std::string(r.kind) == "VIDEO";
    EXPECT_EQ(VIDEODATEIANZAHL, video ? 1 : 0) << r.dos;
    if (!video) {
      EXPECT_EQ(files()[0]->TYP, r.kind) << r.dos;
    }
    // A video file is numbered by the video count, 1 here, while an audio file keeps the path
    // object's ID 7.
    EXPECT_EQ(files()[0]->ID, video ? 1 : 7) << r.dos;
  }
  // Each name is read once without a DosType and once with "WAV"; both must give the same kind.
  for (const char* name : {"a.wav", "a.mov", "a.dat"}) {
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(doc(fnpath("7", name, "/nonexistent/"))));
    const std::string bare = files()[0]->TYP;
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(doc(fnpath("7", name, "/nonexistent/", "WAV"))));
    EXPECT_EQ(files()[0]->TYP, bare) << name;
  }
  // Without a Path value the name stands under "_/" (a relative path to
  // the registry, which puts it under "/Volumes/"); a top-level object
  // of the empty class is a path object too.
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML(doc(fnpath("7", "x.wav", ""))));
  EXPECT_EQ(files()[0]->ORIGPFAD, "/Volumes/_/x.wav");
  RESET_VARIABLEN();
  // Name after Path and no wide attributes: the order of the two strings does not change the
  // joined path, and ID 8 is kept.
  ASSERT_TRUE(READ_NUENDO_XML(doc("<obj class=\"\" ID=\"8\">\r\n<string name=\"Path\" value=\"/n/\"/>\r\n"
                                  "<string name=\"Name\" value=\"y.wav\"/>\r\n</obj>\r\n")));
  ASSERT_EQ(files().size(), 1u);
  EXPECT_EQ(files()[0]->ORIGPFAD, "/n/y.wav");
  EXPECT_EQ(files()[0]->ID, 8);
}

// After Sample Size 24, a Frame Size of 6 gives 6 / 3 bytes = 2 channels and overrides the earlier
// Channels 1. Read first, it has no bit depth to divide by, and Channels 1 stands.
TEST_F(NuendoPool, FrameSizeNeedsTheBitDepthFirst) {
  const std::string after = "<int name=\"Sample Size\" value=\"24\"/>\r\n<int name=\"Channels\" value=\"1\"/>\r\n"
                            "<int name=\"Frame Size\" value=\"6\"/>\r\n";
  const std::string before = "<int name=\"Frame Size\" value=\"6\"/>\r\n<int name=\"Sample Size\" value=\"24\"/>\r\n"
                             "<int name=\"Channels\" value=\"1\"/>\r\n";
  for (const auto& [members, channels] : {std::pair{after, 2}, std::pair{before, 1}}) {
    RESET_VARIABLEN();
    // There are no segments, and path 2 is never defined; the cluster file is still built.
    ASSERT_TRUE(READ_NUENDO_XML(doc("<obj class=\"PAudioClip\" ID=\"1\">\r\n" +
                                    cluster(audio_file("3", "2", members), "") + "</obj>\r\n")));
    ASSERT_EQ(cluster_files().size(), 1u);
    EXPECT_EQ(cluster_files()[0]->CHANNELS, channels);
  }
}

TEST_F(NuendoPool, SegmentValuesByNameOrPosition) {
  struct Row {
    std::string values, want;
  };
  // Named values are found in any order, with value before name too. The unknown names A, B and C
  // are taken by position as Offset, Length and Start, giving OFFSET=1 START=3 LENGTH=2.
  const Row rows[] = {
      {"<int name=\"Offset\" value=\"1\"/><int name=\"Length\" value=\"2\"/><int name=\"Start\" value=\"3\"/>",
       "OFFSET=1 START=3 LENGTH=2"},
      {"<int name=\"Start\" value=\"3\"/><int name=\"Offset\" value=\"1\"/><int name=\"Length\" value=\"2\"/>",
       "OFFSET=1 START=3 LENGTH=2"},
      {"<int value=\"2\" name=\"Length\"/><int value=\"3\" name=\"Start\"/><int value=\"1\" name=\"Offset\"/>",
       "OFFSET=1 START=3 LENGTH=2"},
      {"<int name=\"A\" value=\"1\"/><int name=\"B\" value=\"2\"/><int name=\"C\" value=\"3\"/>",
       "OFFSET=1 START=3 LENGTH=2"},
  };
  for (const Row& r : rows) {
    RESET_VARIABLEN();
    // The clip's self-closing Path reference gives the clip DATEIID 2 without defining a path
    // object.
    ASSERT_TRUE(READ_NUENDO_XML(doc("<obj class=\"PAudioClip\" ID=\"1\">\r\n<obj name=\"Path\" ID=\"2\"/>\r\n" +
                                    cluster(audio_file("3", "2", ""), segment("3", r.values)) + "</obj>\r\n")));
    EXPECT_EQ(lines_of("xmlsegment"),
              std::vector<std::string>{"xmlsegment STREAMID=3 DATEIID=2 " + r.want}) << r.values;
    EXPECT_EQ(lines_of("xmlclip"), std::vector<std::string>{"xmlclip CLIPID=1 DATEIID=2"});
    EXPECT_TRUE(files().empty());  // a reference registers no file
  }
}

TEST_F(NuendoPool, HistoryTopLevelClusterWarpscaleAndEvents) {
  const std::string body =
      "<obj class=\"PAudioClip\" ID=\"1\">\r\n<obj name=\"Path\" ID=\"2\"/>\r\n"
      "<member name=\"Additional Attributes\">\r\n<obj name=\"Warpscale\" ID=\"4\"/>\r\n</member>\r\n"
      "<list name=\"Edit History\" type=\"obj\">\r\n<obj class=\"PAudioProcessCommand\" ID=\"5\">\r\n" +
      cluster(audio_file("6", "2", ""), segment("6", "<int name=\"Offset\" value=\"1\"/>")) +
      "</obj>\r\n</list>\r\n<list name=\"Events\" type=\"obj\"/>\r\n</obj>\r\n" +
      cluster(audio_file("7", "8", ""), segment("7", "<int name=\"Length\" value=\"5\"/>")) +
      fnpath("2", "late.wav", "/nonexistent/");
  ASSERT_TRUE(READ_NUENDO_XML(doc(body)));
  // The cluster at the top level, outside any clip, adds a clip record with both IDs 0.
  EXPECT_EQ(lines_of("xmlclip"),
            (std::vector<std::string>{"xmlclip CLIPID=1 DATEIID=2", "xmlclip CLIPID=0 DATEIID=0"}));
  // Only the top-level cluster's segment is dumped, with the missing Offset and Start as 0; the
  // segment inside the edit history gives no line.
  EXPECT_EQ(lines_of("xmlsegment"),
            std::vector<std::string>{"xmlsegment STREAMID=7 DATEIID=8 OFFSET=0 START=0 LENGTH=5"});
  // Both audio files are still built, in document order: 6 from the edit history, then 7.
  ASSERT_EQ(cluster_files().size(), 2u);
  EXPECT_EQ(cluster_files()[0]->extra().NUENDOFILEID, 6);
  EXPECT_EQ(cluster_files()[1]->extra().NUENDOFILEID, 7);
  ASSERT_EQ(files().size(), 1u);
  // A path object that comes after the references to it is still registered.
  EXPECT_EQ(files()[0]->ORIGPFAD, "/nonexistent/late.wav");
  // The Warpscale reference in the clip's Additional Attributes is logged as a time stretch.
  EXPECT_NE(std::find(LOGMESSAGES.begin(), LOGMESSAGES.end(), "Loading: RealTimeStretch in audioindex2"),
            LOGMESSAGES.end());
  // An Events list inside a pool clip raises exactly one box.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Events in PAudioClip !!??");
}

TEST_F(NuendoPool, ArchivePathCompletesTheLastFile) {
  // The audio file holds two path objects inline: FPath 31 and then archivePath 32.
  const std::string file = "<obj class=\"AudioFile\" ID=\"30\">\r\n" +
                           fnpath("31", "a.wav", "/nonexistent/", "wav", "FPath") +
                           fnpath("32", "b.wav", "/nonexistent/archive/", "wav", "archivePath") + "</obj>\r\n";
  ASSERT_TRUE(READ_NUENDO_XML(doc("<obj class=\"PAudioClip\" ID=\"1\">\r\n" +
                                  cluster(file, segment("30", "")) + "</obj>\r\n")));
  ASSERT_EQ(cluster_files().size(), 1u);
  // The later archivePath overrides the cluster file's path reference, 32 rather than 31.
  EXPECT_EQ(cluster_files()[0]->extra().NUENDOPATHID, 32);
  const auto f = files();
  // Each inline path object registers its own media file, so there are two.
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0]->extra().NUENDOPATHID, 30);  // the second id of a path inside an audio file
  // The stream 30 segment takes path 32 through its audio file; its empty values dump as zeros.
  EXPECT_EQ(lines_of("xmlsegment"),
            std::vector<std::string>{"xmlsegment STREAMID=30 DATEIID=32 OFFSET=0 START=0 LENGTH=0"});
}

}  // namespace

namespace {

// The writer's document: one pool clip per file, each with its path object
// and a cluster whose one segment plays its file whole.
TEST_F(NuendoPool, WrittenPoolReadsBack) {
  // Read in binary so the CRLF line ends of the written document reach the reader unchanged.
  std::ifstream in(std::string(QV_NUENDO_GOLDEN_DIR) + "/overlapping_clips.xml", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(READ_NUENDO_XML(text));
  // Each clip pairs its ID with the ID of the path object the writer gave it.
  EXPECT_EQ(lines_of("xmlclip"),
            (std::vector<std::string>{"xmlclip CLIPID=100000001 DATEIID=300000002",
                                      "xmlclip CLIPID=100000002 DATEIID=300000005"}));
  EXPECT_EQ(lines_of("xmlsegment"),
            (std::vector<std::string>{"xmlsegment STREAMID=300000004 DATEIID=300000002 OFFSET=0 START=0 LENGTH=960000",
                                      "xmlsegment STREAMID=300000007 DATEIID=300000005 OFFSET=0 START=0 LENGTH=480000"}));
  const auto c = cluster_files();
  ASSERT_EQ(c.size(), 2u);
  // The second cluster file is 16-bit stereo, and its 480000 frames match the length of its
  // segment.
  EXPECT_EQ(c[1]->CHANNELS, 2);
  EXPECT_EQ(c[1]->BITS, 16);
  EXPECT_EQ(c[1]->LENGTH, 480000);
  const auto f = files();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0]->ORIGPFAD, "/Volumes/Media/Audio Files/take 1.wav");
  // An audio file keeps its path object's ID in the registry.
  EXPECT_EQ(f[0]->ID, 300000002);
}

}  // namespace
