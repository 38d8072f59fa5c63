// List routines of the session model.
#include "model/listen.h"

#include "model/arena.h"
#include "model/konstanten.h"

namespace model {

void NEWCLIP(EVENTZEIGER& p) { p = SESSION_ARENA().make<eventliste>(); }

void APPENDCLIP(EVENTZEIGER& head, EVENTZEIGER& p) {
  ++CLIPANZAHL;
  NEWCLIP(p);
  LINK_AT_TAIL(head, p);
}

void NEWTRACK(TRACKZEIGER& p) {
  p = SESSION_ARENA().make<trackliste>();
  p->INDEX = TRACKANZAHL;
  p->POSITION = TRACKANZAHL;
}

void APPENDTRACK(TRACKZEIGER& head, TRACKZEIGER& p) {
  NEWTRACK(p);
  LINK_AT_TAIL(head, p);
}

void NEWAUDIOFILE(AUDIOZEIGER& p) { p = SESSION_ARENA().make<audioliste>(); }

void APPENDAUDIOFILE(AUDIOZEIGER& head, AUDIOZEIGER& p) {
  NEWAUDIOFILE(p);
  LINK_AT_TAIL(head, p);
}

void APPENDGAIN(GAINZEIGER& head, GAINZEIGER& p) {
  p = SESSION_ARENA().make<gain_liste>();
  LINK_AT_TAIL(head, p);
}

void APPENDMUTE(MUTEZEIGER& head, MUTEZEIGER& p) {
  p = SESSION_ARENA().make<mute_liste>();
  LINK_AT_TAIL(head, p);
}

void APPENDPAN(PANZEIGER& head, PANZEIGER& p) {
  p = SESSION_ARENA().make<pan_liste>();
  LINK_AT_TAIL(head, p);
}

void APPENDMARKER(MARKERZEIGER& head, MARKERZEIGER& p) {
  ++MARKERANZAHL;
  p = SESSION_ARENA().make<markerliste>();
  LINK_AT_TAIL(head, p);
}

}  // namespace model
