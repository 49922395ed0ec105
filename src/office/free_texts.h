#pragma once
// Free texts (EXTRAS > "Text"): letters and notes kept as plain files in the
// text directory P_TXT, named by the index table TXT (area::kTextNames, one
// record per text: TXT_NAME, TXT_INFO). TXT is the editor's menu; the
// pieces below are what its items do to the files and the table, kept apart
// from the screen so that they can be run and checked on their own.
//
// A text name becomes a file name, so it is held to a rule before anything
// is read, written or deleted: letters, digits and "_", one to eight
// characters. The name field's picture alone would let dots, slashes and
// blanks through ("..", "A/B"), which would reach outside the directory or
// name a file the editor never made.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/areas.h"
#include "core/output_request.h"
#include "core/station.h"
#include "core/texts.h"
#include "platform/db/scoped_lock.h"
#include "platform/print/print_job.h"

namespace pelora::office {

inline constexpr core::Area kTextArea = core::area::kTextNames;
inline constexpr int kTextNameWidth = 8;

namespace free_text {
inline constexpr core::Text3 kNameExists{"Text mit dem selben Namen existiert schon !"};
inline constexpr core::Text3 kNotFound{"TEXT nicht gefunden ! Bitte eine Taste druecken !"};
inline constexpr core::Text3 kFileMissing{"Datei nicht gefunden ! Bitte eine Taste druecken !"};
inline constexpr core::Text3 kDeleteQuestion{"Markierter Text wird geloescht !  Bestaetigung (J/N):"};
inline constexpr core::Text3 kDirectoryEmpty{"Verzeichnis leer ! Bitte eine Taste druecken !"};
inline constexpr core::Text3 kSorting{"Datei <TEXT> wird sortiert !"};
inline constexpr core::Text3 kDone{"Fertig ! Bitte eine Taste druecken !"};
inline constexpr core::Text3 kBadName{"Ungueltiger Text-Name (nur A-Z, 0-9, _) ! Bitte eine Taste druecken !"};
inline constexpr core::Text3 kSkippedFiles{"Ohne Eintrag (kein gueltiger Text-Name):"};
inline constexpr core::Text3 kNotSaved{"Text nicht gespeichert !"};
}  // namespace free_text

// The text-name rule: 1-8 characters, each a letter, a digit or "_".
bool valid_text_name(std::string_view name);

// The Linux path of the text file `name` in the text directory (the
// existing file when one matches ignoring case). REQUIRES: valid_text_name.
std::filesystem::path text_file_path(const core::Station& st, std::string_view name);

// Record number of the text `name` (compared in upper case) in the TXT
// table open in area kTextArea; 0 when there is none.
std::uint32_t find_text_record(core::Station& st, std::string_view name);

enum class TextSaveOutcome { Saved, BadName, LockRefused, WriteFailed };
struct TextSaveResult {
  TextSaveOutcome outcome = TextSaveOutcome::Saved;
  std::string error;  // WriteFailed: why
};

// "Speichern": under the file lock of TXT (open shared in kTextArea, taken
// under `wait`) the content goes to the file under a temporary name and is
// renamed into place, then the record of that name is found or appended
// and gets name and info; everything is made durable before the lock goes.
// So two stations saving one new name leave one record, and a failure or a
// killed station never leaves half a text under the name. The name is
// upper-cased first; a name failing the rule writes nothing.
TextSaveResult save_text(core::Station& st, std::string_view name, std::string_view info,
                         std::string_view content, const db::WaitPolicy& wait);

// What "Reorg." did.
struct TextReorgResult {
  enum class Outcome { Done, DirectoryEmpty, InUse, Failed } outcome = Outcome::Done;
  int added = 0;                      // records appended for files without one
  std::vector<std::string> skipped;   // files whose name fails the rule, in name order
  std::string error;                  // Failed: why
  db::OpenResult refused;             // InUse: the open or lock refused, for NF
};

// "Reorg." without its messages: every file of the text directory whose
// name passes the rule gets a record when it has none, then TXT is sorted
// by name through the shared safe sort and opened shared again in
// kTextArea. The listing goes through the scratch table DATEN (area::kListing,
// exclusive: InUse when another station lists with it).
TextReorgResult reorganise_texts(core::Station& st, const db::WaitPolicy& wait);

// The report of a free text: the letterhead (when KD is "J" or the output
// is not the printer), six rows down, then the file's lines as stored.
void TXT_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req, std::string_view name);

// EXTRAS > "Text": the editor's menu on row 3 ("Neu", "Laden", "Speichern",
// "Loeschen", "Reorg.", "Drucken") until Esc; every table closed at the end.
void TXT(core::Station& st);

}  // namespace pelora::office
