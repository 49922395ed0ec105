/*
 * Turns each field name of each catalogue structure into a constant whose type records the
 * structure and the field's type letter. A tag struct per structure holds a span over its FieldDef
 * list. typed_field hands a FieldName to the consteval position_of, which returns the field's
 * index in that span, and make_field reads the FieldDef at that index into a db::Field with name,
 * index, width and decimals. The catalogue lists must be constant and visible before this header.
 * Below the namespaces of constants, arrays regroup repeated fields so code can walk them by
 * index.
 */
#pragma once
// Typed constants for the fields of every table structure of the catalogue
// (catalogue_fields.h), one namespace per structure: `core::pl::BCH_NR`,
// `core::rech::BETRAG`, `core::einstell::BENUTZER`, `core::kx::DATUM`,
// `core::agt::AGENTUR`, `core::htl_kp::S_3T`. Each is made from the
// catalogue while compiling: a name the catalogue does not list does not
// compile, and the constant takes its type, width, decimals and position
// from there, so the two cannot disagree. A work area reads and writes
// through them with get() and set() (platform/db/work_area.h), and a whole
// record through a Row (core/typed_row.h).
//
// The constants are written out here rather than made by a macro so that a
// reader (and an editor's search) finds each one; the compiler checks every
// line against the catalogue.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "core/catalogue_fields.h"
#include "platform/db/typed_field.h"

namespace pelora::core {

// The table tags: the structure a constant belongs to.

// Fields of the passenger-list line (PL_, ST_ and their copies).
struct PlTable {
  // Within this header only `fields` is read, by position_of and make_field; `name` plays no part
  // in finding a position. One tag serves every file of this structure, since a constant's type
  // carries the tag and no file name.
  static constexpr std::string_view name = "PL_";  // catalogue name
  // The span views kPlFields itself, so the index position_of returns is the index into that
  // catalogue array. It is static constexpr so that Table::fields can be indexed inside the
  // consteval position_of and in make_field's constexpr FieldDef.
  static constexpr std::span<const FieldDef> fields{kPlFields};
};
// Fields of the invoice record (RECH<year>).
struct RechTable {
  // The name carries no year: one tag covers each year's invoice file, because nothing in a
  // constant's type says which year's file it is used on.
  static constexpr std::string_view name = "RECH";  // catalogue name
  // The index found in kRechFields becomes a rech constant's position, so reordering that list
  // moves every rech position on the next build with no change to the lines below.
  static constexpr std::span<const FieldDef> fields{kRechFields};
};
// Fields of the user record (EINSTELL).
struct EinstellTable {
  // EinstellTable is also the table type of the kFlags array at the end, whose twenty entries are
  // FlagField<EinstellTable>.
  static constexpr std::string_view name = "EINSTELL";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kEinstellFields};
};
// Fields of a look-up tag of a user code (BC_TAG).
struct BcTagTable {
  // Declared fourth among the tags but listed last in AllTableTags; nothing in this header depends
  // on the order of that pack.
  static constexpr std::string_view name = "BC_TAG";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kBcTagFields};
};
// Fields of the cash-book row (KX and every book).
struct KxTable {
  // The one tag for the KX template and every cash book: books are made as structure copies of KX
  // (data_files.h), so a kx constant fits any of them.
  static constexpr std::string_view name = "KX";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kKxFields};
};

// Fields of the company record (PLR).
struct PlrTable {
  // Only some T fields of this structure get constants below (T02 to T13, then T16, T21, T22 and
  // T24). Another one needs just a line in namespace plr, and it compiles only if the catalogue
  // lists that name.
  static constexpr std::string_view name = "PLR";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kPlrFields};
};
// Fields of a company setting by name (PLR_OPT).
struct PlrOptTable {
  // Its NAME field becomes plr_opt::NAME, a different type from pl::NAME or ver::NAME, since each
  // is a db::Field of its own tag.
  static constexpr std::string_view name = "PLR_OPT";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kPlrOptFields};
};
// Fields of a printer type (DRUCKER).
struct DruckerTable {
  // DRUCKER is also the name of a field of this structure, so that constant reads
  // drucker::DRUCKER.
  static constexpr std::string_view name = "DRUCKER";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kDruckerFields};
};
// Fields of a free-text name (TXT).
struct TxtTable {
  static constexpr std::string_view name = "TXT";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kTxtFields};
};
// Fields of the document footnotes (FUSSNOTE).
struct FussnoteTable {
  static constexpr std::string_view name = "FUSSNOTE";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kFussnoteFields};
};
// Fields of the invoice texts (RECH_FN).
struct RechFnTable {
  static constexpr std::string_view name = "RECH_FN";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kRechFnFields};
};
// Fields of a directory listing row (DATEN).
struct DatenTable {
  // DATEN's fields are looked up like those of any stored table: a tag needs only a FieldDef list,
  // whatever fills the table.
  static constexpr std::string_view name = "DATEN";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kDatenFields};
};
// Fields of a duplicate found by the reorganisation (D_N_T).
struct DntTable {
  // The catalogue name keeps its underscores, D_N_T; the tag is spelt DntTable and the namespace
  // d_n_t.
  static constexpr std::string_view name = "D_N_T";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kDntFields};
};
// Fields of an account of the chart (BH_CODES).
struct BhCodesTable {
  static constexpr std::string_view name = "BH_CODES";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kBhCodesFields};
};
// Fields of a row of the accounting export (BH_EXP).
struct BhExpTable {
  static constexpr std::string_view name = "BH_EXP";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kBhExpFields};
};
// Fields of a line of the accounting export (BH_EXPO).
struct BhExpoTable {
  static constexpr std::string_view name = "BH_EXPO";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kBhExpoFields};
};
// Fields of a tour operator (VER).
struct VerTable {
  // VER and AGT have many fields of the same names (ANREDE, NAME, STRASSE, PLZ, ORT and more).
  // Each gets its own constant per tag, so code that serves both needs both sets.
  static constexpr std::string_view name = "VER";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kVerFields};
};
// Fields of an agency (AGT).
struct AgtTable {
  static constexpr std::string_view name = "AGT";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kAgtFields};
};
// Fields of an incoming agency (AGT_I).
struct AgtITable {
  // AGT_I_CODE is a field name here, in HTL and in the passenger line, each time as a constant of
  // that structure's own tag.
  static constexpr std::string_view name = "AGT_I";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kAgtIFields};
};
// Fields of a hotel (HTL).
struct HtlTable {
  static constexpr std::string_view name = "HTL";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kHtlFields};
};
// Fields of a customer (KND).
struct KndTable {
  static constexpr std::string_view name = "KND";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kKndFields};
};
// Fields of a private address (ADR).
struct AdrTable {
  static constexpr std::string_view name = "ADR";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kAdrFields};
};
// Fields of an airline (FLGGES).
struct FlggesTable {
  static constexpr std::string_view name = "FLGGES";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kFlggesFields};
};
// Fields of an airport (FLGHAFEN).
struct FlghafenTable {
  static constexpr std::string_view name = "FLGHAFEN";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kFlghafenFields};
};
// Fields of a fare (FLGPRS).
struct FlgprsTable {
  // FLGPRS, FLGTAX and FLGZUS share the names VER_CODE, VON, NACH, G_DAT_V and G_DAT_B;
  // flgprs::VON, flgtax::VON and flgzus::VON are three distinct constants.
  static constexpr std::string_view name = "FLGPRS";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kFlgprsFields};
};
// Fields of an airport tax (FLGTAX).
struct FlgtaxTable {
  static constexpr std::string_view name = "FLGTAX";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kFlgtaxFields};
};
// Fields of a surcharge (FLGZUS).
struct FlgzusTable {
  static constexpr std::string_view name = "FLGZUS";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kFlgzusFields};
};
// Fields of a flight series (FLGKONTG).
struct FlgkontgTable {
  static constexpr std::string_view name = "FLGKONTG";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kFlgkontgFields};
};
// Fields of a dated flight (FLGKONT).
struct FlgkontTable {
  // FLGKONTG, FLGKONT and FLGKONTA share most of their names; FLGKONTG has G_DAT_V and G_DAT_B
  // where the other two have a single G_DAT.
  static constexpr std::string_view name = "FLGKONT";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kFlgkontFields};
};
// Fields of an agency allotment on a dated flight (FLGKONTA).
struct FlgkontaTable {
  static constexpr std::string_view name = "FLGKONTA";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kFlgkontaFields};
};
// Fields of a hotel price sheet (HTL_KP).
struct HtlKpTable {
  // HTL_KP has ten blocks of the same 22 suffixes (prefix S, then A to I). No group array gathers
  // them in this header, so code that uses them names each constant.
  static constexpr std::string_view name = "HTL_KP";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kHtlKpFields};
};
// Fields of an agency settlement (ABRA<year>).
struct AbraTable {
  // The ABRA, ABRV and ABRS constants below match name for name except the number field (ABR_A_NR,
  // ABR_V_NR, ABR_S_NR) and ABRA's AGT_CODE where the other two have VER_CODE. Being of three
  // tags, none of them can stand in for another.
  static constexpr std::string_view name = "ABRA";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kAbraFields};
};
// Fields of an operator settlement (ABRV<year>).
struct AbrvTable {
  static constexpr std::string_view name = "ABRV";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kAbrvFields};
};
// Fields of an insurance settlement (ABRS<year>).
struct AbrsTable {
  static constexpr std::string_view name = "ABRS";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kAbrsFields};
};
// Fields of an insurance (VERS<year>).
struct VersTable {
  // vers::VERS shares its name with the namespace; it is a field constant of VersTable, unrelated
  // in type to pl::VERS_1 to VERS_3.
  static constexpr std::string_view name = "VERS";  // catalogue name
  static constexpr std::span<const FieldDef> fields{kVersFields};
};

// Every table tag. A test checks that each names its catalogue table's own
// field list, and that every table with fields of its own has a tag.
template <class... T>
struct TableTags {};
using AllTableTags = TableTags<
    PlTable, RechTable, EinstellTable, KxTable, PlrTable, PlrOptTable, DruckerTable, TxtTable, FussnoteTable,
    RechFnTable, DatenTable, DntTable, BhCodesTable, BhExpTable, BhExpoTable, VerTable, AgtTable, AgtITable,
    HtlTable, KndTable, AdrTable, FlggesTable, FlghafenTable, FlgprsTable, FlgtaxTable, FlgzusTable,
    FlgkontgTable, FlgkontTable, FlgkontaTable, HtlKpTable, AbraTable, AbrvTable, AbrsTable, VersTable, BcTagTable>;

// A field name as a template argument.
template <std::size_t N>
struct FieldName {
  // The public, only data member makes FieldName a structural type usable as a template argument.
  // Two uses of the same literal give equal arguments, so typed_field<PlTable, "BCH_NR"> written
  // twice names one variable.
  char text[N]{};
  // consteval and not explicit, so a string literal in typed_field's argument list converts here.
  // N is deduced from the literal's array size including its terminating null: 7 for "BCH_NR".
  consteval FieldName(const char (&s)[N]) { std::copy_n(s, N, text); }
  // Drops that terminating null: for "BCH_NR", N is 7 and the view holds the six letters, the
  // length that position_of compares against catalogue names.
  constexpr std::string_view view() const { return {text, N - 1}; }
};

namespace detail {

// The position of a field in a structure. A name that is not there is not
// a constant expression, so the constant naming it does not compile. The
// names are compared by hand rather than with string_view's ==: this runs
// for every constant in every file that includes this header, and the plain
// loop costs the compiler a fraction of the library comparison.
consteval int position_of(std::span<const FieldDef> fields, std::string_view name) {
  // The searched name without its null, kept as a pointer and a length for the byte loop below.
  const char* n = name.data();
  const std::size_t len = name.size();
  const FieldDef* f = fields.data();
  // Walks the list in catalogue order and returns at the first match, so if a name appeared twice
  // the lower index would win.
  for (std::size_t i = 0, e = fields.size(); i < e; ++i) {
    const std::string_view& s = f[i].name;
    // A length mismatch skips the entry before any byte is compared, so a prefix never matches:
    // looking up "BCH_NR" (six letters) passes over an entry "BCH_NR_1" (eight) at once.
    if (s.size() != len) continue;
    const char* d = s.data();
    std::size_t k = 0;
    while (k < len && d[k] == n[k]) ++k;
    // k reaches len only when every byte matched. The comparison is exact and case-sensitive, so
    // "bch_nr" finds nothing where the catalogue has "BCH_NR".
    if (k == len) return static_cast<int>(i);
  }
  // Reached only when no entry matched. A throw evaluated during a consteval call is not a
  // constant expression, so the typed_field line naming the unknown field fails to compile rather
  // than failing when a record is read.
  throw "no such field in the catalogue";
}

template <class Table, int I>
consteval auto make_field() {
  // A compile-time copy of the catalogue entry; d.type is the letter, such as 'N' for what the
  // aliases below call a NumField, that becomes the Field's second template argument.
  constexpr FieldDef d = Table::fields[I];
  // Name, position, width and decimals go into the Field as the catalogue has them. The position
  // is the 0-based index, so the third entry of a list gets 2.
  return db::Field<Table, d.type>{d.name, I, d.width, d.decimals};
}

}  // namespace detail

// The constant of field `Name` of `Table`.
template <class Table, FieldName Name>
inline constexpr auto typed_field = detail::make_field<Table, detail::position_of(Table::fields, Name.view())>();

// The four type letters the group structs below use for their members: 'C' text, 'N' numeric, 'D'
// date, 'L' flag. A constant made from a field with any other letter fits none of these aliases.
template <class Table> using TextField = db::Field<Table, 'C'>;
template <class Table> using NumField = db::Field<Table, 'N'>;
template <class Table> using DateField = db::Field<Table, 'D'>;
// kFlags uses FlagField<EinstellTable> as its element type.
template <class Table> using FlagField = db::Field<Table, 'L'>;

// ---- The passenger-list line (PL_, ST_ and their copies)
namespace pl {
// Each line hands one name to typed_field. `auto` lets the catalogue decide the Field's type
// letter, width and decimals, so none of them is written here. A misspelt name such as "BCH_NRR"
// stops the build in position_of.
inline constexpr auto BCH_NR = typed_field<PlTable, "BCH_NR">;
inline constexpr auto BCH_ART = typed_field<PlTable, "BCH_ART">;
inline constexpr auto BCH_DAT = typed_field<PlTable, "BCH_DAT">;
inline constexpr auto VER_BCH_NR = typed_field<PlTable, "VER_BCH_NR">;
inline constexpr auto EXPEDIENT = typed_field<PlTable, "EXPEDIENT">;
inline constexpr auto KND_NR = typed_field<PlTable, "KND_NR">;
inline constexpr auto SEX = typed_field<PlTable, "SEX">;
inline constexpr auto NAME = typed_field<PlTable, "NAME">;
inline constexpr auto VORNAME = typed_field<PlTable, "VORNAME">;
inline constexpr auto GEB_DAT = typed_field<PlTable, "GEB_DAT">;
inline constexpr auto ID = typed_field<PlTable, "ID">;
inline constexpr auto E_TIX_NR = typed_field<PlTable, "E_TIX_NR">;
inline constexpr auto TIX_ART = typed_field<PlTable, "TIX_ART">;
inline constexpr auto TIX_DSG = typed_field<PlTable, "TIX_DSG">;
inline constexpr auto TIX_BEM = typed_field<PlTable, "TIX_BEM">;
inline constexpr auto TIX_CODE = typed_field<PlTable, "TIX_CODE">;
inline constexpr auto OPTION = typed_field<PlTable, "OPTION">;
inline constexpr auto NOTIZ = typed_field<PlTable, "NOTIZ">;
inline constexpr auto BEARBEITER = typed_field<PlTable, "BEARBEITER">;
inline constexpr auto AMS_BEM = typed_field<PlTable, "AMS_BEM">;
// First field of the first leg block. The blocks H, S, T, U, V, W, Y and R repeat the same twelve
// suffixes, and kLegs takes them in that order, H at index 0 and R at index 7.
inline constexpr auto H_FLG_CODE = typed_field<PlTable, "H_FLG_CODE">;
inline constexpr auto H_FLG_NR = typed_field<PlTable, "H_FLG_NR">;
inline constexpr auto H_VON = typed_field<PlTable, "H_VON">;
inline constexpr auto H_NACH = typed_field<PlTable, "H_NACH">;
inline constexpr auto H_VIA = typed_field<PlTable, "H_VIA">;
// Its kLegs slot, LegFields::ABFLGDAT, is a DateField<PlTable>; ABFLGDAT is the one date among
// each leg's twelve fields.
inline constexpr auto H_ABFLGDAT = typed_field<PlTable, "H_ABFLGDAT">;
inline constexpr auto H_FLG_TAG = typed_field<PlTable, "H_FLG_TAG">;
// ABFLUG and ANKUNFT fill NumField<PlTable> slots in kLegs, the only numeric ones of a leg.
inline constexpr auto H_ABFLUG = typed_field<PlTable, "H_ABFLUG">;
inline constexpr auto H_ANKUNFT = typed_field<PlTable, "H_ANKUNFT">;
inline constexpr auto H_BEM = typed_field<PlTable, "H_BEM">;
inline constexpr auto H_FG = typed_field<PlTable, "H_FG">;
inline constexpr auto H_TIX_FB = typed_field<PlTable, "H_TIX_FB">;
// Second leg block, kLegs[1].
inline constexpr auto S_FLG_CODE = typed_field<PlTable, "S_FLG_CODE">;
inline constexpr auto S_FLG_NR = typed_field<PlTable, "S_FLG_NR">;
inline constexpr auto S_VON = typed_field<PlTable, "S_VON">;
inline constexpr auto S_NACH = typed_field<PlTable, "S_NACH">;
inline constexpr auto S_VIA = typed_field<PlTable, "S_VIA">;
inline constexpr auto S_ABFLGDAT = typed_field<PlTable, "S_ABFLGDAT">;
inline constexpr auto S_FLG_TAG = typed_field<PlTable, "S_FLG_TAG">;
inline constexpr auto S_ABFLUG = typed_field<PlTable, "S_ABFLUG">;
inline constexpr auto S_ANKUNFT = typed_field<PlTable, "S_ANKUNFT">;
inline constexpr auto S_BEM = typed_field<PlTable, "S_BEM">;
inline constexpr auto S_FG = typed_field<PlTable, "S_FG">;
inline constexpr auto S_TIX_FB = typed_field<PlTable, "S_TIX_FB">;
// Third leg block, kLegs[2].
inline constexpr auto T_FLG_CODE = typed_field<PlTable, "T_FLG_CODE">;
inline constexpr auto T_FLG_NR = typed_field<PlTable, "T_FLG_NR">;
inline constexpr auto T_VON = typed_field<PlTable, "T_VON">;
inline constexpr auto T_NACH = typed_field<PlTable, "T_NACH">;
inline constexpr auto T_VIA = typed_field<PlTable, "T_VIA">;
inline constexpr auto T_ABFLGDAT = typed_field<PlTable, "T_ABFLGDAT">;
inline constexpr auto T_FLG_TAG = typed_field<PlTable, "T_FLG_TAG">;
inline constexpr auto T_ABFLUG = typed_field<PlTable, "T_ABFLUG">;
inline constexpr auto T_ANKUNFT = typed_field<PlTable, "T_ANKUNFT">;
inline constexpr auto T_BEM = typed_field<PlTable, "T_BEM">;
inline constexpr auto T_FG = typed_field<PlTable, "T_FG">;
inline constexpr auto T_TIX_FB = typed_field<PlTable, "T_TIX_FB">;
// Fourth leg block, kLegs[3].
inline constexpr auto U_FLG_CODE = typed_field<PlTable, "U_FLG_CODE">;
inline constexpr auto U_FLG_NR = typed_field<PlTable, "U_FLG_NR">;
inline constexpr auto U_VON = typed_field<PlTable, "U_VON">;
inline constexpr auto U_NACH = typed_field<PlTable, "U_NACH">;
inline constexpr auto U_VIA = typed_field<PlTable, "U_VIA">;
inline constexpr auto U_ABFLGDAT = typed_field<PlTable, "U_ABFLGDAT">;
inline constexpr auto U_FLG_TAG = typed_field<PlTable, "U_FLG_TAG">;
inline constexpr auto U_ABFLUG = typed_field<PlTable, "U_ABFLUG">;
inline constexpr auto U_ANKUNFT = typed_field<PlTable, "U_ANKUNFT">;
inline constexpr auto U_BEM = typed_field<PlTable, "U_BEM">;
inline constexpr auto U_FG = typed_field<PlTable, "U_FG">;
inline constexpr auto U_TIX_FB = typed_field<PlTable, "U_TIX_FB">;
// Fifth leg block, kLegs[4].
inline constexpr auto V_FLG_CODE = typed_field<PlTable, "V_FLG_CODE">;
inline constexpr auto V_FLG_NR = typed_field<PlTable, "V_FLG_NR">;
inline constexpr auto V_VON = typed_field<PlTable, "V_VON">;
inline constexpr auto V_NACH = typed_field<PlTable, "V_NACH">;
inline constexpr auto V_VIA = typed_field<PlTable, "V_VIA">;
inline constexpr auto V_ABFLGDAT = typed_field<PlTable, "V_ABFLGDAT">;
inline constexpr auto V_FLG_TAG = typed_field<PlTable, "V_FLG_TAG">;
inline constexpr auto V_ABFLUG = typed_field<PlTable, "V_ABFLUG">;
inline constexpr auto V_ANKUNFT = typed_field<PlTable, "V_ANKUNFT">;
inline constexpr auto V_BEM = typed_field<PlTable, "V_BEM">;
inline constexpr auto V_FG = typed_field<PlTable, "V_FG">;
inline constexpr auto V_TIX_FB = typed_field<PlTable, "V_TIX_FB">;
// Sixth leg block, kLegs[5].
inline constexpr auto W_FLG_CODE = typed_field<PlTable, "W_FLG_CODE">;
inline constexpr auto W_FLG_NR = typed_field<PlTable, "W_FLG_NR">;
inline constexpr auto W_VON = typed_field<PlTable, "W_VON">;
inline constexpr auto W_NACH = typed_field<PlTable, "W_NACH">;
inline constexpr auto W_VIA = typed_field<PlTable, "W_VIA">;
inline constexpr auto W_ABFLGDAT = typed_field<PlTable, "W_ABFLGDAT">;
inline constexpr auto W_FLG_TAG = typed_field<PlTable, "W_FLG_TAG">;
inline constexpr auto W_ABFLUG = typed_field<PlTable, "W_ABFLUG">;
inline constexpr auto W_ANKUNFT = typed_field<PlTable, "W_ANKUNFT">;
inline constexpr auto W_BEM = typed_field<PlTable, "W_BEM">;
inline constexpr auto W_FG = typed_field<PlTable, "W_FG">;
inline constexpr auto W_TIX_FB = typed_field<PlTable, "W_TIX_FB">;
// Seventh leg block, kLegs[6]. No X_ constants are declared, so the prefixes run W, Y, R.
inline constexpr auto Y_FLG_CODE = typed_field<PlTable, "Y_FLG_CODE">;
inline constexpr auto Y_FLG_NR = typed_field<PlTable, "Y_FLG_NR">;
inline constexpr auto Y_VON = typed_field<PlTable, "Y_VON">;
inline constexpr auto Y_NACH = typed_field<PlTable, "Y_NACH">;
inline constexpr auto Y_VIA = typed_field<PlTable, "Y_VIA">;
inline constexpr auto Y_ABFLGDAT = typed_field<PlTable, "Y_ABFLGDAT">;
inline constexpr auto Y_FLG_TAG = typed_field<PlTable, "Y_FLG_TAG">;
inline constexpr auto Y_ABFLUG = typed_field<PlTable, "Y_ABFLUG">;
inline constexpr auto Y_ANKUNFT = typed_field<PlTable, "Y_ANKUNFT">;
inline constexpr auto Y_BEM = typed_field<PlTable, "Y_BEM">;
inline constexpr auto Y_FG = typed_field<PlTable, "Y_FG">;
inline constexpr auto Y_TIX_FB = typed_field<PlTable, "Y_TIX_FB">;
// Eighth and last leg block, kLegs[7]: it comes after Y although R is earlier in the alphabet, and
// kLegs keeps this order.
inline constexpr auto R_FLG_CODE = typed_field<PlTable, "R_FLG_CODE">;
inline constexpr auto R_FLG_NR = typed_field<PlTable, "R_FLG_NR">;
inline constexpr auto R_VON = typed_field<PlTable, "R_VON">;
inline constexpr auto R_NACH = typed_field<PlTable, "R_NACH">;
inline constexpr auto R_VIA = typed_field<PlTable, "R_VIA">;
inline constexpr auto R_ABFLGDAT = typed_field<PlTable, "R_ABFLGDAT">;
inline constexpr auto R_FLG_TAG = typed_field<PlTable, "R_FLG_TAG">;
inline constexpr auto R_ABFLUG = typed_field<PlTable, "R_ABFLUG">;
inline constexpr auto R_ANKUNFT = typed_field<PlTable, "R_ANKUNFT">;
inline constexpr auto R_BEM = typed_field<PlTable, "R_BEM">;
inline constexpr auto R_FG = typed_field<PlTable, "R_FG">;
inline constexpr auto R_TIX_FB = typed_field<PlTable, "R_TIX_FB">;
inline constexpr auto FLG_ART = typed_field<PlTable, "FLG_ART">;
inline constexpr auto PTA = typed_field<PlTable, "PTA">;
inline constexpr auto VER_CODE = typed_field<PlTable, "VER_CODE">;
inline constexpr auto VERANST = typed_field<PlTable, "VERANST">;
inline constexpr auto VER_PROV = typed_field<PlTable, "VER_PROV">;
inline constexpr auto VER_PROVX = typed_field<PlTable, "VER_PROVX">;
inline constexpr auto F_P = typed_field<PlTable, "F_P">;
inline constexpr auto VER_TP = typed_field<PlTable, "VER_TP">;
inline constexpr auto VER_ZP = typed_field<PlTable, "VER_ZP">;
inline constexpr auto VER_MW = typed_field<PlTable, "VER_MW">;
inline constexpr auto VER_MWST = typed_field<PlTable, "VER_MWST">;
inline constexpr auto AGT_CODE = typed_field<PlTable, "AGT_CODE">;
inline constexpr auto AGENTUR = typed_field<PlTable, "AGENTUR">;
inline constexpr auto AGT_PROV = typed_field<PlTable, "AGT_PROV">;
inline constexpr auto AGT_PROVX = typed_field<PlTable, "AGT_PROVX">;
inline constexpr auto AGT_F_P = typed_field<PlTable, "AGT_F_P">;
inline constexpr auto AGT_TP = typed_field<PlTable, "AGT_TP">;
inline constexpr auto AGT_ZP = typed_field<PlTable, "AGT_ZP">;
inline constexpr auto AGT_MW = typed_field<PlTable, "AGT_MW">;
inline constexpr auto AGT_MWST = typed_field<PlTable, "AGT_MWST">;
// pl::MWST and einstell::MWST share a name but not a type: one is a db::Field of PlTable, the
// other of EinstellTable, whatever letter each gets.
inline constexpr auto MWST = typed_field<PlTable, "MWST">;
inline constexpr auto AGT_I_CODE = typed_field<PlTable, "AGT_I_CODE">;
inline constexpr auto AGENTUR_I = typed_field<PlTable, "AGENTUR_I">;
inline constexpr auto AGT_I_KOST = typed_field<PlTable, "AGT_I_KOST">;
inline constexpr auto WAEHRUNG = typed_field<PlTable, "WAEHRUNG">;
inline constexpr auto LST_PRS = typed_field<PlTable, "LST_PRS">;
inline constexpr auto BRUTTO = typed_field<PlTable, "BRUTTO">;
inline constexpr auto NETTO = typed_field<PlTable, "NETTO">;
inline constexpr auto EK_PRS = typed_field<PlTable, "EK_PRS">;
inline constexpr auto RS_PRS = typed_field<PlTable, "RS_PRS">;
inline constexpr auto VK_PRS = typed_field<PlTable, "VK_PRS">;
// TAX_1 to TAX_3 are also names in FLGTAX; flgtax::TAX_1 and pl::TAX_1 are distinct constants,
// each with its own catalogue width and position.
inline constexpr auto TAX_1 = typed_field<PlTable, "TAX_1">;
inline constexpr auto TAX_2 = typed_field<PlTable, "TAX_2">;
inline constexpr auto TAX_3 = typed_field<PlTable, "TAX_3">;
// The first ZUSCHLAG field here has no suffix, then come ZUSCHLAG_2 to ZUSCHLAG_5, while FLGZUS
// starts at ZUSCHLAG_1. Code that builds these names from a number needs a special case for the
// first.
inline constexpr auto ZUSCHLAG = typed_field<PlTable, "ZUSCHLAG">;
inline constexpr auto ZUSCHLAG_2 = typed_field<PlTable, "ZUSCHLAG_2">;
inline constexpr auto ZUSCHLAG_3 = typed_field<PlTable, "ZUSCHLAG_3">;
inline constexpr auto ZUSCHLAG_4 = typed_field<PlTable, "ZUSCHLAG_4">;
inline constexpr auto ZUSCHLAG_5 = typed_field<PlTable, "ZUSCHLAG_5">;
inline constexpr auto SG_OW = typed_field<PlTable, "SG_OW">;
inline constexpr auto SG_RT = typed_field<PlTable, "SG_RT">;
inline constexpr auto PTA_GEB = typed_field<PlTable, "PTA_GEB">;
inline constexpr auto TRANSFER = typed_field<PlTable, "TRANSFER">;
inline constexpr auto TRANS_PRS = typed_field<PlTable, "TRANS_PRS">;
inline constexpr auto RABATT = typed_field<PlTable, "RABATT">;
inline constexpr auto VRABATT = typed_field<PlTable, "VRABATT">;
inline constexpr auto UMBCH_GEB = typed_field<PlTable, "UMBCH_GEB">;
inline constexpr auto STORNO_GEB = typed_field<PlTable, "STORNO_GEB">;
inline constexpr auto STORNO_DAT = typed_field<PlTable, "STORNO_DAT">;
inline constexpr auto STORNO_NTZ = typed_field<PlTable, "STORNO_NTZ">;
// VERS_1 to VERS_3 and VERS_PRS_1 to VERS_PRS_3 are three numbered pairs; unlike the refund and
// price-difference slots, no group array gathers them.
inline constexpr auto VERS_1 = typed_field<PlTable, "VERS_1">;
inline constexpr auto VERS_2 = typed_field<PlTable, "VERS_2">;
inline constexpr auto VERS_3 = typed_field<PlTable, "VERS_3">;
inline constexpr auto VERS_PRS_1 = typed_field<PlTable, "VERS_PRS_1">;
inline constexpr auto VERS_PRS_2 = typed_field<PlTable, "VERS_PRS_2">;
inline constexpr auto VERS_PRS_3 = typed_field<PlTable, "VERS_PRS_3">;
// Refund slot 1: RCKERST1 with RCK_DAT1, RCK_NTZ1, RCK_ANR1, RCK_VNR1 and RCK_RNR1 make
// kRefunds[0]. The slot number is the trailing digit, so slot n is kRefunds[n - 1].
inline constexpr auto RCKERST1 = typed_field<PlTable, "RCKERST1">;
inline constexpr auto RCK_DAT1 = typed_field<PlTable, "RCK_DAT1">;
inline constexpr auto RCK_NTZ1 = typed_field<PlTable, "RCK_NTZ1">;
inline constexpr auto RCK_ANR1 = typed_field<PlTable, "RCK_ANR1">;
inline constexpr auto RCK_VNR1 = typed_field<PlTable, "RCK_VNR1">;
inline constexpr auto RCK_RNR1 = typed_field<PlTable, "RCK_RNR1">;
// Refund slot 2, kRefunds[1].
inline constexpr auto RCKERST2 = typed_field<PlTable, "RCKERST2">;
inline constexpr auto RCK_DAT2 = typed_field<PlTable, "RCK_DAT2">;
inline constexpr auto RCK_NTZ2 = typed_field<PlTable, "RCK_NTZ2">;
inline constexpr auto RCK_ANR2 = typed_field<PlTable, "RCK_ANR2">;
inline constexpr auto RCK_VNR2 = typed_field<PlTable, "RCK_VNR2">;
inline constexpr auto RCK_RNR2 = typed_field<PlTable, "RCK_RNR2">;
// Refund slot 3, kRefunds[2], the last.
inline constexpr auto RCKERST3 = typed_field<PlTable, "RCKERST3">;
inline constexpr auto RCK_DAT3 = typed_field<PlTable, "RCK_DAT3">;
inline constexpr auto RCK_NTZ3 = typed_field<PlTable, "RCK_NTZ3">;
inline constexpr auto RCK_ANR3 = typed_field<PlTable, "RCK_ANR3">;
inline constexpr auto RCK_VNR3 = typed_field<PlTable, "RCK_VNR3">;
inline constexpr auto RCK_RNR3 = typed_field<PlTable, "RCK_RNR3">;
// PRS_DIF1 and the PDF_ fields ending in 1 make kDifferences[0], laid out like a refund slot: the
// same six members of the same types.
inline constexpr auto PRS_DIF1 = typed_field<PlTable, "PRS_DIF1">;
inline constexpr auto PDF_DAT1 = typed_field<PlTable, "PDF_DAT1">;
inline constexpr auto PDF_NTZ1 = typed_field<PlTable, "PDF_NTZ1">;
inline constexpr auto PDF_ANR1 = typed_field<PlTable, "PDF_ANR1">;
inline constexpr auto PDF_VNR1 = typed_field<PlTable, "PDF_VNR1">;
inline constexpr auto PDF_RNR1 = typed_field<PlTable, "PDF_RNR1">;
inline constexpr auto PRS_DIF2 = typed_field<PlTable, "PRS_DIF2">;
inline constexpr auto PDF_DAT2 = typed_field<PlTable, "PDF_DAT2">;
inline constexpr auto PDF_NTZ2 = typed_field<PlTable, "PDF_NTZ2">;
inline constexpr auto PDF_ANR2 = typed_field<PlTable, "PDF_ANR2">;
inline constexpr auto PDF_VNR2 = typed_field<PlTable, "PDF_VNR2">;
inline constexpr auto PDF_RNR2 = typed_field<PlTable, "PDF_RNR2">;
inline constexpr auto PRS_DIF3 = typed_field<PlTable, "PRS_DIF3">;
inline constexpr auto PDF_DAT3 = typed_field<PlTable, "PDF_DAT3">;
inline constexpr auto PDF_NTZ3 = typed_field<PlTable, "PDF_NTZ3">;
inline constexpr auto PDF_ANR3 = typed_field<PlTable, "PDF_ANR3">;
inline constexpr auto PDF_VNR3 = typed_field<PlTable, "PDF_VNR3">;
inline constexpr auto PDF_RNR3 = typed_field<PlTable, "PDF_RNR3">;
// The first hotel's thirteen fields, HTL_CODE to HTLEKPRS, make kHotels[0].
inline constexpr auto HTL_CODE = typed_field<PlTable, "HTL_CODE">;
inline constexpr auto HOTEL = typed_field<PlTable, "HOTEL">;
inline constexpr auto HTL_KAT = typed_field<PlTable, "HTL_KAT">;
inline constexpr auto VERPF = typed_field<PlTable, "VERPF">;
inline constexpr auto ZIM_ART = typed_field<PlTable, "ZIM_ART">;
inline constexpr auto ZUS_BETT = typed_field<PlTable, "ZUS_BETT">;
inline constexpr auto HTL_BEM = typed_field<PlTable, "HTL_BEM">;
inline constexpr auto HTL_VON = typed_field<PlTable, "HTL_VON">;
inline constexpr auto HTL_BIS = typed_field<PlTable, "HTL_BIS">;
inline constexpr auto HTL_ZUSX = typed_field<PlTable, "HTL_ZUSX">;
inline constexpr auto HTL_ZUS1 = typed_field<PlTable, "HTL_ZUS1">;
inline constexpr auto HTL_PRS = typed_field<PlTable, "HTL_PRS">;
inline constexpr auto HTLEKPRS = typed_field<PlTable, "HTLEKPRS">;
// The second hotel's fields mostly end in _2 and make kHotels[1]. HTL2_ZUSX and HTL2_ZUS1 put the
// 2 after HTL instead, so this set cannot be named by adding _2 to the first set's names.
inline constexpr auto HTL_CODE_2 = typed_field<PlTable, "HTL_CODE_2">;
inline constexpr auto HOTEL_2 = typed_field<PlTable, "HOTEL_2">;
inline constexpr auto HTL_KAT_2 = typed_field<PlTable, "HTL_KAT_2">;
inline constexpr auto VERPF_2 = typed_field<PlTable, "VERPF_2">;
inline constexpr auto ZIM_ART_2 = typed_field<PlTable, "ZIM_ART_2">;
inline constexpr auto ZUS_BETT_2 = typed_field<PlTable, "ZUS_BETT_2">;
inline constexpr auto HTL_BEM_2 = typed_field<PlTable, "HTL_BEM_2">;
inline constexpr auto HTL_VON_2 = typed_field<PlTable, "HTL_VON_2">;
inline constexpr auto HTL_BIS_2 = typed_field<PlTable, "HTL_BIS_2">;
inline constexpr auto HTL2_ZUSX = typed_field<PlTable, "HTL2_ZUSX">;
inline constexpr auto HTL2_ZUS1 = typed_field<PlTable, "HTL2_ZUS1">;
inline constexpr auto HTL_PRS_2 = typed_field<PlTable, "HTL_PRS_2">;
inline constexpr auto HTLEKPRS_2 = typed_field<PlTable, "HTLEKPRS_2">;
inline constexpr auto MW = typed_field<PlTable, "MW">;
inline constexpr auto MW_DAT_V = typed_field<PlTable, "MW_DAT_V">;
inline constexpr auto MW_DAT_B = typed_field<PlTable, "MW_DAT_B">;
inline constexpr auto MW_PRS = typed_field<PlTable, "MW_PRS">;
inline constexpr auto BJ = typed_field<PlTable, "BJ">;
inline constexpr auto BJ_DAT_V = typed_field<PlTable, "BJ_DAT_V">;
inline constexpr auto BJ_DAT_B = typed_field<PlTable, "BJ_DAT_B">;
inline constexpr auto BJ_PRS = typed_field<PlTable, "BJ_PRS">;
inline constexpr auto TOUR_1 = typed_field<PlTable, "TOUR_1">;
inline constexpr auto TOUR_2 = typed_field<PlTable, "TOUR_2">;
inline constexpr auto TOUR_PRS_1 = typed_field<PlTable, "TOUR_PRS_1">;
inline constexpr auto TOUR_PRS_2 = typed_field<PlTable, "TOUR_PRS_2">;
inline constexpr auto BEMERKUNG = typed_field<PlTable, "BEMERKUNG">;
inline constexpr auto BCH_BEM = typed_field<PlTable, "BCH_BEM">;
inline constexpr auto BEZ_KND = typed_field<PlTable, "BEZ_KND">;
inline constexpr auto BEZ_VER = typed_field<PlTable, "BEZ_VER">;
inline constexpr auto BEZ_HTL = typed_field<PlTable, "BEZ_HTL">;
inline constexpr auto BEZ_AGT_I = typed_field<PlTable, "BEZ_AGT_I">;
// DI_VER, DI_AGT and DI_KND occur in PL_, KX and the three settlement structures, each time as
// that tag's own constant.
inline constexpr auto DI_VER = typed_field<PlTable, "DI_VER">;
inline constexpr auto DI_AGT = typed_field<PlTable, "DI_AGT">;
inline constexpr auto DI_KND = typed_field<PlTable, "DI_KND">;
// RECH_NR here, in rech and in kx are three constants; each takes width and position from its own
// structure's FieldDef, and nothing here ties them together.
inline constexpr auto RECH_NR = typed_field<PlTable, "RECH_NR">;
// ABR_A_NR, ABR_V_NR, ABR_AX_NR and ABR_VX_NR are pl fields; only their names relate them to abra
// and abrv, since their type is PlTable's.
inline constexpr auto ABR_A_NR = typed_field<PlTable, "ABR_A_NR">;
inline constexpr auto ABR_V_NR = typed_field<PlTable, "ABR_V_NR">;
inline constexpr auto ABR_AX_NR = typed_field<PlTable, "ABR_AX_NR">;
inline constexpr auto ABR_VX_NR = typed_field<PlTable, "ABR_VX_NR">;
inline constexpr auto ABR_A_MARK = typed_field<PlTable, "ABR_A_MARK">;
inline constexpr auto ABR_V_MARK = typed_field<PlTable, "ABR_V_MARK">;
inline constexpr auto BCH_MARK = typed_field<PlTable, "BCH_MARK">;
// Last pl constant. BCH_MARK and TIX_MARK belong to no group array.
inline constexpr auto TIX_MARK = typed_field<PlTable, "TIX_MARK">;
}  // namespace pl

// ---- The invoice record (RECH<year>)
namespace rech {
// rech constants are db::Field<RechTable, ...>; one of the same name in pl, such as pl::RECH_NR,
// is a different type.
inline constexpr auto RECH_NR = typed_field<RechTable, "RECH_NR">;
inline constexpr auto BCH_NR = typed_field<RechTable, "BCH_NR">;
// A field named like its structure: rech::RECH is a field constant, not the table.
inline constexpr auto RECH = typed_field<RechTable, "RECH">;
inline constexpr auto MAHN = typed_field<RechTable, "MAHN">;
inline constexpr auto RECH_DAT = typed_field<RechTable, "RECH_DAT">;
inline constexpr auto BETRAG = typed_field<RechTable, "BETRAG">;
// All eight ANZAHLNG amounts come first, then ZAHL_DAT_1 to 8, then ZAHL_ART_1 to 8; kDeposits
// regroups them slot by slot.
inline constexpr auto ANZAHLNG_1 = typed_field<RechTable, "ANZAHLNG_1">;
inline constexpr auto ANZAHLNG_2 = typed_field<RechTable, "ANZAHLNG_2">;
inline constexpr auto ANZAHLNG_3 = typed_field<RechTable, "ANZAHLNG_3">;
inline constexpr auto ANZAHLNG_4 = typed_field<RechTable, "ANZAHLNG_4">;
inline constexpr auto ANZAHLNG_5 = typed_field<RechTable, "ANZAHLNG_5">;
inline constexpr auto ANZAHLNG_6 = typed_field<RechTable, "ANZAHLNG_6">;
inline constexpr auto ANZAHLNG_7 = typed_field<RechTable, "ANZAHLNG_7">;
inline constexpr auto ANZAHLNG_8 = typed_field<RechTable, "ANZAHLNG_8">;
inline constexpr auto ZAHL_DAT_1 = typed_field<RechTable, "ZAHL_DAT_1">;
inline constexpr auto ZAHL_DAT_2 = typed_field<RechTable, "ZAHL_DAT_2">;
inline constexpr auto ZAHL_DAT_3 = typed_field<RechTable, "ZAHL_DAT_3">;
inline constexpr auto ZAHL_DAT_4 = typed_field<RechTable, "ZAHL_DAT_4">;
inline constexpr auto ZAHL_DAT_5 = typed_field<RechTable, "ZAHL_DAT_5">;
inline constexpr auto ZAHL_DAT_6 = typed_field<RechTable, "ZAHL_DAT_6">;
inline constexpr auto ZAHL_DAT_7 = typed_field<RechTable, "ZAHL_DAT_7">;
inline constexpr auto ZAHL_DAT_8 = typed_field<RechTable, "ZAHL_DAT_8">;
inline constexpr auto ZAHL_ART_1 = typed_field<RechTable, "ZAHL_ART_1">;
inline constexpr auto ZAHL_ART_2 = typed_field<RechTable, "ZAHL_ART_2">;
inline constexpr auto ZAHL_ART_3 = typed_field<RechTable, "ZAHL_ART_3">;
inline constexpr auto ZAHL_ART_4 = typed_field<RechTable, "ZAHL_ART_4">;
inline constexpr auto ZAHL_ART_5 = typed_field<RechTable, "ZAHL_ART_5">;
inline constexpr auto ZAHL_ART_6 = typed_field<RechTable, "ZAHL_ART_6">;
inline constexpr auto ZAHL_ART_7 = typed_field<RechTable, "ZAHL_ART_7">;
inline constexpr auto ZAHL_ART_8 = typed_field<RechTable, "ZAHL_ART_8">;
// ANZAHLNG_G and RESTBETRAG belong to no deposit slot and stay outside kDeposits.
inline constexpr auto ANZAHLNG_G = typed_field<RechTable, "ANZAHLNG_G">;
inline constexpr auto RESTBETRAG = typed_field<RechTable, "RESTBETRAG">;
inline constexpr auto BEMERKUNG = typed_field<RechTable, "BEMERKUNG">;
inline constexpr auto BELEG_NR = typed_field<RechTable, "BELEG_NR">;
inline constexpr auto BEARBEITER = typed_field<RechTable, "BEARBEITER">;
inline constexpr auto WAEHRUNG = typed_field<RechTable, "WAEHRUNG">;
inline constexpr auto ABR_A_NR = typed_field<RechTable, "ABR_A_NR">;
}  // namespace rech

// ---- The user record (EINSTELL)
namespace einstell {
// The einstell constants are looked up in kEinstellFields like any other tag's; B1 to B20 among
// them are also gathered in kFlags.
inline constexpr auto BENUTZER = typed_field<EinstellTable, "BENUTZER">;
inline constexpr auto BC = typed_field<EinstellTable, "BC">;
inline constexpr auto SV = typed_field<EinstellTable, "SV">;
inline constexpr auto SVC = typed_field<EinstellTable, "SVC">;
inline constexpr auto JAHR = typed_field<EinstellTable, "JAHR">;
inline constexpr auto FARBEN = typed_field<EinstellTable, "FARBEN">;
inline constexpr auto ADR_Z = typed_field<EinstellTable, "ADR_Z">;
inline constexpr auto KOPF_Z = typed_field<EinstellTable, "KOPF_Z">;
inline constexpr auto FUSS_Z = typed_field<EinstellTable, "FUSS_Z">;
inline constexpr auto INFO_S = typed_field<EinstellTable, "INFO_S">;
inline constexpr auto MWST = typed_field<EinstellTable, "MWST">;
inline constexpr auto STEUER_NR = typed_field<EinstellTable, "STEUER_NR">;
inline constexpr auto UST_ID_NR = typed_field<EinstellTable, "UST_ID_NR">;
inline constexpr auto AGT_NR = typed_field<EinstellTable, "AGT_NR">;
inline constexpr auto TON = typed_field<EinstellTable, "TON">;
inline constexpr auto PRT = typed_field<EinstellTable, "PRT">;
inline constexpr auto PRT_PF = typed_field<EinstellTable, "PRT_PF">;
inline constexpr auto DP_STD = typed_field<EinstellTable, "DP_STD">;
inline constexpr auto DP_TIX = typed_field<EinstellTable, "DP_TIX">;
inline constexpr auto DOSPRN = typed_field<EinstellTable, "DOSPRN">;
inline constexpr auto FAX_PFAD = typed_field<EinstellTable, "FAX_PFAD">;
inline constexpr auto MAILAPP = typed_field<EinstellTable, "MAILAPP">;
inline constexpr auto M_SRV = typed_field<EinstellTable, "M_SRV">;
inline constexpr auto M_PORT = typed_field<EinstellTable, "M_PORT">;
inline constexpr auto M_PROT = typed_field<EinstellTable, "M_PROT">;
inline constexpr auto M_USER = typed_field<EinstellTable, "M_USER">;
inline constexpr auto M_PASS = typed_field<EinstellTable, "M_PASS">;
inline constexpr auto M_AUTH = typed_field<EinstellTable, "M_AUTH">;
inline constexpr auto M_FROM = typed_field<EinstellTable, "M_FROM">;
inline constexpr auto M_BCC = typed_field<EinstellTable, "M_BCC">;
// First flag: B1 to B20 become kFlags[0] to kFlags[19] in this order, so flag n is kFlags[n - 1].
inline constexpr auto B1 = typed_field<EinstellTable, "B1">;
inline constexpr auto B2 = typed_field<EinstellTable, "B2">;
inline constexpr auto B3 = typed_field<EinstellTable, "B3">;
inline constexpr auto B4 = typed_field<EinstellTable, "B4">;
inline constexpr auto B5 = typed_field<EinstellTable, "B5">;
inline constexpr auto B6 = typed_field<EinstellTable, "B6">;
inline constexpr auto B7 = typed_field<EinstellTable, "B7">;
inline constexpr auto B8 = typed_field<EinstellTable, "B8">;
inline constexpr auto B9 = typed_field<EinstellTable, "B9">;
inline constexpr auto B10 = typed_field<EinstellTable, "B10">;
inline constexpr auto B11 = typed_field<EinstellTable, "B11">;
inline constexpr auto B12 = typed_field<EinstellTable, "B12">;
inline constexpr auto B13 = typed_field<EinstellTable, "B13">;
inline constexpr auto B14 = typed_field<EinstellTable, "B14">;
inline constexpr auto B15 = typed_field<EinstellTable, "B15">;
inline constexpr auto B16 = typed_field<EinstellTable, "B16">;
inline constexpr auto B17 = typed_field<EinstellTable, "B17">;
inline constexpr auto B18 = typed_field<EinstellTable, "B18">;
inline constexpr auto B19 = typed_field<EinstellTable, "B19">;
inline constexpr auto B20 = typed_field<EinstellTable, "B20">;
// BC_HASH and SVC_HASH follow the flags but are not part of kFlags.
inline constexpr auto BC_HASH = typed_field<EinstellTable, "BC_HASH">;
inline constexpr auto SVC_HASH = typed_field<EinstellTable, "SVC_HASH">;
}  // namespace einstell

// ---- The cash-book row (KX and every book)
namespace kx {
// kx constants fit the KX template and every book made from it. kx::DATUM, bh_exp::DATUM and the
// settlement DATUM constants are separate constants of separate tags.
inline constexpr auto DATUM = typed_field<KxTable, "DATUM">;
inline constexpr auto CODE = typed_field<KxTable, "CODE">;
inline constexpr auto ART = typed_field<KxTable, "ART">;
inline constexpr auto ABR_A_NR = typed_field<KxTable, "ABR_A_NR">;
inline constexpr auto ABR_A_DAT = typed_field<KxTable, "ABR_A_DAT">;
inline constexpr auto ABR_V_NR = typed_field<KxTable, "ABR_V_NR">;
inline constexpr auto ABR_V_DAT = typed_field<KxTable, "ABR_V_DAT">;
inline constexpr auto ZAHL_ART = typed_field<KxTable, "ZAHL_ART">;
inline constexpr auto ZAHL_DAT = typed_field<KxTable, "ZAHL_DAT">;
// BETRAG is a name in KX, RECH and the three settlement structures; each BETRAG constant carries
// the width and decimals of its own structure's FieldDef.
inline constexpr auto BETRAG = typed_field<KxTable, "BETRAG">;
inline constexpr auto EINNAHME = typed_field<KxTable, "EINNAHME">;
inline constexpr auto AUSGABE = typed_field<KxTable, "AUSGABE">;
inline constexpr auto GUTSCHRIFT = typed_field<KxTable, "GUTSCHRIFT">;
inline constexpr auto NOTIZ = typed_field<KxTable, "NOTIZ">;
inline constexpr auto BELEG_NR = typed_field<KxTable, "BELEG_NR">;
inline constexpr auto SCHECK_NR = typed_field<KxTable, "SCHECK_NR">;
inline constexpr auto BANK = typed_field<KxTable, "BANK">;
inline constexpr auto BLZ = typed_field<KxTable, "BLZ">;
inline constexpr auto KONTO_NR = typed_field<KxTable, "KONTO_NR">;
inline constexpr auto KREDIT_K = typed_field<KxTable, "KREDIT_K">;
inline constexpr auto KREDIT_KNR = typed_field<KxTable, "KREDIT_KNR">;
inline constexpr auto KREDIT_KG = typed_field<KxTable, "KREDIT_KG">;
inline constexpr auto BANK_K = typed_field<KxTable, "BANK_K">;
inline constexpr auto BANK_KNR = typed_field<KxTable, "BANK_KNR">;
inline constexpr auto BANK_KG = typed_field<KxTable, "BANK_KG">;
inline constexpr auto MWST_S = typed_field<KxTable, "MWST_S">;
inline constexpr auto MWST_1 = typed_field<KxTable, "MWST_1">;
inline constexpr auto BEZ = typed_field<KxTable, "BEZ">;
inline constexpr auto BEMERKUNG = typed_field<KxTable, "BEMERKUNG">;
inline constexpr auto BEARBEITER = typed_field<KxTable, "BEARBEITER">;
inline constexpr auto AGT_CODE = typed_field<KxTable, "AGT_CODE">;
inline constexpr auto AGT_PROV = typed_field<KxTable, "AGT_PROV">;
inline constexpr auto AGT_MWST = typed_field<KxTable, "AGT_MWST">;
inline constexpr auto VER_CODE = typed_field<KxTable, "VER_CODE">;
inline constexpr auto VER_PROV = typed_field<KxTable, "VER_PROV">;
inline constexpr auto VER_MWST = typed_field<KxTable, "VER_MWST">;
inline constexpr auto BCH_NR = typed_field<KxTable, "BCH_NR">;
inline constexpr auto RECH_NR = typed_field<KxTable, "RECH_NR">;
inline constexpr auto WAEHRUNG = typed_field<KxTable, "WAEHRUNG">;
inline constexpr auto DI_VER = typed_field<KxTable, "DI_VER">;
inline constexpr auto DI_AGT = typed_field<KxTable, "DI_AGT">;
inline constexpr auto DI_KND = typed_field<KxTable, "DI_KND">;
inline constexpr auto AGENTUR = typed_field<KxTable, "AGENTUR">;
inline constexpr auto VERANST = typed_field<KxTable, "VERANST">;
inline constexpr auto AGT_MW = typed_field<KxTable, "AGT_MW">;
inline constexpr auto VER_MW = typed_field<KxTable, "VER_MW">;
inline constexpr auto AGT_LIM = typed_field<KxTable, "AGT_LIM">;
inline constexpr auto VER_LIM = typed_field<KxTable, "VER_LIM">;
inline constexpr auto AGT_OP = typed_field<KxTable, "AGT_OP">;
inline constexpr auto VER_OP = typed_field<KxTable, "VER_OP">;
inline constexpr auto AGT_KASSE = typed_field<KxTable, "AGT_KASSE">;
inline constexpr auto VER_KASSE = typed_field<KxTable, "VER_KASSE">;
inline constexpr auto RABATT = typed_field<KxTable, "RABATT">;
}  // namespace kx

// ---- The company record (PLR)
namespace plr {
// The plr namespace starts at T02; no T01 constant is declared here.
inline constexpr auto T02 = typed_field<PlrTable, "T02">;
inline constexpr auto T03 = typed_field<PlrTable, "T03">;
inline constexpr auto T04 = typed_field<PlrTable, "T04">;
inline constexpr auto T05 = typed_field<PlrTable, "T05">;
inline constexpr auto T06 = typed_field<PlrTable, "T06">;
inline constexpr auto T07 = typed_field<PlrTable, "T07">;
inline constexpr auto T08 = typed_field<PlrTable, "T08">;
inline constexpr auto T09 = typed_field<PlrTable, "T09">;
inline constexpr auto T10 = typed_field<PlrTable, "T10">;
inline constexpr auto T11 = typed_field<PlrTable, "T11">;
inline constexpr auto T12 = typed_field<PlrTable, "T12">;
inline constexpr auto T13 = typed_field<PlrTable, "T13">;
inline constexpr auto T16 = typed_field<PlrTable, "T16">;
inline constexpr auto T21 = typed_field<PlrTable, "T21">;
inline constexpr auto T22 = typed_field<PlrTable, "T22">;
inline constexpr auto T24 = typed_field<PlrTable, "T24">;
}  // namespace plr

// ---- A look-up tag of a user code (BC_TAG)
namespace bc_tag {
// The two bc_tag constants are made like all the others, from kBcTagFields.
inline constexpr auto CODE_HASH = typed_field<BcTagTable, "CODE_HASH">;
inline constexpr auto PRUEF_HASH = typed_field<BcTagTable, "PRUEF_HASH">;
}  // namespace bc_tag

// ---- A company setting by name (PLR_OPT)
namespace plr_opt {
// plr_opt::NAME is a PlrOptTable constant, distinct in type from pl::NAME and the address
// structures' NAME.
inline constexpr auto NAME = typed_field<PlrOptTable, "NAME">;
inline constexpr auto WERT = typed_field<PlrOptTable, "WERT">;
}  // namespace plr_opt

// ---- A printer type (DRUCKER)
namespace drucker {
// The constant bears the namespace's own name, read as drucker::DRUCKER.
inline constexpr auto DRUCKER = typed_field<DruckerTable, "DRUCKER">;
inline constexpr auto INIT = typed_field<DruckerTable, "INIT">;
inline constexpr auto FETT_EIN = typed_field<DruckerTable, "FETT_EIN">;
inline constexpr auto FETT_AUS = typed_field<DruckerTable, "FETT_AUS">;
inline constexpr auto BREIT_EIN = typed_field<DruckerTable, "BREIT_EIN">;
inline constexpr auto BREIT_AUS = typed_field<DruckerTable, "BREIT_AUS">;
inline constexpr auto SCHMAL_EIN = typed_field<DruckerTable, "SCHMAL_EIN">;
inline constexpr auto SCHMAL_AUS = typed_field<DruckerTable, "SCHMAL_AUS">;
inline constexpr auto NLQ_EIN = typed_field<DruckerTable, "NLQ_EIN">;
inline constexpr auto NLQ_AUS = typed_field<DruckerTable, "NLQ_AUS">;
inline constexpr auto KURSIV_EIN = typed_field<DruckerTable, "KURSIV_EIN">;
inline constexpr auto KURSIV_AUS = typed_field<DruckerTable, "KURSIV_AUS">;
inline constexpr auto Z_SATZ = typed_field<DruckerTable, "Z_SATZ">;
}  // namespace drucker

// ---- A free-text name (TXT)
namespace txt {
// TXT has the two constants TXT_NAME and TXT_INFO.
inline constexpr auto TXT_NAME = typed_field<TxtTable, "TXT_NAME">;
inline constexpr auto TXT_INFO = typed_field<TxtTable, "TXT_INFO">;
}  // namespace txt

// ---- The document footnotes (FUSSNOTE)
namespace fussnote {
// fussnote Z1 to Z8 and rech_fn Z1 to Z3 share names; only the tag tells fussnote::Z1 from
// rech_fn::Z1.
inline constexpr auto Z1 = typed_field<FussnoteTable, "Z1">;
inline constexpr auto Z2 = typed_field<FussnoteTable, "Z2">;
inline constexpr auto Z3 = typed_field<FussnoteTable, "Z3">;
inline constexpr auto Z4 = typed_field<FussnoteTable, "Z4">;
inline constexpr auto Z5 = typed_field<FussnoteTable, "Z5">;
inline constexpr auto Z6 = typed_field<FussnoteTable, "Z6">;
inline constexpr auto Z7 = typed_field<FussnoteTable, "Z7">;
inline constexpr auto Z8 = typed_field<FussnoteTable, "Z8">;
}  // namespace fussnote

// ---- The invoice texts (RECH_FN)
namespace rech_fn {
// Eight DE_Z lines come before three plain Z lines in this namespace.
inline constexpr auto DE_Z1 = typed_field<RechFnTable, "DE_Z1">;
inline constexpr auto DE_Z2 = typed_field<RechFnTable, "DE_Z2">;
inline constexpr auto DE_Z3 = typed_field<RechFnTable, "DE_Z3">;
inline constexpr auto DE_Z4 = typed_field<RechFnTable, "DE_Z4">;
inline constexpr auto DE_Z5 = typed_field<RechFnTable, "DE_Z5">;
inline constexpr auto DE_Z6 = typed_field<RechFnTable, "DE_Z6">;
inline constexpr auto DE_Z7 = typed_field<RechFnTable, "DE_Z7">;
inline constexpr auto DE_Z8 = typed_field<RechFnTable, "DE_Z8">;
// The plain Z lines of RECH_FN stop at Z3, where fussnote goes to Z8.
inline constexpr auto Z1 = typed_field<RechFnTable, "Z1">;
inline constexpr auto Z2 = typed_field<RechFnTable, "Z2">;
inline constexpr auto Z3 = typed_field<RechFnTable, "Z3">;
}  // namespace rech_fn

// ---- A directory listing row (DATEN)
namespace daten {
// daten has four constants, D_NAME, D_SIZE, D_DATE and D_TIME.
inline constexpr auto D_NAME = typed_field<DatenTable, "D_NAME">;
inline constexpr auto D_SIZE = typed_field<DatenTable, "D_SIZE">;
inline constexpr auto D_DATE = typed_field<DatenTable, "D_DATE">;
inline constexpr auto D_TIME = typed_field<DatenTable, "D_TIME">;
}  // namespace daten

// ---- A duplicate found by the reorganisation (D_N_T)
namespace d_n_t {
// E_TIX_NR, SEX, NAME and VORNAME have the same names as pl fields but are DntTable constants.
inline constexpr auto E_TIX_NR = typed_field<DntTable, "E_TIX_NR">;
inline constexpr auto SEX = typed_field<DntTable, "SEX">;
inline constexpr auto NAME = typed_field<DntTable, "NAME">;
inline constexpr auto VORNAME = typed_field<DntTable, "VORNAME">;
// BCH_NR_1 and BCH_NR_2 are two fields; no d_n_t::BCH_NR constant is declared.
inline constexpr auto BCH_NR_1 = typed_field<DntTable, "BCH_NR_1">;
inline constexpr auto BCH_NR_2 = typed_field<DntTable, "BCH_NR_2">;
inline constexpr auto BEARBEITER = typed_field<DntTable, "BEARBEITER">;
}  // namespace d_n_t

// ---- An account of the chart (BH_CODES)
namespace bh_codes {
// CODE and ART are also names in KX and BH_EXP; bh_codes::CODE is its own constant.
inline constexpr auto CODE = typed_field<BhCodesTable, "CODE">;
inline constexpr auto ART = typed_field<BhCodesTable, "ART">;
}  // namespace bh_codes

// ---- A row of the accounting export (BH_EXP)
namespace bh_exp {
// bh_exp's DATUM, BELEG_NR, ART, AUSGABE, EINNAHME, BETRAG and CODE share names with kx constants
// but not their type.
inline constexpr auto DATUM = typed_field<BhExpTable, "DATUM">;
inline constexpr auto BELEG_NR = typed_field<BhExpTable, "BELEG_NR">;
inline constexpr auto ART = typed_field<BhExpTable, "ART">;
inline constexpr auto AUSGABE = typed_field<BhExpTable, "AUSGABE">;
inline constexpr auto EINNAHME = typed_field<BhExpTable, "EINNAHME">;
inline constexpr auto BETRAG = typed_field<BhExpTable, "BETRAG">;
inline constexpr auto CODE = typed_field<BhExpTable, "CODE">;
inline constexpr auto EXP = typed_field<BhExpTable, "EXP">;
}  // namespace bh_exp

// ---- A line of the accounting export (BH_EXPO)
namespace bh_expo {
// bh_expo has the single constant EXP, distinct in type from bh_exp::EXP.
inline constexpr auto EXP = typed_field<BhExpoTable, "EXP">;
}  // namespace bh_expo

// ---- A tour operator (VER)
namespace ver {
// ver's constants, from VER_CODE to VER_T_PR, are made from kVerFields alone.
inline constexpr auto VER_CODE = typed_field<VerTable, "VER_CODE">;
inline constexpr auto VERANST = typed_field<VerTable, "VERANST">;
// AGT_CODE_1 and AGT_CODE_2 are numbered here, where pl and kx have a single AGT_CODE.
inline constexpr auto AGT_CODE_1 = typed_field<VerTable, "AGT_CODE_1">;
inline constexpr auto AGT_CODE_2 = typed_field<VerTable, "AGT_CODE_2">;
inline constexpr auto ANREDE = typed_field<VerTable, "ANREDE">;
inline constexpr auto NAME = typed_field<VerTable, "NAME">;
inline constexpr auto VORNAME = typed_field<VerTable, "VORNAME">;
inline constexpr auto STRASSE = typed_field<VerTable, "STRASSE">;
inline constexpr auto PLZ = typed_field<VerTable, "PLZ">;
inline constexpr auto ORT = typed_field<VerTable, "ORT">;
inline constexpr auto LAND = typed_field<VerTable, "LAND">;
inline constexpr auto TELEFON = typed_field<VerTable, "TELEFON">;
inline constexpr auto TELEFON_2 = typed_field<VerTable, "TELEFON_2">;
inline constexpr auto TELEFAX = typed_field<VerTable, "TELEFAX">;
inline constexpr auto EMAIL = typed_field<VerTable, "EMAIL">;
inline constexpr auto BEMERKUNG = typed_field<VerTable, "BEMERKUNG">;
inline constexpr auto VER_PROV = typed_field<VerTable, "VER_PROV">;
inline constexpr auto VER_MW = typed_field<VerTable, "VER_MW">;
inline constexpr auto VER_BEM = typed_field<VerTable, "VER_BEM">;
inline constexpr auto VER_LIM = typed_field<VerTable, "VER_LIM">;
inline constexpr auto BANK = typed_field<VerTable, "BANK">;
inline constexpr auto KONTO_NR = typed_field<VerTable, "KONTO_NR">;
inline constexpr auto BLZ = typed_field<VerTable, "BLZ">;
inline constexpr auto VER_T_PR = typed_field<VerTable, "VER_T_PR">;
}  // namespace ver

// ---- An agency (AGT)
namespace agt {
// agt's constants are made from kAgtFields alone; AGT_CODE here and pl::AGT_CODE differ in type.
inline constexpr auto AGT_CODE = typed_field<AgtTable, "AGT_CODE">;
inline constexpr auto AGENTUR = typed_field<AgtTable, "AGENTUR">;
inline constexpr auto ANREDE = typed_field<AgtTable, "ANREDE">;
inline constexpr auto NAME = typed_field<AgtTable, "NAME">;
inline constexpr auto VORNAME = typed_field<AgtTable, "VORNAME">;
inline constexpr auto STRASSE = typed_field<AgtTable, "STRASSE">;
inline constexpr auto PLZ = typed_field<AgtTable, "PLZ">;
inline constexpr auto ORT = typed_field<AgtTable, "ORT">;
inline constexpr auto LAND = typed_field<AgtTable, "LAND">;
inline constexpr auto TELEFON = typed_field<AgtTable, "TELEFON">;
inline constexpr auto TELEFON_2 = typed_field<AgtTable, "TELEFON_2">;
inline constexpr auto TELEFAX = typed_field<AgtTable, "TELEFAX">;
// TELEFON_3 and INTERNET are among agt's names; ver and agt_i declare no TELEFON_3.
inline constexpr auto TELEFON_3 = typed_field<AgtTable, "TELEFON_3">;
inline constexpr auto INTERNET = typed_field<AgtTable, "INTERNET">;
inline constexpr auto EMAIL = typed_field<AgtTable, "EMAIL">;
inline constexpr auto BEMERKUNG = typed_field<AgtTable, "BEMERKUNG">;
inline constexpr auto AGT_PROV = typed_field<AgtTable, "AGT_PROV">;
inline constexpr auto AGT_MW = typed_field<AgtTable, "AGT_MW">;
inline constexpr auto AGT_BEM = typed_field<AgtTable, "AGT_BEM">;
inline constexpr auto AGT_LIM = typed_field<AgtTable, "AGT_LIM">;
inline constexpr auto BANK = typed_field<AgtTable, "BANK">;
inline constexpr auto KONTO_NR = typed_field<AgtTable, "KONTO_NR">;
inline constexpr auto BLZ = typed_field<AgtTable, "BLZ">;
inline constexpr auto FINANZAMT = typed_field<AgtTable, "FINANZAMT">;
inline constexpr auto STEUER_NR = typed_field<AgtTable, "STEUER_NR">;
inline constexpr auto AGT_T_PR = typed_field<AgtTable, "AGT_T_PR">;
}  // namespace agt

// ---- An incoming agency (AGT_I)
namespace agt_i {
// agt_i's code and name fields are AGT_I_CODE and AGENTUR_I, the same names htl and pl use.
inline constexpr auto AGT_I_CODE = typed_field<AgtITable, "AGT_I_CODE">;
inline constexpr auto AGENTUR_I = typed_field<AgtITable, "AGENTUR_I">;
inline constexpr auto ANREDE = typed_field<AgtITable, "ANREDE">;
inline constexpr auto NAME = typed_field<AgtITable, "NAME">;
inline constexpr auto VORNAME = typed_field<AgtITable, "VORNAME">;
inline constexpr auto STRASSE = typed_field<AgtITable, "STRASSE">;
inline constexpr auto PLZ = typed_field<AgtITable, "PLZ">;
inline constexpr auto ORT = typed_field<AgtITable, "ORT">;
inline constexpr auto LAND = typed_field<AgtITable, "LAND">;
inline constexpr auto TELEFON = typed_field<AgtITable, "TELEFON">;
inline constexpr auto TELEFON_2 = typed_field<AgtITable, "TELEFON_2">;
inline constexpr auto TELEFAX = typed_field<AgtITable, "TELEFAX">;
inline constexpr auto EMAIL = typed_field<AgtITable, "EMAIL">;
inline constexpr auto BEMERKUNG = typed_field<AgtITable, "BEMERKUNG">;
inline constexpr auto AGT_I_PROV = typed_field<AgtITable, "AGT_I_PROV">;
}  // namespace agt_i

// ---- A hotel (HTL)
namespace htl {
// htl's HTL_CODE, HOTEL and HTL_KAT have the same names as fields of pl and htl_kp.
inline constexpr auto HTL_CODE = typed_field<HtlTable, "HTL_CODE">;
inline constexpr auto HOTEL = typed_field<HtlTable, "HOTEL">;
inline constexpr auto HTL_KAT = typed_field<HtlTable, "HTL_KAT">;
inline constexpr auto ANREDE = typed_field<HtlTable, "ANREDE">;
inline constexpr auto NAME = typed_field<HtlTable, "NAME">;
inline constexpr auto VORNAME = typed_field<HtlTable, "VORNAME">;
inline constexpr auto STRASSE = typed_field<HtlTable, "STRASSE">;
inline constexpr auto PLZ = typed_field<HtlTable, "PLZ">;
inline constexpr auto ORT = typed_field<HtlTable, "ORT">;
inline constexpr auto LAND = typed_field<HtlTable, "LAND">;
inline constexpr auto TELEFON = typed_field<HtlTable, "TELEFON">;
inline constexpr auto TELEFAX = typed_field<HtlTable, "TELEFAX">;
inline constexpr auto EMAIL = typed_field<HtlTable, "EMAIL">;
inline constexpr auto FLG_ZIEL = typed_field<HtlTable, "FLG_ZIEL">;
inline constexpr auto BEMERKUNG = typed_field<HtlTable, "BEMERKUNG">;
// AGT_I_CODE and AGENTUR_I close the htl list, as htl constants of their own.
inline constexpr auto AGT_I_CODE = typed_field<HtlTable, "AGT_I_CODE">;
inline constexpr auto AGENTUR_I = typed_field<HtlTable, "AGENTUR_I">;
}  // namespace htl

// ---- A customer (KND)
namespace knd {
// KND_NR and GEB_DAT are also pl names; knd::KND_NR is a KndTable constant.
inline constexpr auto KND_NR = typed_field<KndTable, "KND_NR">;
inline constexpr auto GEB_DAT = typed_field<KndTable, "GEB_DAT">;
inline constexpr auto ANREDE = typed_field<KndTable, "ANREDE">;
inline constexpr auto NAME = typed_field<KndTable, "NAME">;
inline constexpr auto VORNAME = typed_field<KndTable, "VORNAME">;
inline constexpr auto STRASSE = typed_field<KndTable, "STRASSE">;
inline constexpr auto PLZ = typed_field<KndTable, "PLZ">;
inline constexpr auto ORT = typed_field<KndTable, "ORT">;
inline constexpr auto LAND = typed_field<KndTable, "LAND">;
inline constexpr auto TELEFON = typed_field<KndTable, "TELEFON">;
inline constexpr auto TELEFON_2 = typed_field<KndTable, "TELEFON_2">;
inline constexpr auto TELEFAX = typed_field<KndTable, "TELEFAX">;
inline constexpr auto MOBIL = typed_field<KndTable, "MOBIL">;
inline constexpr auto EMAIL = typed_field<KndTable, "EMAIL">;
inline constexpr auto BANK = typed_field<KndTable, "BANK">;
inline constexpr auto IBAN = typed_field<KndTable, "IBAN">;
inline constexpr auto MILES = typed_field<KndTable, "MILES">;
inline constexpr auto BEMERKUNG = typed_field<KndTable, "BEMERKUNG">;
// RANREDE to RBEMERKUNG repeat the names above with an R prefix; KND_NR, BANK, IBAN and MILES have
// no R form, and no array groups the R fields.
inline constexpr auto RANREDE = typed_field<KndTable, "RANREDE">;
inline constexpr auto RNAME = typed_field<KndTable, "RNAME">;
inline constexpr auto RVORNAME = typed_field<KndTable, "RVORNAME">;
inline constexpr auto RSTRASSE = typed_field<KndTable, "RSTRASSE">;
inline constexpr auto RPLZ = typed_field<KndTable, "RPLZ">;
inline constexpr auto RORT = typed_field<KndTable, "RORT">;
inline constexpr auto RLAND = typed_field<KndTable, "RLAND">;
inline constexpr auto RTELEFON = typed_field<KndTable, "RTELEFON">;
inline constexpr auto RTELEFON_2 = typed_field<KndTable, "RTELEFON_2">;
inline constexpr auto RTELEFAX = typed_field<KndTable, "RTELEFAX">;
inline constexpr auto RMOBIL = typed_field<KndTable, "RMOBIL">;
inline constexpr auto REMAIL = typed_field<KndTable, "REMAIL">;
inline constexpr auto RGEB_DAT = typed_field<KndTable, "RGEB_DAT">;
inline constexpr auto RBEMERKUNG = typed_field<KndTable, "RBEMERKUNG">;
}  // namespace knd

// ---- A private address (ADR)
namespace adr {
// adr starts with KAT, then the address names that ver, agt and knd also have.
inline constexpr auto KAT = typed_field<AdrTable, "KAT">;
inline constexpr auto ANREDE = typed_field<AdrTable, "ANREDE">;
inline constexpr auto NAME = typed_field<AdrTable, "NAME">;
inline constexpr auto VORNAME = typed_field<AdrTable, "VORNAME">;
inline constexpr auto STRASSE = typed_field<AdrTable, "STRASSE">;
inline constexpr auto PLZ = typed_field<AdrTable, "PLZ">;
inline constexpr auto ORT = typed_field<AdrTable, "ORT">;
inline constexpr auto LAND = typed_field<AdrTable, "LAND">;
inline constexpr auto TELEFON = typed_field<AdrTable, "TELEFON">;
inline constexpr auto TELEFAX = typed_field<AdrTable, "TELEFAX">;
inline constexpr auto EMAIL = typed_field<AdrTable, "EMAIL">;
inline constexpr auto BEMERKUNG = typed_field<AdrTable, "BEMERKUNG">;
}  // namespace adr

// ---- An airline (FLGGES)
namespace flgges {
// flgges's FLG_CODE has the same name as the flight-series fields; the tags keep them apart.
inline constexpr auto FLG_CODE = typed_field<FlggesTable, "FLG_CODE">;
inline constexpr auto FLGGES = typed_field<FlggesTable, "FLGGES">;
inline constexpr auto STRASSE = typed_field<FlggesTable, "STRASSE">;
inline constexpr auto PLZ = typed_field<FlggesTable, "PLZ">;
inline constexpr auto ORT = typed_field<FlggesTable, "ORT">;
inline constexpr auto LAND = typed_field<FlggesTable, "LAND">;
inline constexpr auto TELEFON = typed_field<FlggesTable, "TELEFON">;
inline constexpr auto TELEFAX = typed_field<FlggesTable, "TELEFAX">;
inline constexpr auto EMAIL = typed_field<FlggesTable, "EMAIL">;
inline constexpr auto BEMERKUNG = typed_field<FlggesTable, "BEMERKUNG">;
}  // namespace flgges

// ---- An airport (FLGHAFEN)
namespace flghafen {
// The airport has TELEFON_1 and TELEFON_2 where most structures here have TELEFON and TELEFON_2.
inline constexpr auto FH_CODE = typed_field<FlghafenTable, "FH_CODE">;
inline constexpr auto ORT = typed_field<FlghafenTable, "ORT">;
inline constexpr auto LAND_CODE = typed_field<FlghafenTable, "LAND_CODE">;
inline constexpr auto LAND = typed_field<FlghafenTable, "LAND">;
inline constexpr auto TELEFON_1 = typed_field<FlghafenTable, "TELEFON_1">;
inline constexpr auto TELEFON_2 = typed_field<FlghafenTable, "TELEFON_2">;
inline constexpr auto TELEFAX = typed_field<FlghafenTable, "TELEFAX">;
inline constexpr auto EMAIL = typed_field<FlghafenTable, "EMAIL">;
inline constexpr auto INTERNET = typed_field<FlghafenTable, "INTERNET">;
inline constexpr auto BEMERKUNG = typed_field<FlghafenTable, "BEMERKUNG">;
}  // namespace flghafen

// ---- A fare (FLGPRS)
namespace flgprs {
// The fare structure's key names VER_CODE, VON, NACH, G_DAT_V and G_DAT_B come first, as in flgtax
// and flgzus.
inline constexpr auto VER_CODE = typed_field<FlgprsTable, "VER_CODE">;
inline constexpr auto VON = typed_field<FlgprsTable, "VON">;
inline constexpr auto NACH = typed_field<FlgprsTable, "NACH">;
inline constexpr auto G_DAT_V = typed_field<FlgprsTable, "G_DAT_V">;
inline constexpr auto G_DAT_B = typed_field<FlgprsTable, "G_DAT_B">;
// K1 to K7 each have ERW, CHD and INF fields in RT and OW forms, plus FB and DSG: eight per
// number, 56 in all, listed by kind rather than by number.
inline constexpr auto K1_ERW_RT = typed_field<FlgprsTable, "K1_ERW_RT">;
inline constexpr auto K2_ERW_RT = typed_field<FlgprsTable, "K2_ERW_RT">;
inline constexpr auto K3_ERW_RT = typed_field<FlgprsTable, "K3_ERW_RT">;
inline constexpr auto K4_ERW_RT = typed_field<FlgprsTable, "K4_ERW_RT">;
inline constexpr auto K5_ERW_RT = typed_field<FlgprsTable, "K5_ERW_RT">;
inline constexpr auto K6_ERW_RT = typed_field<FlgprsTable, "K6_ERW_RT">;
inline constexpr auto K7_ERW_RT = typed_field<FlgprsTable, "K7_ERW_RT">;
inline constexpr auto K1_ERW_OW = typed_field<FlgprsTable, "K1_ERW_OW">;
inline constexpr auto K2_ERW_OW = typed_field<FlgprsTable, "K2_ERW_OW">;
inline constexpr auto K3_ERW_OW = typed_field<FlgprsTable, "K3_ERW_OW">;
inline constexpr auto K4_ERW_OW = typed_field<FlgprsTable, "K4_ERW_OW">;
inline constexpr auto K5_ERW_OW = typed_field<FlgprsTable, "K5_ERW_OW">;
inline constexpr auto K6_ERW_OW = typed_field<FlgprsTable, "K6_ERW_OW">;
inline constexpr auto K7_ERW_OW = typed_field<FlgprsTable, "K7_ERW_OW">;
inline constexpr auto K1_CHD_RT = typed_field<FlgprsTable, "K1_CHD_RT">;
inline constexpr auto K2_CHD_RT = typed_field<FlgprsTable, "K2_CHD_RT">;
inline constexpr auto K3_CHD_RT = typed_field<FlgprsTable, "K3_CHD_RT">;
inline constexpr auto K4_CHD_RT = typed_field<FlgprsTable, "K4_CHD_RT">;
inline constexpr auto K5_CHD_RT = typed_field<FlgprsTable, "K5_CHD_RT">;
inline constexpr auto K6_CHD_RT = typed_field<FlgprsTable, "K6_CHD_RT">;
inline constexpr auto K7_CHD_RT = typed_field<FlgprsTable, "K7_CHD_RT">;
inline constexpr auto K1_CHD_OW = typed_field<FlgprsTable, "K1_CHD_OW">;
inline constexpr auto K2_CHD_OW = typed_field<FlgprsTable, "K2_CHD_OW">;
inline constexpr auto K3_CHD_OW = typed_field<FlgprsTable, "K3_CHD_OW">;
inline constexpr auto K4_CHD_OW = typed_field<FlgprsTable, "K4_CHD_OW">;
inline constexpr auto K5_CHD_OW = typed_field<FlgprsTable, "K5_CHD_OW">;
inline constexpr auto K6_CHD_OW = typed_field<FlgprsTable, "K6_CHD_OW">;
inline constexpr auto K7_CHD_OW = typed_field<FlgprsTable, "K7_CHD_OW">;
inline constexpr auto K1_INF_RT = typed_field<FlgprsTable, "K1_INF_RT">;
inline constexpr auto K2_INF_RT = typed_field<FlgprsTable, "K2_INF_RT">;
inline constexpr auto K3_INF_RT = typed_field<FlgprsTable, "K3_INF_RT">;
inline constexpr auto K4_INF_RT = typed_field<FlgprsTable, "K4_INF_RT">;
inline constexpr auto K5_INF_RT = typed_field<FlgprsTable, "K5_INF_RT">;
inline constexpr auto K6_INF_RT = typed_field<FlgprsTable, "K6_INF_RT">;
inline constexpr auto K7_INF_RT = typed_field<FlgprsTable, "K7_INF_RT">;
inline constexpr auto K1_INF_OW = typed_field<FlgprsTable, "K1_INF_OW">;
inline constexpr auto K2_INF_OW = typed_field<FlgprsTable, "K2_INF_OW">;
inline constexpr auto K3_INF_OW = typed_field<FlgprsTable, "K3_INF_OW">;
inline constexpr auto K4_INF_OW = typed_field<FlgprsTable, "K4_INF_OW">;
inline constexpr auto K5_INF_OW = typed_field<FlgprsTable, "K5_INF_OW">;
inline constexpr auto K6_INF_OW = typed_field<FlgprsTable, "K6_INF_OW">;
inline constexpr auto K7_INF_OW = typed_field<FlgprsTable, "K7_INF_OW">;
// K1_FB to K7_FB, then K1_DSG to K7_DSG, close the numbered fields.
inline constexpr auto K1_FB = typed_field<FlgprsTable, "K1_FB">;
inline constexpr auto K2_FB = typed_field<FlgprsTable, "K2_FB">;
inline constexpr auto K3_FB = typed_field<FlgprsTable, "K3_FB">;
inline constexpr auto K4_FB = typed_field<FlgprsTable, "K4_FB">;
inline constexpr auto K5_FB = typed_field<FlgprsTable, "K5_FB">;
inline constexpr auto K6_FB = typed_field<FlgprsTable, "K6_FB">;
inline constexpr auto K7_FB = typed_field<FlgprsTable, "K7_FB">;
inline constexpr auto K1_DSG = typed_field<FlgprsTable, "K1_DSG">;
inline constexpr auto K2_DSG = typed_field<FlgprsTable, "K2_DSG">;
inline constexpr auto K3_DSG = typed_field<FlgprsTable, "K3_DSG">;
inline constexpr auto K4_DSG = typed_field<FlgprsTable, "K4_DSG">;
inline constexpr auto K5_DSG = typed_field<FlgprsTable, "K5_DSG">;
inline constexpr auto K6_DSG = typed_field<FlgprsTable, "K6_DSG">;
inline constexpr auto K7_DSG = typed_field<FlgprsTable, "K7_DSG">;
inline constexpr auto WAEHRUNG = typed_field<FlgprsTable, "WAEHRUNG">;
inline constexpr auto BEMERKUNG = typed_field<FlgprsTable, "BEMERKUNG">;
}  // namespace flgprs

// ---- An airport tax (FLGTAX)
namespace flgtax {
// flgtax adds TAX_1 to TAX_3 to the shared key names.
inline constexpr auto VER_CODE = typed_field<FlgtaxTable, "VER_CODE">;
inline constexpr auto VON = typed_field<FlgtaxTable, "VON">;
inline constexpr auto NACH = typed_field<FlgtaxTable, "NACH">;
inline constexpr auto G_DAT_V = typed_field<FlgtaxTable, "G_DAT_V">;
inline constexpr auto G_DAT_B = typed_field<FlgtaxTable, "G_DAT_B">;
inline constexpr auto TAX_1 = typed_field<FlgtaxTable, "TAX_1">;
inline constexpr auto TAX_2 = typed_field<FlgtaxTable, "TAX_2">;
inline constexpr auto TAX_3 = typed_field<FlgtaxTable, "TAX_3">;
inline constexpr auto WAEHRUNG = typed_field<FlgtaxTable, "WAEHRUNG">;
inline constexpr auto BEMERKUNG = typed_field<FlgtaxTable, "BEMERKUNG">;
}  // namespace flgtax

// ---- A surcharge (FLGZUS)
namespace flgzus {
// flgzus adds ZUSCHLAG_1 to ZUSCHLAG_3 and SG_OW, SG_RT, the last two also pl names.
inline constexpr auto VER_CODE = typed_field<FlgzusTable, "VER_CODE">;
inline constexpr auto VON = typed_field<FlgzusTable, "VON">;
inline constexpr auto NACH = typed_field<FlgzusTable, "NACH">;
inline constexpr auto G_DAT_V = typed_field<FlgzusTable, "G_DAT_V">;
inline constexpr auto G_DAT_B = typed_field<FlgzusTable, "G_DAT_B">;
inline constexpr auto ZUSCHLAG_1 = typed_field<FlgzusTable, "ZUSCHLAG_1">;
inline constexpr auto ZUSCHLAG_2 = typed_field<FlgzusTable, "ZUSCHLAG_2">;
inline constexpr auto ZUSCHLAG_3 = typed_field<FlgzusTable, "ZUSCHLAG_3">;
inline constexpr auto SG_OW = typed_field<FlgzusTable, "SG_OW">;
inline constexpr auto SG_RT = typed_field<FlgzusTable, "SG_RT">;
inline constexpr auto WAEHRUNG = typed_field<FlgzusTable, "WAEHRUNG">;
inline constexpr auto BEMERKUNG = typed_field<FlgzusTable, "BEMERKUNG">;
}  // namespace flgzus

// ---- A flight series (FLGKONTG)
namespace flgkontg {
// MARK comes first in flgkontg; flgkont and flgkonta declare no MARK.
inline constexpr auto MARK = typed_field<FlgkontgTable, "MARK">;
inline constexpr auto FLG_CODE = typed_field<FlgkontgTable, "FLG_CODE">;
inline constexpr auto FLG_NR = typed_field<FlgkontgTable, "FLG_NR">;
inline constexpr auto VON = typed_field<FlgkontgTable, "VON">;
inline constexpr auto NACH = typed_field<FlgkontgTable, "NACH">;
inline constexpr auto VIA = typed_field<FlgkontgTable, "VIA">;
inline constexpr auto FLG_TAG = typed_field<FlgkontgTable, "FLG_TAG">;
inline constexpr auto ABFLUG = typed_field<FlgkontgTable, "ABFLUG">;
inline constexpr auto ANKUNFT = typed_field<FlgkontgTable, "ANKUNFT">;
inline constexpr auto G_DAT_V = typed_field<FlgkontgTable, "G_DAT_V">;
inline constexpr auto G_DAT_B = typed_field<FlgkontgTable, "G_DAT_B">;
inline constexpr auto KONT_G = typed_field<FlgkontgTable, "KONT_G">;
inline constexpr auto KONT_R = typed_field<FlgkontgTable, "KONT_R">;
inline constexpr auto KLASSE = typed_field<FlgkontgTable, "KLASSE">;
inline constexpr auto BEMERKUNG = typed_field<FlgkontgTable, "BEMERKUNG">;
}  // namespace flgkontg

// ---- A dated flight (FLGKONT)
namespace flgkont {
// flgkont has G_DAT where flgkontg has G_DAT_V and G_DAT_B.
inline constexpr auto FLG_CODE = typed_field<FlgkontTable, "FLG_CODE">;
inline constexpr auto FLG_NR = typed_field<FlgkontTable, "FLG_NR">;
inline constexpr auto VON = typed_field<FlgkontTable, "VON">;
inline constexpr auto NACH = typed_field<FlgkontTable, "NACH">;
inline constexpr auto VIA = typed_field<FlgkontTable, "VIA">;
inline constexpr auto G_DAT = typed_field<FlgkontTable, "G_DAT">;
inline constexpr auto FLG_TAG = typed_field<FlgkontTable, "FLG_TAG">;
inline constexpr auto ABFLUG = typed_field<FlgkontTable, "ABFLUG">;
inline constexpr auto ANKUNFT = typed_field<FlgkontTable, "ANKUNFT">;
inline constexpr auto KONT_G = typed_field<FlgkontTable, "KONT_G">;
inline constexpr auto KONT_R = typed_field<FlgkontTable, "KONT_R">;
inline constexpr auto KLASSE = typed_field<FlgkontTable, "KLASSE">;
inline constexpr auto BEMERKUNG = typed_field<FlgkontTable, "BEMERKUNG">;
// FLG_BEM appears in flgkont and flgkonta, not in flgkontg.
inline constexpr auto FLG_BEM = typed_field<FlgkontTable, "FLG_BEM">;
}  // namespace flgkont

// ---- An agency allotment on a dated flight (FLGKONTA)
namespace flgkonta {
// flgkonta has AGT_CODE and AGENTUR before the same fourteen names as flgkont.
inline constexpr auto AGT_CODE = typed_field<FlgkontaTable, "AGT_CODE">;
inline constexpr auto AGENTUR = typed_field<FlgkontaTable, "AGENTUR">;
inline constexpr auto FLG_CODE = typed_field<FlgkontaTable, "FLG_CODE">;
inline constexpr auto FLG_NR = typed_field<FlgkontaTable, "FLG_NR">;
inline constexpr auto VON = typed_field<FlgkontaTable, "VON">;
inline constexpr auto NACH = typed_field<FlgkontaTable, "NACH">;
inline constexpr auto VIA = typed_field<FlgkontaTable, "VIA">;
inline constexpr auto G_DAT = typed_field<FlgkontaTable, "G_DAT">;
inline constexpr auto FLG_TAG = typed_field<FlgkontaTable, "FLG_TAG">;
inline constexpr auto ABFLUG = typed_field<FlgkontaTable, "ABFLUG">;
inline constexpr auto ANKUNFT = typed_field<FlgkontaTable, "ANKUNFT">;
inline constexpr auto KONT_G = typed_field<FlgkontaTable, "KONT_G">;
inline constexpr auto KONT_R = typed_field<FlgkontaTable, "KONT_R">;
inline constexpr auto KLASSE = typed_field<FlgkontaTable, "KLASSE">;
inline constexpr auto BEMERKUNG = typed_field<FlgkontaTable, "BEMERKUNG">;
inline constexpr auto FLG_BEM = typed_field<FlgkontaTable, "FLG_BEM">;
}  // namespace flgkonta

// ---- A hotel price sheet (HTL_KP)
namespace htl_kp {
// The eight general fields come before the ten blocks of this price sheet.
inline constexpr auto HTL_CODE = typed_field<HtlKpTable, "HTL_CODE">;
inline constexpr auto HOTEL = typed_field<HtlKpTable, "HOTEL">;
inline constexpr auto HTL_KAT = typed_field<HtlKpTable, "HTL_KAT">;
inline constexpr auto FLG_ZIEL = typed_field<HtlKpTable, "FLG_ZIEL">;
inline constexpr auto VERPF = typed_field<HtlKpTable, "VERPF">;
inline constexpr auto ZIM_ART = typed_field<HtlKpTable, "ZIM_ART">;
inline constexpr auto BEL = typed_field<HtlKpTable, "BEL">;
inline constexpr auto K_ER = typed_field<HtlKpTable, "K_ER">;
inline constexpr auto OPTION = typed_field<HtlKpTable, "OPTION">;
// First of the ten 22-field blocks. Each block repeats KONT_G, KONT_R, 3T, 4T, VT, EZ_T, ZB_T,
// K_FP_T, 1W, 2W, VW, EZ_W, ZB_W, K_FP_W and 1_V to 4_B after its prefix letter.
inline constexpr auto S_KONT_G = typed_field<HtlKpTable, "S_KONT_G">;
inline constexpr auto S_KONT_R = typed_field<HtlKpTable, "S_KONT_R">;
inline constexpr auto S_3T = typed_field<HtlKpTable, "S_3T">;
inline constexpr auto S_4T = typed_field<HtlKpTable, "S_4T">;
inline constexpr auto S_VT = typed_field<HtlKpTable, "S_VT">;
inline constexpr auto S_EZ_T = typed_field<HtlKpTable, "S_EZ_T">;
inline constexpr auto S_ZB_T = typed_field<HtlKpTable, "S_ZB_T">;
inline constexpr auto S_K_FP_T = typed_field<HtlKpTable, "S_K_FP_T">;
inline constexpr auto S_1W = typed_field<HtlKpTable, "S_1W">;
inline constexpr auto S_2W = typed_field<HtlKpTable, "S_2W">;
inline constexpr auto S_VW = typed_field<HtlKpTable, "S_VW">;
inline constexpr auto S_EZ_W = typed_field<HtlKpTable, "S_EZ_W">;
inline constexpr auto S_ZB_W = typed_field<HtlKpTable, "S_ZB_W">;
inline constexpr auto S_K_FP_W = typed_field<HtlKpTable, "S_K_FP_W">;
inline constexpr auto S_1_V = typed_field<HtlKpTable, "S_1_V">;
inline constexpr auto S_1_B = typed_field<HtlKpTable, "S_1_B">;
inline constexpr auto S_2_V = typed_field<HtlKpTable, "S_2_V">;
inline constexpr auto S_2_B = typed_field<HtlKpTable, "S_2_B">;
inline constexpr auto S_3_V = typed_field<HtlKpTable, "S_3_V">;
inline constexpr auto S_3_B = typed_field<HtlKpTable, "S_3_B">;
inline constexpr auto S_4_V = typed_field<HtlKpTable, "S_4_V">;
inline constexpr auto S_4_B = typed_field<HtlKpTable, "S_4_B">;
inline constexpr auto A_KONT_G = typed_field<HtlKpTable, "A_KONT_G">;
inline constexpr auto A_KONT_R = typed_field<HtlKpTable, "A_KONT_R">;
inline constexpr auto A_3T = typed_field<HtlKpTable, "A_3T">;
inline constexpr auto A_4T = typed_field<HtlKpTable, "A_4T">;
inline constexpr auto A_VT = typed_field<HtlKpTable, "A_VT">;
inline constexpr auto A_EZ_T = typed_field<HtlKpTable, "A_EZ_T">;
inline constexpr auto A_ZB_T = typed_field<HtlKpTable, "A_ZB_T">;
inline constexpr auto A_K_FP_T = typed_field<HtlKpTable, "A_K_FP_T">;
inline constexpr auto A_1W = typed_field<HtlKpTable, "A_1W">;
inline constexpr auto A_2W = typed_field<HtlKpTable, "A_2W">;
inline constexpr auto A_VW = typed_field<HtlKpTable, "A_VW">;
inline constexpr auto A_EZ_W = typed_field<HtlKpTable, "A_EZ_W">;
inline constexpr auto A_ZB_W = typed_field<HtlKpTable, "A_ZB_W">;
inline constexpr auto A_K_FP_W = typed_field<HtlKpTable, "A_K_FP_W">;
inline constexpr auto A_1_V = typed_field<HtlKpTable, "A_1_V">;
inline constexpr auto A_1_B = typed_field<HtlKpTable, "A_1_B">;
inline constexpr auto A_2_V = typed_field<HtlKpTable, "A_2_V">;
inline constexpr auto A_2_B = typed_field<HtlKpTable, "A_2_B">;
inline constexpr auto A_3_V = typed_field<HtlKpTable, "A_3_V">;
inline constexpr auto A_3_B = typed_field<HtlKpTable, "A_3_B">;
inline constexpr auto A_4_V = typed_field<HtlKpTable, "A_4_V">;
inline constexpr auto A_4_B = typed_field<HtlKpTable, "A_4_B">;
inline constexpr auto B_KONT_G = typed_field<HtlKpTable, "B_KONT_G">;
inline constexpr auto B_KONT_R = typed_field<HtlKpTable, "B_KONT_R">;
inline constexpr auto B_3T = typed_field<HtlKpTable, "B_3T">;
inline constexpr auto B_4T = typed_field<HtlKpTable, "B_4T">;
inline constexpr auto B_VT = typed_field<HtlKpTable, "B_VT">;
inline constexpr auto B_EZ_T = typed_field<HtlKpTable, "B_EZ_T">;
inline constexpr auto B_ZB_T = typed_field<HtlKpTable, "B_ZB_T">;
inline constexpr auto B_K_FP_T = typed_field<HtlKpTable, "B_K_FP_T">;
inline constexpr auto B_1W = typed_field<HtlKpTable, "B_1W">;
inline constexpr auto B_2W = typed_field<HtlKpTable, "B_2W">;
inline constexpr auto B_VW = typed_field<HtlKpTable, "B_VW">;
inline constexpr auto B_EZ_W = typed_field<HtlKpTable, "B_EZ_W">;
inline constexpr auto B_ZB_W = typed_field<HtlKpTable, "B_ZB_W">;
inline constexpr auto B_K_FP_W = typed_field<HtlKpTable, "B_K_FP_W">;
inline constexpr auto B_1_V = typed_field<HtlKpTable, "B_1_V">;
inline constexpr auto B_1_B = typed_field<HtlKpTable, "B_1_B">;
inline constexpr auto B_2_V = typed_field<HtlKpTable, "B_2_V">;
inline constexpr auto B_2_B = typed_field<HtlKpTable, "B_2_B">;
inline constexpr auto B_3_V = typed_field<HtlKpTable, "B_3_V">;
inline constexpr auto B_3_B = typed_field<HtlKpTable, "B_3_B">;
inline constexpr auto B_4_V = typed_field<HtlKpTable, "B_4_V">;
inline constexpr auto B_4_B = typed_field<HtlKpTable, "B_4_B">;
inline constexpr auto C_KONT_G = typed_field<HtlKpTable, "C_KONT_G">;
inline constexpr auto C_KONT_R = typed_field<HtlKpTable, "C_KONT_R">;
inline constexpr auto C_3T = typed_field<HtlKpTable, "C_3T">;
inline constexpr auto C_4T = typed_field<HtlKpTable, "C_4T">;
inline constexpr auto C_VT = typed_field<HtlKpTable, "C_VT">;
inline constexpr auto C_EZ_T = typed_field<HtlKpTable, "C_EZ_T">;
inline constexpr auto C_ZB_T = typed_field<HtlKpTable, "C_ZB_T">;
inline constexpr auto C_K_FP_T = typed_field<HtlKpTable, "C_K_FP_T">;
inline constexpr auto C_1W = typed_field<HtlKpTable, "C_1W">;
inline constexpr auto C_2W = typed_field<HtlKpTable, "C_2W">;
inline constexpr auto C_VW = typed_field<HtlKpTable, "C_VW">;
inline constexpr auto C_EZ_W = typed_field<HtlKpTable, "C_EZ_W">;
inline constexpr auto C_ZB_W = typed_field<HtlKpTable, "C_ZB_W">;
inline constexpr auto C_K_FP_W = typed_field<HtlKpTable, "C_K_FP_W">;
inline constexpr auto C_1_V = typed_field<HtlKpTable, "C_1_V">;
inline constexpr auto C_1_B = typed_field<HtlKpTable, "C_1_B">;
inline constexpr auto C_2_V = typed_field<HtlKpTable, "C_2_V">;
inline constexpr auto C_2_B = typed_field<HtlKpTable, "C_2_B">;
inline constexpr auto C_3_V = typed_field<HtlKpTable, "C_3_V">;
inline constexpr auto C_3_B = typed_field<HtlKpTable, "C_3_B">;
inline constexpr auto C_4_V = typed_field<HtlKpTable, "C_4_V">;
inline constexpr auto C_4_B = typed_field<HtlKpTable, "C_4_B">;
inline constexpr auto D_KONT_G = typed_field<HtlKpTable, "D_KONT_G">;
inline constexpr auto D_KONT_R = typed_field<HtlKpTable, "D_KONT_R">;
inline constexpr auto D_3T = typed_field<HtlKpTable, "D_3T">;
inline constexpr auto D_4T = typed_field<HtlKpTable, "D_4T">;
inline constexpr auto D_VT = typed_field<HtlKpTable, "D_VT">;
inline constexpr auto D_EZ_T = typed_field<HtlKpTable, "D_EZ_T">;
inline constexpr auto D_ZB_T = typed_field<HtlKpTable, "D_ZB_T">;
inline constexpr auto D_K_FP_T = typed_field<HtlKpTable, "D_K_FP_T">;
inline constexpr auto D_1W = typed_field<HtlKpTable, "D_1W">;
inline constexpr auto D_2W = typed_field<HtlKpTable, "D_2W">;
inline constexpr auto D_VW = typed_field<HtlKpTable, "D_VW">;
inline constexpr auto D_EZ_W = typed_field<HtlKpTable, "D_EZ_W">;
inline constexpr auto D_ZB_W = typed_field<HtlKpTable, "D_ZB_W">;
inline constexpr auto D_K_FP_W = typed_field<HtlKpTable, "D_K_FP_W">;
inline constexpr auto D_1_V = typed_field<HtlKpTable, "D_1_V">;
inline constexpr auto D_1_B = typed_field<HtlKpTable, "D_1_B">;
inline constexpr auto D_2_V = typed_field<HtlKpTable, "D_2_V">;
inline constexpr auto D_2_B = typed_field<HtlKpTable, "D_2_B">;
inline constexpr auto D_3_V = typed_field<HtlKpTable, "D_3_V">;
inline constexpr auto D_3_B = typed_field<HtlKpTable, "D_3_B">;
inline constexpr auto D_4_V = typed_field<HtlKpTable, "D_4_V">;
inline constexpr auto D_4_B = typed_field<HtlKpTable, "D_4_B">;
inline constexpr auto E_KONT_G = typed_field<HtlKpTable, "E_KONT_G">;
inline constexpr auto E_KONT_R = typed_field<HtlKpTable, "E_KONT_R">;
inline constexpr auto E_3T = typed_field<HtlKpTable, "E_3T">;
inline constexpr auto E_4T = typed_field<HtlKpTable, "E_4T">;
inline constexpr auto E_VT = typed_field<HtlKpTable, "E_VT">;
inline constexpr auto E_EZ_T = typed_field<HtlKpTable, "E_EZ_T">;
inline constexpr auto E_ZB_T = typed_field<HtlKpTable, "E_ZB_T">;
inline constexpr auto E_K_FP_T = typed_field<HtlKpTable, "E_K_FP_T">;
inline constexpr auto E_1W = typed_field<HtlKpTable, "E_1W">;
inline constexpr auto E_2W = typed_field<HtlKpTable, "E_2W">;
inline constexpr auto E_VW = typed_field<HtlKpTable, "E_VW">;
inline constexpr auto E_EZ_W = typed_field<HtlKpTable, "E_EZ_W">;
inline constexpr auto E_ZB_W = typed_field<HtlKpTable, "E_ZB_W">;
inline constexpr auto E_K_FP_W = typed_field<HtlKpTable, "E_K_FP_W">;
inline constexpr auto E_1_V = typed_field<HtlKpTable, "E_1_V">;
inline constexpr auto E_1_B = typed_field<HtlKpTable, "E_1_B">;
inline constexpr auto E_2_V = typed_field<HtlKpTable, "E_2_V">;
inline constexpr auto E_2_B = typed_field<HtlKpTable, "E_2_B">;
inline constexpr auto E_3_V = typed_field<HtlKpTable, "E_3_V">;
inline constexpr auto E_3_B = typed_field<HtlKpTable, "E_3_B">;
inline constexpr auto E_4_V = typed_field<HtlKpTable, "E_4_V">;
inline constexpr auto E_4_B = typed_field<HtlKpTable, "E_4_B">;
inline constexpr auto F_KONT_G = typed_field<HtlKpTable, "F_KONT_G">;
inline constexpr auto F_KONT_R = typed_field<HtlKpTable, "F_KONT_R">;
inline constexpr auto F_3T = typed_field<HtlKpTable, "F_3T">;
inline constexpr auto F_4T = typed_field<HtlKpTable, "F_4T">;
inline constexpr auto F_VT = typed_field<HtlKpTable, "F_VT">;
inline constexpr auto F_EZ_T = typed_field<HtlKpTable, "F_EZ_T">;
inline constexpr auto F_ZB_T = typed_field<HtlKpTable, "F_ZB_T">;
inline constexpr auto F_K_FP_T = typed_field<HtlKpTable, "F_K_FP_T">;
inline constexpr auto F_1W = typed_field<HtlKpTable, "F_1W">;
inline constexpr auto F_2W = typed_field<HtlKpTable, "F_2W">;
inline constexpr auto F_VW = typed_field<HtlKpTable, "F_VW">;
inline constexpr auto F_EZ_W = typed_field<HtlKpTable, "F_EZ_W">;
inline constexpr auto F_ZB_W = typed_field<HtlKpTable, "F_ZB_W">;
inline constexpr auto F_K_FP_W = typed_field<HtlKpTable, "F_K_FP_W">;
inline constexpr auto F_1_V = typed_field<HtlKpTable, "F_1_V">;
inline constexpr auto F_1_B = typed_field<HtlKpTable, "F_1_B">;
inline constexpr auto F_2_V = typed_field<HtlKpTable, "F_2_V">;
inline constexpr auto F_2_B = typed_field<HtlKpTable, "F_2_B">;
inline constexpr auto F_3_V = typed_field<HtlKpTable, "F_3_V">;
inline constexpr auto F_3_B = typed_field<HtlKpTable, "F_3_B">;
inline constexpr auto F_4_V = typed_field<HtlKpTable, "F_4_V">;
inline constexpr auto F_4_B = typed_field<HtlKpTable, "F_4_B">;
inline constexpr auto G_KONT_G = typed_field<HtlKpTable, "G_KONT_G">;
inline constexpr auto G_KONT_R = typed_field<HtlKpTable, "G_KONT_R">;
inline constexpr auto G_3T = typed_field<HtlKpTable, "G_3T">;
inline constexpr auto G_4T = typed_field<HtlKpTable, "G_4T">;
inline constexpr auto G_VT = typed_field<HtlKpTable, "G_VT">;
inline constexpr auto G_EZ_T = typed_field<HtlKpTable, "G_EZ_T">;
inline constexpr auto G_ZB_T = typed_field<HtlKpTable, "G_ZB_T">;
inline constexpr auto G_K_FP_T = typed_field<HtlKpTable, "G_K_FP_T">;
inline constexpr auto G_1W = typed_field<HtlKpTable, "G_1W">;
inline constexpr auto G_2W = typed_field<HtlKpTable, "G_2W">;
inline constexpr auto G_VW = typed_field<HtlKpTable, "G_VW">;
inline constexpr auto G_EZ_W = typed_field<HtlKpTable, "G_EZ_W">;
inline constexpr auto G_ZB_W = typed_field<HtlKpTable, "G_ZB_W">;
inline constexpr auto G_K_FP_W = typed_field<HtlKpTable, "G_K_FP_W">;
inline constexpr auto G_1_V = typed_field<HtlKpTable, "G_1_V">;
inline constexpr auto G_1_B = typed_field<HtlKpTable, "G_1_B">;
inline constexpr auto G_2_V = typed_field<HtlKpTable, "G_2_V">;
inline constexpr auto G_2_B = typed_field<HtlKpTable, "G_2_B">;
inline constexpr auto G_3_V = typed_field<HtlKpTable, "G_3_V">;
inline constexpr auto G_3_B = typed_field<HtlKpTable, "G_3_B">;
inline constexpr auto G_4_V = typed_field<HtlKpTable, "G_4_V">;
inline constexpr auto G_4_B = typed_field<HtlKpTable, "G_4_B">;
inline constexpr auto H_KONT_G = typed_field<HtlKpTable, "H_KONT_G">;
inline constexpr auto H_KONT_R = typed_field<HtlKpTable, "H_KONT_R">;
inline constexpr auto H_3T = typed_field<HtlKpTable, "H_3T">;
inline constexpr auto H_4T = typed_field<HtlKpTable, "H_4T">;
inline constexpr auto H_VT = typed_field<HtlKpTable, "H_VT">;
inline constexpr auto H_EZ_T = typed_field<HtlKpTable, "H_EZ_T">;
inline constexpr auto H_ZB_T = typed_field<HtlKpTable, "H_ZB_T">;
inline constexpr auto H_K_FP_T = typed_field<HtlKpTable, "H_K_FP_T">;
inline constexpr auto H_1W = typed_field<HtlKpTable, "H_1W">;
inline constexpr auto H_2W = typed_field<HtlKpTable, "H_2W">;
inline constexpr auto H_VW = typed_field<HtlKpTable, "H_VW">;
inline constexpr auto H_EZ_W = typed_field<HtlKpTable, "H_EZ_W">;
inline constexpr auto H_ZB_W = typed_field<HtlKpTable, "H_ZB_W">;
inline constexpr auto H_K_FP_W = typed_field<HtlKpTable, "H_K_FP_W">;
inline constexpr auto H_1_V = typed_field<HtlKpTable, "H_1_V">;
inline constexpr auto H_1_B = typed_field<HtlKpTable, "H_1_B">;
inline constexpr auto H_2_V = typed_field<HtlKpTable, "H_2_V">;
inline constexpr auto H_2_B = typed_field<HtlKpTable, "H_2_B">;
inline constexpr auto H_3_V = typed_field<HtlKpTable, "H_3_V">;
inline constexpr auto H_3_B = typed_field<HtlKpTable, "H_3_B">;
inline constexpr auto H_4_V = typed_field<HtlKpTable, "H_4_V">;
inline constexpr auto H_4_B = typed_field<HtlKpTable, "H_4_B">;
// Block I, the last: ten blocks of 22 make 220 block constants.
inline constexpr auto I_KONT_G = typed_field<HtlKpTable, "I_KONT_G">;
inline constexpr auto I_KONT_R = typed_field<HtlKpTable, "I_KONT_R">;
inline constexpr auto I_3T = typed_field<HtlKpTable, "I_3T">;
inline constexpr auto I_4T = typed_field<HtlKpTable, "I_4T">;
inline constexpr auto I_VT = typed_field<HtlKpTable, "I_VT">;
inline constexpr auto I_EZ_T = typed_field<HtlKpTable, "I_EZ_T">;
inline constexpr auto I_ZB_T = typed_field<HtlKpTable, "I_ZB_T">;
inline constexpr auto I_K_FP_T = typed_field<HtlKpTable, "I_K_FP_T">;
inline constexpr auto I_1W = typed_field<HtlKpTable, "I_1W">;
inline constexpr auto I_2W = typed_field<HtlKpTable, "I_2W">;
inline constexpr auto I_VW = typed_field<HtlKpTable, "I_VW">;
inline constexpr auto I_EZ_W = typed_field<HtlKpTable, "I_EZ_W">;
inline constexpr auto I_ZB_W = typed_field<HtlKpTable, "I_ZB_W">;
inline constexpr auto I_K_FP_W = typed_field<HtlKpTable, "I_K_FP_W">;
inline constexpr auto I_1_V = typed_field<HtlKpTable, "I_1_V">;
inline constexpr auto I_1_B = typed_field<HtlKpTable, "I_1_B">;
inline constexpr auto I_2_V = typed_field<HtlKpTable, "I_2_V">;
inline constexpr auto I_2_B = typed_field<HtlKpTable, "I_2_B">;
inline constexpr auto I_3_V = typed_field<HtlKpTable, "I_3_V">;
inline constexpr auto I_3_B = typed_field<HtlKpTable, "I_3_B">;
inline constexpr auto I_4_V = typed_field<HtlKpTable, "I_4_V">;
inline constexpr auto I_4_B = typed_field<HtlKpTable, "I_4_B">;
}  // namespace htl_kp

// ---- An agency settlement (ABRA<year>)
namespace abra {
// abra's number field is ABR_A_NR, the same name as fields of pl, rech and kx.
inline constexpr auto ABR_A_NR = typed_field<AbraTable, "ABR_A_NR">;
inline constexpr auto AGT_CODE = typed_field<AbraTable, "AGT_CODE">;
inline constexpr auto BETRAG = typed_field<AbraTable, "BETRAG">;
inline constexpr auto EINNAHME = typed_field<AbraTable, "EINNAHME">;
inline constexpr auto AUSGABE = typed_field<AbraTable, "AUSGABE">;
inline constexpr auto GUTSCHRIFT = typed_field<AbraTable, "GUTSCHRIFT">;
inline constexpr auto DATUM = typed_field<AbraTable, "DATUM">;
inline constexpr auto ZAHL_DAT = typed_field<AbraTable, "ZAHL_DAT">;
inline constexpr auto ZAHL_ART = typed_field<AbraTable, "ZAHL_ART">;
inline constexpr auto BELEG_NR = typed_field<AbraTable, "BELEG_NR">;
inline constexpr auto SCHECK_NR = typed_field<AbraTable, "SCHECK_NR">;
inline constexpr auto KREDIT_KNR = typed_field<AbraTable, "KREDIT_KNR">;
inline constexpr auto KREDIT_KG = typed_field<AbraTable, "KREDIT_KG">;
inline constexpr auto BANK_KNR = typed_field<AbraTable, "BANK_KNR">;
inline constexpr auto BANK_KG = typed_field<AbraTable, "BANK_KG">;
inline constexpr auto BANK = typed_field<AbraTable, "BANK">;
inline constexpr auto BLZ = typed_field<AbraTable, "BLZ">;
inline constexpr auto KONTO_NR = typed_field<AbraTable, "KONTO_NR">;
inline constexpr auto BEMERKUNG = typed_field<AbraTable, "BEMERKUNG">;
inline constexpr auto NOTIZ = typed_field<AbraTable, "NOTIZ">;
inline constexpr auto BEARBEITER = typed_field<AbraTable, "BEARBEITER">;
inline constexpr auto DI_VER = typed_field<AbraTable, "DI_VER">;
inline constexpr auto DI_AGT = typed_field<AbraTable, "DI_AGT">;
inline constexpr auto DI_KND = typed_field<AbraTable, "DI_KND">;
}  // namespace abra

// ---- An operator settlement (ABRV<year>)
namespace abrv {
// abrv is the same list as abra with ABR_V_NR and VER_CODE in place of ABR_A_NR and AGT_CODE.
inline constexpr auto ABR_V_NR = typed_field<AbrvTable, "ABR_V_NR">;
inline constexpr auto VER_CODE = typed_field<AbrvTable, "VER_CODE">;
inline constexpr auto BETRAG = typed_field<AbrvTable, "BETRAG">;
inline constexpr auto EINNAHME = typed_field<AbrvTable, "EINNAHME">;
inline constexpr auto AUSGABE = typed_field<AbrvTable, "AUSGABE">;
inline constexpr auto GUTSCHRIFT = typed_field<AbrvTable, "GUTSCHRIFT">;
inline constexpr auto DATUM = typed_field<AbrvTable, "DATUM">;
inline constexpr auto ZAHL_DAT = typed_field<AbrvTable, "ZAHL_DAT">;
inline constexpr auto ZAHL_ART = typed_field<AbrvTable, "ZAHL_ART">;
inline constexpr auto BELEG_NR = typed_field<AbrvTable, "BELEG_NR">;
inline constexpr auto SCHECK_NR = typed_field<AbrvTable, "SCHECK_NR">;
inline constexpr auto KREDIT_KNR = typed_field<AbrvTable, "KREDIT_KNR">;
inline constexpr auto KREDIT_KG = typed_field<AbrvTable, "KREDIT_KG">;
inline constexpr auto BANK_KNR = typed_field<AbrvTable, "BANK_KNR">;
inline constexpr auto BANK_KG = typed_field<AbrvTable, "BANK_KG">;
inline constexpr auto BANK = typed_field<AbrvTable, "BANK">;
inline constexpr auto BLZ = typed_field<AbrvTable, "BLZ">;
inline constexpr auto KONTO_NR = typed_field<AbrvTable, "KONTO_NR">;
inline constexpr auto BEMERKUNG = typed_field<AbrvTable, "BEMERKUNG">;
inline constexpr auto NOTIZ = typed_field<AbrvTable, "NOTIZ">;
inline constexpr auto BEARBEITER = typed_field<AbrvTable, "BEARBEITER">;
inline constexpr auto DI_VER = typed_field<AbrvTable, "DI_VER">;
inline constexpr auto DI_AGT = typed_field<AbrvTable, "DI_AGT">;
inline constexpr auto DI_KND = typed_field<AbrvTable, "DI_KND">;
}  // namespace abrv

// ---- An insurance settlement (ABRS<year>)
namespace abrs {
// abrs is the same list as abrv with ABR_S_NR in place of ABR_V_NR.
inline constexpr auto ABR_S_NR = typed_field<AbrsTable, "ABR_S_NR">;
inline constexpr auto VER_CODE = typed_field<AbrsTable, "VER_CODE">;
inline constexpr auto BETRAG = typed_field<AbrsTable, "BETRAG">;
inline constexpr auto EINNAHME = typed_field<AbrsTable, "EINNAHME">;
inline constexpr auto AUSGABE = typed_field<AbrsTable, "AUSGABE">;
inline constexpr auto GUTSCHRIFT = typed_field<AbrsTable, "GUTSCHRIFT">;
inline constexpr auto DATUM = typed_field<AbrsTable, "DATUM">;
inline constexpr auto ZAHL_DAT = typed_field<AbrsTable, "ZAHL_DAT">;
inline constexpr auto ZAHL_ART = typed_field<AbrsTable, "ZAHL_ART">;
inline constexpr auto BELEG_NR = typed_field<AbrsTable, "BELEG_NR">;
inline constexpr auto SCHECK_NR = typed_field<AbrsTable, "SCHECK_NR">;
inline constexpr auto KREDIT_KNR = typed_field<AbrsTable, "KREDIT_KNR">;
inline constexpr auto KREDIT_KG = typed_field<AbrsTable, "KREDIT_KG">;
inline constexpr auto BANK_KNR = typed_field<AbrsTable, "BANK_KNR">;
inline constexpr auto BANK_KG = typed_field<AbrsTable, "BANK_KG">;
inline constexpr auto BANK = typed_field<AbrsTable, "BANK">;
inline constexpr auto BLZ = typed_field<AbrsTable, "BLZ">;
inline constexpr auto KONTO_NR = typed_field<AbrsTable, "KONTO_NR">;
inline constexpr auto BEMERKUNG = typed_field<AbrsTable, "BEMERKUNG">;
inline constexpr auto NOTIZ = typed_field<AbrsTable, "NOTIZ">;
inline constexpr auto BEARBEITER = typed_field<AbrsTable, "BEARBEITER">;
inline constexpr auto DI_VER = typed_field<AbrsTable, "DI_VER">;
inline constexpr auto DI_AGT = typed_field<AbrsTable, "DI_AGT">;
inline constexpr auto DI_KND = typed_field<AbrsTable, "DI_KND">;
}  // namespace abrs

// ---- An insurance (VERS<year>)
namespace vers {
// vers has three constants; BCH_NR here is a VersTable constant.
inline constexpr auto BCH_NR = typed_field<VersTable, "BCH_NR">;
inline constexpr auto VERS = typed_field<VersTable, "VERS">;
inline constexpr auto VERS_PRS = typed_field<VersTable, "VERS_PRS">;
}  // namespace vers

// ---- Groups of fields that code walks in a loop
namespace pl {

// The twelve fields of one flight leg.
struct LegFields {
  // Member order is the order each kLegs row fills: five texts, the date, a text, two numbers,
  // three texts. The compiler checks only each slot's type, so swapping H_VON and H_NACH in a row
  // would still build.
  TextField<PlTable> FLG_CODE, FLG_NR, VON, NACH, VIA;
  // The one date slot of a leg.
  DateField<PlTable> ABFLGDAT;
  // FLG_TAG is text although it sits between the date and the two numbers.
  TextField<PlTable> FLG_TAG;
  // NumField<PlTable>, the type typed_field gives a pl field whose letter is 'N'.
  NumField<PlTable> ABFLUG, ANKUNFT;
  // BEM, FG and TIX_FB close each row of kLegs.
  TextField<PlTable> BEM, FG, TIX_FB;
};
// The eight legs in record order (kLegPrefixes of passenger_line.h).
inline constexpr std::array<LegFields, 8> kLegs{{
    {H_FLG_CODE, H_FLG_NR, H_VON, H_NACH, H_VIA, H_ABFLGDAT, H_FLG_TAG, H_ABFLUG, H_ANKUNFT, H_BEM, H_FG, H_TIX_FB},
    {S_FLG_CODE, S_FLG_NR, S_VON, S_NACH, S_VIA, S_ABFLGDAT, S_FLG_TAG, S_ABFLUG, S_ANKUNFT, S_BEM, S_FG, S_TIX_FB},
    {T_FLG_CODE, T_FLG_NR, T_VON, T_NACH, T_VIA, T_ABFLGDAT, T_FLG_TAG, T_ABFLUG, T_ANKUNFT, T_BEM, T_FG, T_TIX_FB},
    {U_FLG_CODE, U_FLG_NR, U_VON, U_NACH, U_VIA, U_ABFLGDAT, U_FLG_TAG, U_ABFLUG, U_ANKUNFT, U_BEM, U_FG, U_TIX_FB},
    {V_FLG_CODE, V_FLG_NR, V_VON, V_NACH, V_VIA, V_ABFLGDAT, V_FLG_TAG, V_ABFLUG, V_ANKUNFT, V_BEM, V_FG, V_TIX_FB},
    {W_FLG_CODE, W_FLG_NR, W_VON, W_NACH, W_VIA, W_ABFLGDAT, W_FLG_TAG, W_ABFLUG, W_ANKUNFT, W_BEM, W_FG, W_TIX_FB},
    {Y_FLG_CODE, Y_FLG_NR, Y_VON, Y_NACH, Y_VIA, Y_ABFLGDAT, Y_FLG_TAG, Y_ABFLUG, Y_ANKUNFT, Y_BEM, Y_FG, Y_TIX_FB},
    {R_FLG_CODE, R_FLG_NR, R_VON, R_NACH, R_VIA, R_ABFLGDAT, R_FLG_TAG, R_ABFLUG, R_ANKUNFT, R_BEM, R_FG, R_TIX_FB},
}};

// One refund or price-difference slot: amount, date, note, the agency and
// operator settlement numbers and the third number.
struct PriceSlotFields {
  // The slot's amount: RCKERSTn in kRefunds, PRS_DIFn in kDifferences.
  NumField<PlTable> amount;
  // RCK_DATn or PDF_DATn.
  DateField<PlTable> date;
  // RCK_NTZn or PDF_NTZn.
  TextField<PlTable> note;
  // The ANRn, VNRn and RNRn fields, three numbers per slot.
  NumField<PlTable> anr, vnr, rnr;
};
// kRefunds[0] to [2] are refund slots 1 to 3; kRefunds[1].date is RCK_DAT2.
inline constexpr std::array<PriceSlotFields, 3> kRefunds{{
    {RCKERST1, RCK_DAT1, RCK_NTZ1, RCK_ANR1, RCK_VNR1, RCK_RNR1},
    {RCKERST2, RCK_DAT2, RCK_NTZ2, RCK_ANR2, RCK_VNR2, RCK_RNR2},
    {RCKERST3, RCK_DAT3, RCK_NTZ3, RCK_ANR3, RCK_VNR3, RCK_RNR3},
}};
// The same shape for the price differences; kDifferences[2].note is PDF_NTZ3.
inline constexpr std::array<PriceSlotFields, 3> kDifferences{{
    {PRS_DIF1, PDF_DAT1, PDF_NTZ1, PDF_ANR1, PDF_VNR1, PDF_RNR1},
    {PRS_DIF2, PDF_DAT2, PDF_NTZ2, PDF_ANR2, PDF_VNR2, PDF_RNR2},
    {PRS_DIF3, PDF_DAT3, PDF_NTZ3, PDF_ANR3, PDF_VNR3, PDF_RNR3},
}};

// The fields of one of the two hotels.
struct HotelFields {
  // code, hotel, kat, verpf and zim take HTL_CODE, HOTEL, HTL_KAT, VERPF and ZIM_ART in that
  // order.
  TextField<PlTable> code, hotel, kat, verpf, zim;
  // bett is numeric: ZUS_BETT or ZUS_BETT_2.
  NumField<PlTable> bett;
  TextField<PlTable> bem;
  // The hotel's two date slots, HTL_VON and HTL_BIS (or their _2 forms).
  DateField<PlTable> von, bis;
  TextField<PlTable> zusx;
  // zus1, prs and ekprs are numbers: HTL_ZUS1, HTL_PRS, HTLEKPRS for the first hotel.
  NumField<PlTable> zus1, prs, ekprs;
};
// kHotels[0] is the first hotel, kHotels[1] the second, whose extra fields are HTL2_ZUSX and
// HTL2_ZUS1.
inline constexpr std::array<HotelFields, 2> kHotels{{
    {HTL_CODE, HOTEL, HTL_KAT, VERPF, ZIM_ART, ZUS_BETT, HTL_BEM, HTL_VON, HTL_BIS, HTL_ZUSX, HTL_ZUS1, HTL_PRS,
     HTLEKPRS},
    {HTL_CODE_2, HOTEL_2, HTL_KAT_2, VERPF_2, ZIM_ART_2, ZUS_BETT_2, HTL_BEM_2, HTL_VON_2, HTL_BIS_2, HTL2_ZUSX,
     HTL2_ZUS1, HTL_PRS_2, HTLEKPRS_2},
}};

}  // namespace pl

namespace rech {

// The eight deposit slots: amount, date and payment type.
struct DepositFields {
  // ANZAHLNG_n, the deposit's amount.
  NumField<RechTable> amount;
  // ZAHL_DAT_n.
  DateField<RechTable> date;
  // ZAHL_ART_n, text.
  TextField<RechTable> art;
};
// kDeposits[i] is deposit i + 1: kDeposits[7] holds ANZAHLNG_8, ZAHL_DAT_8 and ZAHL_ART_8.
inline constexpr std::array<DepositFields, 8> kDeposits{{
    {ANZAHLNG_1, ZAHL_DAT_1, ZAHL_ART_1},
    {ANZAHLNG_2, ZAHL_DAT_2, ZAHL_ART_2},
    {ANZAHLNG_3, ZAHL_DAT_3, ZAHL_ART_3},
    {ANZAHLNG_4, ZAHL_DAT_4, ZAHL_ART_4},
    {ANZAHLNG_5, ZAHL_DAT_5, ZAHL_ART_5},
    {ANZAHLNG_6, ZAHL_DAT_6, ZAHL_ART_6},
    {ANZAHLNG_7, ZAHL_DAT_7, ZAHL_ART_7},
    {ANZAHLNG_8, ZAHL_DAT_8, ZAHL_ART_8},
}};

}  // namespace rech

namespace einstell {

// The permission flags B1 to B20.
inline constexpr std::array<FlagField<EinstellTable>, 20> kFlags{
    B1, B2, B3, B4, B5, B6, B7, B8, B9, B10, B11, B12, B13, B14, B15, B16, B17, B18, B19, B20,
};

}  // namespace einstell

}  // namespace pelora::core
