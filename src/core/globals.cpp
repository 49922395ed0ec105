/*
 * kNames maps each global's upper-case name to its member of Globals. bind_globals hands that
 * table to the evaluator, and is_global_name searches the same table. kFlags turns a permission
 * number into its P_B member. The set_ functions derive file names from other globals, so their
 * order matters: set_directories must come before set_user_names, because the per-user names start
 * with P_TMP, P_FAX, P_EML and P_PDF. set_year_names needs P_JAHR to be set first.
 */
#include "core/globals.h"

#include <cmath>
#include <string>

#include "platform/sys/paths.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

using M = expr::MemberName<Globals>;

// clang-format off
const M kNames[] = {
    {"P_PLR", &Globals::P_PLR}, {"P_DAT", &Globals::P_DAT}, {"P_TXT", &Globals::P_TXT},
    {"P_UTL", &Globals::P_UTL}, {"P_ARC", &Globals::P_ARC}, {"P_BAK", &Globals::P_BAK},
    {"P_FAX", &Globals::P_FAX}, {"P_PDF", &Globals::P_PDF}, {"P_TMP", &Globals::P_TMP},
    {"P_EML", &Globals::P_EML}, {"P_AMS", &Globals::P_AMS},

    {"P_JAHR", &Globals::P_JAHR},
    {"P_PL", &Globals::P_PL},     {"P_PL_B", &Globals::P_PL_B}, {"P_PL_N", &Globals::P_PL_N},
    {"P_PL_T", &Globals::P_PL_T}, {"P_PL_H", &Globals::P_PL_H}, {"P_PL_R", &Globals::P_PL_R},
    {"P_PL_V", &Globals::P_PL_V}, {"P_PL_O", &Globals::P_PL_O},
    {"P_ST", &Globals::P_ST},     {"P_ST_B", &Globals::P_ST_B}, {"P_ST_N", &Globals::P_ST_N},
    {"P_ST_T", &Globals::P_ST_T}, {"P_ST_H", &Globals::P_ST_H}, {"P_ST_R", &Globals::P_ST_R},
    {"P_ST_V", &Globals::P_ST_V}, {"P_ST_O", &Globals::P_ST_O},
    {"P_RECH", &Globals::P_RECH}, {"P_RECHX", &Globals::P_RECHX},
    {"P_ABRA", &Globals::P_ABRA}, {"P_ABRAX", &Globals::P_ABRAX},
    {"P_ABRV", &Globals::P_ABRV}, {"P_ABRVX", &Globals::P_ABRVX},
    {"P_ABRS", &Globals::P_ABRS}, {"P_ABRSX", &Globals::P_ABRSX},
    {"P_VERS", &Globals::P_VERS}, {"P_VERSX", &Globals::P_VERSX},

    {"P_TMPA", &Globals::P_TMPA}, {"P_TMPB", &Globals::P_TMPB}, {"P_TMPC", &Globals::P_TMPC},
    {"P_TMPD", &Globals::P_TMPD}, {"P_TMPT", &Globals::P_TMPT}, {"P_TMPX", &Globals::P_TMPX},
    {"P_TMPF", &Globals::P_TMPF}, {"P_TMPE", &Globals::P_TMPE}, {"P_TMPP", &Globals::P_TMPP},

    {"P_BC", &Globals::P_BC}, {"P_BC_NR", &Globals::P_BC_NR},
    {"P_BENUTZER", &Globals::P_BENUTZER}, {"P_SV", &Globals::P_SV}, {"P_SVC", &Globals::P_SVC},
    {"P_FARBEN", &Globals::P_FARBEN}, {"P_ADR_Z", &Globals::P_ADR_Z},
    {"P_KOPF_Z", &Globals::P_KOPF_Z}, {"P_FUSS_Z", &Globals::P_FUSS_Z},
    {"P_INFO_S", &Globals::P_INFO_S}, {"P_MWST", &Globals::P_MWST},
    {"P_STEUER_NR", &Globals::P_STEUER_NR}, {"P_UST_ID_NR", &Globals::P_UST_ID_NR},
    {"P_AGT", &Globals::P_AGT}, {"P_TON", &Globals::P_TON}, {"P_PRT", &Globals::P_PRT},
    {"P_PRT_PF", &Globals::P_PRT_PF}, {"P_DP_STD", &Globals::P_DP_STD},
    {"P_DP_TIX", &Globals::P_DP_TIX}, {"P_MAILAPP", &Globals::P_MAILAPP},
    {"P_DOSPRN", &Globals::P_DOSPRN}, {"P_FAX_PFAD", &Globals::P_FAX_PFAD},
    {"P_B1", &Globals::P_B1},   {"P_B2", &Globals::P_B2},   {"P_B3", &Globals::P_B3},
    {"P_B4", &Globals::P_B4},   {"P_B5", &Globals::P_B5},   {"P_B6", &Globals::P_B6},
    {"P_B7", &Globals::P_B7},   {"P_B8", &Globals::P_B8},   {"P_B9", &Globals::P_B9},
    {"P_B10", &Globals::P_B10}, {"P_B11", &Globals::P_B11}, {"P_B12", &Globals::P_B12},
    {"P_B13", &Globals::P_B13}, {"P_B14", &Globals::P_B14}, {"P_B15", &Globals::P_B15},
    {"P_B16", &Globals::P_B16}, {"P_B17", &Globals::P_B17}, {"P_B18", &Globals::P_B18},
    {"P_B19", &Globals::P_B19}, {"P_B20", &Globals::P_B20},

    {"P_FETT_EIN", &Globals::P_FETT_EIN}, {"P_FETT_AUS", &Globals::P_FETT_AUS},
    {"P_BREIT_EIN", &Globals::P_BREIT_EIN}, {"P_BREIT_AUS", &Globals::P_BREIT_AUS},
    {"P_SCHMAL_EIN", &Globals::P_SCHMAL_EIN}, {"P_SCHMAL_AUS", &Globals::P_SCHMAL_AUS},
    {"P_Z_SATZ", &Globals::P_Z_SATZ},

    {"P_RB", &Globals::P_RB}, {"P_VERSION", &Globals::P_VERSION},
    {"P_KND_ADR", &Globals::P_KND_ADR}, {"P_RND", &Globals::P_RND},
    {"P_FAXM", &Globals::P_FAXM}, {"P_SRT", &Globals::P_SRT},

    {"P_LANG", &Globals::P_LANG}, {"P_KD", &Globals::P_KD}, {"P_T1", &Globals::P_T1},
    {"P_T2", &Globals::P_T2}, {"P_T3", &Globals::P_T3}, {"P_DOS", &Globals::P_DOS},
};
// clang-format on

bool Globals::*const kFlags[20] = {
    &Globals::P_B1,  &Globals::P_B2,  &Globals::P_B3,  &Globals::P_B4,  &Globals::P_B5,
    &Globals::P_B6,  &Globals::P_B7,  &Globals::P_B8,  &Globals::P_B9,  &Globals::P_B10,
    &Globals::P_B11, &Globals::P_B12, &Globals::P_B13, &Globals::P_B14, &Globals::P_B15,
    &Globals::P_B16, &Globals::P_B17, &Globals::P_B18, &Globals::P_B19, &Globals::P_B20,
};

// Rounds to the nearest whole number, with halves away from zero, and prints it without decimals:
// 7.0 gives "7" and 12.5 gives "13".
std::string number_text(double n) {
  return std::to_string(static_cast<long long>(std::llround(n)));
}

}  // namespace

// n counts from 1: B(1) is P_B1 and B(20) is P_B20, through kFlags[n - 1].
bool& Globals::B(int n) { return this->*kFlags[n - 1]; }
bool Globals::B(int n) const { return this->*kFlags[n - 1]; }

// Only members listed in kNames reach the evaluator; the binding refers to `g`, so `g` must
// outlive `vars`.
void bind_globals(expr::Variables& vars, const Globals& g) { expr::bind_members(vars, g, kNames); }

// The table holds upper-case names, so "p_jahr" matches "P_JAHR". The search is linear over the
// whole table.
bool is_global_name(std::string_view name) {
  const std::string upper = text::upper(name);
  for (const M& m : kNames)
    if (m.name == upper) return true;
  return false;
}

void set_directories(Globals& g) {
  using sys::Dir;
  // Every directory comes from the original-form helpers, not from Linux paths.
  g.P_PLR = std::string(sys::kOriginalRoot);
  g.P_DAT = sys::original_dir(Dir::Data);
  g.P_TXT = sys::original_dir(Dir::Texts);
  g.P_UTL = sys::original_dir(Dir::Utilities);
  g.P_ARC = sys::original_dir(Dir::Archive);
  g.P_BAK = sys::original_dir(Dir::Backup);
  g.P_FAX = sys::original_dir(Dir::Fax);
  g.P_PDF = sys::original_dir(Dir::Pdf);
  g.P_TMP = sys::original_dir(Dir::Work);
  g.P_EML = sys::original_dir(Dir::Mail);
  g.P_AMS = sys::original_dir(Dir::Exchange);
}

void set_year_names(Globals& g) {
  const std::string& y = g.P_JAHR;
  // P_JAHR "yyyy" gives "PL_yyyy.DBF" and index names such as "PL_Byyyy.NTX". These names carry no
  // directory.
  g.P_PL = "PL_" + y + ".DBF";
  g.P_PL_B = "PL_B" + y + ".NTX";
  g.P_PL_N = "PL_N" + y + ".NTX";
  g.P_PL_T = "PL_T" + y + ".NTX";
  g.P_PL_H = "PL_H" + y + ".NTX";
  g.P_PL_R = "PL_R" + y + ".NTX";
  g.P_PL_V = "PL_V" + y + ".NTX";
  g.P_PL_O = "PL_O" + y + ".NTX";
  g.P_ST = "ST_" + y + ".DBF";
  g.P_ST_B = "ST_B" + y + ".NTX";
  g.P_ST_N = "ST_N" + y + ".NTX";
  g.P_ST_T = "ST_T" + y + ".NTX";
  g.P_ST_H = "ST_H" + y + ".NTX";
  g.P_ST_R = "ST_R" + y + ".NTX";
  g.P_ST_V = "ST_V" + y + ".NTX";
  g.P_ST_O = "ST_O" + y + ".NTX";
  // P_RECH and P_RECHX share the stem RECH plus the year and differ only in their extension; ABRA,
  // ABRV, ABRS and VERS follow the same pattern.
  g.P_RECH = "RECH" + y + ".DBF";
  g.P_RECHX = "RECH" + y + ".NTX";
  g.P_ABRA = "ABRA" + y + ".DBF";
  g.P_ABRAX = "ABRA" + y + ".NTX";
  g.P_ABRV = "ABRV" + y + ".DBF";
  g.P_ABRVX = "ABRV" + y + ".NTX";
  g.P_ABRS = "ABRS" + y + ".DBF";
  g.P_ABRSX = "ABRS" + y + ".NTX";
  g.P_VERS = "VERS" + y + ".DBF";
  g.P_VERSX = "VERS" + y + ".NTX";
}

void set_user_names(Globals& g) {
  // P_BC_NR 5 gives "5", so P_TMPA becomes P_TMP followed by "TMPA_5.DBF". Each user number
  // therefore gets its own work files.
  const std::string n = number_text(g.P_BC_NR);
  g.P_TMPA = g.P_TMP + "TMPA_" + n + ".DBF";
  g.P_TMPB = g.P_TMP + "TMPB_" + n + ".DBF";
  g.P_TMPC = g.P_TMP + "TMPC_" + n + ".DBF";
  g.P_TMPD = g.P_TMP + "TMPD_" + n + ".DBF";
  g.P_TMPT = g.P_TMP + "TMPT_" + n + ".TXT";
  g.P_TMPX = g.P_TMP + "TMPX_" + n + ".TXT";
  // The fax file sits in the fax directory. The mail and PDF names are stems without an extension.
  g.P_TMPF = g.P_FAX + "TMPF_" + n + ".FAX";
  g.P_TMPE = g.P_EML + "E_" + n;
  g.P_TMPP = g.P_PDF + "P_" + n;
}

}  // namespace pelora::core
