/*
 * Resolves the passenger-line fields of a table layout to byte offsets once, then reads records
 * straight from their bytes into Line values. total_area drives one reader over every record the
 * area scans, adds each line into Totals and finishes them for a side. Fields the layout lacks
 * keep offset -1 and read as empty text or zero.
 */
#include "settlements/line_reader.h"

#include <string>

#include "platform/db/field_codec.h"
#include "platform/text/strings.h"

namespace pelora::settlements {
using db::parse_cents;

// A negative index means the table has no such field; the default Field keeps offset -1, which
// each reader below checks first.
LineReader::Field LineReader::find(const db::WorkArea& area, std::string_view name) const {
  const int i = area.field_index(name);
  if (i < 0) return {};
  const db::FieldDesc& d = area.fields()[static_cast<std::size_t>(i)];
  return {d.offset, d.width};
}

LineReader::LineReader(const db::WorkArea& a) {
  bemerkung_ = find(a, "BEMERKUNG");
  di_agt_ = find(a, "DI_AGT");
  di_ver_ = find(a, "DI_VER");
  agt_code_ = find(a, "AGT_CODE");
  ver_code_ = find(a, "VER_CODE");
  bez_knd_ = find(a, "BEZ_KND");
  bez_ver_ = find(a, "BEZ_VER");
  f_p_ = find(a, "F_P");
  h_abflgdat_ = find(a, "H_ABFLGDAT");
  r_abflgdat_ = find(a, "R_ABFLGDAT");
  lst_prs_ = find(a, "LST_PRS");
  netto_ = find(a, "NETTO");
  sg_ow_ = find(a, "SG_OW");
  sg_rt_ = find(a, "SG_RT");
  trans_prs_ = find(a, "TRANS_PRS");
  pta_geb_ = find(a, "PTA_GEB");
  rabatt_ = find(a, "RABATT");
  storno_geb_ = find(a, "STORNO_GEB");
  ek_prs_ = find(a, "EK_PRS");
  rs_prs_ = find(a, "RS_PRS");
  vk_prs_ = find(a, "VK_PRS");
  ver_provx_ = find(a, "VER_PROVX");
  ver_mwst_ = find(a, "VER_MWST");
  agt_provx_ = find(a, "AGT_PROVX");
  agt_mwst_ = find(a, "AGT_MWST");
  zuschlag_[0] = find(a, "ZUSCHLAG");
  // The first surcharge is plain ZUSCHLAG; the others are numbered from 2, so slots 1 to 4 look up
  // ZUSCHLAG_2 to ZUSCHLAG_5.
  for (int i = 1; i < 5; ++i) zuschlag_[i] = find(a, "ZUSCHLAG_" + std::to_string(i + 1));
  // Three numbered slots per kind: i 0 gives TAX_1 and VERS_PRS_1, but RCKERST1 and PDF_ANR1, the
  // later names having no underscore before the digit.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    tax_[i] = find(a, "TAX_" + n);
    vers_[i] = find(a, "VERS_PRS_" + n);
    rck_[i] = find(a, "RCKERST" + n);
    rck_anr_[i] = find(a, "RCK_ANR" + n);
    rck_vnr_[i] = find(a, "RCK_VNR" + n);
    pdf_[i] = find(a, "PRS_DIF" + n);
    pdf_anr_[i] = find(a, "PDF_ANR" + n);
    pdf_vnr_[i] = find(a, "PDF_VNR" + n);
  }
}

std::string_view LineReader::text(const char* rec, Field f) const {
  if (f.offset < 0) return {};
  // Only trailing blanks are cut; leading blanks stay.
  return text::rtrim(std::string_view(rec + f.offset, static_cast<std::size_t>(f.width)));
}

Money LineReader::money(const char* rec, Field f) const {
  if (f.offset < 0) return Money{};
  return Money::cents(parse_cents(std::string_view(rec + f.offset, static_cast<std::size_t>(f.width))));
}

std::int64_t LineReader::whole(const char* rec, Field f) const {
  if (f.offset < 0) return 0;
  // parse_cents yields hundredths, so dividing by 100 turns 1200 back into 12 and drops any
  // fraction by integer division.
  return parse_cents(std::string_view(rec + f.offset, static_cast<std::size_t>(f.width))) / 100;
}

void LineReader::read(const char* r, Line& l) const {
  l.status = core::line_status(text(r, bemerkung_));
  // True only when the trimmed field is exactly "J"; any other content, blank included, reads
  // false.
  l.DI_AGT = text(r, di_agt_) == "J";
  l.DI_VER = text(r, di_ver_) == "J";
  l.AGT_CODE.assign(text(r, agt_code_));
  l.VER_CODE.assign(text(r, ver_code_));
  const std::string_view f_p = text(r, f_p_);
  // Only the first character is kept; a blank or missing field gives ' '.
  l.F_P = f_p.empty() ? ' ' : f_p.front();
  l.LST_PRS = money(r, lst_prs_);
  l.NETTO = money(r, netto_);
  l.TAX_1 = money(r, tax_[0]);
  l.TAX_2 = money(r, tax_[1]);
  l.TAX_3 = money(r, tax_[2]);
  l.ZUSCHLAG = money(r, zuschlag_[0]);
  l.ZUSCHLAG_2 = money(r, zuschlag_[1]);
  l.ZUSCHLAG_3 = money(r, zuschlag_[2]);
  l.ZUSCHLAG_4 = money(r, zuschlag_[3]);
  l.ZUSCHLAG_5 = money(r, zuschlag_[4]);
  l.SG_OW = money(r, sg_ow_);
  l.SG_RT = money(r, sg_rt_);
  l.VERS_PRS_1 = money(r, vers_[0]);
  l.VERS_PRS_2 = money(r, vers_[1]);
  l.VERS_PRS_3 = money(r, vers_[2]);
  l.TRANS_PRS = money(r, trans_prs_);
  l.PTA_GEB = money(r, pta_geb_);
  l.RABATT = money(r, rabatt_);
  l.STORNO_GEB = money(r, storno_geb_);
  l.EK_PRS = money(r, ek_prs_);
  l.RS_PRS = money(r, rs_prs_);
  l.VK_PRS = money(r, vk_prs_);
  l.VER_PROVX = money(r, ver_provx_);
  l.VER_MWST = money(r, ver_mwst_);
  l.AGT_PROVX = money(r, agt_provx_);
  l.AGT_MWST = money(r, agt_mwst_);
  // Each slot pairs its amount with the two whole-number fields of the same index.
  for (int i = 0; i < kSlots; ++i) {
    l.refund[i] = {money(r, rck_[i]), whole(r, rck_anr_[i]), whole(r, rck_vnr_[i])};
    l.price_diff[i] = {money(r, pdf_[i]), whole(r, pdf_anr_[i]), whole(r, pdf_vnr_[i])};
  }
}

text::Date LineReader::outbound(const char* r) const {
  if (h_abflgdat_.offset < 0) return {};
  return db::parse_date(std::string_view(r + h_abflgdat_.offset, static_cast<std::size_t>(h_abflgdat_.width)));
}

text::Date LineReader::return_date(const char* r) const {
  if (r_abflgdat_.offset < 0) return {};
  return db::parse_date(std::string_view(r + r_abflgdat_.offset, static_cast<std::size_t>(r_abflgdat_.width)));
}

Totals total_area(db::WorkArea& area, Side side, const CalcOptions& options) {
  const LineReader reader(area);
  Totals t;
  Line line;
  // Returning true continues the scan to the last record; the one Line is overwritten for each
  // record.
  area.scan([&](const char* record, std::uint32_t) {
    reader.read(record, line);
    add_line(t, line);
    return true;
  });
  // finish runs once, after every line has been added, applying the side and options to the sums.
  finish(t, side, options);
  return t;
}

}  // namespace pelora::settlements
