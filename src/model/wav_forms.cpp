/*
 * Maps WAV format tags to a compressed-or-plain verdict and a readable name, and builds the
 * messages that name them; COMPRESSED_SOUND and FORMAT_LINE both take their text from FORM_NAME.
 */
#include "model/wav_forms.h"

namespace model {

bool COMPRESSED_FORM(uint16_t tag) {
  switch (tag) {
    case 0x0000:
    case 0x0001:
    case 0x0003:
    case 0x0006:
    case 0x0007:
    case 0xFFFE: return false;
    default: return true;
  }
}

std::string FORM_NAME(uint16_t tag) {
  switch (tag) {
    case 0x0001: return "PCM";
    case 0x0002: return "ADPCM";
    case 0x0003: return "IEEE float";
    case 0x0006: return "A-law";
    case 0x0007: return "mu-law";
    case 0x0011: return "IMA ADPCM";
    case 0x0031: return "GSM 6.10";
    case 0x0050: return "MPEG";
    case 0x0055: return "MPEG layer 3";
    case 0x00FF:
    case 0x1610: return "AAC";
    case 0x2000: return "AC-3";
    default: return "format " + std::to_string(tag);
  }
}

std::string COMPRESSED_SOUND(uint16_t tag) { return "the sound is compressed (" + FORM_NAME(tag) + ")"; }

std::string FORMAT_LINE(uint16_t tag, uint16_t form, const std::string& path) {
  std::string name = FORM_NAME(form);
  // A name FORM_NAME only made up from the number counts as unknown: tag 0xFFFE with form 0 gives
  // "extensible unknown Format. It is 65534 in file " + path.
  if (form == 0 || name.rfind("format ", 0) == 0) name = "unknown";
  if (tag == 0xFFFE) name = "extensible " + name;
  return name + " Format. It is " + std::to_string(tag) + " in file " + path;
}

}  // namespace model
