// List routines: make session records, append them to their lists, insert
// and unlink clips, copy clips, automation and whole tracks. Records belong
// to the session arena; nothing here releases a record.
//
// The append routines keep the tail in the first record (LAST), link the
// new record behind it and set the new record's own LAST to itself, so an
// append costs the same whatever the length of the list.
#pragma once

#include "model/type_deklaration.h"

namespace model {

void NEWCLIP(EVENTZEIGER& p);
void APPENDCLIP(EVENTZEIGER& head, EVENTZEIGER& p);
void INSERTCLIP(EVENTZEIGER& after, EVENTZEIGER& p);
void DELETECLIP(EVENTZEIGER& clip);
void COPYCLIP(EVENTZEIGER src, EVENTZEIGER dst);

void NEWTRACK(TRACKZEIGER& p);
void APPENDTRACK(TRACKZEIGER& head, TRACKZEIGER& p);
void NEW_TRACK(TRACKZEIGER t);
void COPY_TRACK(TRACKZEIGER src, TRACKZEIGER& dst);
void COPYAUTOMATION(TRACKZEIGER src, TRACKZEIGER& dst);
void EINFUEGEN_TRACKS_RECHTS(TRACKZEIGER first);

void NEWAUDIOFILE(AUDIOZEIGER& p);
void APPENDAUDIOFILE(AUDIOZEIGER& head, AUDIOZEIGER& p);

void APPENDGAIN(GAINZEIGER& head, GAINZEIGER& p);
void APPENDMUTE(MUTEZEIGER& head, MUTEZEIGER& p);
void APPENDPAN(PANZEIGER& head, PANZEIGER& p);

void APPENDMARKER(MARKERZEIGER& head, MARKERZEIGER& p);
// Links the marker record p (made by the caller, position set) into the
// list by POSITION and counts it in MARKERANZAHL as APPENDMARKER does. A
// new marker goes before the markers of its own position, except before
// the first marker, which stays first; lengths stay as they are. A
// position behind the last marker costs constant time.
void INSERTMARKER_SORTED(MARKERZEIGER& head, MARKERZEIGER p);

// Links an existing record at the tail of a list (the append step without
// the allocation), for readers that make a record first and link it later.
template <class T>
void LINK_AT_TAIL(T*& head, T* p) {
  p->NEXT = nullptr;
  if (head == nullptr) {
    head = p;
    p->PREV = nullptr;
  } else {
    T* tail = head->LAST != nullptr ? head->LAST : head;
    p->PREV = tail;
    tail->NEXT = p;
  }
  head->LAST = p;
  p->LAST = p;
}

}  // namespace model
