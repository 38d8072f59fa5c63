// Copies of records taken through their kinds' field lists
// (record_fields.h). A copying routine names, for every field of the
// record, whether the copy takes it from the source (Take) or leaves it as
// the new record has it (Leave: its links, the defaults of a new record,
// what the routine sets itself). A field the routine names neither way, or
// both ways, stops the build: a field added to a record goes into its list,
// and then every copy has to say what it does with it.
//
// A side record (or a group) the routine does not name as a whole is
// walked field by field with the same names: it is made on the copy when
// the source has it, and takes the fields named Take.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "model/record_fields.h"

namespace model {

template <auto... M>
struct Take {};
template <auto... M>
struct Leave {};

template <class TakeList, class LeaveList>
struct CopyPlan;

template <auto... T, auto... L>
struct CopyPlan<Take<T...>, Leave<L...>> {
 private:
  template <class A, class B>
  static constexpr bool same(A a, B b) {
    if constexpr (std::is_same_v<A, B>)
      return a == b;
    else
      return false;
  }
  template <class P>
  static constexpr int taken(P p) {
    return (0 + ... + (same(p, T) ? 1 : 0));
  }
  template <class P>
  static constexpr int left(P p) {
    return (0 + ... + (same(p, L) ? 1 : 0));
  }
  // The record kind inside a side record or a group.
  template <class D>
  using inner_t = std::remove_cvref_t<decltype(std::declval<const typename D::type&>().get())>;

  template <class R, std::size_t I>
  static void field(const R& src, R& dst) {
    constexpr auto d = std::get<I>(RecordFields<R>::list);
    using D = std::remove_cvref_t<decltype(d)>;
    constexpr int named = taken(d.member) + left(d.member);
    static_assert(named <= 1, "a field is named twice by a copy (Take or Leave)");
    if constexpr (named >= 1) {
      if constexpr (taken(d.member) == 1) dst.*(d.member) = src.*(d.member);
    } else if constexpr (D::kind == FieldKind::Side) {
      if ((src.*(d.member)).made()) fields<inner_t<D>>((src.*(d.member)).get(), (dst.*(d.member)).edit());
    } else if constexpr (D::kind == FieldKind::Group) {
      fields<typename D::type>(src.*(d.member), dst.*(d.member));
    } else {
      static_assert(named == 1, "a field of the record is neither Take nor Leave in this copy");
    }
  }
  template <class R, std::size_t... I>
  static void each(const R& src, R& dst, std::index_sequence<I...>) {
    (field<R, I>(src, dst), ...);
  }

 public:
  // The fields of src the plan takes, into dst.
  template <class R>
  static void fields(const R& src, R& dst) {
    each(src, dst, std::make_index_sequence<FIELDS_LISTED<R>>{});
  }
};

}  // namespace model
