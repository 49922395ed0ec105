#pragma once
// The public globals of one workstation: directories, the working year and
// its file names, the per-user work files, the logged-in user's settings and
// permissions, the printer codes, the company settings and the run values.
// (What a printout is and where it goes is not a global: see
// core/output_request.h.) Every routine reads them through its Station; the
// expression evaluator and "&" macros reach them by their names ("P_JAHR",
// "P_KD") through the name table bound by bind_globals().
//
// Texts are code page 850. Directory globals keep the original's form
// ("\PELORA\PLRDAT\"); the station's PathMapper turns them into Linux paths
// when a file is opened. A global not yet set holds an empty text, 0 or
// false.

#include <string>
#include <string_view>

#include "platform/expr/variables.h"

namespace pelora::core {

struct Globals {
  // ---- Directories (original form, trailing backslash) ----------------------
  std::string P_PLR, P_DAT, P_TXT, P_UTL, P_ARC, P_BAK, P_FAX, P_PDF, P_TMP, P_EML, P_AMS;

  // ---- Working year and its files (bare names in the data directory) --------
  std::string P_JAHR;  // four digits
  std::string P_PL, P_PL_B, P_PL_N, P_PL_T, P_PL_H, P_PL_R, P_PL_V, P_PL_O;
  std::string P_ST, P_ST_B, P_ST_N, P_ST_T, P_ST_H, P_ST_R, P_ST_V, P_ST_O;
  std::string P_RECH, P_RECHX, P_ABRA, P_ABRAX, P_ABRV, P_ABRVX, P_ABRS, P_ABRSX, P_VERS,
      P_VERSX;

  // ---- Per-user work files (original form with directory) ------------------
  std::string P_TMPA, P_TMPB, P_TMPC, P_TMPD, P_TMPT, P_TMPX, P_TMPF;
  std::string P_TMPE, P_TMPP;  // stems; the dispatcher completes them per send

  // ---- The logged-in user ----------------------------------------------------
  std::string P_BC;         // the code as entered, in the per-key stored form
  double P_BC_NR = 0;       // record number of the user in EINSTELL
  std::string P_BENUTZER;   // user name as stored (blank-padded)
  bool P_SV = false;        // supervisor
  std::string P_SVC;        // supervisor code as stored (a hash, or the per-key form)
  double P_FARBEN = 0;      // colour scheme 1-7
  double P_ADR_Z = 0, P_KOPF_Z = 0, P_FUSS_Z = 0, P_INFO_S = 0;
  double P_MWST = 0;
  std::string P_STEUER_NR, P_UST_ID_NR;
  std::string P_AGT;  // own agency code
  bool P_TON = false;
  double P_PRT = 0;         // record number in DRUCKER
  std::string P_PRT_PF;     // "A" automatic, "M" manual paper feed
  double P_DP_STD = 0, P_DP_TIX = 0;
  std::string P_MAILAPP, P_DOSPRN, P_FAX_PFAD;
  bool P_B1 = false, P_B2 = false, P_B3 = false, P_B4 = false, P_B5 = false, P_B6 = false,
       P_B7 = false, P_B8 = false, P_B9 = false, P_B10 = false, P_B11 = false, P_B12 = false,
       P_B13 = false, P_B14 = false, P_B15 = false, P_B16 = false, P_B17 = false,
       P_B18 = false, P_B19 = false, P_B20 = false;

  // ---- Printer codes: expression texts of the user's DRUCKER record ---------
  std::string P_FETT_EIN, P_FETT_AUS, P_BREIT_EIN, P_BREIT_AUS, P_SCHMAL_EIN, P_SCHMAL_AUS,
      P_Z_SATZ;

  // ---- Company settings (FIRMA) ------------------------------------------------
  std::string P_RB;       // company name
  std::string P_VERSION;  // business variant "A", "V1", "V2", "V3"
  bool P_KND_ADR = false;
  bool P_RND = false;
  std::string P_FAXM;  // fax mode digit
  std::string P_SRT;   // sort digit

  // ---- Run -----------------------------------------------------------------------
  std::string P_LANG;  // "DE"; "NL" and "TR" select the other texts
  std::string P_KD;    // default answer of the letterhead question
  double P_T1 = 0, P_T2 = 0, P_T3 = 0;
  double P_DOS = 0;

  // Permission flag n. REQUIRES: 1 <= n <= 20.
  bool& B(int n);
  bool B(int n) const;
};

// The name table: every member above under its own name.
// REQUIRES: `g` outlives `vars`.
void bind_globals(expr::Variables& vars, const Globals& g);

// Whether `name` (any case) is one of the globals.
bool is_global_name(std::string_view name);

// Sets the directory globals under the original program root "\PELORA\".
void set_directories(Globals& g);

// The yearly file names from P_JAHR, and the per-user file names from
// P_BC_NR and the directory globals.
void set_year_names(Globals& g);
void set_user_names(Globals& g);

}  // namespace pelora::core
