#pragma once
// Row<Table>: one record of a catalogue table as typed values, addressed by
// the table's field constants (core/fields.h): `row[pl::NAME]` is a
// std::string, `row[pl::BCH_NR]` a double. A row is read from the current
// record of a work area whole, and written back through the same field list,
// so no code copies a record field by field by name.
//
// A row remembers which fields were given a value (by set() or by a read)
// and writes only those: a line built on a freshly appended blank record
// leaves every field it does not name as blank as the append made it.
//
// Texts are kept without trailing blanks (the table pads them again when
// they are written); numbers as double, dates as text::Date, logicals as
// bool.

#include <array>
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "core/fields.h"
#include "platform/db/record_draft.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "platform/text/strings.h"

namespace pelora::core {

template <class Table>
class Row {
 public:
  using table = Table;
  static constexpr std::size_t kFields = Table::fields.size();
  // The C++ type a row keeps the values of a field type in.
  template <char C>
  using Value = std::conditional_t<
      C == 'C', std::string,
      std::conditional_t<C == 'N', double, std::conditional_t<C == 'D', text::Date, bool>>>;

  // The value of a field (a default one while the row has none).
  template <char C>
  const auto& operator[](const db::Field<Table, C>& f) const {
    return store<C>()[slot(f.index)];
  }
  // Gives a field its value; it is written by write().
  template <char C, class V>
  void set(const db::Field<Table, C>& f, V&& value) {
    store<C>()[slot(f.index)] = static_cast<Value<C>>(std::forward<V>(value));
    assigned_.set(static_cast<std::size_t>(f.index));
  }
  // Takes a field out of the fields write() writes.
  template <char C>
  void forget(const db::Field<Table, C>& f) {
    assigned_.reset(static_cast<std::size_t>(f.index));
  }
  template <char C>
  bool assigned(const db::Field<Table, C>& f) const {
    return assigned_.test(static_cast<std::size_t>(f.index));
  }

  // Reads every field of the current record of `a`. A field of `may_lack`
  // that the open table does not have (a file made from an older structure)
  // stays unassigned; any other missing field throws DbError.
  template <class... F>
  void read(db::WorkArea& a, const F&... may_lack) {
    std::bitset<kFields> optional;
    (optional.set(static_cast<std::size_t>(may_lack.index)), ...);
    for (std::size_t i = 0; i < kFields; ++i) {
      const FieldDef& d = Table::fields[i];
      if (optional.test(i) && a.field_index(d.name) < 0) {
        assigned_.reset(i);
        continue;
      }
      const db::FieldRef r = a.field(d.name, static_cast<int>(i));
      const std::size_t s = slot(static_cast<int>(i));
      switch (d.type) {
        case 'C': texts_[s] = std::string(text::rtrim(a.text(r))); break;
        case 'N': numbers_[s] = a.num(r); break;
        case 'D': dates_[s] = a.date(r); break;
        default: flags_[s] = a.logical(r); break;
      }
      assigned_.set(i);
    }
  }

  // Writes the assigned fields into the current record of `a` (committed
  // with the record as every write is). Throws DbError when the open table
  // lacks one of them.
  void write(db::WorkArea& a) const { write_into(a, [&](const FieldDef& d, int i) { return a.field(d.name, i); }); }
  // The same into a posting's draft of a record.
  void write(db::Draft& a) const { write_into(a, [&](const FieldDef& d, int i) { return a.index_of(d.name, i); }); }

 private:
  template <class Target, class FieldOf>
  void write_into(Target& a, FieldOf&& field_of) const {
    for (std::size_t i = 0; i < kFields; ++i) {
      if (!assigned_.test(i)) continue;
      const FieldDef& d = Table::fields[i];
      const auto r = field_of(d, static_cast<int>(i));
      const std::size_t s = slot(static_cast<int>(i));
      switch (d.type) {
        case 'C': a.set_text(r, texts_[s]); break;
        case 'N': a.set_num(r, numbers_[s]); break;
        case 'D': a.set_date(r, dates_[s]); break;
        default: a.set_logical(r, flags_[s]); break;
      }
    }
  }

  static constexpr std::size_t count(char type) {
    std::size_t n = 0;
    for (const FieldDef& d : Table::fields) n += d.type == type;
    return n;
  }
  // Position of each field among the fields of its type.
  static constexpr std::array<std::size_t, kFields> kSlots = [] {
    std::array<std::size_t, kFields> out{};
    std::size_t c = 0, n = 0, d = 0, l = 0;
    for (std::size_t i = 0; i < kFields; ++i) {
      switch (Table::fields[i].type) {
        case 'C': out[i] = c++; break;
        case 'N': out[i] = n++; break;
        case 'D': out[i] = d++; break;
        default: out[i] = l++; break;
      }
    }
    return out;
  }();
  static std::size_t slot(int index) { return kSlots[static_cast<std::size_t>(index)]; }

  template <char C>
  auto& store() {
    if constexpr (C == 'C') return texts_;
    else if constexpr (C == 'N') return numbers_;
    else if constexpr (C == 'D') return dates_;
    else return flags_;
  }
  template <char C>
  const auto& store() const {
    return const_cast<Row*>(this)->store<C>();
  }

  // One element at least, so that a table without fields of a type still
  // compiles the branch that reads them.
  static constexpr std::size_t at_least_one(std::size_t n) { return n > 0 ? n : 1; }
  std::array<std::string, at_least_one(count('C'))> texts_{};
  std::array<double, at_least_one(count('N'))> numbers_{};
  std::array<text::Date, at_least_one(count('D'))> dates_{};
  std::array<bool, at_least_one(count('L'))> flags_{};
  std::bitset<kFields> assigned_;
};

// A field map entry: a field and the member of a program's struct that
// holds it. bind() takes only a member of the field's type, so a map is
// checked as a whole when it compiles.
template <class Table, char C, class S>
struct Binding {
  db::Field<Table, C> field;
  typename Row<Table>::template Value<C> S::*member;
};
template <class Table, char C, class S, class M>
constexpr Binding<Table, C, S> bind(const db::Field<Table, C>& f, M S::*member) {
  static_assert(std::is_same_v<M, typename Row<Table>::template Value<C>>,
                "the member does not have the field's type");
  return {f, member};
}

// Copies the mapped fields of a row into a struct, and a struct into a row.
template <class Table, class S, class... B>
void from_row(const Row<Table>& row, S& s, const std::tuple<B...>& map) {
  std::apply([&](const auto&... b) { ((s.*b.member = row[b.field]), ...); }, map);
}
template <class Table, class S, class... B>
void to_row(const S& s, Row<Table>& row, const std::tuple<B...>& map) {
  std::apply([&](const auto&... b) { (row.set(b.field, s.*b.member), ...); }, map);
}

// The row of each table.
using PlRow = Row<PlTable>;
using RechRow = Row<RechTable>;
using EinstellRow = Row<EinstellTable>;
using KxRow = Row<KxTable>;
using PlrRow = Row<PlrTable>;
using PlrOptRow = Row<PlrOptTable>;
using DruckerRow = Row<DruckerTable>;
using TxtRow = Row<TxtTable>;
using FussnoteRow = Row<FussnoteTable>;
using RechFnRow = Row<RechFnTable>;
using DatenRow = Row<DatenTable>;
using DntRow = Row<DntTable>;
using BhCodesRow = Row<BhCodesTable>;
using BhExpRow = Row<BhExpTable>;
using BhExpoRow = Row<BhExpoTable>;
using VerRow = Row<VerTable>;
using AgtRow = Row<AgtTable>;
using AgtIRow = Row<AgtITable>;
using HtlRow = Row<HtlTable>;
using KndRow = Row<KndTable>;
using AdrRow = Row<AdrTable>;
using FlggesRow = Row<FlggesTable>;
using FlghafenRow = Row<FlghafenTable>;
using FlgprsRow = Row<FlgprsTable>;
using FlgtaxRow = Row<FlgtaxTable>;
using FlgzusRow = Row<FlgzusTable>;
using FlgkontgRow = Row<FlgkontgTable>;
using FlgkontRow = Row<FlgkontTable>;
using FlgkontaRow = Row<FlgkontaTable>;
using HtlKpRow = Row<HtlKpTable>;
using AbraRow = Row<AbraTable>;
using AbrvRow = Row<AbrvTable>;
using AbrsRow = Row<AbrsTable>;
using VersRow = Row<VersTable>;

}  // namespace pelora::core
