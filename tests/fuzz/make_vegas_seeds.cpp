// Writes the seed corpus of the Vegas EDL fuzz target: lists whose header
// row stands whole, in the forms other programs write (blanks after the
// semicolons, a byte order mark, the columns up to CurveOut only), and
// header rows cut at the places a broken copy ends or with a column in
// another place, each followed by rows; rows of fewer values, file names
// with a ";", rows after an empty line or a row without an ID, a list cut
// inside its last row.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_vegas_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  int n = 0;
  auto put = [&](const std::string& text) {
    std::ofstream(dir + "/seed" + std::to_string(++n) + ".txt", std::ios::binary) << text;
  };
  const std::string header =
      "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";\"Looped\";"
      "\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";\"FadeTimeIn\";"
      "\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";\"Color\";"
      "\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"";
  const std::string rows =
      "1; 0;    0.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/nonexistent/a.wav\"; 0; "
      "   0.0000; 1000.0000;   10.0000;    0.0000;  0.500000; 2; 0; -2; 0; 0; -1; -2; 2; 0.000000; FALSE; 0; 0\r\n"
      "2; 1; 1000.0000;  500.0000; 1.0000; TRUE; FALSE; 0; FALSE; FALSE; VIDEO; \"/nonexistent/v.mov\"; 0; "
      " 250.0000;  750.0000;    0.0000;   20.0000;  1.000000; 4; 0; -4; 0; 0; -1; 4; -4; 0.000000; FALSE; 0; 0\r\n";

  put(header + "\r\n" + rows);
  put("\xEF\xBB\xBF" + header + "\n" + rows);
  put(header.substr(0, header.find("\"GainOut\"") - 1) + "\r\n" + rows);
  std::string blanks = header;
  for (std::size_t at = blanks.find(';', 40); at != std::string::npos; at = blanks.find(';', at + 2))
    blanks.insert(at + 1, " ");
  put(blanks + "\r\n" + rows);
  // Cut inside the header row: after the first four titles, inside a
  // title, after MediaType, after CurveOut; with and without a line end.
  for (const std::size_t cut : std::vector<std::size_t>{34, 39, header.find("\"FileName\""), header.find("\"GainOut\"")}) {
    put(header.substr(0, cut));
    put(header.substr(0, cut) + "\r\n" + rows);
  }
  std::string moved = header;
  moved.replace(moved.find("\"Locked\""), 8, "\"Muted\"");
  put(moved + "\r\n" + rows);
  // Rows read by their places: a row of twelve values between whole ones,
  // a ";" and a doubled quote in a file name, rows after an empty line and
  // after a row without an ID, and the list cut inside its last row.
  const std::string second = rows.substr(rows.find("\r\n") + 2);
  put(header + "\r\n" + rows.substr(0, rows.find("a.wav\"") + 6) + "\r\n" + second);
  put(header + "\r\n" + "1; 0; 0; 1000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/x/a;\"\"b\"\".wav\"; 0; 0; "
                         "1000; 0; 0; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n");
  put(header + "\r\n" + rows + "\r\n" + second + "; 0; 2000\r\n" + second);
  put(header + "\r\n" + rows.substr(0, rows.size() - 40));
  return 0;
}
