// The fields of the session's record kinds, one list per kind, in the
// order of the record. Whatever has to take every field of a record walks
// its list instead of naming the fields again: the save's snapshot packs
// and gives back the fields it lists, the test dump prints them, and the
// save list takes the header fields a file and its save record share from
// one list of pairs (SAVE_RECORD_FIELDS). A field added to a record is
// added here, once; a record with a field its list does not name, or
// names twice, does not compile (the check at the end).
//
// A field is a value (a number, flag or text), a link (a pointer into the
// session's lists), a side record (a group of rare fields with a list of
// its own), a group (values kept together in the record, with a list of
// their own: a file's stamp) or the user's choice: a value the save takes
// with the rest but never gives back (the tracks' selection, which the
// save dialog sets).
#pragma once

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "model/type_deklaration.h"

namespace model {

enum class FieldKind : unsigned char { Value, Link, Side, Group, UserChoice };

template <class R, class M, FieldKind K>
struct Field {
  using record = R;
  using type = M;
  static constexpr FieldKind kind = K;
  const char* name;
  M R::*member;
};

template <class R, class M>
constexpr auto FIELD(const char* name, M R::*member) {
  return Field<R, M, std::is_pointer_v<M> ? FieldKind::Link : FieldKind::Value>{name, member};
}
template <class R, class M>
constexpr auto USER_CHOICE(const char* name, M R::*member) {
  return Field<R, M, FieldKind::UserChoice>{name, member};
}
template <class R, class T>
constexpr auto SIDE(const char* name, SideRecord<T> R::*member) {
  return Field<R, SideRecord<T>, FieldKind::Side>{name, member};
}
// A group of values kept together in the record (a plain struct with a
// list of its own): walked as its own fields.
template <class R, class M>
constexpr auto GROUP(const char* name, M R::*member) {
  return Field<R, M, FieldKind::Group>{name, member};
}

// The list of a record kind: RecordFields<R>::list, a tuple of Field.
template <class R>
struct RecordFields;

#define QV_F(R, name) FIELD(#name, &R::name)

template <>
struct RecordFields<clip_extra> {
  using R = clip_extra;
  static constexpr auto list = std::make_tuple(
      QV_F(R, XFADEPARTNER), QV_F(R, LWTYP), QV_F(R, ORIGSOURCE), QV_F(R, FADEINID), QV_F(R, FADEOUTID),
      QV_F(R, EVENTID), QV_F(R, CLIPID), QV_F(R, CURVEID), QV_F(R, ENVANCHOR), QV_F(R, PRIORITY), QV_F(R, PTXMODE));
};

template <>
struct RecordFields<clip_volume> {
  using R = clip_volume;
  static constexpr auto list = std::make_tuple(QV_F(R, LWNAME));
};

template <>
struct RecordFields<eventliste> {
  using R = eventliste;
  static constexpr auto list = std::make_tuple(
      QV_F(R, NEXT), QV_F(R, LAST), QV_F(R, PREV), QV_F(R, DATEIID), QV_F(R, ORIGDATEIID), QV_F(R, CLIPINDEX),
      QV_F(R, MULTICHANNEL), QV_F(R, USED), QV_F(R, PHASEINVERT), QV_F(R, PARTFLAG), QV_F(R, CHANNEL), QV_F(R, NAME),
      QV_F(R, ORIGNAME), QV_F(R, FADEINKURVE), QV_F(R, FADEOUTKURVE), QV_F(R, GAIN), QV_F(R, ENVELOPEID),
      QV_F(R, ENVELOPEANZAHL), QV_F(R, ENVELOPE), QV_F(R, MUTE), QV_F(R, LOCK), QV_F(R, FADEIN), QV_F(R, FADEOUT),
      QV_F(R, FADEINSTAERKE), QV_F(R, FADEOUTSTAERKE), QV_F(R, PLAYIN), QV_F(R, PLAYOUT), QV_F(R, RECIN),
      QV_F(R, RECOUT), QV_F(R, TYP), QV_F(R, PFAD), QV_F(R, PARTOFFSET), SIDE("EXTRA", &R::EXTRA),
      SIDE("VOLUME", &R::VOLUME));
};

template <>
struct RecordFields<trackliste> {
  using R = trackliste;
  static constexpr auto list = std::make_tuple(
      QV_F(R, NEXT), QV_F(R, PREV), QV_F(R, LAST), QV_F(R, CHANNELINDEX), QV_F(R, CHANNELOFHEAD),
      QV_F(R, ADLCHANNEL), QV_F(R, SPLITCHANNEL), QV_F(R, TYP), QV_F(R, INPUT), QV_F(R, OUTPUT), QV_F(R, OUTID),
      QV_F(R, INID), QV_F(R, PTXTRACKID), QV_F(R, CLIPLISTE), QV_F(R, GAINLISTE), QV_F(R, MUTELISTE),
      QV_F(R, PANLISTE), QV_F(R, PANLISTE2), QV_F(R, PANLISTE3), QV_F(R, PANLISTE4), QV_F(R, VOLPOINTS),
      QV_F(R, INDEX), QV_F(R, POSITION), QV_F(R, OUTNUMMER), QV_F(R, NAME), QV_F(R, LWNAME), QV_F(R, TRACKDATEI),
      QV_F(R, FORMAT), QV_F(R, PLAYLISTCLIPS), QV_F(R, STEREOSPLIT),
      // The selection is what the user left in the save dialog.
      USER_CHOICE("SELECTED", &R::SELECTED), QV_F(R, CMXPOS), QV_F(R, CMXEND), QV_F(R, MUTE),
      QV_F(R, INACTIVE), QV_F(R, SOLO), QV_F(R, TRACKTAG), QV_F(R, OUTFORMAT));
};

template <>
struct RecordFields<audio_meta> {
  using R = audio_meta;
  static constexpr auto list = std::make_tuple(
      QV_F(R, UBITS), QV_F(R, SCENE), QV_F(R, TAKE), QV_F(R, TAPE), QV_F(R, SPEED), QV_F(R, TAG), QV_F(R, NOTE),
      QV_F(R, TRACKNAMES), QV_F(R, ORIGINATOR), QV_F(R, ORIGINATORREF), QV_F(R, BWFDATE), QV_F(R, BWFTIME),
      QV_F(R, AESTAPE), QV_F(R, ORIGTRACK), QV_F(R, ORIGTAKE), QV_F(R, TAKEID), QV_F(R, DESCRIPTOR),
      QV_F(R, IXMLREFERENCE), QV_F(R, UMID1), QV_F(R, UMID2));
};

template <>
struct RecordFields<audio_extra> {
  using R = audio_extra;
  static constexpr auto list = std::make_tuple(QV_F(R, NUENDOID), QV_F(R, NUENDOPATHID), QV_F(R, NUENDOFILEID),
                                               QV_F(R, PARTNERID), QV_F(R, COMBINEDID), QV_F(R, NEXTCHANNELID));
};

template <>
struct RecordFields<FileStamp> {
  using R = FileStamp;
  static constexpr auto list =
      std::make_tuple(QV_F(R, device), QV_F(R, inode), QV_F(R, bytes), QV_F(R, changed));
};

template <>
struct RecordFields<audio_volume> {
  using R = audio_volume;
  static constexpr auto list = std::make_tuple(QV_F(R, LWID), QV_F(R, LWTYP), QV_F(R, LWNAME));
};

template <>
struct RecordFields<audioliste> {
  using R = audioliste;
  static constexpr auto list = std::make_tuple(
      QV_F(R, NEXT), QV_F(R, PREV), QV_F(R, LAST), QV_F(R, PFAD), QV_F(R, ORIGPFAD), QV_F(R, ID), QV_F(R, ORIGID),
      QV_F(R, FILESIZE), GROUP("STAMP", &R::STAMP),
      QV_F(R, OFFLINE), QV_F(R, MULTICHANNEL), QV_F(R, CHANNELS), QV_F(R, USED), QV_F(R, HASIXML),
      QV_F(R, FORMAT), QV_F(R, RATE), QV_F(R, FORMATTAG), QV_F(R, BITS), QV_F(R, REFCOUNT), QV_F(R, LENGTH),
      QV_F(R, SOURCEOFFSET), QV_F(R, TIMESTAMP), QV_F(R, MINRECIN), QV_F(R, MAXRECOUT), QV_F(R, DATAOFFSET),
      QV_F(R, TYP), SIDE("VOLUME", &R::VOLUME), SIDE("META", &R::META), SIDE("EXTRA", &R::EXTRA));
};

template <>
struct RecordFields<markerliste> {
  using R = markerliste;
  static constexpr auto list = std::make_tuple(
      QV_F(R, NEXT), QV_F(R, PREV), QV_F(R, LAST), QV_F(R, POSITION), QV_F(R, LENGTH), QV_F(R, NAME),
      QV_F(R, COMMENT), QV_F(R, DIALOG), QV_F(R, SCENE), QV_F(R, TYP), QV_F(R, ISRC), QV_F(R, INDEX),
      QV_F(R, MARKERID), QV_F(R, IMPORTED));
};

template <>
struct RecordFields<gain_liste> {
  using R = gain_liste;
  static constexpr auto list = std::make_tuple(QV_F(R, NEXT), QV_F(R, LAST), QV_F(R, PREV), QV_F(R, AUTOID),
                                               QV_F(R, POSITION), QV_F(R, VALUE), QV_F(R, FLOATVALUE));
};

template <>
struct RecordFields<mute_liste> {
  using R = mute_liste;
  static constexpr auto list = std::make_tuple(QV_F(R, NEXT), QV_F(R, LAST), QV_F(R, PREV), QV_F(R, AUTOID),
                                               QV_F(R, POSITION), QV_F(R, VALUE));
};

template <>
struct RecordFields<pan_liste> {
  using R = pan_liste;
  static constexpr auto list = std::make_tuple(QV_F(R, NEXT), QV_F(R, LAST), QV_F(R, PREV), QV_F(R, AUTOID),
                                               QV_F(R, POSITION), QV_F(R, PANVALUE), QV_F(R, VALUE));
};

// A save record: what only a save has (its links, the loaded file it
// refers to, its own copies of the file's side records) and the fields it
// shares with its file (SAVE_RECORD_FIELDS).
template <>
struct RecordFields<saveliste> {
  using R = saveliste;
  static constexpr auto list = std::make_tuple(
      QV_F(R, NEXT), QV_F(R, PREV), QV_F(R, LAST), QV_F(R, FILE), QV_F(R, PFAD), QV_F(R, ID), QV_F(R, ORIGID),
      QV_F(R, FILESIZE), GROUP("STAMP", &R::STAMP),
      QV_F(R, LENGTH), QV_F(R, DATAOFFSET), QV_F(R, RATE), QV_F(R, FORMATTAG), QV_F(R, BITS),
      QV_F(R, REFCOUNT), QV_F(R, MULTICHANNEL), QV_F(R, CHANNELS), QV_F(R, USED), QV_F(R, FORMAT), QV_F(R, TYP),
      SIDE("OWN_VOLUME", &R::OWN_VOLUME), SIDE("OWN_META", &R::OWN_META), SIDE("OWN_EXTRA", &R::OWN_EXTRA));
};

// The fields a save record holds for its file, each a field of the file
// record too. Header: taken from the loaded file when the record is made
// (saveliste::refer_to). Own: the save list gives it (the save's id, the
// path the output names, the kind of clips the file serves). Both go into
// a step's working copy of the file (saveliste::as_file) and come back
// from it (take_step_fields); Use, the file's use by the written clips,
// goes in and is the save list's alone.
enum class SaveFieldKind : unsigned char { Header, Own, Use };
template <class M>
struct SharedField {
  const char* name;
  M saveliste::*save;
  M audioliste::*file;
  SaveFieldKind kind;
};
#define QV_S(name, kind) \
  SharedField<decltype(saveliste::name)> { #name, &saveliste::name, &audioliste::name, SaveFieldKind::kind }
inline constexpr auto SAVE_RECORD_FIELDS = std::make_tuple(
    QV_S(PFAD, Own), QV_S(ID, Own), QV_S(ORIGID, Header), QV_S(FILESIZE, Header), QV_S(STAMP, Header),
    QV_S(LENGTH, Header), QV_S(DATAOFFSET, Header), QV_S(RATE, Header), QV_S(FORMATTAG, Header), QV_S(BITS, Header),
    QV_S(REFCOUNT, Header), QV_S(MULTICHANNEL, Header), QV_S(CHANNELS, Header), QV_S(USED, Use),
    QV_S(FORMAT, Header), QV_S(TYP, Own));
#undef QV_S

// f(shared field) for each of SAVE_RECORD_FIELDS.
template <class F>
void EACH_SAVE_RECORD_FIELD(F&& f) {
  std::apply([&](const auto&... d) { (f(d), ...); }, SAVE_RECORD_FIELDS);
}

#undef QV_F

// ---- walking a record's fields ---------------------------------------------------

// f(field, value) for every field of r, in the list's order (value is the
// member of r, const where r is).
template <class R, class F>
void EACH_FIELD(R& r, F&& f) {
  using Plain = std::remove_const_t<R>;
  std::apply([&](const auto&... d) { (f(d, r.*(d.member)), ...); }, RecordFields<Plain>::list);
}

// ---- the check that a list names every field -----------------------------------

namespace record_fields_detail {
// Converts to any field's type, so that R{AnyField...} compiles with as
// many of them as R has fields, and no more.
struct AnyField {
  template <class T>
  operator T() const;
};
template <class R, std::size_t... I>
constexpr bool brace_init_with(std::index_sequence<I...>) {
  return requires { R{((void)I, AnyField{})...}; };
}
template <class R, std::size_t N = 0>
constexpr std::size_t member_count() {
  if constexpr (!brace_init_with<R>(std::make_index_sequence<N + 1>{}))
    return N;
  else
    return member_count<R, N + 1>();
}

// Whether two fields of a list name the same member.
template <class A, class B>
constexpr bool same_member(const A& a, const B& b) {
  if constexpr (std::is_same_v<decltype(a.member), decltype(b.member)>)
    return a.member == b.member;
  else
    return false;
}
// Whether every field of list names a member no other field names.
template <class List>
constexpr bool members_distinct(const List& list) {
  return std::apply(
      [](const auto&... field) {
        const auto named = [&](const auto& one) { return (std::size_t{0} + ... + (same_member(one, field) ? 1 : 0)); };
        return ((named(field) == 1) && ...);
      },
      list);
}
}  // namespace record_fields_detail

// The number of fields a record kind declares (every record is a plain
// aggregate: its fields in order, no constructor of its own).
template <class R>
constexpr std::size_t FIELDS_DECLARED = record_fields_detail::member_count<R>();
template <class R>
constexpr std::size_t FIELDS_LISTED = std::tuple_size_v<decltype(RecordFields<R>::list)>;

// Every member of a record listed once: the list names as many fields as
// the record declares, and no member twice (a member of the record is
// all a field can name), so none is left out.
#define QV_EVERY_FIELD_LISTED(R)                                                                       \
  static_assert(std::is_aggregate_v<R>, #R " is no plain record");                                    \
  static_assert(record_fields_detail::members_distinct(RecordFields<R>::list),                         \
                "a field of " #R " is listed twice in RecordFields<" #R ">");                          \
  static_assert(FIELDS_LISTED<R> == FIELDS_DECLARED<R>, "a field of " #R " is not in RecordFields<" #R ">")
QV_EVERY_FIELD_LISTED(eventliste);
QV_EVERY_FIELD_LISTED(clip_extra);
QV_EVERY_FIELD_LISTED(clip_volume);
QV_EVERY_FIELD_LISTED(trackliste);
QV_EVERY_FIELD_LISTED(audioliste);
QV_EVERY_FIELD_LISTED(audio_meta);
QV_EVERY_FIELD_LISTED(audio_extra);
QV_EVERY_FIELD_LISTED(audio_volume);
QV_EVERY_FIELD_LISTED(FileStamp);
QV_EVERY_FIELD_LISTED(markerliste);
QV_EVERY_FIELD_LISTED(gain_liste);
QV_EVERY_FIELD_LISTED(mute_liste);
QV_EVERY_FIELD_LISTED(pan_liste);
QV_EVERY_FIELD_LISTED(saveliste);
#undef QV_EVERY_FIELD_LISTED

}  // namespace model
