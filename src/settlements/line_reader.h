#pragma once
// Reading passenger lines of a work area into the plain settlement lines of
// calculation.h, and the calculators over a work area: the totals of every
// line the area shows under its filter and order.

#include <cstdint>
#include <string_view>

#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

// The settlement fields of one table layout, resolved once: reads a line
// straight from the record bytes. Fields the table lacks read as empty or 0,
// so any table of the passenger-line structure, or a narrower work copy,
// can be totalled.
class LineReader {
 public:
  // REQUIRES: area.used()
  explicit LineReader(const db::WorkArea& area);

  // `record` is one whole record as stored (deletion byte first).
  void read(const char* record, Line& out) const;
  // The side's party code of a record, without trailing blanks: a cheap
  // test before reading the whole line.
  std::string_view party(const char* record, Side side) const {
    return text(record, side == Side::Agency ? agt_code_ : ver_code_);
  }
  // The status BEMERKUNG and the side's paid flag (BEZ_KND, BEZ_VER) of a
  // record, without trailing blanks.
  std::string_view status(const char* record) const { return text(record, bemerkung_); }
  std::string_view paid(const char* record, Side side) const {
    return text(record, side == Side::Agency ? bez_knd_ : bez_ver_);
  }
  // The outbound and the return date of a record.
  text::Date outbound(const char* record) const;
  text::Date return_date(const char* record) const;

 private:
  struct Field {
    int offset = -1;  // -1: the table has no such field
    int width = 0;
  };
  Field find(const db::WorkArea& area, std::string_view name) const;
  std::string_view text(const char* rec, Field f) const;
  Money money(const char* rec, Field f) const;
  std::int64_t whole(const char* rec, Field f) const;

  Field bemerkung_, di_agt_, di_ver_, agt_code_, ver_code_, bez_knd_, bez_ver_, f_p_, h_abflgdat_, r_abflgdat_;
  Field lst_prs_, netto_, tax_[3], zuschlag_[5], sg_ow_, sg_rt_, vers_[3], trans_prs_,
      pta_geb_, rabatt_, storno_geb_, ek_prs_, rs_prs_, vk_prs_, ver_provx_, ver_mwst_,
      agt_provx_, agt_mwst_;
  Field rck_[3], rck_anr_[3], rck_vnr_[3], pdf_[3], pdf_anr_[3], pdf_vnr_[3];
};

// The calculator of a side over the lines the area shows, from the first to
// the last in its current order and under its filter. The area keeps its
// position (callers go back to their line anyway). An empty set gives all
// totals 0.
// REQUIRES: area.used()
Totals total_area(db::WorkArea& area, Side side, const CalcOptions& options);

}  // namespace pelora::settlements
